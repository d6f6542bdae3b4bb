/*
 * Maps canvas positions to window pixels, keeps the last occupied rectangle for hit tests, and
 * ties an object's life to an engine that may end before it. updateViewport stores the rectangle
 * that the conversions and the portrait check then read, so it has to run before them. Later
 * engine calls go through liveEngine, which turns null once the engine is gone. Leaving takes two
 * steps: remove lets go of input at once and defers the rest, while the destructor unregisters an
 * object that dies first.
 */
#include "engine/ui2d/ZrvBase2D.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/lighting/ColorUtils.h"
#include "engine/ui2d/ZrvGizmo2D.h"

#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zorvane3D {

// Without an engine both pointers stay null, and updateViewport then leaves the viewport as it
// was.
ZrvBase2D::ZrvBase2D()
    : engine(Zorvane3DEngine::getEngine()), window(engine ? engine->getWindow() : nullptr) {}

ZrvBase2D::~ZrvBase2D() {
  // Listeners hold only weak references, but they go with the object so
  // the bus does not keep dead entries (and their Lua references).
  const std::shared_ptr<ZrvEventManager> bus = ZrvEventManager::getInstance();
  Zorvane3DEngine* live = liveEngine();
  for (const auto& [type, id] : listenerIds) {
    if (id <= 0) continue;
    if (live) live->removeEventListener(type, id); else bus->removeEventListener(type, id);
  }
  for (const auto& [type, id] : addedListeners) {
    if (id <= 0) continue;
    if (live) live->removeEventListener(type, id); else bus->removeEventListener(type, id);
  }
  if (live) live->remove2DObject(this);
}

// Compares addresses before anything reads through the stored pointer, which dangles once its
// engine is destroyed.
Zorvane3DEngine* ZrvBase2D::liveEngine() const {
  return engine && Zorvane3DEngine::getEngine() == engine ? engine : nullptr;
}

bool ZrvBase2D::isOnShownLevel() const {
  // With no engine left, only an object without a level counts as shown.
  const Zorvane3DEngine* live = liveEngine();
  return live ? live->showsLevel(level) : level.empty();
}

bool ZrvBase2D::sendKeyState(const std::string& keyName, bool down) const {
  const Zorvane3DEngine* live = liveEngine();
  const auto keyboard = live ? live->getKeyboard() : nullptr;
  if (!keyboard) return false;
  keyboard->setKeyDown(keyboard->getKeyCode(keyName), down);
  return true;
}

int ZrvBase2D::ownWindowFlags(int flags) const {
  const Zorvane3DEngine* live = liveEngine();
  const std::shared_ptr<ZrvGizmo2D> gizmo = live ? live->getGizmo2D() : nullptr;
  const bool pickable = gizmo && gizmo->isEnabled() && gizmo->isSelectableObject(this);
  return pickable ? flags | ImGuiWindowFlags_NoMouseInputs : flags;
}

void ZrvBase2D::setAlpha(float value) {
  // NaN passes through here; colorToImU32 packs such an alpha as 0, fully transparent.
  alpha = std::isnan(value) ? value : std::clamp(value, 0.0f, 1.0f);
}

void ZrvBase2D::setVisible(float value) {
  // Truncated toward zero as a 32-bit integer: 0.5 hides, -1 shows. NaN and
  // values outside the integer range count as shown.
  if (std::isnan(value) || std::fabs(value) >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    visible = true;
    return;
  }
  const bool wasVisible = visible;
  visible = static_cast<std::int32_t>(value) != 0;
  // Input is let go only on the change from shown to hidden, so hiding twice releases once.
  if (wasVisible && !visible) releaseInput();
}

void ZrvBase2D::draw(const Ogre::RenderTargetViewportEvent& /*event*/) {}

bool ZrvBase2D::isPointInside(float /*px*/, float /*py*/) { return false; }

void ZrvBase2D::updateViewport(const Ogre::RenderTargetViewportEvent& event) {
  if (!window) return;
  Viewport2D next;
  if (const Ogre::Viewport* source = event.source) {
    next = {static_cast<float>(source->getActualLeft()), static_cast<float>(source->getActualTop()),
            static_cast<float>(source->getActualWidth()), static_cast<float>(source->getActualHeight())};
  } else {
    next = {0.0f, 0.0f, static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight())};
  }
  if (const Zorvane3DEngine* live = liveEngine()) {
    next = ZrvScreenArea::within(next, live->getViewInsets(), live->isRunning(), live->isMobile());
  }
  viewport = next;
}

bool ZrvBase2D::isMobilePortraitMode() const {
  // An object may outlive its engine.
  const Zorvane3DEngine* live = liveEngine();
  // The comparison is strict, so a square area keeps the 1280 x 720 canvas.
  return live && live->isMobile() && viewport.height > viewport.width;
}

float ZrvBase2D::canvasWidth() const { return isMobilePortraitMode() ? 720.0f : 1280.0f; }
float ZrvBase2D::canvasHeight() const { return isMobilePortraitMode() ? 1280.0f : 720.0f; }

// On a viewport 1920 pixels wide at the window's left edge, canvas x 640 of 1280 lands on pixel
// 960. The 1280 and 720 in the names below hold for landscape; portrait swaps them.
float ZrvBase2D::convertXToScreen(float cx) const { return viewport.toWindowX(cx, canvasWidth()); }
float ZrvBase2D::convertYToScreen(float cy) const { return viewport.toWindowY(cy, canvasHeight()); }
float ZrvBase2D::convertRealXTo1280(float sx) const { return viewport.toCanvasX(sx, canvasWidth()); }
float ZrvBase2D::convertRealYTo720(float sy) const { return viewport.toCanvasY(sy, canvasHeight()); }

namespace {

constexpr std::uint32_t kWhiteRgb = 0xFFFFFF;

std::uint32_t readColour(const std::string& digits, int base) {
  return ColorUtils::readUnsigned32(digits, base, false).value_or(kWhiteRgb);
}

}  // namespace

// The prefixes are tested first, since digits alone mean decimal: "255" gives 0x0000FF, while
// "#255" gives 0x000255. Text such as "FF0000" falls through to the last line as hexadecimal.
std::uint32_t ZrvBase2D::parseColorText(const std::string& value) {
  if (value.empty()) return kWhiteRgb;
  if (value.starts_with("0x") || value.starts_with("0X")) return readColour(value.substr(2), 16);
  if (value.starts_with("#")) return readColour(value.substr(1), 16);
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return readColour(value, 10);
  }
  return readColour(value, 16);
}

// Red and blue trade places and the alpha is truncated: 0xFF8000 at 0.5 has a = 127 (0x7F), r =
// 0xFF, g = 0x80 and b = 0, which packs to 0x7F0080FF. Bits of rgb above the lowest 24 are
// ignored.
std::uint32_t ZrvBase2D::colorToImU32(std::uint32_t rgb, float alphaValue) {
  const float clamped = std::isnan(alphaValue) ? 0.0f : std::clamp(alphaValue, 0.0f, 1.0f);
  const auto a = static_cast<std::uint32_t>(clamped * 255.0f);
  const std::uint32_t r = (rgb >> 16) & 0xFFu;
  const std::uint32_t g = (rgb >> 8) & 0xFFu;
  const std::uint32_t b = rgb & 0xFFu;
  return a << 24 | b << 16 | g << 8 | r;
}

void ZrvBase2D::updateCachedBounds(float left, float top, float width, float height) {
  cachedBounds = {left, top, left + width, top + height};
}

void ZrvBase2D::getCachedBounds(float& left, float& top, float& right, float& bottom) const {
  left = cachedBounds.left;
  top = cachedBounds.top;
  right = cachedBounds.right;
  bottom = cachedBounds.bottom;
}

// All four edges count as inside. Bounds left at their zero defaults contain just the point 0, 0.
bool ZrvBase2D::isPointInsideCachedBounds(float px, float py) const {
  return cachedBounds.left <= px && px <= cachedBounds.right && cachedBounds.top <= py && py <= cachedBounds.bottom;
}

void ZrvBase2D::remove() {
  if (removed) return;
  removed = true;
  releaseInput();
  Zorvane3DEngine* live = liveEngine();
  if (!live) return;
  // The object may be gone by the frame's end (Lua collected it); then its
  // destructor has already done what this would.
  live->deferAction([weak = weak_from_this(), live] {
    // The lock keeps the object alive through both calls below; live is compared before use, as
    // its engine may be gone by then.
    const std::shared_ptr<ZrvBase2D> self = weak.lock();
    if (!self || Zorvane3DEngine::getEngine() != live) return;
    self->clearEventListeners();
    live->remove2DObject(self.get());
  });
}

}  // namespace Zorvane3D
