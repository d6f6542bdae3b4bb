// Move handles: three axes and three planes. The pointer's ray is met with
// the axis line or the plane through the object, and the object moves by
// how far that meeting point went since the last mouse move, so the grabbed
// point stays under the pointer.
#include "engine/gizmo/ZrvGizmo.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/GizmoGeometry.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/scene/NodeTransform.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <string>

namespace Zorvane3D {

using namespace GizmoGeometry;

namespace {

// A turned unit axis carries float noise in the components that should be
// zero (cos 90° is -4.4e-8): dropping it keeps a coordinate the drag does
// not run along exactly where it was.
Ogre::Vector3 withoutNoise(Ogre::Vector3 delta) {
  // The limit grows with the drag, so the same share is cut from short and long steps. A delta of
  // length 5 gives 5e-6: a stray -2.2e-7 becomes 0, while a real 0.001 stays. A zero delta gives a
  // limit of 0 and comes back as zero.
  const float limit = 1e-6f * delta.length();
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(delta[i]) <= limit) delta[i] = 0.0f;
  }
  return delta;
}

}  // namespace

// Each handle is kept in a member array and registered with three callbacks, in the order press,
// release, move. The callbacks hold copies of the element, axis and colour, because the loop's
// locals are gone when mouse events arrive, but they look the handle up through the gizmo at call
// time. The gizmo must therefore outlive its listeners.
void ZrvGizmo::buildMoveGizmo() {
  const char* axisName[3] = {"XAxis", "YAxis", "ZAxis"};
  for (int i = 0; i < 3; ++i) {
    const GizmoActiveElement element = axisElement(i);
    moveAxes[i] = makeAxisHandle(i, false);
    const Ogre::Vector3 axis = kUnit[i];
    const Ogre::ColourValue normal = kAxisColour[i];
    addHandle(
        *moveAxes[i], axisName[i], GizmoMoveAxis, false,
        [this, element, axis](std::shared_ptr<ZrvMouseEvent> event) { onAxisMousePressed(element, axis, event); },
        [this, element, i, normal](std::shared_ptr<ZrvMouseEvent>) {
          onAxisMouseReleased(element, moveAxes[i], normal);
        },
        [this, element, i, axis, normal](std::shared_ptr<ZrvMouseEvent> event) {
          onAxisMouseMoved(element, moveAxes[i], axis, hover(normal), normal, event);
        });
  }

  const char* planeName[3] = {"XYPlane", "XZPlane", "YZPlane"};
  for (int i = 0; i < 3; ++i) {
    const GizmoActiveElement element = planeElement(i);
    movePlanes[i] = makePlaneHandle(i);
    const Ogre::ColourValue normal = kPlaneColour[i];
    addHandle(
        *movePlanes[i], planeName[i], GizmoMovePlane, true,
        [this, element](std::shared_ptr<ZrvMouseEvent> event) { onPlaneMousePressed(element, event); },
        [this, element, i, normal](std::shared_ptr<ZrvMouseEvent>) {
          onPlaneMouseReleased(element, movePlanes[i], normal);
        },
        [this, element, i, normal](std::shared_ptr<ZrvMouseEvent> event) {
          onPlaneMouseMoved(element, movePlanes[i], hover(normal), normal, event);
        });
  }

  // Any left release ends the drag, wherever it happens.
  onMouseReleased([this](std::shared_ptr<ZrvMouseEvent> event) {
    if (enabled && event && event->getButton() == OgreBites::BUTTON_LEFT) endDrag();
  }, false, 0, false, true, false);
}

// Sets the point from which onAxisMouseMoved measures. The checks, the ray included, come before
// startDrag, so a press without a node or a ray begins no drag. An axis needs activeElement to be
// None: where two axes lie under the pointer, the first to get the press keeps it.
void ZrvGizmo::onAxisMousePressed(GizmoActiveElement element, const Ogre::Vector3& axis,
                                  const std::shared_ptr<ZrvMouseEvent>& event) {
  const auto object = attachedOrDetach();
  if (!object) return;
  if (!enabled || (gizmoType != GizmoType::Move && gizmoType != GizmoType::Vertex)) return;
  if (!acceptsPress(event) || activeElement != GizmoActiveElement::None) return;
  // In vertex mode the axes move the selected vertices, along the axes of
  // the node that draws them.
  const bool vertices = gizmoType == GizmoType::Vertex;
  // An empty selection leaves nothing to move, so no drag is begun.
  if (vertices && selectedVertices.empty()) return;
  Ogre::SceneNode* along = vertices ? vertexNode() : object->getNode();
  Ogre::Ray ray;
  if (!along || !pointerRay(*event, ray)) return;
  startDrag(element);
  if (vertices) vertexDragObject = object;
  pressScreenPos = Ogre::Vector2(static_cast<float>(event->getX()), static_cast<float>(event->getY()));
  const NodeTransform world = NodeTransform::worldOf(*along);
  lastDragPoint = closestPointOnAxisToRay(ray, world.position, world.orientation * axis);
}

void ZrvGizmo::onAxisMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                                const Ogre::Vector3& axis, const Ogre::ColourValue& hoverColour,
                                const Ogre::ColourValue& normalColour, const std::shared_ptr<ZrvMouseEvent>& event) {
  if (!enabled || !event) return;
  // The locked pointer keeps the object alive until the handler returns.
  const auto object = attachedObj.lock();
  if ((gizmoType != GizmoType::Move && gizmoType != GizmoType::Vertex) || !object) return;
  // Without a drag on this handle, the move can change only its colour, and that only while no
  // handle is active: during a drag the other axes keep the colour they had.
  if (!mouseDown || activeElement != element) {
    if (activeElement == GizmoActiveElement::None) {
      const bool over = engine->isEntityUnderScreenPoint(event->getX(), event->getY(), line.get(), GizmoMoveAxis,
                                                         true, 0, false);
      line->setColor(over ? hoverColour : normalColour);
    }
    return;
  }
  const bool vertices = gizmoType == GizmoType::Vertex;
  Ogre::SceneNode* along = vertices ? vertexNode() : object->getNode();
  Ogre::Ray ray;
  // Returning here leaves lastDragPoint alone, so the next move that does get a ray covers the
  // skipped distance too.
  if (!along || !pointerRay(*event, ray)) return;
  // Read afresh on each move, because earlier steps of the same drag have shifted the object.
  const NodeTransform world = NodeTransform::worldOf(*along);
  Ogre::Vector3 direction = world.orientation * axis;
  if (direction.length() > 0.0f) direction.normalise();
  const Ogre::Vector3 reached = closestPointOnAxisToRay(ray, world.position, direction);
  // The dot product with a unit direction gives a signed travel: from (2, 0, 0) to (5, 0, 0) along
  // +X it is 3, and on the way back -3. A direction left at zero length gives 0 and moves nothing.
  const float travel = (reached - lastDragPoint).dotProduct(direction);
  if (vertices) {
    moveSelectedVertices(direction * travel);
  } else {
    moveAttachedObj(direction * travel);
  }
  // Steps are applied as differences, so the reference has to advance with them; otherwise travel
  // already applied would be added again on the next move.
  lastDragPoint = reached;
}

// The drag is ended only by the axis that owns it, but the colour is reset whichever handle was
// active.
void ZrvGizmo::onAxisMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                                   const Ogre::ColourValue& normalColour) {
  if (gizmoType != GizmoType::Move && gizmoType != GizmoType::Vertex) return;
  if (activeElement == element) endDrag();
  line->setColor(normalColour);
}

// The normal is chosen by activeElement, so callers must set that first; the plane handlers for
// moving and for scaling share this method and do so. It is the object's axis that the plane does
// not contain, turned into world space: the XY plane faces along Z. With no object, or with an
// active element that is not a plane, the normal is zero.
Ogre::Plane ZrvGizmo::getPlaneForActiveElement() const {
  const auto object = attachedObj.lock();
  if (!object || !object->getNode()) return Ogre::Plane(Ogre::Vector3::ZERO, -0.0f);
  const NodeTransform world = NodeTransform::worldOf(*object->getNode());
  Ogre::Vector3 normal = Ogre::Vector3::ZERO;
  switch (activeElement) {
    case GizmoActiveElement::XYPlane:
      normal = world.orientation * Ogre::Vector3::UNIT_Z;
      break;
    case GizmoActiveElement::XZPlane:
      normal = world.orientation * Ogre::Vector3::UNIT_Y;
      break;
    case GizmoActiveElement::YZPlane:
      normal = world.orientation * Ogre::Vector3::UNIT_X;
      break;
    default:
      break;
  }
  if (normal.length() > 0.0f) normal.normalise();
  return Ogre::Plane(normal, -normal.dotProduct(world.position));
}

// Axes hold the values 1 to 3 in the enum and planes come after them, so the comparison with 3
// lets a plane replace an axis but not another plane. Reordering the enum would change who wins.
void ZrvGizmo::onPlaneMousePressed(GizmoActiveElement element, const std::shared_ptr<ZrvMouseEvent>& event) {
  const auto object = attachedOrDetach();
  if (!object) return;
  if (!enabled || !event || gizmoType != GizmoType::Move) return;
  // A plane takes over from an axis hit by the same press.
  if (!acceptsPress(event) || static_cast<int>(activeElement) > 3 || !object->getNode()) return;
  Ogre::Ray ray;
  if (!pointerRay(*event, ray)) return;
  // getPlaneForActiveElement reads the member, so it must name the new plane before the meeting
  // point is worked out. The old value is kept for a miss, after which an axis drag already begun
  // goes on as before.
  const GizmoActiveElement previous = activeElement;
  activeElement = element;
  Ogre::Vector3 point;
  if (!meetPlane(ray, getPlaneForActiveElement(), point)) {
    // No point to measure from: the press is not taken.
    activeElement = previous;
    return;
  }
  startDrag(element);
  lastDragPoint = point;
  // The spanning axes are found once per drag. Moving does not turn the object, so they hold until
  // the release.
  const Ogre::Quaternion q = NodeTransform::worldOf(*object->getNode()).orientation;
  planeSpanningAxes(element, q, planeAxisA, planeAxisB);
}

void ZrvGizmo::onPlaneMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                                 const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                                 const std::shared_ptr<ZrvMouseEvent>& event) {
  if (!enabled || !event || gizmoType != GizmoType::Move) return;
  if (mouseDown && activeElement == element && getAttachedObj()) {
    Ogre::Ray ray;
    Ogre::Vector3 point;
    if (!pointerRay(*event, ray) || !meetPlane(ray, getPlaneForActiveElement(), point)) return;
    const Ogre::Vector3 diff = point - lastDragPoint;
    // Projecting on both axes keeps only travel within the plane and drops rounding along its
    // normal. With X and Y as the axes, a diff of (3, 2, 0.00001) moves the object by (3, 2, 0).
    moveAttachedObj(planeAxisA * diff.dotProduct(planeAxisA) + planeAxisB * diff.dotProduct(planeAxisB));
    lastDragPoint = point;
    return;
  }
  if (activeElement == GizmoActiveElement::None) {
    const bool over =
        engine->isEntityUnderScreenPoint(event->getX(), event->getY(), plane.get(), GizmoMovePlane, true, 0, true);
    plane->setTexture(colourMaterial(over ? hoverColour : normalColour));
  }
}

void ZrvGizmo::onPlaneMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                                    const Ogre::ColourValue& normalColour) {
  if (gizmoType != GizmoType::Move) return;
  if (activeElement == element) endDrag();
  plane->setTexture(colourMaterial(normalColour));
}

void ZrvGizmo::moveAttachedObj(const Ogre::Vector3& worldDelta) {
  const auto object = attachedOrDetach();
  if (!object) return;
  Ogre::SceneNode* objectNode = object->getNode();
  // The bound is on the squared length: steps shorter than 1e-6 units are dropped before anything
  // is moved or written.
  if (worldDelta.squaredLength() < 1e-12f || !objectNode) return;
  // getPosition is relative to the parent while the delta is in world terms, so the two can
  // differ. Under a parent scaled by 2, a world step of 6 changes the position by 3.
  const Ogre::Vector3 before = objectNode->getPosition();
  objectNode->translate(withoutNoise(worldDelta), Ogre::Node::TS_WORLD);
  const Ogre::Vector3 after = objectNode->getPosition();
  object->onGizmoMoved(after);
  // Only what moved is written: a coordinate the drag does not run along
  // keeps its text.
  const char* names[3] = {"x", "y", "z"};
  // Read after onGizmoMoved, so that the text comes from the object once it has been told its new
  // position.
  const float values[3] = {object->getX(), object->getY(), object->getZ()};
  for (int i = 0; i < 3; ++i) {
    // The exact comparison relies on withoutNoise: under an unturned parent, a component set to
    // zero there leaves its coordinate unchanged to the last bit.
    if (after[i] != before[i]) writeAttribute(*object, names[i], std::to_string(values[i]));
  }
}

}  // namespace Zorvane3D
