/*
 * Makes, places, draws and drops the on-screen joystick and buttons of a mobile game. Adding asks
 * the document which controls are needed and creates them in a fixed order, moving a ButtonLayout
 * on by one place per button. Updating draws them and, when the display size has changed, runs the
 * same layout again from its start. A button's place therefore depends only on the display size
 * and its index in the list, so that list must stay in the order of creation. Adding and updating
 * both do nothing unless the platform is mobile and the game runs.
 */
#include "engine/ui2d/GameMobileControls.h"

#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/ui2d/GameButton.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "utils/core/ZrvLog.h"

#include <OgreStringConverter.h>

namespace Zorvane3D {

namespace {

constexpr float kJoystickX = 50.0f;
// The joystick's base (200) and a margin (120) above the display's bottom.
constexpr float kJoystickBottom = 320.0f;
constexpr float kButtonSize = 120.0f;
// Offsets of the first button's corner from the right and bottom edges. At 1280 x 720 it lands at
// 1100, 350, and the lower button of that column at 1130, 500, which ends 30 short of the right
// edge.
constexpr float kFirstButtonRight = 180.0f;
constexpr float kFirstButtonBottom = 370.0f;
constexpr float kStepX = 30.0f;
// Buttons are 120 high, so this leaves 30 between the two of a column.
constexpr float kStepY = 150.0f;

void logControls(const std::string& line) { ZrvLog::message("GameMobileControls: " + line); }

std::string number(float value) { return Ogre::StringConverter::toString(value); }

std::string yesNo(bool value) { return value ? "true" : "false"; }

ImVec2 displaySize() { return ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize : ImVec2(0, 0); }

}  // namespace

GameMobileControls::GameMobileControls(Zorvane3DEngine* engine)
    : engine(engine), sourceFiles(ZrvSourceFiles::getInstance()) {}

GameMobileControls::~GameMobileControls() {
  removeGameMobileControls();
  sourceFiles.reset();
}

// The null test here also covers the plain engine calls in addGameMobileControls, which returns
// early when this is false.
bool GameMobileControls::isMobileMode() const { return engine && engine->isMobile(); }

bool GameMobileControls::isGameRunning() const { return engine && engine->isRunning(); }

bool GameMobileControls::hasMouseLock() const {
  const auto controller = engine ? engine->getGameCameraController() : nullptr;
  return controller && controller->getMouseLock();
}

GameMobileControls::ButtonLayout GameMobileControls::startLayout(float width, float height) {
  ButtonLayout layout;
  layout.position = ImVec2(width - kFirstButtonRight, height - kFirstButtonBottom);
  layout.columnStartY = layout.position.y;
  // Only a display taller than wide gets the wider spacing; a square one counts as landscape.
  layout.columnSpacing = height > width ? 210.0f : 200.0f;
  return layout;
}

void GameMobileControls::addGameMobileControls() {
  if (!isMobileMode()) {
    logControls("Not in mobile mode");
    return;
  }
  if (!isGameRunning()) {
    logControls("Game not running");
    return;
  }
  logControls("Adding controls...");
  // Dropping the old set first makes a second add replace the controls instead of doubling them. A
  // call refused above leaves the present ones alone.
  removeGameMobileControls();
  const bool hasJoystick = hasExistingJoystickControls();
  const bool hasButtons = hasExistingButtonControls();
  logControls("hasJoystick=" + yesNo(hasJoystick) + ", hasButtons=" + yesNo(hasButtons));
  const ImVec2 display = displaySize();
  logControls("Window size: " + number(display.x) + "x" + number(display.y));

  if (!hasJoystick && needsJoystickForMovement()) {
    logControls("Creating joystick");
    joystick = std::make_shared<ZrvJoystick>();
    joystick->setX(kJoystickX);
    joystick->setY(display.y - kJoystickBottom);
    applyMovementKeysMode();
    logControls("Joystick position: " + number(kJoystickX) + ", " + number(display.y - kJoystickBottom));
  }
  // The document's own round buttons stand in for game buttons.
  if (hasButtons) return;

  ButtonLayout layout = startLayout(display.x, display.y);
  const std::vector<std::string> keys = getRequiredKeys();
  logControls("Found " + std::to_string(keys.size()) + " required keys");
  for (const std::string& key : keys) logControls("Required key: " + ZrvLog::printable(key));

  const bool jump = needsJumpButton();
  // The order from here on is also the priority. These four fixed buttons are not checked against
  // kMaxButtons, and the document's keys share what is left: with all four present, only the first
  // two keys get a button.
  if (engine->getNeedsLeftMouseButton() && hasMouseLock()) addMouseButton("LMB", OgreBites::BUTTON_LEFT, layout);
  if (engine->getNeedsRightMouseButton()) addMouseButton("RMB", OgreBites::BUTTON_RIGHT, layout);
  if (jump) addButton("Jump", "Space", layout);
  if (needsHandbrakeButton()) addButton("Brake", "Space", layout);
  for (const std::string& key : keys) {
    if (layout.count >= kMaxButtons) break;
    // The jump button already holds Space.
    if (key == "Space" && jump) continue;
    addButton(key, key, layout);
  }
  logControls("Total buttons created: " + std::to_string(buttons.size()));
}

// Does not check the limit itself; a caller that adds in a loop has to compare layout.count with
// kMaxButtons.
void GameMobileControls::addButton(const std::string& label, const std::string& key, ButtonLayout& layout) {
  const auto button = placeButton(label, layout);
  button->setKey(key);
  keepButton(button, "Added button '" + ZrvLog::printable(label) + "'", layout);
}

void GameMobileControls::addMouseButton(const std::string& label, OgreBites::ButtonType button, ButtonLayout& layout) {
  const auto gameButton = placeButton(label, layout);
  gameButton->setMouseButton(button);
  keepButton(gameButton, "Added mouse button '" + label + "'", layout);
}

std::shared_ptr<GameButton> GameMobileControls::placeButton(const std::string& label, const ButtonLayout& layout) {
  auto button = std::make_shared<GameButton>();
  button->setPos(layout.position.x, layout.position.y);
  button->setSize(kButtonSize, kButtonSize);
  button->setLabel(label);
  return button;
}

void GameMobileControls::keepButton(const std::shared_ptr<GameButton>& button, const std::string& line,
                                    ButtonLayout& layout) {
  buttons.push_back(button);
  logControls(line);
  advanceButtonPosition(layout);
}

// Columns of two, filled from right to left: the lower button of a column
// sits to the right of and below the upper one.
void GameMobileControls::advanceButtonPosition(ButtonLayout& layout) {
  ++layout.count;
  layout.position.x += kStepX;
  layout.position.y += kStepY;
  // At 1280 x 720 the place runs from 1100, 350 to 1130, 500 and then to 1160, 650, where the
  // column is full: x becomes 1160 - 200 = 960 and y returns to 350. The x step has been added
  // twice by then, so columns lie 140 apart, or 150 with the spacing of 210.
  if (layout.count % 2 == 0) {
    layout.position.x -= layout.columnSpacing;
    layout.position.y = layout.columnStartY;
  }
}

void GameMobileControls::applyMovementKeysMode() {
  // Only this exact text changes the keys. Every other mode, the empty one included, leaves the
  // joystick with the keys it was made with, so the joystick must exist before this is called.
  if (!joystick || getMovementKeysMode() != "Wasd keys") return;
  joystick->setUpKey("W");
  joystick->setDownKey("S");
  joystick->setLeftKey("A");
  joystick->setRightKey("D");
}

void GameMobileControls::updateGameMobileControls(const Ogre::RenderTargetViewportEvent& event) {
  if (!isMobileMode() || !isGameRunning()) return;
  // Logged at the first update after an add; removing the controls arms it again.
  if (!updateLogged) {
    logControls("updateGameMobileControls called, hasJoystick=" + yesNo(joystick != nullptr) +
        ", buttonCount=" + std::to_string(buttons.size()));
    updateLogged = true;
  }
  const ImVec2 display = displaySize();
  // The stored size starts at 0 x 0, so the first update with a real size places everything once
  // more, with the same result if the display has not changed since the add.
  if (display.x != lastWindowWidth || display.y != lastWindowHeight) {
    lastWindowWidth = display.x;
    lastWindowHeight = display.y;
    if (joystick) {
      joystick->setX(kJoystickX);
      joystick->setY(display.y - kJoystickBottom);
    }
    ButtonLayout layout = startLayout(display.x, display.y);
    for (const auto& button : buttons) {
      button->setPos(layout.position.x, layout.position.y);
      advanceButtonPosition(layout);
    }
  }
  if (joystick) joystick->draw(event);
  for (const auto& button : buttons) button->draw(event);
}

void GameMobileControls::removeGameMobileControls() {
  // Dropped controls let go of what they hold as they go.
  joystick.reset();
  // A button lets go of its key in its destructor, so a shared pointer to it kept elsewhere would
  // delay the release.
  buttons.clear();
  updateLogged = false;
}

}  // namespace Zorvane3D
