// The gizmo core: modes, attaching and detaching, the per-frame placement,
// keys, screen-point tests and the undo step of a drag.
#include "engine/gizmo/ZrvGizmo.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvGizmoEvent.h"
#include "engine/app/ZrvKeyboardEvent.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/ScreenMapping.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/GizmoGeometry.h"
#include "engine/gizmo/VertexPositionCache.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/primitives/ZrvSphere.h"
#include "engine/primitives/ZrvTorus.h"
#include "engine/scene/ZrvPointLine3D.h"
#include "engine/ui2d/ZrvGizmo2D.h"

#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>

namespace Zorvane3D {

namespace {

constexpr unsigned kAnyHandleMask = 1528;
// Works together with kGizmoScale: an axis handle 100 long, scaled by 0.1, is 10 units long and
// stands 50 units from the eye. That ratio does not depend on how far off the object is, which is
// what keeps the size on screen constant.
constexpr float kGizmoDistance = 50.0f;
constexpr float kGizmoScale = 0.1f;

}  // namespace

// The handles are built as children of the gizmo and hidden together at the end. They stay that
// way until an object is held and show() takes them all out and puts back the ones of the current
// mode.
ZrvGizmo::ZrvGizmo() : ZrvBase3D(""), vertexCache(std::make_unique<VertexPositionCache>()) {
  initEvents();
  buildMoveGizmo();
  buildRotateGizmo();
  buildScaleGizmo();
  buildSmartCopyGizmo();
  buildVertexGizmoExtras();
  setGizmoType(GizmoType::Move);
  setVisibility(0);
  node->setScale(kGizmoScale, kGizmoScale, kGizmoScale);
  pickMode = 1;
}

ZrvGizmo::~ZrvGizmo() { removeKeyListeners(); }

void ZrvGizmo::removeKeyListeners() {
  // The bus is the process's: it outlives the engine that owns the gizmo.
  const auto bus = ZrvEventManager::getInstance();
  // An id above zero marks a live registration. Both ids are set to -1 below, so the destructor
  // can run this again after clear() without removing anything twice.
  if (keyDownListenerId > 0) bus->removeEventListener(ZrvEventEnum::KeyPressed, keyDownListenerId);
  if (keyUpListenerId > 0) bus->removeEventListener(ZrvEventEnum::KeyReleased, keyUpListenerId);
  keyDownListenerId = -1;
  keyUpListenerId = -1;
}

void ZrvGizmo::initEvents() {
  // Without an engine the ids stay -1 and the keyboard stays null, so removeKeyListeners() has
  // nothing to take off and keyIs() answers false for every key.
  if (!engine) return;
  keyboard = engine->getKeyboard();
  // The handlers run inside the bus's delivery, where the gizmo is alive:
  // the destructor and clear take them off first.
  keyDownListenerId = engine->addEventListener(
      ZrvEventEnum::KeyPressed,
      [this](std::shared_ptr<ZrvEvent> event) {
        if (auto key = std::dynamic_pointer_cast<ZrvKeyboardEvent>(event)) onKeyDown(key->getKey());
      },
      ZrvListenerMode::Always);
  keyUpListenerId = engine->addEventListener(
      ZrvEventEnum::KeyReleased,
      [this](std::shared_ptr<ZrvEvent> event) {
        if (auto key = std::dynamic_pointer_cast<ZrvKeyboardEvent>(event)) onKeyUp(key->getKey());
      },
      ZrvListenerMode::Always);
}

bool ZrvGizmo::keyIs(int key, const char* name) const {
  if (!keyboard) return false;
  const int code = keyboard->getKeyCode(name);
  // A code of 0 counts as no key, so a name that yields 0 cannot match even a key event that
  // itself carries 0.
  return code != 0 && code == key;
}

bool ZrvGizmo::isModifier(int key) const {
  return keyIs(key, "Ctrl") || keyIs(key, "MacCtrl") || keyIs(key, "Cmd") || keyIs(key, "Shift");
}

void ZrvGizmo::onKeyDown(int key) {
  // Worked out from the default, not by flipping pickMode, so a repeated key-down or a second
  // modifier does not flip it back: with default 1, Ctrl gives 2, and Shift pressed on top still
  // gives 2.
  if (isModifier(key)) pickMode = defaultPickMode == 1 ? 2 : 1;
}

void ZrvGizmo::onKeyUp(int key) {
  if (isModifier(key)) pickMode = defaultPickMode;
  // Esc acts on release, and only while something is attached, so a plain Esc does not fire a
  // detach event.
  if (enabled && getAttachedObj() && keyIs(key, "Esc")) detach();
}

void ZrvGizmo::setPickChildObjectsByDefault(bool pickChildren) {
  pickMode = pickChildren ? 2 : 1;
  // Both fields change together: the default is what onKeyUp() restores, and pickMode takes effect
  // at once, replacing an inversion by a held modifier.
  defaultPickMode = pickMode;
}

// The temporary shared pointer ends with this call, so the raw pointer does not keep the object
// alive. Code that must hold on to it locks attachedObj itself, as update() does.
ZrvBase3D* ZrvGizmo::getAttachedObj() const { return attachedObj.lock().get(); }

std::shared_ptr<ZrvBase3D> ZrvGizmo::attachedOrDetach() {
  auto object = attachedObj.lock();
  // Handles lie where the gizmo last stood even with nothing attached: a
  // press or move there only tells about an object that went away.
  const bool lost = !object && (attachedObj.owner_before(std::weak_ptr<ZrvBase3D>()) ||
                                std::weak_ptr<ZrvBase3D>().owner_before(attachedObj));
  // An expired weak pointer still differs in owner order from one that was never set, which is how
  // a lost object is told from no object. detach() resets attachedObj, so the next call finds
  // nothing lost and fires no second event.
  if (lost) detach();
  return object;
}

void ZrvGizmo::setEnable(bool enable) {
  // Setting the same state again must not end a running drag or fire another detach event.
  if (enable == enabled) return;
  enabled = enable;
  endDrag();
  if (!enable) detach();
}

void ZrvGizmo::attach(ZrvBase3D* object, bool forceReattach) { attachInMode(object, forceReattach, pickMode); }

void ZrvGizmo::attachClicked(ZrvBase3D* object, int pickModeAtPress) { attachInMode(object, false, pickModeAtPress); }

void ZrvGizmo::attachChosen(ZrvBase3D* object) { hold(object, false); }

void ZrvGizmo::attachInMode(ZrvBase3D* object, bool forceReattach, int mode) {
  if (!object) return;
  const EntityMaskEnum objectMask = object->getMask();
  if (objectMask != mode && objectMask != LightDebugModel && mode != 2) return;
  hold(object, forceReattach);
}

void ZrvGizmo::hold(ZrvBase3D* object, bool forceReattach) {
  if (!enabled || !object) return;
  // Held weakly: an object no shared pointer owns cannot be held at all.
  std::weak_ptr<ZrvBase3D> held = object->weak_from_this();
  // Tested before anything changes, so a refused object leaves the 2D gizmo and the present
  // attachment as they were.
  if (held.expired()) return;
  // At most one of the two gizmos holds an object.
  if (const auto gizmo2D = engine ? engine->getGizmo2D() : nullptr) gizmo2D->detach();
  ZrvBase3D* current = getAttachedObj();
  if (object != current || forceReattach) {
    // The old object is let go first, so listeners hear the detach before the attach. With
    // forceReattach both may be the same object, which is why its selected flag is set again only
    // after this.
    if (current) detach();
    // Must come before show(), which reads the attached object to decide whether the current mode
    // fits it.
    attachedObj = std::move(held);
    object->setGizmoSelected(true);
    show();
  }
  // Also reached when the object was already held: the event fires again, but show() does not run,
  // so the drag and the selected vertices are kept.
  if (engine) engine->fireEvents(ZrvEventEnum::GizmoAttached, std::make_shared<ZrvGizmoEvent>(ZrvEventEnum::GizmoAttached, object));
}

void ZrvGizmo::detach() {
  detachVertexListeners();
  // The object has to be told before the reset below, after which it can no longer be reached from
  // here.
  if (const auto object = attachedObj.lock()) object->setGizmoSelected(false);
  attachedObj.reset();
  setVisibility(0);
  endDrag();
  if (engine) engine->fireEvents(ZrvEventEnum::GizmoDetached, std::make_shared<ZrvEvent>(ZrvEventEnum::GizmoDetached));
}

void ZrvGizmo::setGizmoType(GizmoType type) {
  GizmoType effective = type;
  if (const ZrvBase3D* object = getAttachedObj()) {
    if ((type == GizmoType::Rotate && !object->isRotationSupported()) ||
        (type == GizmoType::Scale && !object->isScaleSupported())) {
      effective = GizmoType::Move;
    }
  }
  // Compares the mode after the fallback: asking for Rotate in Move mode, on an object that cannot
  // turn, comes out as Move again and leaves a running drag alone.
  if (effective == gizmoType) return;
  gizmoType = effective;
  // With nothing attached only the mode is stored. Whether it suits the next object is settled by
  // show() when that object is held.
  if (getAttachedObj()) {
    endDrag();
    show();
  }
}

void ZrvGizmo::removeModeHandles() {
  // Handles of every mode are removed, whichever was shown, because gizmoType has already changed
  // by the time show() calls this.
  for (const auto& axis : moveAxes) removeChild(axis);
  for (const auto& plane : movePlanes) removeChild(plane);
  for (const auto& ring : rotationRings) removeChild(ring);
  for (const auto& axis : scaleAxes) removeChild(axis);
  for (const auto& plane : scalePlanes) removeChild(plane);
  removeChild(uniformScaleCube);
  for (const auto& arrow : copyArrows) removeChild(arrow);
}

void ZrvGizmo::show() {
  removeModeHandles();
  hideVertexMarkers();
  hoveredVertices.clear();
  selectedVertices.clear();
  const ZrvBase3D* object = getAttachedObj();
  // The fallback is stored, not just applied to this object: after attaching one that cannot turn,
  // the gizmo stays in Move for the next object too.
  if (gizmoType == GizmoType::Rotate && object && !object->isRotationSupported()) gizmoType = GizmoType::Move;
  if (gizmoType == GizmoType::Scale && object && !object->isScaleSupported()) gizmoType = GizmoType::Move;
  switch (gizmoType) {
    case GizmoType::Move:
      for (const auto& axis : moveAxes) addChild(axis);
      for (const auto& plane : movePlanes) addChild(plane);
      break;
    case GizmoType::Rotate:
      for (const auto& ring : rotationRings) addChild(ring);
      break;
    case GizmoType::Scale:
      for (const auto& axis : scaleAxes) addChild(axis);
      for (const auto& plane : scalePlanes) addChild(plane);
      addChild(uniformScaleCube);
      break;
    case GizmoType::Copy:
    case GizmoType::SmartCopy:
      for (const auto& arrow : copyArrows) addChild(arrow);
      placeCopyArrows();
      break;
    case GizmoType::Vertex:
      // Vertex mode borrows the three move axes but not the planes.
      for (const auto& axis : moveAxes) addChild(axis);
      attachVertexListeners();
      break;
  }
  setVisibility(1);
  // Showing the gizmo shows its children: the vertex marks wait for a hover.
  hideVertexMarkers();
}

void ZrvGizmo::hide() {
  setVisibility(0);
  endDrag();
}

void ZrvGizmo::clear() {
  // A second call must stop here, since the first has already cleared the handles.
  if (cleared) return;
  // Closes the undo step directly instead of through endDrag(), which would leave the closing to a
  // deferred action that does nothing once the gizmo is gone.
  finishEditGroup();
  activeElement = GizmoActiveElement::None;
  mouseDown = false;
  finishVertexDrag();
  detachVertexListeners();
  if (const auto object = attachedObj.lock()) object->setGizmoSelected(false);
  attachedObj.reset();
  removeKeyListeners();
  for (const auto& axis : moveAxes) axis->clear();
  for (const auto& plane : movePlanes) plane->clear();
  for (const auto& ring : rotationRings) ring->clear();
  for (const auto& axis : scaleAxes) axis->clear();
  for (const auto& plane : scalePlanes) plane->clear();
  uniformScaleCube->clear();
  for (const auto& arrow : copyArrows) arrow->clear();
  vertexMarker->clear();
  vertexNormalLine->clear();
  ZrvBase3D::clear();
}

void ZrvGizmo::update() {
  const auto object = attachedObj.lock();
  if (!object || !engine || !engine->getCamNode() || !engine->getCamera()) return;
  Ogre::Vector3 target = object->getGizmoWorldPosition();
  // In vertex mode the gizmo stands at the selected vertices.
  if (gizmoType == GizmoType::Vertex) getPickedVerticesCentroid(target);
  // Asked on every frame because the arrows' placement depends on the z flip, which is read from
  // the engine each time.
  if (gizmoType == GizmoType::Copy || gizmoType == GizmoType::SmartCopy) placeCopyArrows();
  // On the line from where the user sees the scene to the target, so that
  // it covers the target and keeps its size on screen.
  const Ogre::Vector3 eye = ZrvViewpoint::of(*engine->getCamera()).eye;
  const bool flip = engine->getEnableZAxisFlip();
  Ogre::Vector3 towardsEye = eye - target;
  const float distance = towardsEye.length();
  // With the eye exactly on the target the vector stays zero, which avoids a division by zero and
  // puts the gizmo at the eye.
  if (distance > 0.0f) towardsEye /= distance;
  // With the eye at (0, 0, 100) and the target at the origin, the gizmo stands at (0, 0, 50). With
  // the eye at (0, 0, 20) it stands at (0, 0, -30), beyond the target but on the same line.
  setPosition(eye - kGizmoDistance * towardsEye);
  if (Ogre::SceneNode* objectNode = object->getNode()) {
    Ogre::Quaternion orientation = objectNode->_getDerivedOrientation();
    // Multiplied on the right, so the half turn is about the object's own Y: the gizmo's X and Z
    // point the other way and its Y is kept.
    if (flip) orientation = orientation * Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y);
    node->setOrientation(orientation);
  }
}

void ZrvGizmo::resetMouseDown() { endDrag(); }

// ---- Screen points ----

bool ZrvGizmo::screenQuery(unsigned mask, int x, int y) const {
  // A hidden gizmo still stands where it was drawn last, and OGRE's ray
  // queries ignore visibility.
  if (!getAttachedObj() || !engine) return false;
  Ogre::Camera* camera = engine->getCamera();
  if (!camera || !camera->getViewport() || !camera->getSceneManager()) return false;
  Ogre::Ray ray;
  if (!ScreenMapping::windowRay(*camera, static_cast<float>(x), static_cast<float>(y), ray)) return false;
  Ogre::SceneManager* scene = camera->getSceneManager();
  Ogre::RaySceneQuery* query = nullptr;
  bool hit = false;
  try {
    query = scene->createRayQuery(ray, mask);
    // One result is enough for a yes or no answer, so the query is limited to the nearest hit.
    query->setSortByDistance(true, 1);
    for (const Ogre::RaySceneQueryResultEntry& entry : query->execute()) {
      if (entry.movable) hit = true;
    }
  } catch (const Ogre::Exception&) {
    hit = false;
  }
  // The query is declared outside the try block so that it is given back to the scene manager
  // after an exception as well. It is still null if creating it was what failed.
  if (query) scene->destroyQuery(query);
  return hit;
}

bool ZrvGizmo::isAnyGizmoUnderScreenPoint(int x, int y) const { return screenQuery(kAnyHandleMask, x, y); }

bool ZrvGizmo::isCopyArrowUnderScreenPoint(int x, int y) const { return screenQuery(GizmoCopyArrow, x, y); }

bool ZrvGizmo::isGizmoMaskUnderScreenPoint(unsigned mask, int x, int y) const { return screenQuery(mask, x, y); }

bool ZrvGizmo::isClickCapturedBy2DLayer(const std::shared_ptr<ZrvMouseEvent>& event) const {
  const auto gizmo2D = engine ? engine->getGizmo2D() : nullptr;
  return event && gizmo2D &&
         gizmo2D->isCapturingScreenPoint(static_cast<float>(event->getX()), static_cast<float>(event->getY()));
}

Ogre::Vector2 ZrvGizmo::projectWorldPositionToScreen(const Ogre::Vector3& worldPos) const {
  Ogre::Vector2 pixel = Ogre::Vector2::ZERO;
  if (engine && engine->getCamera()) ScreenMapping::projectToWindow(*engine->getCamera(), worldPos, pixel);
  // Without an engine or a camera the answer is (0, 0), not an error.
  return pixel;
}

bool ZrvGizmo::pointerRay(const ZrvMouseEvent& event, Ogre::Ray& ray) const {
  return engine && engine->getCamera() &&
         ScreenMapping::windowRay(*engine->getCamera(), static_cast<float>(event.getX()),
                                  static_cast<float>(event.getY()), ray);
}

// ---- Handles ----

std::string ZrvGizmo::colourMaterial(const Ogre::ColourValue& colour) const {
  return engine->getMaterialManager()->generateMarkMaterial(colour, false);
}

std::shared_ptr<ZrvPointLine3D> ZrvGizmo::makeAxisHandle(int axis, bool cubeTip) const {
  // A line runs along its own +X: Y and Z are turned onto it.
  const Ogre::Vector3 rotation[3] = {{0, 0, 0}, {0, 0, 90}, {0, -90, 0}};
  // A turn of 90 degrees about Z takes +X to +Y, and one of -90 about Y takes +X to +Z.
  return std::make_shared<ZrvPointLine3D>(100.0f, Ogre::Vector3::ZERO, rotation[axis], GizmoGeometry::kAxisColour[axis],
                                          2.0f, true, cubeTip);
}

std::shared_ptr<ZrvPlane> ZrvGizmo::makePlaneHandle(int plane) const {
  const Ogre::Vector3 position[3] = {{15, 15, 0}, {15, 0, 15}, {0, 15, 15}};
  const Ogre::Vector3 rotation[3] = {{90, 0, 0}, {0, 0, 0}, {-90, 90, 0}};
  // A 30 x 30 plane centred at 15 on both of its axes covers 0 to 30 on each, so one corner
  // touches the gizmo's origin. Unturned it lies in XZ, hence the zero rotation for plane 1.
  auto handle = std::make_shared<ZrvPlane>(30.0f, 30.0f, 1u, 1u, true);
  handle->setPosition(position[plane]);
  handle->setRotation(rotation[plane]);
  handle->setTexture(colourMaterial(GizmoGeometry::kPlaneColour[plane]));
  return handle;
}

void ZrvGizmo::addHandle(ZrvBase3D& handle, const char* handleName, EntityMaskEnum handleMask, bool pressBackFaces,
                         MouseCallback press, MouseCallback release, MouseCallback move) {
  handle.setName(handleName);
  handle.setMask(handleMask);
  // The handle must already be owned by a shared pointer, or shared_from_this() throws.
  addChild(handle.shared_from_this());
  // Only the press is tied to the handle. Release and move arrive wherever the pointer is, so a
  // drag goes on after the pointer slips off the handle, and their callbacks have to check for
  // themselves whether the drag is theirs.
  handle.onMousePressed(std::move(press), true, 0, pressBackFaces, false);
  handle.onMouseReleased(std::move(release), false, 0, false, true, false);
  handle.onMouseMoved(std::move(move), false, 0, false, true, false);
}

// ---- Drags and their undo step ----

bool ZrvGizmo::acceptsPress(const std::shared_ptr<ZrvMouseEvent>& event) const {
  return event && event->getButton() == OgreBites::BUTTON_LEFT && !isClickCapturedBy2DLayer(event);
}

void ZrvGizmo::startDrag(GizmoActiveElement element) {
  activeElement = element;
  mouseDown = true;
  openEditGroup();
}

void ZrvGizmo::endDrag() {
  // Runs while the undo step is still open, so whatever finishing the vertex drag writes belongs
  // to that step. With no drag in progress the whole method changes nothing that matters, so any
  // path may call it.
  finishVertexDrag();
  activeElement = GizmoActiveElement::None;
  mouseDown = false;
  scheduleEditGroupEnd();
}

void ZrvGizmo::openEditGroup() {
  // The group goes from Closed to Open on a press, to Closing on release and back to Closed. Begin
  // and end calls on the store must pair up, so an open group is not begun again.
  if (editGroup == EditGroup::Open) return;
  // A released drag whose step has not closed yet closes now: two drags are
  // two steps.
  finishEditGroup();
  auto store = ZrvSourceFiles::getInstance();
  store->beginEditGroup();
  editGroupStore = store;
  editGroup = EditGroup::Open;
}

void ZrvGizmo::scheduleEditGroupEnd() {
  // Several paths can end one drag, such as hide() followed by detach(). Only the first finds the
  // group Open, so a single closing action is queued.
  if (editGroup != EditGroup::Open) return;
  editGroup = EditGroup::Closing;
  if (!engine) {
    finishEditGroup();
    return;
  }
  // Writes made on the frame after the release (a light following its
  // stand-in) still belong to the drag.
  engine->deferAction([weak = weak_from_this()] {
    // The weak pointer keeps a queued action from prolonging the gizmo's life. The cast holds
    // because the pointer was taken from this very object.
    if (const auto self = weak.lock()) static_cast<ZrvGizmo*>(self.get())->finishEditGroup();
  });
}

void ZrvGizmo::finishEditGroup() {
  if (editGroup == EditGroup::Closed) return;
  editGroup = EditGroup::Closed;
  // If the store is gone there is nothing left to end, and only the gizmo's own state is reset.
  if (const auto store = editGroupStore.lock()) store->endEditGroup();
  editGroupStore.reset();
}

void ZrvGizmo::writeAttribute(ZrvBase3D& object, const char* attributeName, const std::string& value) {
  if (object.ownerWritesElement()) return;
  object.writeXmlAttribute(attributeName, value);
}

}  // namespace Zorvane3D
