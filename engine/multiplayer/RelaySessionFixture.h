#pragma once

// A running game whose session talks to the relay stand-in
// (testing/RelayStandIn.cjs) and a stand-in of the service, on 127.0.0.1.
#include "engine/core/SchemaEngineFixture.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "testing/FramesUntil.h"
#include "testing/NodeScript.h"
#include "testing/StubHttpServer.h"
#include "utils/account/ApiConfig.h"

#include <OgreMaterialManager.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Zorvane3D::Testing {

using namespace std::chrono_literals;

inline constexpr const char* kRelaySchema = "<Zorvane3D><commands/><engineCommands/><globalCommands/></Zorvane3D>";

class RelaySessionTest : public SchemaEngineTest {
 protected:
  RelaySessionTest() : SchemaEngineTest(kRelaySchema) {}

  void SetUp() override {
    SchemaEngineTest::SetUp();
    // After the base's set-up, so TearDown always meets a game it made.
    ASSERT_EQ(relay.error(), "") << "the relay stand-in is unavailable";
    ApiConfig::devApiBaseUrl = service.baseUrl();
    ApiConfig::prodApiBaseUrl = service.baseUrl();
    ApiConfig::relayUrlOverride = relayUrl();
    ApiConfig::currentEnvironment = ApiConfig::PRODUCTION;
    // Cubes made from Lua wear it.
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    play();
    session.reset();
    session.setProjectGuid("p1");
    session.setPlayerName("Ann");
  }
  void TearDown() override {
    ZrvMultiplayer::setClock({});
    session.reset();
    session.setProjectGuid("");
    session.setPlayerName("Player");
    ApiConfig::devApiBaseUrl = saved[0];
    ApiConfig::prodApiBaseUrl = saved[1];
    ApiConfig::relayUrlOverride = saved[2];
    ApiConfig::currentEnvironment = savedEnvironment;
    SchemaEngineTest::TearDown();
  }

  std::string relayUrl() const { return "ws://127.0.0.1:" + std::to_string(relay.port()); }
  const std::string& guid() const { return session.getLocalPlayerGuid(); }

  // Frames of the running game until `done`, or false after the limit.
  bool framesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    return Testing::framesUntil([this] { frame(); }, done, limit);
  }
  void framesFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      frame();
      std::this_thread::sleep_for(1ms);
    }
  }
  // Joins the game's own relay (no token) and waits for the opening.
  void joinPrivate(const std::string& room = "lobby", int max = 8) {
    session.connect(relayUrl(), 0, max);
    session.submitLogin("Ann", room, false);
    ASSERT_TRUE(framesUntil([&] { return session.isConnected(); })) << session.getLoginError();
    ASSERT_TRUE(relay.waitForLine("connect ", 5s));
  }
  // The next frame the relay passed from the local player, as text.
  std::string nextPassed() {
    std::optional<std::string> line;
    framesUntil([&] { return (line = relay.waitForLine("pass " + guid() + " ", 1ms)).has_value(); }, 5s);
    return line ? line->substr(std::string("pass " + guid() + " ").size()) : "";
  }
  void inject(const std::string& frameText, const std::string& from = "someone") {
    relay.sendLine("inject p1_lobby " + from + " " + frameText);
    ASSERT_TRUE(relay.waitForLine("injected", 5s));
  }
  // A binary frame, as if `from` sent it.
  void injectBinary(const std::string& bytes, const std::string& from = "someone") {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
      hex += kHex[byte >> 4];
      hex += kHex[byte & 15];
    }
    relay.sendLine("injectbin p1_lobby " + from + " " + hex);
    ASSERT_TRUE(relay.waitForLine("injected", 5s));
  }

  NodeScript relay{ZRV_RELAY_STAND_IN};
  StubHttpServer service;
  ZrvMultiplayer& session = *ZrvMultiplayer::getInstance();
  // Taken as the test is made, so TearDown can put them back whatever
  // SetUp got to.
  std::vector<std::string> saved{ApiConfig::devApiBaseUrl, ApiConfig::prodApiBaseUrl, ApiConfig::relayUrlOverride};
  ApiConfig::Environment savedEnvironment = ApiConfig::currentEnvironment;
};


}  // namespace Zorvane3D::Testing
