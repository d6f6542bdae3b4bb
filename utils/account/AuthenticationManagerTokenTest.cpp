#include "utils/account/AuthenticationManager.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/net/Base64.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <sys/stat.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

class SavedTokenTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  AuthenticationManager account;

  fs::path recordFile() const { return DataPersist::getPersistDirectory() / "zorvane3d_token"; }

  std::string storedText() const {
    std::string text;
    DataPersist::LoadPersistText("zorvane3d_token", text);
    return text;
  }

  void storePlain(const std::string& record) {
    DataPersist::SavePersistText(
        "zorvane3d_token",
        base64_encode(reinterpret_cast<const unsigned char*>(record.data()), static_cast<std::uint32_t>(record.size())));
  }

  static unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
};

}  // namespace

TEST_F(SavedTokenTest, recordRoundTripsAndOnlyItsUserCanReadIt) {
  account.saveToken("tok-abc", 1700000000, -5);
  const std::string record = "tok-abc|1700000000|-5";
  EXPECT_EQ(storedText(),
            base64_encode(reinterpret_cast<const unsigned char*>(record.data()), static_cast<std::uint32_t>(record.size())));
  EXPECT_EQ(modeOf(recordFile()), 0600u);
  EXPECT_EQ(modeOf(recordFile().parent_path()), 0700u);
  const auto saved = account.loadTokenFromFile();
  EXPECT_EQ(saved.token, "tok-abc");
  EXPECT_EQ(saved.expiry, 1700000000);
  EXPECT_EQ(saved.refreshAfter, -5);
  EXPECT_EQ(account.getSavedToken(), "tok-abc");
}

TEST_F(SavedTokenTest, aRecordLeftReadableByOthersIsMadePrivateOnTheNextSave) {
  account.saveToken("first", 10, 0);
  ::chmod(recordFile().c_str(), 0644);
  ::chmod(recordFile().parent_path().c_str(), 0755);
  account.saveToken("second", 10, 0);
  EXPECT_EQ(modeOf(recordFile()), 0600u);
  EXPECT_EQ(modeOf(recordFile().parent_path()), 0700u);
  EXPECT_EQ(account.getSavedToken(), "second");
}

TEST_F(SavedTokenTest, nothingIsWrittenForAnEmptyTokenNoExpiryOrASeparatorInTheToken) {
  account.saveToken("", 10, 0);
  account.saveToken("tok", 0, 0);
  account.saveToken("tok", -1, 0);
  account.saveToken("to|k", 10, 0);
  EXPECT_FALSE(fs::exists(recordFile()));
}

TEST_F(SavedTokenTest, malformedRecordsReadAsNoRecord) {
  struct Case {
    std::string record;
    std::string token;
    std::int64_t expiry;
    std::int64_t refreshAfter;
  };
  const std::vector<Case> cases = {
      {"tok|0|0", "tok", 0, 0},
      {"tok| 12|+3", "tok", 12, 3},
      {"tok|12|3|4", "tok", 12, 3},
      {"tok|12x|3y", "tok", 12, 3},
      {"tok", "", 0, 0},
      {"tok|12", "", 0, 0},
      {"tok|", "", 0, 0},
      {"tok|12|", "", 0, 0},
      {"tok|x|3", "", 0, 0},
      {"tok|12|99999999999999999999", "", 0, 0},
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    storePlain(c.record);
    const auto saved = account.loadTokenFromFile();
    EXPECT_EQ(saved.token, c.token) << c.record;
    EXPECT_EQ(saved.expiry, c.expiry) << c.record;
    EXPECT_EQ(saved.refreshAfter, c.refreshAfter) << c.record;
  }
  DataPersist::SavePersistText("zorvane3d_token", "%%% not base64 %%%");
  EXPECT_EQ(account.loadTokenFromFile().token, "");
}

TEST_F(SavedTokenTest, clearingDeletesTheRecordAndIsHarmlessWhenThereIsNone) {
  account.clearSavedToken();
  account.saveToken("tok", 10, 0);
  account.clearSavedToken();
  EXPECT_FALSE(fs::exists(recordFile()));
  EXPECT_EQ(account.getSavedToken(), "");
}
