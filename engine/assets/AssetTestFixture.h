#pragma once

#include "engine/assets/AssetLoader.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/SchemaTestFixture.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/account/ApiConfig.h"

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string>

namespace Zorvane3D::Testing {

// How many log lines are exactly `line`, or hold `fragment`.
inline std::size_t countLines(const LogRecorder& log, const std::string& line) {
  const auto lines = log.lines();
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}
inline std::size_t countLinesWith(const LogRecorder& log, const std::string& fragment) {
  const auto lines = log.lines();
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
}

// The service's web root in asset tests: loopback, and nothing listens.
inline const std::string kWebRoot = "http://127.0.0.1:9";

// Points the production web root at `root` while it lives.
class ScopedWebRoot {
 public:
  explicit ScopedWebRoot(const std::string& root = kWebRoot) : saved(ApiConfig::prodApiBaseUrl) {
    ApiConfig::prodApiBaseUrl = root;
  }
  ~ScopedWebRoot() { ApiConfig::prodApiBaseUrl = saved; }
  ScopedWebRoot(const ScopedWebRoot&) = delete;
  ScopedWebRoot& operator=(const ScopedWebRoot&) = delete;

 private:
  std::string saved;
};

// A headless engine, with its caches in a temporary home, whose generator
// reads the code schema a test gives; the engine's own asset loader.
class AssetLoaderTest : public SchemaTest {
 protected:
  void TearDown() override {
    loader.reset();
    engine.reset();
  }

  void startWithSchema(std::shared_ptr<CodeSchema> schema) {
    engine = std::make_unique<Zorvane3DEngine>("ZrvAssetTests");
    engine->setupHeadless(std::move(schema));
    loader = engine->getAssetLoader();
    ASSERT_NE(loader, nullptr);
  }
  void startWithShippedSchema() {
    startWithSchema(CodeSchema::fromFile(std::string(ZRV_TEST_MEDIA_DIR) + "/codeSchema.xml"));
  }
  void startWithSchemaText(const std::string& text) { startWithSchema(std::shared_ptr<CodeSchema>(load(text))); }

  // Collects the assets of `xml`, which stays parsed in `document`.
  AssetUrlMap collect(const std::string& xml, bool skipLoadedMaterials = false) {
    AssetUrlMap urlMap;
    EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
    loader->collectAssetNodesFromXml(&document, urlMap, skipLoadedMaterials);
    return urlMap;
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedWebRoot webRoot;
  std::unique_ptr<Zorvane3DEngine> engine;
  std::shared_ptr<AssetLoader> loader;
  pugi::xml_document document;
};

}  // namespace Zorvane3D::Testing
