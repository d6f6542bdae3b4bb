// Every example game that get_documentation hands to agents, fetched by its
// title from the shipped knowledge base, played on the headless timed engine
// with the shipped schema and checked against what its description promises.
// A title this table does not know fails, so no example goes unchecked.
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/ui2d/ZrvButton.h"
#include "testing/CriticalLines.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <OgreSphere.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

// Game seconds every example plays without a critical line.
constexpr int kQuietFrames = 3 * 60;

class McpExamplesPlayTest : public DocumentPlayTest {
 protected:
  // A call of the tool as an agent makes it; its text, or a failure.
  std::string documentation(const json& arguments) {
    const json result = tools.call("get_documentation", arguments);
    EXPECT_FALSE(result.contains("isError")) << result.dump();
    return result["content"][0]["text"];
  }
  // The titles of the listing, in order.
  std::vector<std::string> titles() {
    std::istringstream lines(documentation(json{{"section", "examples"}}));
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> found;
    while (std::getline(lines, line)) {
      if (line.rfind("- ", 0) != 0) continue;
      found.push_back(line.substr(2, line.find(" \u2014 ") - 2));
    }
    return found;
  }
  // The game XML of the example of that title.
  std::string exampleXml(const std::string& title) {
    const std::string body = documentation(json{{"section", "examples"}, {"name", title}});
    const std::size_t fence = body.find("```xml\n");
    if (fence == std::string::npos) return {};
    const std::size_t begin = fence + 7;
    return body.substr(begin, body.find("```", begin) - begin);
  }
  // Frames until `done`, within `seconds` of game time; whether it held.
  bool gameFramesUntil(const std::function<bool()>& done, int seconds) {
    for (int count = 0; count < seconds * 60; ++count) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  ZrvBase3D* object(const std::string& name) { return engine->getModelByName(name); }
  // The object's height in the world, groups included.
  float height(const std::string& name) { return object(name)->getNode()->_getDerivedPosition().y; }
  // Whether the game's camera shows the object's middle.
  bool inView(const std::string& name) {
    ZrvBase3D* found = object(name);
    return found && engine->getCamera()->isVisible(Ogre::Sphere(found->getNode()->_getDerivedPosition(), 1.0f));
  }
  // Resting: the object lies on something and has stopped falling and
  // bouncing.
  bool resting(const std::string& name) {
    ZrvBase3D* found = object(name);
    return found && std::abs(found->getLinearVelocityY()) < 1.0f &&
           eval("main.globalVars." + name + ":isCollidingWith('')") == "true";
  }
  // A press and its release of a key in one frame, as fast tools send them.
  void tap(int key) {
    for (const bool down : {true, false}) {
      OgreBites::Event event{};
      event.key.type = down ? OgreBites::KEYDOWN : OgreBites::KEYUP;
      event.key.keysym.sym = key;
      engine->getInputQueue().push(event);
    }
  }
  std::string text(const std::string& name) { return eval("main.globalVars." + name + ".text"); }
  // The count the label "scoreLabel" shows after "Score: ", or -1.
  int shownScore() {
    const std::string shown = text("scoreLabel");
    if (shown.rfind("Score: ", 0) != 0) return -1;
    return std::atoi(shown.c_str() + 7);
  }

  ZrvLogRingBuffer logs;
  ZrvMcpTools tools{nullptr, logs};
};

// What each example promises, checked on the playing game.
using Check = std::function<void()>;

}  // namespace

TEST_F(McpExamplesPlayTest, everyExamplePlaysAsItsDescriptionSays) {
  const std::map<std::string, Check> checks = {
      {"First game",
       [this] {
         // The toys stand on the floor, where the camera sees them, and stay.
         for (int index = 0; index < 60; ++index) frame();
         for (const char* name : {"box", "ball"}) {
           ASSERT_NE(object(name), nullptr) << name;
           EXPECT_NEAR(height(name), 50.0f, 1.0f) << name;
           EXPECT_TRUE(inView(name)) << name;
         }
         EXPECT_EQ(text("title"), "First game");
         // The score on the screen counts one more on every frame.
         const int before = shownScore();
         EXPECT_GT(before, 0);
         frame();
         EXPECT_EQ(shownScore(), before + 1);
         frame();
         EXPECT_EQ(shownScore(), before + 2);
       }},
      {"Jumping ball",
       [this] {
         ASSERT_TRUE(gameFramesUntil([&] { return resting("ball"); }, 5)) << "the ball never came to rest";
         EXPECT_TRUE(inView("ball"));
         const float rest = height("ball");
         EXPECT_GT(rest, 0.0f) << "the ball fell through the ground";
         tap(' ');
         EXPECT_TRUE(gameFramesUntil([&] { return height("ball") > rest + 20.0f; }, 2))
             << "the ball stayed at " << height("ball") << " after Space";
         // It comes down again and jumps once more.
         ASSERT_TRUE(gameFramesUntil(
             [&] { return resting("ball") && std::abs(height("ball") - rest) < 5.0f; }, 5));
         tap(' ');
         EXPECT_TRUE(gameFramesUntil([&] { return height("ball") > rest + 20.0f; }, 2));
         // Held, Space makes it jump again from the ground, not fly off.
         ASSERT_TRUE(gameFramesUntil([&] { return resting("ball"); }, 5));
         engine->dispatchSyntheticKey(' ', 0, true);
         float highest = rest;
         for (int index = 0; index < 3 * 60; ++index) {
           frame();
           highest = std::max(highest, height("ball"));
         }
         engine->dispatchSyntheticKey(' ', 0, false);
         EXPECT_GT(highest, rest + 20.0f);
         EXPECT_LT(highest, rest + 400.0f);
       }},
      {"Two levels",
       [this] {
         EXPECT_EQ(engine->getCurLevel(), "Menu");
         EXPECT_EQ(text("menuTitle"), "My game");
         // The headless engine draws no screen to click on: the button's click
         // runs what a click on it runs.
         auto* button = dynamic_cast<ZrvButton*>(engine->get2DObjectByName("startButton"));
         ASSERT_NE(button, nullptr);
         button->invokeOnClick();
         EXPECT_TRUE(gameFramesUntil([&] { return engine->getCurLevel() == "Play"; }, 2));
         EXPECT_EQ(text("welcome"), "Welcome!");
         EXPECT_TRUE(inView("block"));
       }},
  };
  const std::vector<std::string> served = titles();
  EXPECT_GE(served.size(), checks.size());
  for (const std::string& title : served) {
    SCOPED_TRACE(title);
    const auto check = checks.find(title);
    if (check == checks.end()) {
      ADD_FAILURE() << "no check for the example \"" << title << "\"";
      continue;
    }
    const std::string xml = exampleXml(title);
    ASSERT_FALSE(xml.empty());
    CriticalLines critical;
    ASSERT_NO_FATAL_FAILURE(playWholeDocument(xml));
    // The view's shape on the screens games play on, 1280 x 720 and 1920 x 1080.
    engine->getCamera()->setAspectRatio(16.0f / 9.0f);
    check->second();
    for (int index = 0; index < kQuietFrames; ++index) frame();
    EXPECT_EQ(critical.lines, std::vector<std::string>{});
    EXPECT_EQ(luaErrors(), std::vector<std::string>{});
    stopGame();
  }
}
