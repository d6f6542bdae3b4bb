/*
 * Draws an on-screen joystick and turns its knob offset into four directions. Each visible draw
 * places the base, decides whether a touch or the mouse holds the stick, moves the knob and
 * compares the new directions with the last ones. While a game runs, changes become key presses
 * and releases; otherwise the engine's own joystick steers the editor camera. Keys, touch and
 * camera flags are recorded as they are taken, so that releaseInput can give them back.
 */
#include "engine/ui2d/ZrvJoystick.h"

#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/TouchTracker.h"
#include "engine/ui2d/Common2DMembers.h"
#include "engine/ui2d/WhiteCircleTexture.h"
#include "engine/ui2d/ZrvSprite.h"

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

// In screen pixels: unlike the circles, the margin doesn't grow with the viewport.
constexpr float kEngineJoystickMargin = 24.0f;
// A horizontal and a vertical direction hold together within this ratio of
// the two offsets.
constexpr float kDiagonalRatio = 1.5f;

std::shared_ptr<ZrvSprite> circleSprite(const char* name, ImTextureID texture, ImVec2 position, ImVec2 size) {
  auto sprite = std::make_shared<ZrvSprite>(name, texture, 256, 256, position, size, ImVec2(0, 0), ImVec4(1, 1, 1, 1),
                                            ImVec2(0, 0), ImVec2(1, 1));
  sprite->color = ImVec4(1, 1, 1, 0.5f);
  // decideHeld reads the sprites' pressed state, so both circles must take part in mouse handling.
  sprite->enableMouse(true);
  return sprite;
}

}  // namespace

ZrvJoystick::ZrvJoystick() : texture(loadWhiteCircleTexture()) {
  baseSprite = circleSprite("JoyBaseSprite", texture, basePos, ImVec2(200, 200));
  knobSprite = circleSprite("JoyStickSprite", texture, knobStartPos, ImVec2(80, 80));
}

// A joystick destroyed while held would otherwise leave its keys down, its touch reserved and the
// camera moving.
ZrvJoystick::~ZrvJoystick() { releaseInput(); }

void ZrvJoystick::addToScene(ZrvBase2D* parentObject) {
  if (Zorvane3DEngine* live = liveEngine()) live->add2DObject(this, parentObject);
}

bool ZrvJoystick::gameRunning() const {
  const Zorvane3DEngine* live = liveEngine();
  return live && live->isRunning();
}

ZrvJoystick::DrawDimensions ZrvJoystick::computeDimensions(const Viewport2D& area) const {
  // Width and scaleX alone set the size, so the circles stay round in any viewport shape. At 1920
  // wide and scale 1, s is 1.5: base 300, knob 120, travel 150 and dead zone 75 pixels.
  const float s = area.width / 1280.0f * scaleX;
  return {200.0f * s, 80.0f * s, 100.0f * s, 50.0f * s};
}

void ZrvJoystick::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!baseSprite || !knobSprite || !visible) return;
  const DrawDimensions d = computeDimensions(viewport);
  const float fade = std::clamp(alpha, 0.0f, 1.0f) * 0.5f;
  if (isEngineJoystick) {
    // The engine's joystick ignores x and y and sits in the top right corner: in a 1280 wide
    // viewport at scale 1, its left edge is at 1280 - 200 - 24 = 1056.
    basePos = ImVec2(viewport.left + viewport.width - d.baseSize - kEngineJoystickMargin,
                     viewport.top + kEngineJoystickMargin);
  } else {
    basePos = ImVec2(convertXToScreen(x), convertYToScreen(y));
  }
  baseSprite->position = basePos;
  baseSprite->size = ImVec2(d.baseSize, d.baseSize);
  updateCachedBounds(basePos.x, basePos.y, d.baseSize, d.baseSize);
  baseSprite->color = ImVec4(1, 1, 1, fade);
  knobSprite->size = ImVec2(d.knobSize, d.knobSize);
  knobSprite->color = ImVec4(1, 1, 1, fade);

  // A game's joystick takes input only while its game runs, the engine's
  // only while none runs.
  const bool enabled = isEngineJoystick != gameRunning();
  ImVec2 touchPosition(0, 0);
  // Must come after basePos is set, since new touches are searched for in the base's square, and
  // before decideHeld, which reads touchHeld.
  const bool touched = acquireOrReleaseTouch(enabled, d.baseSize, touchPosition);
  const bool held = decideHeld(enabled, touched);
  baseSprite->update();
  baseSprite->draw();

  // Copied before updateKnobPosition overwrites the directions; the changes are found by comparing
  // the two.
  const std::array<bool, 4> previous = directions;
  ImVec2 target = ImGui::GetIO().MousePos;
  if (held) {
    active = true;
    // A held touch wins over the mouse position.
    if (touched) target = touchPosition;
  } else if (active) {
    active = false;
    // Keys need no call here: the directions are cleared below, and emitKeyOrCameraState sends the
    // releases from that change.
    releaseCamera();
  }
  updateKnobPosition(target, d);
  emitKeyOrCameraState(previous[Up], previous[Down], previous[Left], previous[Right]);
  knobSprite->update();
  knobSprite->draw();
}

bool ZrvJoystick::isPointInside(float px, float py) { return visible && isPointInsideCachedBounds(px, py); }

// Tells whether the stick is held in this frame. A mouse press that began on a circle stays
// captured until the button goes up, so the pointer may leave the joystick while dragging. A held
// touch shuts the mouse out.
bool ZrvJoystick::decideHeld(bool enabled, bool touched) {
  const bool mouseAllowed = enabled && !touchHeld;
  if (!ImGui::GetIO().MouseDown[0]) {
    mouseCaptured = false;
    return touched;
  }
  if (mouseCaptured) return mouseAllowed || touched;
  // The sprites saw the button over them in the previous frame.
  if (mouseAllowed && (knobSprite->pressed || baseSprite->pressed)) {
    mouseCaptured = true;
    return true;
  }
  return touched;
}

// Follows one finger by its id and keeps it reserved in the tracker. Returns true with position
// filled in; on false, position is left as it was.
bool ZrvJoystick::acquireOrReleaseTouch(bool enabled, float size, ImVec2& position) {
  TouchTracker* tracker = TouchTracker::getInstance();
  if (!enabled) {
    if (touchHeld) tracker->releaseReservedTouch(touchId);
    touchHeld = false;
    return false;
  }
  if (touchHeld) {
    ImVec2 current;
    // Looked up by id, not by place, so the finger may slide off the base and still steer.
    if (tracker->getTouchById(touchId, current)) {
      touchPos = current;
      position = current;
      return true;
    }
    // The finger is gone. The search below runs in the same call, so another finger on the base
    // can take over without a lost frame.
    tracker->releaseReservedTouch(touchId);
    touchHeld = false;
  }
  ImVec2 found;
  int foundId = 0;
  if (!tracker->getTouchInRect(basePos, ImVec2(size, size), found, foundId)) return false;
  touchHeld = true;
  touchId = foundId;
  tracker->reserveTouch(foundId);
  touchPos = found;
  position = found;
  return true;
}

void ZrvJoystick::updateKnobPosition(ImVec2 target, const DrawDimensions& d) {
  if (!active) {
    // Centres the knob in the base: (200 - 80) / 2 = 60 pixels from each edge at s = 1.
    const float inset = (d.baseSize - d.knobSize) / 2.0f;
    knobSprite->position = ImVec2(basePos.x + inset, basePos.y + inset);
    directions = {};
    return;
  }
  const ImVec2 center(basePos.x + d.baseSize / 2.0f, basePos.y + d.baseSize / 2.0f);
  const float half = d.knobSize / 2.0f;
  // Limits one axis of the knob's top left corner, with its centre at most knobTravel from the
  // base's centre. The axes are limited apart, so the reach is a square, not a circle.
  const auto place = [&](float wanted, float c) {
    // The lower limit first, then the upper, as a degenerate range demands.
    return std::min(std::max(wanted - half, c - d.knobTravel - half), c + d.knobTravel - half);
  };
  knobSprite->position = ImVec2(place(target.x, center.x), place(target.y, center.y));
  // Measured from the limited knob, not from the pointer, so a far pointer can't skew the ratio
  // tests below.
  const float dx = knobSprite->position.x + half - center.x;
  const float dy = knobSprite->position.y + half - center.y;
  const float ax = std::fabs(dx);
  const float ay = std::fabs(dy);
  // With a dead zone of 50, an offset of (60, 80) gives Right, as 80 <= 90, and Down as well. At
  // (60, 100) only Down remains, since 100 > 90. An offset of exactly 50 is still dead.
  directions[Left] = dx < -d.deadZone && ay <= kDiagonalRatio * ax;
  directions[Right] = dx > d.deadZone && ay <= kDiagonalRatio * ax;
  directions[Up] = dy < -d.deadZone && ax <= kDiagonalRatio * ay;
  directions[Down] = dy > d.deadZone && ax <= kDiagonalRatio * ay;
}

void ZrvJoystick::emitKeyOrCameraState(bool previousUp, bool previousDown, bool previousLeft, bool previousRight) {
  const std::array<bool, 4> previous{previousUp, previousDown, previousLeft, previousRight};
  if (gameRunning()) {
    // Relies on the four directions being consecutive, with Up first and Right last.
    for (int direction = Up; direction <= Right; ++direction) {
      if (directions[direction] == previous[direction]) continue;
      if (directions[direction]) {
        // The name sent down is remembered, so the release goes to the same key even if the script
        // has renamed it since.
        heldKeys[direction] = keyNames[direction];
        applyKeyState(heldKeys[direction], true);
      } else if (!heldKeys[direction].empty()) {
        applyKeyState(heldKeys[direction], false);
        heldKeys[direction].clear();
      }
    }
    return;
  }
  // The game stopped under a held joystick: its keys go up with it.
  releaseKeys();
  // Only a joystick that takes input in edit mode steers the camera, and
  // only on a change: W, A, S and D keep working beside it.
  if (!isEngineJoystick || directions == previous) return;
  const Zorvane3DEngine* live = liveEngine();
  const auto camera = live ? live->getCameraController() : nullptr;
  if (!camera) return;
  camera->setMovementFlags(directions[Up], directions[Down], directions[Left], directions[Right]);
  // Marks the camera flags as this joystick's, so that releaseCamera knows to clear them.
  cameraDriven = true;
}

void ZrvJoystick::applyKeyState(const std::string& keyName, bool down) {
  if (!keyName.empty()) sendKeyState(keyName, down);
}

void ZrvJoystick::setKeyName(Direction direction, const std::string& value) {
  keyNames[direction] = value;
  // Renaming a held direction moves the press: the old key goes up and the new one down. An empty
  // new name only releases the old key.
  if (heldKeys[direction].empty() || heldKeys[direction] == value) return;
  applyKeyState(heldKeys[direction], false);
  heldKeys[direction] = value;
  applyKeyState(value, true);
}

void ZrvJoystick::releaseKeys() {
  for (std::string& key : heldKeys) {
    if (key.empty()) continue;
    applyKeyState(key, false);
    // Clearing the name keeps a second call from sending the release again.
    key.clear();
  }
}

void ZrvJoystick::releaseCamera() {
  // Movement flags this joystick didn't set are left alone, so letting go doesn't stop movement
  // from the keyboard.
  if (!cameraDriven) return;
  cameraDriven = false;
  const Zorvane3DEngine* live = liveEngine();
  if (const auto camera = live ? live->getCameraController() : nullptr) camera->setMovementFlags(false, false, false, false);
}

void ZrvJoystick::releaseInput() {
  releaseKeys();
  releaseCamera();
  if (touchHeld) TouchTracker::getInstance()->releaseReservedTouch(touchId);
  touchHeld = false;
  mouseCaptured = false;
  active = false;
  // The next draw then starts from a centred, idle stick and sees no change to report.
  directions = {};
}

void ZrvJoystick::initLua(lua_State* L) {
  LuaClass<ZrvJoystick> type(L, "ZrvJoystick");
  type.factories([] { return std::make_shared<ZrvJoystick>(); }).bases<ZrvBase2D>();
  // Scripts can't pass a parent: the wrapper adds the joystick with none.
  type.method("init", &ZrvJoystick::init)
      .method("addToScene", [](ZrvJoystick& joystick) { joystick.addToScene(nullptr); })
      .method("getNode", &pushNode<ZrvJoystick>);
  bindPlacement2DMembers(type);
  type.property("leftKey", &ZrvJoystick::getLeftKey, &ZrvJoystick::setLeftKey)
      .property("rightKey", &ZrvJoystick::getRightKey, &ZrvJoystick::setRightKey)
      .property("upKey", &ZrvJoystick::getUpKey, &ZrvJoystick::setUpKey)
      .property("downKey", &ZrvJoystick::getDownKey, &ZrvJoystick::setDownKey)
      .readOnly("Up", &ZrvJoystick::getUp)
      .readOnly("Down", &ZrvJoystick::getDown)
      .readOnly("Left", &ZrvJoystick::getLeft)
      .readOnly("Right", &ZrvJoystick::getRight)
      .readOnly("None", &ZrvJoystick::getNone);
}

}  // namespace Zorvane3D
