// The user's real mouse (XTest) against an agent's held mouse button, in the
// editor as it starts with the sample game, in windows of 1280 x 720 and
// 1920 x 1080: once the agent's send_input has played out with its button
// still held, the user's click takes the pointer back at once (File opens,
// Play plays); while the agent's hold or drag plays, the user's click waits
// for its end and then lands where the user points.
#include "editor/shell/SampleGameRealInputFixture.h"

#include "engine/input/ZrvMouseManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

class AgentHoldGlTest : public SampleGameRealInputGlTest {
 protected:
  void SetUp() override {
    SampleGameRealInputGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(findSettledLabel("File", true, file));
  }

  // Where the agent presses: the sky of the scene, off every panel and object.
  int skyX() const { return GetParam().width * 3 / 4; }
  int skyY() const { return GetParam().height * 3 / 10; }

  void agentSends(const json& arguments) {
    EXPECT_EQ(textOf(agentCall("send_input", arguments)),
              "Queued. Poll get_status for inputActive:false before the next action or a screenshot.");
  }
  // What the agent reads of its input in get_status.
  bool inputActive() { return json::parse(textOf(agentCall("get_status", json::object())))["inputActive"].get<bool>(); }
  // A sequence that leaves the agent's button held in the sky.
  void agentHoldsTheButton() {
    agentSends({{"type", "sequence"},
                {"steps", json::array({{{"op", "move"}, {"x", skyX()}, {"y", skyY()}, {"seconds", 0}}, {{"op", "down"}}})}});
    ASSERT_TRUE(framesUntil([this] { return !inputActive(); })) << "the agent's input did not play out";
    ASSERT_TRUE(ImGui::GetIO().MouseDown[0]) << "the agent's button is not held";
  }
  // Whether the item `label` was drawn in the frame just ended.
  bool drawnNow(const std::string& label) {
    const auto& records = tracker.getRecords();
    return std::any_of(records.begin(), records.end(), [&](const auto& record) {
      return record.label == label && record.lastSeenFrame == ImGui::GetFrameCount();
    });
  }
  bool menuOpen() { return drawnNow("Open Project"); }
  void closeMenu() {
    x.tap("Escape");
    ASSERT_TRUE(framesUntil([this] { return !menuOpen(); })) << "the File menu stayed open";
  }
  // Nothing of the agent's is held any more.
  void expectNothingHeld() {
    EXPECT_TRUE(framesUntil([this] { return inputTaken() && !ImGui::GetIO().MouseDown[0]; }))
        << "ImGui still holds the button";
    EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
    EXPECT_FALSE(editor->getInputQueue().holdsUsersMouse());
  }

  ImVec2 file;
};

}  // namespace

TEST_P(AgentHoldGlTest, theUsersClickTakesThePointerFromAnAgentsButtonHeldOnceItsInputHasPlayed) {
  ASSERT_NO_FATAL_FAILURE(agentHoldsTheButton());
  x.clickAt(static_cast<int>(file.x), static_cast<int>(file.y));
  EXPECT_TRUE(framesUntil([this] { return menuOpen(); })) << "the user's click on File did not open it";
  expectNothingHeld();
  ASSERT_NO_FATAL_FAILURE(closeMenu());

  // At once: the bar's Play, which an agent's click may not use, takes the
  // user's click that came right after the agent's button was let go.
  ASSERT_NO_FATAL_FAILURE(agentHoldsTheButton());
  ImVec2 play;
  ASSERT_TRUE(findSettledLabel("Play", false, play));
  x.clickAt(static_cast<int>(play.x), static_cast<int>(play.y));
  EXPECT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Playing; })) << "the user's Play did not play";
  EXPECT_EQ(logged("Blocked agent-driven UI action"), 0u);
  expectNothingHeld();
  ImVec2 stop;
  ASSERT_TRUE(findSettledLabel("Stop", false, stop));
  x.clickAt(static_cast<int>(stop.x), static_cast<int>(stop.y));
  EXPECT_TRUE(framesUntil([this] { return editor->getPlayStatus() == Stopped; })) << "the user's Stop did not stop";
}

TEST_P(AgentHoldGlTest, theUsersClickDuringAnAgentsHoldOrDragLandsWhereTheUserPointsOnceItEnds) {
  struct Case {
    const char* what;
    json input;
  };
  const Case cases[] = {
      {"a click held for 2 s", {{"type", "click"}, {"x", skyX()}, {"y", skyY()}, {"holdSeconds", 2}}},
      {"a drag of 2 s",
       {{"type", "drag"},
        {"fromX", skyX()},
        {"fromY", skyY()},
        {"toX", skyX() + GetParam().width / 10},
        {"toY", skyY()},
        {"durationSeconds", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    agentSends(c.input);
    ASSERT_TRUE(framesUntil([] { return ImGui::GetIO().MouseDown[0]; })) << "the agent's press did not come";
    x.clickAt(static_cast<int>(file.x), static_cast<int>(file.y));
    editor->pollEvents();
    ASSERT_TRUE(editor->isSyntheticInputActive()) << "the agent's input ended before the user's click came";
    bool openedEarly = false;
    EXPECT_TRUE(framesUntil([&] {
      const bool open = menuOpen();
      openedEarly = openedEarly || (open && editor->isSyntheticInputActive());
      return open;
    })) << "the user's click on File did not open it";
    EXPECT_FALSE(openedEarly) << "the user's click landed while the agent's input played";
    expectNothingHeld();
    ASSERT_NO_FATAL_FAILURE(closeMenu());
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, AgentHoldGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
