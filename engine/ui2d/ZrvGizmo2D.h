#pragma once

#include "engine/ui2d/ZrvBase2D.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct ImDrawList;
struct ImVec2;

namespace Zorvane3D {

class ZrvKeyboard;
class ZrvMouseManager;
class ZrvSourceFiles;

// The handle of the 2D gizmo under a point or being dragged.
enum class Gizmo2DElement : std::int32_t { None = 0, XAxis = 1, YAxis = 2, Center = 3 };

// The editor's tool for moving 2D objects while no game runs, one per
// engine. A left click on a selectable object attaches the gizmo to it; it
// then draws an outline round the object and three handles at its position
// (an x arrow, a y arrow pointing down, a centre square). Dragging a handle
// moves the object and writes its "x" and "y" into the document at every
// step; Escape lets go. Attaching fires event 15 (ZrvGizmo2DEvent),
// letting go event 16.
//
// The gizmo is a 2D object for its viewport and canvas conversions only:
// it is never in the engine's 2D list and has no Lua type. It holds its
// objects weakly: one that goes away without the engine telling it (a clear,
// a Lua state reset) simply lets the gizmo go.
class ZrvGizmo2D : public ZrvBase2D {
 public:
  ZrvGizmo2D();
  // Takes the gizmo's listeners off the event bus: they point at it.
  ~ZrvGizmo2D() override;

  // Disabling lets go of the object and ends any drag.
  void setEnable(bool enable);
  bool isEnabled() const { return enabled; }
  // Attaching detaches the 3D gizmo; the object already attached fires 15
  // again without a 16. Objects no shared pointer owns cannot be held.
  void attach(ZrvBase2D* object);
  // Ends any drag; fires 16 when an object was attached.
  void detach();
  // The engine tells the gizmo an object left its 2D list.
  void handleObjectRemoved(ZrvBase2D* object);
  bool isActive() const { return activeElement != Gizmo2DElement::None; }
  ZrvBase2D* getAttachedObj() const;
  Gizmo2DElement getHoverElement() const { return hoverElement; }
  void resetMouseDown();

  // Enabled, "Show 2D" on, and the attached object shown on this level.
  bool isGizmoVisible() const;
  bool isSelectableObject(const ZrvBase2D* object) const;
  // The selectable object drawn last among those under the point.
  ZrvBase2D* findSelectableObjectAt(float px, float py) const;
  // Whether a press at the point belongs to the 2D layer (a handle or a
  // selectable object), so the 3D gizmo and 3D objects leave it.
  bool isCapturingScreenPoint(float px, float py) const;

  // Handle geometry around the attached object's screen position.
  ImVec2 getAnchorScreenPosition() const;
  static Bounds getXAxisHitRect(const ImVec2& anchor);
  static Bounds getYAxisHitRect(const ImVec2& anchor);
  static Bounds getCenterHitRect(const ImVec2& anchor);
  // The centre wins over the arrows where they overlap; None without an
  // attached object.
  Gizmo2DElement elementAt(float px, float py) const;

  void onMousePressedEvent(const std::shared_ptr<ZrvMouseEvent>& event);
  void onMouseMovedEvent(const std::shared_ptr<ZrvMouseEvent>& event);
  void onMouseReleasedEvent(const std::shared_ptr<ZrvMouseEvent>& event);
  void onKeyReleased(int key);
  // One drag step to the mouse position in screen pixels.
  void moveAttachedObj(float mx, float my);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;

 private:
  void initEvents();
  // The attached object while it lives; one that went away detaches.
  std::shared_ptr<ZrvBase2D> attachedOrDetach();
  // Whether an object was attached and not let go, alive or not.
  bool holdsObject() const;
  bool show2DOn() const;
  // The outline and the three handles round the anchor `a`.
  void drawHandles(ImDrawList& list, const ImVec2& outlineMin, const ImVec2& outlineMax, const ImVec2& a) const;

  bool enabled = false;
  std::weak_ptr<ZrvBase2D> attachedObj;
  Gizmo2DElement activeElement = Gizmo2DElement::None;
  Gizmo2DElement hoverElement = Gizmo2DElement::None;
  std::weak_ptr<ZrvBase2D> pendingSelection;
  float pressX = 0.0f;
  float pressY = 0.0f;
  float dragStartObjX = 0.0f;
  float dragStartObjY = 0.0f;
  float dragStartMouseX = 0.0f;
  float dragStartMouseY = 0.0f;
  std::shared_ptr<ZrvKeyboard> keyboard;
  std::shared_ptr<ZrvSourceFiles> sourceFiles;
  std::shared_ptr<ZrvMouseManager> mouseManager;
  std::vector<std::pair<ZrvEventEnum, int>> busListeners;
};

}  // namespace Zorvane3D
