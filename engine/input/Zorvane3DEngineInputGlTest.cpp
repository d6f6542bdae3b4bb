#include "engine/core/HostEngine.h"
#include "engine/core/Zorvane3DEngine.h"

#include "engine/engineui/BaseUI.h"
#include "engine/input/ImGuiCapture.h"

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

#include <algorithm>
#include <functional>
#include <iterator>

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

// Escape cancels an open dialog and goes no further: neither its press nor
// its release, which comes after the dialog has gone, is the game's, the
// bus's or the chain's. A key the game saw pressed is released to it, even
// once a dialog is up.
TEST_F(EngineInputGlTest, theEscapeThatCancelsADialogIsNotTheGamesNorIsItsRelease) {
  bool dialogShown = false;
  bool dialogOpen = false;
  engine->hostUi = [&] {
    if (!dialogShown) return;
    if (!ImGui::IsPopupOpen("Dialog")) ImGui::OpenPopup("Dialog");
    if (BaseUI::beginPopupModal("Dialog", &dialogOpen, 0)) {
      if (!dialogOpen) {
        dialogShown = false;
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
  };
  const auto frames = [this](int count) {
    for (int i = 0; i < count; ++i) engine->getRoot()->renderOneFrame();
  };
  constexpr int escape = 27;
  constexpr int letterA = 97;
  BusRecorder bus{ZrvEventEnum::KeyPressed, ZrvEventEnum::KeyReleased};
  // Pressed for the game, then a dialog opens over it.
  engine->keyPressed(key(letterA, true));
  dialogShown = dialogOpen = true;
  frames(2);
  ASSERT_TRUE(ImGuiCapture::modalOpen());
  engine->keyPressed(key(escape, true));
  EXPECT_FALSE(engine->getKeyboard()->isKeyDown("Esc"));
  EXPECT_TRUE(ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]]) << "ImGui took the key";
  ASSERT_TRUE(framesUntil([&] { engine->getRoot()->renderOneFrame(); }, [&] { return !dialogShown; }, std::chrono::seconds(30)))
      << "Escape did not cancel the dialog";
  frames(1);
  ASSERT_FALSE(ImGuiCapture::modalOpen());
  engine->keyReleased(key(escape, false));
  engine->keyReleased(key(letterA, false));
  ASSERT_EQ(bus.entries.size(), 2u);
  EXPECT_EQ(bus.entries[0].type, ZrvEventEnum::KeyPressed);
  EXPECT_EQ(bus.entries[0].key, letterA);
  EXPECT_EQ(bus.entries[1].type, ZrvEventEnum::KeyReleased);
  EXPECT_EQ(bus.entries[1].key, letterA) << "the game's key was not released to it";
  std::vector<std::string> keysSeen;
  std::copy_if(chain.seen.begin(), chain.seen.end(), std::back_inserter(keysSeen),
               [](const std::string& entry) { return entry.rfind("key", 0) == 0; });
  EXPECT_EQ(keysSeen, (std::vector<std::string>{"keyPressed 97 mod 0", "keyReleased 97 mod 0"}));

  // With no dialog up, Escape is the game's.
  bus.entries.clear();
  engine->keyPressed(key(escape, true));
  engine->keyReleased(key(escape, false));
  ASSERT_EQ(bus.entries.size(), 2u);
  EXPECT_EQ(bus.entries[0].key, escape);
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

TEST_F(EngineInputGlTest, anAgentsClicksLandAsAimedWhereverTheUsersPointerRestsOrMoves) {
  engine->enableInputSimulation();
  std::string selected;
  int pressed = 0;
  // The centres of the tabs "One" and "Two" and of the button, as drawn.
  ImVec2 centres[3];
  const auto centreOfItem = [] {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
  };
  engine->hostUi = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("panel");
    if (ImGui::BeginTabBar("tabs")) {
      for (int tab = 0; tab < 2; ++tab) {
        const char* name = tab == 0 ? "One" : "Two";
        const bool open = ImGui::BeginTabItem(name);
        centres[tab] = centreOfItem();
        if (open) {
          selected = name;
          ImGui::EndTabItem();
        }
      }
      ImGui::EndTabBar();
    }
    if (ImGui::Button("press", ImVec2(200, 60))) ++pressed;
    centres[2] = centreOfItem();
    ImGui::End();
  };
  XTestInput x;
  ASSERT_TRUE(x.open()) << "no XTest on the display";
  ASSERT_TRUE(x.target(engine->getPrimaryNativeWindow())) << "no X window";
  const auto render = [this] { engine->getRoot()->renderOneFrame(); };
  // The tab bar lays its tabs out in its second frame.
  ASSERT_TRUE(framesUntil(render, [&] { return selected == "One" && centres[1].x > centres[0].x; },
                          std::chrono::seconds(10)));

  int expectedPresses = 0;
  for (const bool moving : {false, true}) {
    for (int round = 0; round < 8; ++round) {
      const int tab = (round + 1) % 2;
      const ImVec2 aimed = round % 3 == 2 ? centres[2] : centres[tab];
      // The user's pointer rests on the other tab, the one in front, where
      // an item already hovers when the agent's click comes.
      const ImVec2 rest = centres[1 - tab];
      x.moveTo(static_cast<int>(rest.x), static_cast<int>(rest.y));
      render();
      render();
      std::string error;
      ASSERT_TRUE(engine->queueSyntheticClick(static_cast<int>(aimed.x), static_cast<int>(aimed.y),
                                              OgreBites::BUTTON_LEFT, 0.05f, error))
          << error;
      const bool button = round % 3 == 2;
      if (button) ++expectedPresses;
      const std::string want = button ? selected : (tab == 0 ? "One" : "Two");
      int step = 0;
      const ImVec2 elsewhere[] = {centres[1 - tab], centres[2], ImVec2(400, 300), ImVec2(-50, -50)};
      EXPECT_TRUE(framesUntil(
          [&] {
            // The user moves the mouse about meanwhile, over the other items too.
            if (moving) {
              const ImVec2 to = elsewhere[step++ % 4];
              x.moveTo(static_cast<int>(to.x), static_cast<int>(to.y));
            }
            render();
          },
          [&] { return !engine->isSyntheticInputActive() && selected == want && pressed == expectedPresses; },
          std::chrono::seconds(10)))
          << (moving ? "moving" : "resting") << " round " << round << ": " << selected << " in front, " << pressed
          << " presses";
    }
  }
}
