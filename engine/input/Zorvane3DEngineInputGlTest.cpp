#include "engine/core/HostEngine.h"
#include "engine/core/Zorvane3DEngine.h"

#include "engine/input/BusRecorder.h"
#include "engine/input/ChainRecorder.h"
#include "engine/input/InputEvents.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/input/ZrvSyntheticInput.h"
#include "testing/FramesUntil.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "testing/XTestInput.h"

#include <OgreFrameListener.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The whole engine under Xvfb with an ImGui panel drawn each frame.
class EngineInputGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(GlTestWindow::requireDisplay());
    engine = std::make_unique<HostEngine>();
    engine->initApp();
    ASSERT_NE(engine->getWindow(), nullptr);
    engine->addListenerToChain(&chain);
  }
  void TearDown() override {
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    if (engine) {
      // A test's UI may refer to the test's own locals, gone by now.
      engine->hostUi = nullptr;
      engine->onClose();
      engine->closeApp();
    }
    engine.reset();
  }

  // One frame with a window that covers the view and holds a text field,
  // focused when asked.
  void frame(bool focusText) {
    engine->hostUi = [this, focusText] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("panel");
      if (focusText) ImGui::SetKeyboardFocusHere();
      ImGui::InputText("field", text, sizeof text);
      ImGui::End();
    };
    engine->getRoot()->renderOneFrame();
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  TestLogManager log;
  std::unique_ptr<HostEngine> engine;
  ChainRecorder chain;
  char text[64] = "old";
};

}  // namespace

TEST_F(EngineInputGlTest, aKeyTypedIntoAnImGuiTextFieldIsNotTheGames) {
  // ImGui tells what it wants in the frame after the one that decided it.
  frame(true);
  frame(false);
  frame(false);
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  BusRecorder bus{ZrvEventEnum::KeyPressed, ZrvEventEnum::KeyReleased};
  engine->keyPressed(key(97, true));
  EXPECT_FALSE(engine->getKeyboard()->isKeyDown("A"));
  EXPECT_TRUE(bus.entries.empty());
  EXPECT_TRUE(ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_A]]) << "ImGui took the key";

  engine->getKeyboard()->setKeyDown(98, true);
  engine->keyReleased(key(98, false));
  EXPECT_FALSE(engine->getKeyboard()->isKeyDown("b")) << "a release always clears";
  EXPECT_TRUE(bus.entries.empty());
}

TEST_F(EngineInputGlTest, aPressOverImGuiIsNotTheGamesButItsReleaseClearsTheButton) {
  frame(false);
  OgreBites::MouseMotionEvent motion{};
  motion.type = OgreBites::MOUSEMOTION;
  motion.x = 20;
  motion.y = 20;
  engine->mouseMoved(motion);
  frame(false);
  frame(false);
  ASSERT_TRUE(ImGui::GetIO().WantCaptureMouse);
  BusRecorder bus{ZrvEventEnum::MousePressed, ZrvEventEnum::MouseReleased};
  ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, true);
  engine->mousePressed(button(20, 20, true));
  engine->mouseReleased(button(20, 20, false));
  EXPECT_TRUE(bus.entries.empty());
  EXPECT_FALSE(ZrvMouseManager::getInstance()->isMouseButtonDown(OgreBites::BUTTON_LEFT));
}

TEST_F(EngineInputGlTest, synthesizedTypingReplacesTheFocusedFieldsText) {
  engine->enableInputSimulation();
  frame(true);
  frame(false);
  const auto play = [this] {
    const Ogre::FrameEvent step{0.0f, 1.0f / 60.0f};
    for (int i = 0; i < 5; ++i) {
      engine->frameRenderingQueued(step);
      frame(false);
    }
  };
  std::string error;
  // Focusing selects the field's text; after the first typing the cursor
  // sits at the end with nothing selected.
  ASSERT_TRUE(engine->queueSyntheticText("ab", false, error)) << error;
  play();
  ASSERT_TRUE(engine->queueSyntheticText("c", false, error)) << error;
  play();
  ASSERT_TRUE(framesUntil(play, [this] { return std::string(text) == "abc"; }, std::chrono::seconds(30)))
      << "typed at the cursor: " << text;
  ASSERT_TRUE(engine->queueSyntheticText("hi", true, error)) << error;
  play();
  EXPECT_TRUE(framesUntil(play, [this] { return std::string(text) == "hi"; }, std::chrono::seconds(30))) << text;
  EXPECT_FALSE(ImGui::GetIO().KeyCtrl) << "the select-all chord is let go";
}

TEST_F(EngineInputGlTest, aTouchOnTheRightHalfSteersTheView) {
  auto mouse = ZrvMouseManager::getInstance();
  const float width = static_cast<float>(engine->getWindow()->getWidth());
  OgreBites::TouchFingerEvent finger{};
  finger.fingerId = 11;
  finger.x = 0.5f;
  finger.y = 0.25f;
  engine->touchPressed(finger);
  EXPECT_TRUE(mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT));
  // A power-of-two fraction keeps the window pixels exact.
  finger.x = 0.515625f;
  engine->touchMoved(finger);
  EXPECT_EQ(mouse->getMouseMovementX(), static_cast<int>(width * 0.515625f) - static_cast<int>(width * 0.5f));
  EXPECT_EQ(mouse->getMouseMovementY(), 0);
  engine->touchReleased(finger);
  EXPECT_FALSE(mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT));
}

TEST_F(EngineInputGlTest, markersShowWhereTheAgentClicksAndWhatItPresses) {
  frame(false);  // ImGui learns the display size from a rendered frame
  ZrvSyntheticInput input(engine.get());
  input.queueClick(100, 100, OgreBites::BUTTON_LEFT, 5.0f);
  input.queueKeys({"Ctrl", "S"}, 5.0f);
  input.pump(0.0f);
  ImVec2 label;
  engine->hostUi = [&] {
    label = ImGui::CalcTextSize("Ctrl+S");
    input.drawMarkers();
  };
  engine->getRoot()->renderOneFrame();
  Ogre::RenderWindow& window = *engine->getWindow();
  const Ogre::ColourValue crosshair = GlTestWindow::pixelOf(window, 100, 100);
  EXPECT_GT(crosshair.r, 0.6f) << "pink at the click";
  EXPECT_LT(crosshair.g, 0.3f);
  const Ogre::ColourValue beside = GlTestWindow::pixelOf(window, 130, 100);
  EXPECT_LT(beside.r, 0.1f) << "the background past the ring";

  input.pump(5.0f);
  input.pump(0.0f);
  engine->getRoot()->renderOneFrame();
  const unsigned x = window.getWidth() / 2 - static_cast<unsigned>(label.x / 2) - 6;
  const unsigned y = static_cast<unsigned>(0.12f * window.getHeight() + label.y / 2);
  const Ogre::ColourValue banner = GlTestWindow::pixelOf(window, x, y);
  EXPECT_GT(banner.r, 0.6f) << "a pink banner";
  EXPECT_LT(banner.g, 0.3f);
  input.reset();
}

TEST_F(EngineInputGlTest, aClickThatGivesTheWindowTheFocusPressesWhatItLandsOn) {
  int clicks = 0;
  engine->hostUi = [&clicks] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("panel");
    if (ImGui::Button("press", ImVec2(200, 100))) ++clicks;
    ImGui::End();
  };
  XTestInput x;
  ASSERT_TRUE(x.open()) << "no XTest on the display";
  ASSERT_TRUE(x.target(engine->getPrimaryNativeWindow())) << "no X window";
  x.moveTo(60, 60);
  engine->getRoot()->renderOneFrame();
  // The user was in another program; a window manager gives the window the
  // focus with the click, as does a window brought forward and clicked at once.
  x.blur();
  engine->getRoot()->renderOneFrame();
  x.target(engine->getPrimaryNativeWindow());
  x.click();
  EXPECT_TRUE(framesUntil([this] { engine->getRoot()->renderOneFrame(); }, [&clicks] { return clicks > 0; },
                          std::chrono::seconds(10)))
      << "the click that focused the window pressed nothing";
  EXPECT_EQ(clicks, 1);
}
