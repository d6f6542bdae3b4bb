#pragma once

#include "engine/app/ZrvEventEnum.h"
#include "engine/ui2d/ZrvScreenArea.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ogre {
class RenderWindow;
struct RenderTargetViewportEvent;
}  // namespace Ogre

namespace Zorvane3D {

class Zorvane3DEngine;
class ZrvEvent;
class ZrvMouseEvent;
class LuaFunction;
class LuaValue;

// The base of every 2D screen object: placement on a 1280 x 720 canvas
// (720 x 1280 in mobile portrait mode) mapped onto a screen rectangle,
// scale, pivot, alpha, visibility, the level it belongs to (empty: every
// level), the document element that made it, the screen rectangle it last
// occupied and the mouse listeners built on that rectangle. Objects are
// always held by shared pointers; the engine's 2D list keeps the ones on
// screen and has them draw themselves in its 2D pass.
class ZrvBase2D : public std::enable_shared_from_this<ZrvBase2D> {
 public:
  // The screen rectangle, in pixels, that the canvas maps onto.
  using Viewport2D = ZrvScreenArea;
  struct Bounds {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
  };
  using MouseCallback = std::function<void(std::shared_ptr<ZrvMouseEvent>)>;
  using BusCallback = std::function<void(std::shared_ptr<ZrvEvent>)>;

  ZrvBase2D();
  virtual ~ZrvBase2D();
  ZrvBase2D(const ZrvBase2D&) = delete;
  ZrvBase2D& operator=(const ZrvBase2D&) = delete;

  virtual std::string getName() const { return name; }
  virtual void setName(const std::string& value) { name = value; }
  virtual void setX(float value) { x = value; }
  virtual void setY(float value) { y = value; }
  virtual void setScaleX(float value) { scaleX = value; }
  virtual void setScaleY(float value) { scaleY = value; }
  virtual void setPivotX(float value) { pivotX = value; }
  virtual void setPivotY(float value) { pivotY = value; }
  virtual void setRotation(float value) { rotation = value; }
  // Clamped to 0..1 (NaN is kept).
  virtual void setAlpha(float value);
  // Screen pixels, stored as canvas units.
  virtual void setRealX(float value) { x = convertRealXTo1280(value); }
  virtual void setRealY(float value) { y = convertRealYTo720(value); }
  // The object's node for children made inside it; the base has none.
  virtual void* getNode() { return nullptr; }
  // Draws the object into the current ImGui frame; the base draws nothing.
  virtual void draw(const Ogre::RenderTargetViewportEvent& event);
  // Hit test in screen pixels; the base answers false, so its mouse
  // listeners never call back.
  virtual bool isPointInside(float px, float py);
  // Releases what the object registered and the input it holds.
  virtual void clear() {
    releaseInput();
    clearEventListeners();
  }
  // Lets go of every key, mouse button and touch the object holds down, so
  // none stays held once the object is hidden, removed, cleared or gone.
  // The base holds none.
  virtual void releaseInput() {}

  std::string getLevel() const { return level; }
  void setLevel(const std::string& value) { level = value; }
  // On the level the screen shows (the engine's 2D pass draws only those,
  // and only those take the pointer); an object without a level always is.
  bool isOnShownLevel() const;
  // Visible and on the level the screen shows: what the 2D pass draws, and
  // so all that a click in the edit view may pick.
  bool isShown() const { return visible && isOnShownLevel(); }
  std::int32_t getXmlId() const { return xmlId; }
  void setXmlId(std::int32_t value) { xmlId = value; }
  // 1 when visible, 0 when not; a value truncated to 0 hides the object and
  // lets go of the input it holds.
  float getVisible() const { return visible ? 1.0f : 0.0f; }
  void setVisible(float value);
  bool getGizmoEnabled() const { return gizmoEnabled; }
  void setGizmoEnabled(std::int32_t value) { gizmoEnabled = value != 0; }
  float getX() const { return x; }
  float getY() const { return y; }
  float getScaleX() const { return scaleX; }
  float getScaleY() const { return scaleY; }
  float getPivotX() const { return pivotX; }
  float getPivotY() const { return pivotY; }
  float getRotation() const { return rotation; }
  float getAlpha() const { return alpha; }
  float getTargetDepth() const { return targetDepth; }
  void setTargetDepth(float value) { targetDepth = value; }
  float getRealX() const { return convertXToScreen(x); }
  float getRealY() const { return convertYToScreen(y); }
  const Viewport2D& getViewport() const { return viewport; }
  std::weak_ptr<ZrvBase2D> getParent() const { return parent; }
  void setParent(std::weak_ptr<ZrvBase2D> value) { parent = std::move(value); }

  // Takes the screen's area within the event's viewport (the whole window
  // when it has none) as the screen rectangle of the canvas
  // (ZrvScreenArea::within); the engine calls it right before draw.
  void updateViewport(const Ogre::RenderTargetViewportEvent& event);
  bool isMobilePortraitMode() const;
  float convertXToScreen(float cx) const;
  float convertYToScreen(float cy) const;
  float convertRealXTo1280(float sx) const;
  float convertRealYTo720(float sy) const;
  // 0xRRGGBB and an alpha of 0..1 packed as ImGui's ABGR.
  static std::uint32_t colorToImU32(std::uint32_t rgb, float alpha);
  // A script's colour text as a packed 0xRRGGBB: "0x"/"0X" or "#" then
  // hexadecimal, else decimal when all digits, else hexadecimal. Text that
  // does not read, or a number over 32 bits, gives white.
  static std::uint32_t parseColorText(const std::string& value);

  void updateCachedBounds(float left, float top, float width, float height);
  void getCachedBounds(float& left, float& top, float& right, float& bottom) const;
  bool isPointInsideCachedBounds(float px, float py) const;

  // Mouse listeners on the engine's event bus; replace keeps one listener per
  // event type, append adds one more.
  void onMousePressed(MouseCallback callback, bool replace);
  void onMouseReleased(MouseCallback callback, bool replace);
  void onMouseMoved(MouseCallback callback, bool replace);
  void onMouseOver(MouseCallback callback, bool replace);
  void onMouseOut(MouseCallback callback, bool replace);
  void onDoubleClick(MouseCallback callback, bool replace);
  void onMouseWheel(MouseCallback callback, bool replace);
  void registerMouseEvent(ZrvEventEnum type, BusCallback callback, bool replace);
  void clearEventListeners();
  // Takes the object off the screen at the end of the frame; once only.
  void remove();

  // Script hooks: each call adds one more listener.
  void onMousePressedLua(const LuaFunction& function);
  void onMouseReleasedLua(const LuaFunction& function);
  void onMouseMovedLua(const LuaFunction& function);
  void onMouseOverLua(const LuaFunction& function);
  void onMouseOutLua(const LuaFunction& function);
  void onDoubleClickLua(const LuaFunction& function);
  void onMouseWheelLua(const LuaFunction& function);
  // Runs the game's function blocks of that name, all with one params table.
  void callScriptFunction(const std::string& functionName);
  static float solObjectToFloat(const LuaValue& value, float fallback);
  static std::string solObjectToStringWithDecimal(const LuaValue& value);

 protected:
  // The engine this object belongs to while that engine still exists.
  Zorvane3DEngine* liveEngine() const;
  // One named key's state to the engine keyboard (a name the keyboard does
  // not know is code 0); false when there is no engine or keyboard.
  bool sendKeyState(const std::string& keyName, bool down) const;
  // The ImGui window flags for a window the object draws itself in. While
  // the edit view's 2D gizmo may pick the object, a click on it is the edit
  // view's, as on any other screen object, so its windows take no pointer.
  int ownWindowFlags(int flags) const;

  bool gizmoEnabled = false;
  Zorvane3DEngine* engine = nullptr;
  Ogre::RenderWindow* window = nullptr;
  bool visible = true;
  std::string name;
  std::string level;
  std::int32_t xmlId = 0;
  Viewport2D viewport;
  std::unordered_map<ZrvEventEnum, std::int32_t> listenerIds;
  std::vector<std::pair<ZrvEventEnum, std::int32_t>> addedListeners;
  bool mouseOver = false;
  bool removed = false;
  Bounds cachedBounds;
  float x = 0.0f;
  float y = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float pivotX = 0.0f;
  float pivotY = 0.0f;
  float rotation = 0.0f;
  float alpha = 1.0f;
  float targetDepth = 1300.0f;
  std::weak_ptr<ZrvBase2D> parent;

 private:
  BusCallback hitHandler(MouseCallback callback);
  BusCallback overHandler(MouseCallback callback);
  BusCallback outHandler(MouseCallback callback);
  void addLuaHook(ZrvEventEnum type, const LuaFunction& function, const char* member);
  int addListener(ZrvEventEnum type, BusCallback callback, bool holdsLua);
  float canvasWidth() const;
  float canvasHeight() const;
};

}  // namespace Zorvane3D
