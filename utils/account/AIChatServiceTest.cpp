#include "utils/account/AIChatService.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class AIChatServiceTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};

  static void store(const std::string& key, const std::string& value) { DataPersist::SavePersistText(key, value); }
};

}  // namespace

TEST_F(AIChatServiceTest, clearAllRemovesTheKeyReferencesOfListedProvidersAndThePreferences) {
  store("zorvane3d_ai_provider_ids", R"(["gemini","openai"])");
  store("zorvane3d_ai_token_gemini", "ref-g");
  store("zorvane3d_ai_token_openai", "ref-o");
  store("zorvane3d_ai_prefs", R"({"auto":true})");
  store("zorvane3d_ai_token", "legacy");
  store("zrvEditor/settings", "{}");
  AIChatService::getInstance().clearAll();
  for (const std::string key : {"zorvane3d_ai_provider_ids", "zorvane3d_ai_token_gemini", "zorvane3d_ai_token_openai",
                                "zorvane3d_ai_prefs", "zorvane3d_ai_token"}) {
    EXPECT_FALSE(DataPersist::DataExists(key)) << key;
  }
  EXPECT_TRUE(DataPersist::DataExists("zrvEditor/settings"));
}

TEST_F(AIChatServiceTest, unreadableProviderListStillClearsTheRest) {
  for (const std::string list : {"not json", R"({"gemini":1})", R"([7,"gemini"])"}) {
    store("zorvane3d_ai_provider_ids", list);
    store("zorvane3d_ai_token_gemini", "ref");
    store("zorvane3d_ai_prefs", "{}");
    AIChatService::getInstance().clearAll();
    EXPECT_FALSE(DataPersist::DataExists("zorvane3d_ai_provider_ids")) << list;
    EXPECT_FALSE(DataPersist::DataExists("zorvane3d_ai_prefs")) << list;
    EXPECT_TRUE(DataPersist::DataExists("zorvane3d_ai_token_gemini")) << "not listed before the bad entry: " << list;
  }
  AIChatService::getInstance().clearAll();
}
