/*
 * Turns mouse presses on a circle into a key held down on the engine keyboard. init registers the
 * handlers; press and release change the pressed flag and pass through setKeyState, which
 * remembers in heldKey the name that went down. The other ways a press can end, such as
 * destruction or a stopped game seen by draw, go through release too, so the key goes up again.
 */
#include "engine/ui2d/ZrvRoundButton.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/ui2d/Common2DMembers.h"

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

constexpr int kSegments = 32;

std::uint32_t rgba(int r, int g, int b, std::uint32_t alphaByte) { return IM_COL32(r, g, b, alphaByte); }

}  // namespace

ZrvRoundButton::~ZrvRoundButton() { releaseInput(); }

void ZrvRoundButton::updateRect() {
  // Without a viewport size the last radius and centre stay, rather than collapsing to zero.
  if (viewport.width <= 0.0f || viewport.height <= 0.0f) return;
  const float sx = viewport.width / 1280.0f;
  const float sy = viewport.height / 720.0f;
  // The absolute values keep a mirrored button at full size: scales -1 and 1 average to 1. On a
  // 1280 x 1440 viewport the factors are 1 and 2, so the radius is 40 * 2 = 80.
  radius = (std::fabs(scaleX) + std::fabs(scaleY)) / 2.0f * 40.0f * std::max(sx, sy);
  center = ImVec2(convertXToScreen(x) - pivotX * scaleX * sx, convertYToScreen(y) - pivotY * scaleY * sy);
  updateCachedBounds(center.x - radius, center.y - radius, 2.0f * radius, 2.0f * radius);
}

bool ZrvRoundButton::isPointInside(float px, float py) {
  if (!visible) return false;
  const float dx = px - center.x;
  const float dy = py - center.y;
  // Comparing squares needs no root. With radius 40, an offset of (39, 39) gives 3042 > 1600 and
  // is outside, though it lies in the bounding square.
  return dx * dx + dy * dy <= radius * radius;
}

// A press on the circle holds the key; any release ends the press, also one
// outside the circle, so the key never stays down.
void ZrvRoundButton::init() {
  onMousePressed([this](std::shared_ptr<ZrvMouseEvent>) { press(); }, false);
  // The handler holds a weak reference, so it neither keeps the button alive nor touches a
  // destroyed one. weak_from_this works only if a shared_ptr already owns the button when init
  // runs.
  registerMouseEvent(
      ZrvEventEnum::MouseReleased,
      [weak = weak_from_this()](std::shared_ptr<ZrvEvent>) {
        if (const std::shared_ptr<ZrvBase2D> self = weak.lock()) static_cast<ZrvRoundButton&>(*self).release();
      },
      false);
  updateRect();
}

void ZrvRoundButton::press() {
  const Zorvane3DEngine* live = liveEngine();
  if (!live || !live->isRunning()) return;
  pressed = true;
  setKeyState(true);
}

void ZrvRoundButton::release() {
  // Makes repeated calls harmless, and keeps a button that is not pressed from lifting a key
  // another button holds.
  if (!pressed) return;
  pressed = false;
  setKeyState(false);
}

void ZrvRoundButton::releaseInput() { release(); }

void ZrvRoundButton::setKey(const std::string& value) {
  // Read before anything is sent, because setKeyState(false) empties heldKey and the last step
  // still needs to know that a key was down.
  const bool held = !heldKey.empty();
  if (held && heldKey != value) setKeyState(false);
  key = value;
  if (held && pressed) setKeyState(true);
}

void ZrvRoundButton::setKeyState(bool down) {
  // Up goes to the key that went down, whatever the key is called now.
  const std::string name = down ? key : heldKey;
  // The name was copied above because heldKey is overwritten here, before the state is sent. An
  // empty name sends nothing.
  heldKey = down ? key : std::string();
  if (!name.empty()) sendKeyState(name, down);
}

void ZrvRoundButton::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {
  if (!visible) return;
  // The game stopped under a held button: nothing would release it later.
  const Zorvane3DEngine* live = liveEngine();
  const bool running = live && live->isRunning();
  if (!running) release();
  updateRect();
  if (radius <= 0.0f) return;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool hovered = running && isPointInsideCachedBounds(mouse.x, mouse.y);
  // std::clamp passes NaN through, and converting NaN to an integer is undefined, so NaN counts as
  // fully transparent.
  const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  const auto alphaByte = static_cast<std::uint32_t>(a * 255.0f);
  std::uint32_t fill = rgba(255, 255, 255, alphaByte);
  std::uint32_t outline = rgba(16, 30, 40, alphaByte);
  if (!pressed) {
    // The idle disc has half the opacity: alpha 1 gives a byte of 127, against 255 while pressed.
    fill = rgba(255, 255, 255, static_cast<std::uint32_t>(a * 0.5f * 255.0f));
    if (!hovered) outline = rgba(24, 40, 52, alphaByte);
  }
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  if (!list) return;
  list->AddCircleFilled(center, radius, fill, kSegments);
  list->AddCircle(center, radius, outline, kSegments, 2.0f);
}

void ZrvRoundButton::initLua(lua_State* L) {
  LuaClass<ZrvRoundButton> type(L, "ZrvRoundButton");
  type.factories([] { return std::make_shared<ZrvRoundButton>(); }).bases<ZrvBox2D, ZrvBase2D>();
  type.method("init", &ZrvRoundButton::init)
      .method("addToScene", [](ZrvRoundButton& button) { button.addToScene(nullptr); })
      .method("getNode", &pushNode<ZrvRoundButton>);
  bindCommon2DMembers(type);
  type.property("key", &ZrvRoundButton::getKey, &ZrvRoundButton::setKey)
      .readOnly("Pressed", &ZrvRoundButton::getPressed);
}

}  // namespace Zorvane3D
