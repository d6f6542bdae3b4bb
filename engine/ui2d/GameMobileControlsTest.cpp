/*
 * Checks which controls a game document brings up on a mobile platform, where they are placed and
 * when they go away. Most tests call addFor, which loads a small document, starts the game and
 * adds controls to an object of the test's own. The last two go through the engine's start and
 * stop instead and look at the controls the engine owns. Display size, mouse lock and mouse needs
 * are read while the controls are added, so tests set them before that call.
 */
#include "engine/ui2d/GameMobileControls.h"

#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/DocumentPlayFixture.h"
#include "engine/ui2d/GameButton.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreImGuiOverlay.h>
#include <OgreRenderTargetListener.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A running game on an engine that reports a mobile platform, with the
// controls made from the document given.
class MobileControlsTest : public DocumentPlayTest {
 protected:
  void SetUp() override {
    DocumentPlayTest::SetUp();
    engine->mobile = true;
    prepareImGuiFrames(ImVec2(1280, 720));
  }
  void TearDown() override {
    // The controls keep a plain pointer to the engine, so they must go before the base takes the
    // engine down.
    controls.reset();
    DocumentPlayTest::TearDown();
  }
  // Adds the controls for a running game of the document `body`.
  void addFor(const std::string& body) {
    // Emptied first, so that elements of an earlier case do not mix with this document. A failed
    // assertion below ends only this helper, and the calling test goes on.
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    controls = std::make_unique<GameMobileControls>(engine.get());
    // The game has to run before the controls are added, or the add is refused.
    play();
    controls->addGameMobileControls();
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> result;
    for (const auto& button : controls->getButtons()) result.push_back(button->getLabel());
    return result;
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> result;
    for (const auto& button : controls->getButtons()) result.push_back(button->getKey());
    return result;
  }
  void updateFrame() {
    ImGui::NewFrame();
    controls->updateGameMobileControls(event);
    ImGui::EndFrame();
  }
  // Makes one IfKey element per name. Names go in unescaped, so they must not hold quotes or other
  // signs special to XML.
  static std::string ifKeys(std::initializer_list<const char*> names) {
    std::string body;
    for (const char* name : names) body += std::string("<IfKey key=\"") + name + "\"/>";
    return body;
  }

  Ogre::ImGuiOverlay overlay;
  Ogre::RenderTargetViewportEvent event{nullptr};
  std::unique_ptr<GameMobileControls> controls;
};

}  // namespace

TEST_F(MobileControlsTest, placementsFollowTheDisplayAndMoveAtTheNextFrameAfterAResize) {
  struct Case {
    ImVec2 display;
    ImVec2 joystick;
    std::vector<ImVec2> buttons;
  };
  // For 1280 x 720 the joystick is at 720 - 320 = 400 and the first button at 1280 - 180 = 1100
  // and 720 - 370 = 350. The third button shows the spacing: 540 + 60 - 210 = 390 in portrait, but
  // 820 + 60 - 200 = 680 on the square display, which counts as landscape.
  const std::vector<Case> cases{
      {{1280, 720}, {50, 400}, {{1100, 350}, {1130, 500}, {960, 350}, {990, 500}, {820, 350}, {850, 500}}},
      {{720, 1280}, {50, 960}, {{540, 910}, {570, 1060}, {390, 910}, {420, 1060}, {240, 910}, {270, 1060}}},
      {{1000, 1000}, {50, 680}, {{820, 630}, {850, 780}, {680, 630}, {710, 780}, {540, 630}, {570, 780}}}};
  const auto check = [&](const Case& c) {
    ASSERT_TRUE(controls->getJoystick());
    EXPECT_FLOAT_EQ(controls->getJoystick()->getX(), c.joystick.x) << c.display.x;
    EXPECT_FLOAT_EQ(controls->getJoystick()->getY(), c.joystick.y) << c.display.x;
    ASSERT_EQ(controls->getButtons().size(), c.buttons.size());
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      EXPECT_FLOAT_EQ(controls->getButtons()[i]->getPos().x, c.buttons[i].x) << c.display.x << " button " << i;
      EXPECT_FLOAT_EQ(controls->getButtons()[i]->getPos().y, c.buttons[i].y) << c.display.x << " button " << i;
      EXPECT_FLOAT_EQ(controls->getButtons()[i]->getSize().x, 120);
    }
  };
  // "Up" brings the joystick and gets no button; the other six keys fill the limit exactly.
  const std::string body = ifKeys({"Up", "A1", "B", "C", "D", "E", "F"});
  for (const Case& c : cases) {
    ImGui::GetIO().DisplaySize = c.display;
    addFor(body);
    check(c);
    // The first update places the controls again, so the second check shows that add and update
    // agree.
    updateFrame();
    check(c);
  }
  // The controls made at 720 x 1280 are placed again for a new size.
  ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
  addFor(body);
  // The size changes after the add, so only the update can move the controls to the portrait
  // places.
  ImGui::GetIO().DisplaySize = ImVec2(720, 1280);
  updateFrame();
  check(cases[1]);
}

TEST_F(MobileControlsTest, theKeysModeSetsTheJoystickKeys) {
  struct Case {
    std::string body;
    const char* up;
    const char* left;
  };
  // The second mode contains "Wasd" but is not the exact text, so the joystick keeps its direction
  // keys. The character row has neither a vehicle nor a camera, which gives an empty mode with the
  // same effect.
  for (const Case& c :
       {Case{"<Vehicle autoKeys=\"1\" autoKeysMode=\"Wasd keys\"/>", "W", "A"},
        Case{"<Vehicle autoKeys=\"1\" autoKeysMode=\"Wasd + Direction keys\"/>", "Up", "Left"},
        Case{"<CameraController controllerType=\"firstPerson\" keysMode=\"Wasd keys\"/>", "W", "A"},
        Case{"<Character autoKeys=\"1\"/>", "Up", "Left"}}) {
    addFor(c.body);
    ASSERT_TRUE(controls->getJoystick()) << c.body;
    EXPECT_EQ(controls->getJoystick()->getUpKey(), c.up) << c.body;
    EXPECT_EQ(controls->getJoystick()->getLeftKey(), c.left) << c.body;
  }
  addFor("<Vehicle autoKeys=\"1\" autoKeysMode=\"Wasd keys\"/>");
  EXPECT_EQ(controls->getJoystick()->getDownKey(), "S");
  EXPECT_EQ(controls->getJoystick()->getRightKey(), "D");
}

TEST_F(MobileControlsTest, requiredKeysAreDistinctNonMovementKeysUpToSix) {
  struct Case {
    std::string body;
    std::vector<std::string> keys;
  };
  // The lower-case "up" stays because movement keys are matched with their case. In the last row
  // "Up" arrives with six keys already listed and ends the search, so "G" is never reached.
  for (const Case& c : {Case{ifKeys({"Space", "Space", "E"}), {"Space", "E"}},
                        Case{ifKeys({"Up", "Left"}), {}},
                        Case{ifKeys({"up", ""}), {"up"}},
                        Case{ifKeys({"A", "B", "C", "D", "E", "F", "Up", "G"}), {"A", "B", "C", "D", "E", "F"}}}) {
    addFor(c.body);
    EXPECT_EQ(controls->getRequiredKeys(), c.keys) << c.body;
  }
  addFor(ifKeys({"Space", "Space", "E"}));
  // At least one and not exactly one, because the query logs on every run and has already run for
  // the cases above.
  EXPECT_GE(logCount("GameMobileControls::getRequiredKeys: Skipping duplicate key 'Space'"), 1);
  // Six keys alone would fill the list without this message; it takes a seventh element to reach
  // the limit test.
  addFor(ifKeys({"A", "B", "C", "D", "E", "F", "Up"}));
  EXPECT_GE(logCount("GameMobileControls::getRequiredKeys: Reached limit of 6 keys"), 1)
      << "a movement key after the sixth ends the search";
  addFor(ifKeys({"A"}));
  // Added after the controls were made, so only the direct call below reads it. "A" is already
  // known from the first document and "Z" is new, which makes two.
  ASSERT_TRUE(store->addSourceFile("second", "<Quillmoor3D>" + ifKeys({"A", "Z"}) + "</Quillmoor3D>"));
  const std::vector<std::string> both = controls->getRequiredKeys();
  EXPECT_EQ(both.size(), 2u) << "a key in two documents is listed once";
}

TEST_F(MobileControlsTest, theDocumentDecidesTheButtons) {
  struct Case {
    std::string body;
    bool leftMouse;
    bool rightMouse;
    bool mouseLock;
    std::vector<std::string> labels;
  };
  const std::string firstPerson = "<CameraController controllerType=\"firstPerson\"/>";
  const std::string vehicle = "<Vehicle autoKeys=\"1\"/>";
  // In the second row Space keeps its own button beside Brake, as only the jump button takes its
  // place. The third needs the left mouse button but has no mouse lock, so no LMB appears. The
  // sixth has four fixed buttons, which leaves room for A and B out of six keys.
  for (const Case& c :
       {Case{firstPerson + ifKeys({"Space", "E"}), false, false, false, {"Jump", "E"}},
        Case{vehicle + ifKeys({"Space"}), false, false, false, {"Brake", "Space"}},
        Case{ifKeys({"E"}), true, false, false, {"E"}},
        Case{ifKeys({"E"}), true, false, true, {"LMB", "E"}},
        Case{ifKeys({"E"}), false, true, false, {"RMB", "E"}},
        Case{firstPerson + vehicle + ifKeys({"A", "B", "C", "D", "E", "F"}), true, true, true,
             {"LMB", "RMB", "Jump", "Brake", "A", "B"}},
        Case{"<RoundButton/>" + ifKeys({"Up", "E"}), true, true, true, {}}}) {
    engine->initGameMode();
    // Lock and mouse needs must be in place before addFor, as the add reads them once while it
    // builds the buttons.
    engine->getGameCameraController()->setMouseLock(c.mouseLock);
    engine->setNeedsLeftMouseButton(c.leftMouse);
    engine->setNeedsRightMouseButton(c.rightMouse);
    addFor(c.body);
    EXPECT_EQ(labels(), c.labels) << c.body;
    engine->getGameCameraController()->setMouseLock(false);
  }
  // The last row's document holds a RoundButton and an "Up" key: the add makes the joystick before
  // it returns for the round buttons.
  EXPECT_TRUE(controls->getJoystick()) << "round buttons leave the joystick";
  // The last row left both needs set. A mouse button has an empty key, which would show up in the
  // list of keys below.
  engine->setNeedsLeftMouseButton(0);
  engine->setNeedsRightMouseButton(0);
  addFor(firstPerson + ifKeys({"Space", "E"}));
  EXPECT_EQ(keys(), (std::vector<std::string>{"Space", "E"}));
  addFor("<Joystick/>" + ifKeys({"Up"}));
  EXPECT_FALSE(controls->getJoystick()) << "the document's own joystick";
}

TEST_F(MobileControlsTest, nothingIsMadeOnTheDesktopOrBeforeTheGameRuns) {
  engine->mobile = false;
  addFor(ifKeys({"Up", "E"}));
  EXPECT_FALSE(controls->getJoystick());
  EXPECT_TRUE(controls->getButtons().empty());
  // The platform is tested before the game state, so a running desktop game logs just this line.
  EXPECT_EQ(logCount("GameMobileControls: Not in mobile mode"), 1);
  engine->mobile = true;
  // Now the platform is right and only the stopped game stands in the way, which brings the second
  // message.
  engine->setGameState(false, false, Stopped);
  controls->addGameMobileControls();
  EXPECT_EQ(logCount("GameMobileControls: Game not running"), 1);
  EXPECT_FALSE(controls->getJoystick());
}

TEST_F(MobileControlsTest, eachDesktopGameStartLogsItIsNotMobile) {
  engine->mobile = false;
  playDocument(ifKeys({"Up", "E"}));
  // The engine has a controls object on the desktop too; it just stays without a joystick and
  // buttons.
  ASSERT_TRUE(engine->getMobileControls());
  stopGame();
  playDocument(ifKeys({"Up", "E"}));
  // One line per start shows that the add is tried again each time the game begins.
  EXPECT_EQ(logCount("GameMobileControls: Not in mobile mode"), 2);
  EXPECT_FALSE(engine->getMobileControls()->getJoystick());
  stopGame();
}

TEST_F(MobileControlsTest, aMobileGameGetsItsControlsAtStartAndLosesThemAtStop) {
  playDocument(ifKeys({"Up", "E"}));
  const auto mobile = engine->getMobileControls();
  ASSERT_TRUE(mobile);
  ASSERT_TRUE(mobile->getJoystick());
  // "Up" is served by the joystick, so "E" is the only button.
  EXPECT_EQ(mobile->getButtons().size(), 1u);
  stopGame();
  // The object itself can still be read after the stop; only its joystick and buttons are gone.
  EXPECT_FALSE(mobile->getJoystick());
  EXPECT_TRUE(mobile->getButtons().empty());
}
