#pragma once

#include "engine/gizmo/GizmoType.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <utility>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class VertexPositionCache;
class ZrvCube;
class ZrvKeyboard;
class ZrvMouseEvent;
class ZrvPlane;
class ZrvPointLine3D;
class ZrvSourceFiles;
class ZrvSphere;
class ZrvTorus;

// The editor's transform gizmo, one per engine. It attaches to at most one
// scene object, follows it every frame at one size on screen (always 50
// units in front of the camera, node scale 0.1) and turns left-button drags
// on its handles into moves, turns and scales of the object, or in vertex
// mode into moves of the vertices picked under the pointer. Each drag step
// changes the object's node (or mesh) and writes its document element at
// once; one drag is one undo step. The engine enables it only in edit mode.
//
// Attaching fires event 15 (ZrvGizmoEvent), detaching event 16, a copy
// arrow event 17 (ZrvGizmoCopyEvent) and every vertex drag step event 18
// (ZrvGizmoVertexEvent). The gizmo holds its object weakly: an object that
// goes away is simply no longer attached.
class ZrvGizmo : public ZrvBase3D {
 public:
  using VertexId = std::pair<int, int>;  // (submesh index, vertex index)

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
  // The same for a click on the object, judged by the pick mode held when
  // its button went down: a modifier let go before the button (fast tools
  // and the window system deliver them in either order) still counts.
  void attachClicked(ZrvBase3D* object, int pickModeAtPress);
  // Attaches an object the editor chose by its element (a block in the
  // tree, an agent's selection) in either pick mode: the pick mode says
  // which object a click means, a parent or the child under the pointer,
  // and here one object is meant. Otherwise as attach.
  void attachChosen(ZrvBase3D* object);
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
  const std::shared_ptr<ZrvPointLine3D>& getScaleAxis(int axis) const { return scaleAxes[axis]; }
  const std::shared_ptr<ZrvPlane>& getScalePlane(int plane) const { return scalePlanes[plane]; }
  const std::shared_ptr<ZrvCube>& getUniformScaleCube() const { return uniformScaleCube; }
  // In the order +X, -X, +Y, -Y, +Z, -Z.
  const std::shared_ptr<ZrvPointLine3D>& getCopyArrow(int arrow) const { return copyArrows[arrow]; }
  const std::shared_ptr<ZrvSphere>& getVertexMarker() const { return vertexMarker; }
  const std::shared_ptr<ZrvPointLine3D>& getVertexNormalLine() const { return vertexNormalLine; }

  // ---- Vertex mode ----
  // The vertex group under the pointer, and the vertices a left press over
  // the object selected from it; the gizmo stands at their centroid.
  const std::vector<VertexId>& getHoveredVertices() const { return hoveredVertices; }
  const std::vector<VertexId>& getSelectedVertices() const { return selectedVertices; }
  bool getPickedVerticesCentroid(Ogre::Vector3& out) const;
  // The vertex nearest the window pixel within 20 pixels, ties going to the
  // lower submesh, then the lower vertex; vertices behind the camera never
  // count.
  bool findClosestVertexToScreen(const Ogre::Vector2& screenPoint, int& submesh, int& vertex,
                                 Ogre::Vector3& localPosition);
  // Every vertex within 0.01 local units of the position.
  void collectCoLocatedVertices(const Ogre::Vector3& localPosition, std::vector<VertexId>& out);
  void updateVertexHover(const Ogre::Vector2& screenPoint);
  // Moves the selected vertices by a world step, writes them into the mesh
  // and fires event 18 with what moved.
  void moveSelectedVertices(const Ogre::Vector3& worldDelta);

  // The gizmo is not scriptable.
  static void initLua(lua_State*) {}

 private:
  enum class EditGroup { Closed, Open, Closing };

  // The attached object, or null; an object that went away while attached
  // detaches the gizmo (firing 16) the first time a handle notices.
  std::shared_ptr<ZrvBase3D> attachedOrDetach();
  void attachInMode(ZrvBase3D* object, bool forceReattach, int mode);

  // Attaches when enabled, whatever the pick mode.
  void hold(ZrvBase3D* object, bool forceReattach);
  void initEvents();
  void removeKeyListeners();
  void onKeyDown(int key);
  void onKeyUp(int key);
  bool keyIs(int key, const char* name) const;
  bool isModifier(int key) const;
  void buildMoveGizmo();
  void buildRotateGizmo();
  void buildScaleGizmo();
  void buildSmartCopyGizmo();
  std::shared_ptr<ZrvPointLine3D> buildCopyArrow(const Ogre::Vector3& rotation, const Ogre::ColourValue& colour,
                                                 const Ogre::Vector3& direction, const std::string& name);
  void buildVertexGizmoExtras();
  // The 22 handles of the modes, out of the gizmo's children.
  void removeModeHandles();
  // Names the handle, gives it its mask, makes it a child of the gizmo and
  // registers its listeners: the press runs when the handle lies anywhere
  // along the pointer's ray (back faces counting with `pressBackFaces`),
  // release and move run for every release and move.
  void addHandle(ZrvBase3D& handle, const char* handleName, EntityMaskEnum handleMask, bool pressBackFaces,
                 MouseCallback press, MouseCallback release, MouseCallback move);
  std::string colourMaterial(const Ogre::ColourValue& colour) const;
  // The shapes that moving and scaling share: an axis handle along the
  // gizmo's X, Y or Z (0-2), 100 long and 2 thick in its axis colour, ending
  // in a cone or a cube; a 30 x 30 plane handle in the gizmo's XY, XZ or YZ
  // (0-2) in its plane colour.
  std::shared_ptr<ZrvPointLine3D> makeAxisHandle(int axis, bool cubeTip) const;
  std::shared_ptr<ZrvPlane> makePlaneHandle(int plane) const;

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

  // Scale handles.
  void onScaleAxisMousePressed(GizmoActiveElement element, const Ogre::Vector3& axis,
                               const std::shared_ptr<ZrvMouseEvent>& event);
  void onScaleAxisMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                             const Ogre::Vector3& axis, const Ogre::ColourValue& hoverColour,
                             const Ogre::ColourValue& normalColour, const std::shared_ptr<ZrvMouseEvent>& event);
  void onScaleAxisMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                                const Ogre::ColourValue& normalColour);
  void onScalePlaneMousePressed(GizmoActiveElement element, const std::shared_ptr<ZrvMouseEvent>& event);
  void onScalePlaneMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                              const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                              const std::shared_ptr<ZrvMouseEvent>& event);
  void onScalePlaneMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                                 const Ogre::ColourValue& normalColour);
  void onUniformScaleMousePressed(const std::shared_ptr<ZrvMouseEvent>& event);
  void onUniformScaleMouseMoved(const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                                const std::shared_ptr<ZrvMouseEvent>& event);
  void onUniformScaleMouseReleased(const Ogre::ColourValue& normalColour);
  void scaleAttachedObj(const Ogre::Vector3& scale);

  // Copy arrows.
  void onCopyArrowMousePressed(const Ogre::Vector3& direction, const std::shared_ptr<ZrvMouseEvent>& event);
  // Without the z flip the X and Z arrows turn half round about Y, so that
  // each arrow stands on the side it copies towards.
  void placeCopyArrows();

  // Vertex mode.
  void attachVertexListeners();
  void detachVertexListeners();
  void hideVertexMarkers();
  void updateVertexMarkerAndNormal(int submesh, int vertex, const Ogre::Vector3& worldPosition);
  // The node that carries the attached object's entity (a pivot node when
  // it has one), where its vertices are drawn.
  Ogre::SceneNode* vertexNode() const;
  // Every drag-ending path runs this: a vertex drag ends with one
  // finalisation (normals, collider), whichever listener ends it.
  void finishVertexDrag();

  bool enabled = false;
  GizmoType gizmoType = GizmoType::Move;
  std::weak_ptr<ZrvBase3D> attachedObj;
  std::shared_ptr<ZrvPointLine3D> moveAxes[3];
  std::shared_ptr<ZrvPlane> movePlanes[3];
  std::shared_ptr<ZrvTorus> rotationRings[3];
  std::shared_ptr<ZrvPointLine3D> scaleAxes[3];
  std::shared_ptr<ZrvPlane> scalePlanes[3];
  std::shared_ptr<ZrvCube> uniformScaleCube;
  std::shared_ptr<ZrvPointLine3D> copyArrows[6];
  // The copy arrows' turns as built; whether they are turned for the flip.
  Ogre::Quaternion copyArrowBaseOrientation[6];
  int copyArrowsPlacedForFlip = -1;
  std::shared_ptr<ZrvSphere> vertexMarker;
  std::shared_ptr<ZrvPointLine3D> vertexNormalLine;
  std::vector<VertexId> hoveredVertices;
  std::vector<VertexId> selectedVertices;
  std::unique_ptr<VertexPositionCache> vertexCache;
  // The object of the vertex drag in progress, until it is finalised.
  std::weak_ptr<ZrvBase3D> vertexDragObject;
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
  Ogre::Vector3 startScale = Ogre::Vector3::UNIT_SCALE;
  std::shared_ptr<ZrvKeyboard> keyboard;
  int keyDownListenerId = -1;
  int keyUpListenerId = -1;
  EditGroup editGroup = EditGroup::Closed;
  // The store whose group is open: a group is closed where it was opened.
  std::weak_ptr<ZrvSourceFiles> editGroupStore;
};

}  // namespace Zorvane3D
