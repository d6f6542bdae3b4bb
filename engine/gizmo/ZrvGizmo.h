#pragma once

#include "engine/gizmo/GizmoType.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>

struct lua_State;

namespace Zorvane3D {

class ZrvKeyboard;
class ZrvMouseEvent;
class ZrvPlane;
class ZrvPointLine3D;
class ZrvSourceFiles;
class ZrvTorus;

// The editor's transform gizmo, one per engine. It attaches to at most one
// scene object, follows it every frame at one size on screen (always 50
// units in front of the camera, node scale 0.1) and turns left-button drags
// on its handles into moves and turns of the object. Each drag step changes
// the object's node and writes its document element at once; one drag is
// one undo step. The engine enables it only in edit mode.
//
// Attaching fires event 15 (ZrvGizmoEvent), detaching event 16. The gizmo
// holds its object weakly: an object that goes away is simply no longer
// attached.
class ZrvGizmo : public ZrvBase3D {
 public:
  ZrvGizmo();
  // Takes the gizmo's key listeners off the bus; the handles' listeners go
  // with the handles.
  ~ZrvGizmo() override;

  // Ends a drag (closing its undo step at once), then clears the handles
  // and the gizmo itself.
  void clear() override;

  // Disabling detaches; while disabled, attach does nothing and every
  // handle ignores the mouse.
  void setEnable(bool enable);
  bool isEnabled() const { return enabled; }

  // Attaches when enabled and the object's mask fits the pick mode (in mode
  // 1 only objects at the scene root and light stand-ins, mask 512; in mode
  // 2 any object). A new object, or `forceReattach`, fires 16 then 15; the
  // same object again fires 15 only.
  void attach(ZrvBase3D* object, bool forceReattach = false);
  // Lets go of the object (ending any drag) and fires 16, also when nothing
  // was attached.
  void detach();
  ZrvBase3D* getAttachedObj() const;

  // Rotate or Scale on an object that does not support them falls back to
  // Move. A change ends any drag.
  void setGizmoType(GizmoType type);
  GizmoType getGizmoType() const { return gizmoType; }
  // Pick mode 2 (child objects too) by default instead of 1; holding Ctrl,
  // "MacCtrl", "Cmd" or Shift inverts the mode until the key goes up.
  void setPickChildObjectsByDefault(bool pickChildren);
  int getPickMode() const { return pickMode; }

  // show puts the mode's handles under the gizmo and makes it visible;
  // hide hides it and ends any drag, staying attached.
  void show();
  void hide();
  // Per frame: follows the attached object.
  void update();

  // A handle is being dragged (the engine pauses its camera controller).
  bool isActive() const { return activeElement != GizmoActiveElement::None; }
  GizmoActiveElement getActiveElement() const { return activeElement; }
  // Ends any drag.
  void resetMouseDown();

  // Whether a handle (any, a copy arrow, or of the given masks) lies under
  // a window pixel, by bounding boxes. False while nothing is attached: a
  // hidden gizmo covers nothing.
  bool isAnyGizmoUnderScreenPoint(int x, int y) const;
  bool isCopyArrowUnderScreenPoint(int x, int y) const;
  bool isGizmoMaskUnderScreenPoint(unsigned mask, int x, int y) const;
  // Whether 2D objects drawn over the view take the click.
  bool isClickCapturedBy2DLayer(const std::shared_ptr<ZrvMouseEvent>& event) const;
  // Where a world point shows, in window pixels.
  Ogre::Vector2 projectWorldPositionToScreen(const Ogre::Vector3& worldPos) const;

  // The undo step of the drag in progress (or just released) is still open.
  bool isEditGroupOpen() const { return editGroup != EditGroup::Closed; }
  // Closes a released drag's undo step now instead of at the next frame's
  // end (the engine calls it before it drops its pending actions).
  void finishEditGroup();

  // Handles, for the editor and tests.
  const std::shared_ptr<ZrvPointLine3D>& getMoveAxis(int axis) const { return moveAxes[axis]; }
  const std::shared_ptr<ZrvPlane>& getMovePlane(int plane) const { return movePlanes[plane]; }
  const std::shared_ptr<ZrvTorus>& getRotationRing(int axis) const { return rotationRings[axis]; }
  // The screen direction of the ring drag in progress.
  Ogre::Vector2 getRotationScreenDir() const { return rotationScreenDir; }

  // The gizmo is not scriptable.
  static void initLua(lua_State*) {}

 private:
  enum class EditGroup { Closed, Open, Closing };

  // The attached object, or null; an object that went away while attached
  // detaches the gizmo (firing 16) the first time a handle notices.
  std::shared_ptr<ZrvBase3D> attachedOrDetach();

  void initEvents();
  void removeKeyListeners();
  void onKeyDown(int key);
  void onKeyUp(int key);
  bool keyIs(int key, const char* name) const;
  bool isModifier(int key) const;
  void buildMoveGizmo();
  void buildRotateGizmo();
  // The 22 handles of the modes, out of the gizmo's children.
  void removeModeHandles();
  // Names the handle, gives it its mask, makes it a child of the gizmo and
  // registers its listeners: the press runs when the handle lies anywhere
  // along the pointer's ray (back faces counting with `pressBackFaces`),
  // release and move run for every release and move.
  void addHandle(ZrvBase3D& handle, const char* handleName, EntityMaskEnum handleMask, bool pressBackFaces,
                 MouseCallback press, MouseCallback release, MouseCallback move);
  std::string colourMaterial(const Ogre::ColourValue& colour) const;

  // Drag bookkeeping shared by every handle: a press starts the drag and
  // opens its undo step; every ending path goes through endDrag.
  bool acceptsPress(const std::shared_ptr<ZrvMouseEvent>& event) const;
  void startDrag(GizmoActiveElement element);
  void endDrag();
  void openEditGroup();
  void scheduleEditGroupEnd();
  // Writes an attribute of the attached object's element unless the object
  // is a stand-in whose owner writes it.
  void writeAttribute(ZrvBase3D& object, const char* attributeName, const std::string& value);
  bool pointerRay(const ZrvMouseEvent& event, Ogre::Ray& ray) const;
  bool screenQuery(unsigned mask, int x, int y) const;

  // Move handles.
  void onAxisMousePressed(GizmoActiveElement element, const Ogre::Vector3& axis,
                          const std::shared_ptr<ZrvMouseEvent>& event);
  void onAxisMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                        const Ogre::Vector3& axis, const Ogre::ColourValue& hoverColour,
                        const Ogre::ColourValue& normalColour, const std::shared_ptr<ZrvMouseEvent>& event);
  void onAxisMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                           const Ogre::ColourValue& normalColour);
  void onPlaneMousePressed(GizmoActiveElement element, const std::shared_ptr<ZrvMouseEvent>& event);
  void onPlaneMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                         const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                         const std::shared_ptr<ZrvMouseEvent>& event);
  void onPlaneMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                            const Ogre::ColourValue& normalColour);
  Ogre::Plane getPlaneForActiveElement() const;
  void moveAttachedObj(const Ogre::Vector3& worldDelta);

  // Rotation rings.
  void onRotationToolMousePressed(GizmoActiveElement element, const Ogre::Vector3& axis,
                                  const std::shared_ptr<ZrvMouseEvent>& event);
  void onRotationToolMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvTorus>& ring,
                                const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                                const std::shared_ptr<ZrvMouseEvent>& event);
  void onRotationToolMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvTorus>& ring,
                                   const Ogre::ColourValue& normalColour);
  void writeRotation(ZrvBase3D& object);

  bool enabled = false;
  GizmoType gizmoType = GizmoType::Move;
  std::weak_ptr<ZrvBase3D> attachedObj;
  std::shared_ptr<ZrvPointLine3D> moveAxes[3];
  std::shared_ptr<ZrvPlane> movePlanes[3];
  std::shared_ptr<ZrvTorus> rotationRings[3];
  GizmoActiveElement activeElement = GizmoActiveElement::None;
  int pickMode = 1;
  int defaultPickMode = 1;
  Ogre::Vector2 pressScreenPos = Ogre::Vector2::ZERO;
  Ogre::Vector3 lastDragPoint = Ogre::Vector3::ZERO;
  bool mouseDown = false;
  Ogre::Vector2 rotationScreenDir = Ogre::Vector2::ZERO;
  float rotationSpeed = 0.01f;
  Ogre::Quaternion startOrientation = Ogre::Quaternion::IDENTITY;
  Ogre::Vector3 rotationAxis = Ogre::Vector3::ZERO;
  Ogre::Vector3 planeAxisA = Ogre::Vector3::ZERO;
  Ogre::Vector3 planeAxisB = Ogre::Vector3::ZERO;
  std::shared_ptr<ZrvKeyboard> keyboard;
  int keyDownListenerId = -1;
  int keyUpListenerId = -1;
  EditGroup editGroup = EditGroup::Closed;
  // The store whose group is open: a group is closed where it was opened.
  std::weak_ptr<ZrvSourceFiles> editGroupStore;
};

}  // namespace Zorvane3D
