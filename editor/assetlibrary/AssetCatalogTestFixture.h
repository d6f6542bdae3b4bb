#pragma once

// Asset catalogues on a headless engine whose HTTP client talks to a
// loopback stand-in of the asset service, in a temporary home.

#include "editor/assetlibrary/AssetCatalog.h"
#include "engine/core/Zorvane3DEngine.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "utils/account/AccountTestFixture.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/ImageResampler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

class AssetCatalogTest : public ::testing::Test {
 protected:
  static constexpr const char* kEndpoint = "/api/resources.php";

  void SetUp() override {
    engine = std::make_unique<Zorvane3DEngine>("ZrvAssetCatalogTests");
    engine->setupHeadless();
    ASSERT_NE(engine->getHttpClient(), nullptr);
    AuthenticationManager::getInstance().dropSession();
  }
  void TearDown() override {
    AuthenticationManager::getInstance().dropSession();
    engine.reset();
  }

  std::shared_ptr<AssetCatalog> make(AssetCatalog::Config config) {
    return std::make_shared<AssetCatalog>(std::move(config));
  }
  MyHttpClient& client() { return *engine->getHttpClient(); }

  // Polls the client, as the frame loop does, until `done` or ten seconds.
  bool pollUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      client().pollEvents(14);
    }
    return true;
  }
  // Polls for a while longer, so that a request that should not be sent
  // would have arrived.
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) client().pollEvents(14);
  }
  std::vector<StubRequest> posts() const {
    std::vector<StubRequest> found;
    for (const StubRequest& request : server.requests()) {
      if (request.method == "POST") found.push_back(request);
    }
    return found;
  }
  std::size_t countLogLinesWith(const std::string& fragment) {
    std::size_t count = 0;
    for (const std::string& line : ogre.log().lines()) count += line.find(fragment) != std::string::npos;
    return count;
  }
  bool logMentions(const std::string& fragment) { return countLogLinesWith(fragment) > 0; }

  // A PNG of one colour.
  static std::vector<std::uint8_t> png(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 180);
    std::vector<std::uint8_t> encoded;
    EXPECT_TRUE(ImageResampler::encodePng(rgba, width, height, encoded));
    return encoded;
  }
  // A real PNG header that declares width x height and carries one pixel.
  static std::vector<std::uint8_t> pngDeclaring(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = png(1, 1);
    for (int i = 0; i < 4; ++i) {
      bytes[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      bytes[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return bytes;
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  HeadlessOgre ogre;
  StubHttpServer server;
  ServiceAt service{server.baseUrl()};
  std::unique_ptr<Zorvane3DEngine> engine;
};

}  // namespace Zorvane3D::Testing
