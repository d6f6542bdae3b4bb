// Rotation rings: the turn is read on the screen, 0.01 radian per pixel of
// pointer travel across the ring axis's on-screen direction, and always
// applied to the orientation the object had at the press.
#include "engine/gizmo/ZrvGizmo.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/gizmo/GizmoGeometry.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/primitives/ZrvTorus.h"
#include "engine/scene/NodeTransform.h"
#include "engine/script/ZrvEulerHelper.h"

#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

#include <string>

namespace Zorvane3D {

namespace {

// A zero vector is handed back as it is. That happens when the ring's axis points straight along
// the view and both its projected points coincide; the drag direction is then zero too, and so is
// the angle.
Ogre::Vector2 normalisedOrZero(Ogre::Vector2 value) {
  if (value.length() > 0.0f) value.normalise();
  return value;
}

std::string angleText(float degrees) { return Ogre::StringConverter::toString(degrees, 6, 0, ' ', std::ios::fmtflags(0)); }

}  // namespace

void ZrvGizmo::buildRotateGizmo() {
  const char* ringName[3] = {"XRotationTool", "YRotationTool", "ZRotationTool"};
  for (int i = 0; i < 3; ++i) {
    // Counting on from XRotation needs the three rotation elements to be neighbours in the enum,
    // in the order X, Y, Z.
    const auto element = static_cast<GizmoActiveElement>(static_cast<int>(GizmoActiveElement::XRotation) + i);
    auto ring = std::make_shared<ZrvTorus>(100.0f, 3.0f, 64, 16, true, 1.0f, 1.0f, 1.0f);
    ring->setTexture(colourMaterial(GizmoGeometry::kAxisColour[i]));
    rotationRings[i] = ring;
    const Ogre::Vector3 axis = GizmoGeometry::kUnit[i];
    Ogre::ColourValue hover = GizmoGeometry::kAxisColour[i];
    hover.a = 0.75f;
    const Ogre::ColourValue normal = GizmoGeometry::kAxisColour[i];
    addHandle(
        *ring, ringName[i], GizmoRotateRing, false,
        [this, element, axis](std::shared_ptr<ZrvMouseEvent> event) {
          onRotationToolMousePressed(element, axis, event);
        },
        [this, element, i, normal](std::shared_ptr<ZrvMouseEvent>) {
          onRotationToolMouseReleased(element, rotationRings[i], normal);
        },
        [this, element, i, hover, normal](std::shared_ptr<ZrvMouseEvent> event) {
          onRotationToolMouseMoved(element, rotationRings[i], hover, normal, event);
        });
    // Each ring lies around its node's Y axis: X and Z are turned onto it.
    if (i == 0) ring->getNode()->setOrientation(Ogre::Quaternion(Ogre::Radian(1.5707964f), Ogre::Vector3::UNIT_Z));
    // A quarter turn about X takes Y to Z. The X ring's turn about Z takes Y to -X, which serves
    // as well, since a ring looks the same from both sides. The Y ring needs no turn.
    if (i == 2) ring->getNode()->setOrientation(Ogre::Quaternion(Ogre::Radian(1.5707964f), Ogre::Vector3::UNIT_X));
  }
}

// Stores what the whole drag is computed from: the orientation, the pointer position, the axis and
// its direction across the screen. The move handler reads these and does not change them.
void ZrvGizmo::onRotationToolMousePressed(GizmoActiveElement element, const Ogre::Vector3& axis,
                                          const std::shared_ptr<ZrvMouseEvent>& event) {
  const auto object = attachedOrDetach();
  if (!object) return;
  if (!enabled || !event || gizmoType != GizmoType::Rotate) return;
  if (!acceptsPress(event) || activeElement != GizmoActiveElement::None || !object->getNode()) return;
  startDrag(element);
  startOrientation = object->getNode()->getOrientation();
  pressScreenPos = Ogre::Vector2(static_cast<float>(event->getX()), static_cast<float>(event->getY()));
  // getOrientation is relative to the parent, so this axis is in the parent's space as well, which
  // is what the TS_PARENT rotation in the move handler expects.
  rotationAxis = startOrientation * axis;
  if (rotationAxis.length() > 0.0f) rotationAxis.normalise();
  // The axis on the screen, in world terms: the parent's turn applies too.
  const NodeTransform world = NodeTransform::worldOf(*object->getNode());
  Ogre::Vector3 worldAxis = object->getNode()->getParent()
                                ? NodeTransform::worldOf(*object->getNode()->getParent()).orientation * rotationAxis
                                : rotationAxis;
  const Ogre::Vector2 from = projectWorldPositionToScreen(world.position);
  // Projecting a second point 100 units along the axis and subtracting the first gives the axis's
  // direction on the screen; its length there is dropped by normalising.
  const Ogre::Vector2 to = projectWorldPositionToScreen(world.position + 100.0f * worldAxis);
  const Ogre::Vector2 onScreen = normalisedOrZero(to - from);
  // A quarter turn of the on-screen axis. An axis shown as (1, 0) gives (0, 1), so only pointer
  // travel in y turns the object, and larger y means a positive angle.
  rotationScreenDir = normalisedOrZero(Ogre::Vector2(-onScreen.y, onScreen.x));
}

void ZrvGizmo::onRotationToolMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvTorus>& ring,
                                        const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                                        const std::shared_ptr<ZrvMouseEvent>& event) {
  if (!enabled || !event || gizmoType != GizmoType::Rotate) return;
  const auto object = attachedOrDetach();
  if (!object) return;
  if (mouseDown && activeElement == element) {
    Ogre::SceneNode* objectNode = object->getNode();
    if (!objectNode) return;
    // The dot product counts only travel along rotationScreenDir. With the direction (0, 1), a
    // pointer 30 pixels right of the press and 50 below it gives 50 pixels, at 0.01 an angle of
    // 0.5 radian.
    float angle = rotationSpeed * ((static_cast<float>(event->getX()) - pressScreenPos.x) * rotationScreenDir.x +
                                   (static_cast<float>(event->getY()) - pressScreenPos.y) * rotationScreenDir.y);
    if (engine->getEnableZAxisFlip()) angle = -angle;
    // The angle covers all travel since the press, so the node goes back to its press orientation
    // before it is turned. Without this step each move would add the full angle again. It also
    // brings the object back to its start when the pointer returns.
    objectNode->setOrientation(startOrientation);
    objectNode->rotate(Ogre::Quaternion(Ogre::Radian(angle), rotationAxis), Ogre::Node::TS_PARENT);
    // The Euler members follow the node, so later angle setters start from
    // the turned orientation.
    object->updateRotation();
    object->onGizmoRotated(objectNode->getOrientation());
    writeRotation(*object);
    return;
  }
  if (activeElement == GizmoActiveElement::None) {
    const bool over =
        engine->isEntityUnderScreenPoint(event->getX(), event->getY(), ring.get(), GizmoRotateRing, true, 0, false);
    ring->setTexture(colourMaterial(over ? hoverColour : normalColour));
  }
}

// Writes one orientation in two forms, as Euler angles and as a quaternion, taken from the same
// node value so that they agree. The node must exist; the move handler checks that before calling.
// All seven attributes are written at each step, changed or not.
void ZrvGizmo::writeRotation(ZrvBase3D& object) {
  const Ogre::Quaternion q = object.getNode()->getOrientation();
  float pitch = 0.0f;
  float yaw = 0.0f;
  float roll = 0.0f;
  ZrvEulerHelper::decomposeYXZ(q, pitch, yaw, roll);
  writeAttribute(object, "rotationX", angleText(pitch));
  writeAttribute(object, "rotationY", angleText(yaw));
  writeAttribute(object, "rotationZ", angleText(roll));
  writeAttribute(object, "orientationX", std::to_string(q.x));
  writeAttribute(object, "orientationY", std::to_string(q.y));
  writeAttribute(object, "orientationZ", std::to_string(q.z));
  writeAttribute(object, "orientationW", std::to_string(q.w));
}

// The ring gets its resting material back even if it was only lit by hovering.
void ZrvGizmo::onRotationToolMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvTorus>& ring,
                                           const Ogre::ColourValue& normalColour) {
  if (gizmoType != GizmoType::Rotate) return;
  if (activeElement == element) endDrag();
  ring->setTexture(colourMaterial(normalColour));
}

}  // namespace Zorvane3D
