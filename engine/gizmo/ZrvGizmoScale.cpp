// Scale handles: three axes with cube tips, three planes and a cube where
// they meet. Axis and plane drags turn the pointer's travel along the
// object's axes into one factor per mouse move (1% per world unit); the cube
// turns the vertical travel since the press into one factor for all axes
// (0.5% per pixel, upwards enlarging). Every factor stays within [0.1, 10].
#include "engine/gizmo/ZrvGizmo.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/GizmoGeometry.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/scene/NodeTransform.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <string>

namespace Zorvane3D {

using namespace GizmoGeometry;

namespace {

const Ogre::ColourValue kCubeColour(1, 1, 1, 0.5f);
// For axis and plane drags, 10 units give 1 + 0.01 * 10 = 1.1. A step of -200 units would give -1
// and is raised to 0.1, so a factor can neither reach zero nor turn a scale negative.
constexpr float kWorldSlope = 0.01f;
// For the cube, 200 pixels up give 2, and 180 pixels down give 0.1, the lower bound. The upper
// bound of 10 is reached at 1800 pixels.
constexpr float kPixelSlope = 0.005f;

// 1 + slope·length, at most 10 and then at least 0.1.
float scaleFactor(float length, float slope) { return std::max(std::min(1.0f + slope * length, 10.0f), 0.1f); }

// Turns XAxis, YAxis and ZAxis into the vector index 0, 1 and 2. The result is an index only for
// these three, so plane handlers choose their components in another way.
int axisIndex(GizmoActiveElement element) {
  return static_cast<int>(element) - static_cast<int>(GizmoActiveElement::XAxis);
}

}  // namespace

// Seven handles are registered with addHandle like those for moving, but under scale masks. They
// share the axis and plane elements with the move handles, so activeElement alone does not tell
// the two kinds apart: each handler also checks gizmoType.
void ZrvGizmo::buildScaleGizmo() {
  const char* axisName[3] = {"XScaleAxis", "YScaleAxis", "ZScaleAxis"};
  for (int i = 0; i < 3; ++i) {
    const GizmoActiveElement element = axisElement(i);
    scaleAxes[i] = makeAxisHandle(i, true);
    const Ogre::Vector3 axis = kUnit[i];
    const Ogre::ColourValue normal = kAxisColour[i];
    addHandle(
        *scaleAxes[i], axisName[i], GizmoScaleAxis, false,
        [this, element, axis](std::shared_ptr<ZrvMouseEvent> event) { onScaleAxisMousePressed(element, axis, event); },
        [this, element, i, normal](std::shared_ptr<ZrvMouseEvent>) {
          onScaleAxisMouseReleased(element, scaleAxes[i], normal);
        },
        [this, element, i, axis, normal](std::shared_ptr<ZrvMouseEvent> event) {
          onScaleAxisMouseMoved(element, scaleAxes[i], axis, hover(normal), normal, event);
        });
  }

  const char* planeName[3] = {"ScaleXYPlane", "ScaleXZPlane", "ScaleYZPlane"};
  for (int i = 0; i < 3; ++i) {
    const GizmoActiveElement element = planeElement(i);
    scalePlanes[i] = makePlaneHandle(i);
    const Ogre::ColourValue normal = kPlaneColour[i];
    addHandle(
        *scalePlanes[i], planeName[i], GizmoScalePlane, true,
        [this, element](std::shared_ptr<ZrvMouseEvent> event) { onScalePlaneMousePressed(element, event); },
        [this, element, i, normal](std::shared_ptr<ZrvMouseEvent>) {
          onScalePlaneMouseReleased(element, scalePlanes[i], normal);
        },
        [this, element, i, normal](std::shared_ptr<ZrvMouseEvent> event) {
          onScalePlaneMouseMoved(element, scalePlanes[i], hover(normal), normal, event);
        });
  }

  uniformScaleCube = std::make_shared<ZrvCube>(10.0f, 10.0f, 10.0f, 1u, 1u, 1u, true);
  uniformScaleCube->setPosition(Ogre::Vector3(5.1f, 5.1f, 5.1f));
  uniformScaleCube->setTexture(colourMaterial(kCubeColour));
  addHandle(
      *uniformScaleCube, "UniformScaleCube", GizmoUniformScale, false,
      [this](std::shared_ptr<ZrvMouseEvent> event) { onUniformScaleMousePressed(event); },
      [this](std::shared_ptr<ZrvMouseEvent>) { onUniformScaleMouseReleased(kCubeColour); },
      [this](std::shared_ptr<ZrvMouseEvent> event) { onUniformScaleMouseMoved(hover(kCubeColour), kCubeColour, event); });

  // A left release over the gizmo ends any drag; it joins the release
  // listener that ends drags wherever the release happens.
  onMouseReleased([this](std::shared_ptr<ZrvMouseEvent> event) {
    if (enabled && event && event->getButton() == OgreBites::BUTTON_LEFT) endDrag();
  }, false, 1, false, false, true);
}

// ---- Axes ----

void ZrvGizmo::onScaleAxisMousePressed(GizmoActiveElement element, const Ogre::Vector3& axis,
                                       const std::shared_ptr<ZrvMouseEvent>& event) {
  // The handlers from here on ask for the attached object first and do nothing without one.
  const auto object = attachedOrDetach();
  if (!object) return;
  if (!enabled || gizmoType != GizmoType::Scale) return;
  // An axis takes over from another axis, never from a plane or the cube.
  if (!acceptsPress(event) || static_cast<int>(activeElement) > 3 || !object->getNode()) return;
  Ogre::Ray ray;
  if (!pointerRay(*event, ray)) return;
  startDrag(element);
  pressScreenPos = Ogre::Vector2(static_cast<float>(event->getX()), static_cast<float>(event->getY()));
  const NodeTransform world = NodeTransform::worldOf(*object->getNode());
  // Distance is measured along the object's own axis as it is turned in the world, the same line
  // that the move handler meets again.
  lastDragPoint = closestPointOnAxisToRay(ray, world.position, world.orientation * axis);
  startScale = object->getNode()->getScale();
}

void ZrvGizmo::onScaleAxisMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                                     const Ogre::Vector3& axis, const Ogre::ColourValue& hoverColour,
                                     const Ogre::ColourValue& normalColour,
                                     const std::shared_ptr<ZrvMouseEvent>& event) {
  if (!enabled || !event || gizmoType != GizmoType::Scale) return;
  const auto object = attachedObj.lock();
  if (!object) return;
  // A drag on this axis is handled here and returns; the hover test below runs only while no
  // handle is active, so other axes do not light up during a drag.
  if (mouseDown && activeElement == element) {
    Ogre::Ray ray;
    if (!object->getNode() || !pointerRay(*event, ray)) return;
    const NodeTransform world = NodeTransform::worldOf(*object->getNode());
    Ogre::Vector3 direction = world.orientation * axis;
    if (direction.length() > 0.0f) direction.normalise();
    const Ogre::Vector3 reached = closestPointOnAxisToRay(ray, world.position, direction);
    const float travel = (reached - lastDragPoint).dotProduct(direction);
    // The current scale is read and multiplied at each move, so steps compound. One move of 10
    // units gives 1.1, two moves of 5 give 1.05 * 1.05 = 1.1025. The bounds apply to each move's
    // factor, not to the total.
    Ogre::Vector3 scale = object->getNode()->getScale();
    // With the z flip the gizmo is turned half round about Y: outward on X
    // and Z is then inward for the object.
    const bool mirrored = engine->getEnableZAxisFlip() && element != GizmoActiveElement::YAxis;
    // Only the dragged component changes. With the flip on, 10 units along the object's X give the
    // factor 0.9 instead of 1.1, while Y keeps 1.1.
    scale[axisIndex(element)] *= scaleFactor(mirrored ? -travel : travel, kWorldSlope);
    scaleAttachedObj(scale);
    // The factor just applied covers the travel up to this point. Leaving the old point in place
    // would apply that travel again on the next move.
    lastDragPoint = reached;
    startScale = scale;
    return;
  }
  if (activeElement == GizmoActiveElement::None) {
    const bool over =
        engine->isEntityUnderScreenPoint(event->getX(), event->getY(), line.get(), GizmoScaleAxis, true, 0, false);
    line->setColor(over ? hoverColour : normalColour);
  }
}

// An axis that was merely lit is restored too; endDrag is called only if this axis held the drag.
void ZrvGizmo::onScaleAxisMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPointLine3D>& line,
                                        const Ogre::ColourValue& normalColour) {
  if (gizmoType != GizmoType::Scale) return;
  if (activeElement == element) endDrag();
  line->setColor(normalColour);
}

// ---- Planes ----

void ZrvGizmo::onScalePlaneMousePressed(GizmoActiveElement element, const std::shared_ptr<ZrvMouseEvent>& event) {
  const auto object = attachedOrDetach();
  if (!object) return;
  if (!enabled || !event || gizmoType != GizmoType::Scale) return;
  // Unlike a move plane, a scale plane starts only from None, so an axis that took the press first
  // keeps it.
  if (!acceptsPress(event) || activeElement != GizmoActiveElement::None || !object->getNode()) return;
  Ogre::Ray ray;
  if (!pointerRay(*event, ray)) return;
  // Set early because getPlaneForActiveElement chooses the plane by it. As the check above let
  // only None through, a miss can simply put None back.
  activeElement = element;
  Ogre::Vector3 point;
  if (!meetPlane(ray, getPlaneForActiveElement(), point)) {
    // No point to measure from: the press is not taken, as for the move
    // planes.
    activeElement = GizmoActiveElement::None;
    return;
  }
  startDrag(element);
  lastDragPoint = point;
  startScale = object->getNode()->getScale();
  // Found once for the drag, which is enough because scaling leaves the orientation alone.
  planeSpanningAxes(element, NodeTransform::worldOf(*object->getNode()).orientation, planeAxisA, planeAxisB);
}

void ZrvGizmo::onScalePlaneMouseMoved(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                                      const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                                      const std::shared_ptr<ZrvMouseEvent>& event) {
  // The type check matters here: the move planes use the same elements, and both sets of handlers
  // are registered.
  if (!enabled || !event || gizmoType != GizmoType::Scale) return;
  const auto object = attachedObj.lock();
  if (mouseDown && activeElement == element && object) {
    Ogre::Ray ray;
    Ogre::Vector3 point;
    // A move without a meeting point changes nothing, lastDragPoint included, so the next good
    // move takes in the missed travel.
    if (!object->getNode() || !pointerRay(*event, ray) || !meetPlane(ray, getPlaneForActiveElement(), point)) return;
    const Ogre::Vector3 diff = point - lastDragPoint;
    // The travel is split into a share for each spanning axis, and each share becomes a factor of
    // its own. A drag along one edge of the plane therefore scales one axis only.
    float a = diff.dotProduct(planeAxisA);
    float b = diff.dotProduct(planeAxisB);
    // For XY only a is negated, for YZ only b, for XZ both, because Y is not affected by the flip.
    // An XY drag of a = 20 and b = 10 thus scales x by 0.8 and y by 1.1.
    if (engine->getEnableZAxisFlip()) {
      // The flipped gizmo's X and Z run against the object's.
      if (element != GizmoActiveElement::YZPlane) a = -a;
      if (element != GizmoActiveElement::XYPlane) b = -b;
    }
    // The plane's two axes: XY scales x and y, XZ x and z, YZ y and z.
    const int first = element == GizmoActiveElement::YZPlane ? 1 : 0;
    const int second = element == GizmoActiveElement::XYPlane ? 1 : 2;
    Ogre::Vector3 scale = object->getNode()->getScale();
    // As with the axes, the factors multiply the scale the node has now, so several small moves
    // compound.
    scale[first] *= scaleFactor(a, kWorldSlope);
    scale[second] *= scaleFactor(b, kWorldSlope);
    scaleAttachedObj(scale);
    lastDragPoint = point;
    startScale = scale;
    return;
  }
  if (activeElement == GizmoActiveElement::None) {
    const bool over =
        engine->isEntityUnderScreenPoint(event->getX(), event->getY(), plane.get(), GizmoScalePlane, true, 0, true);
    plane->setTexture(colourMaterial(over ? hoverColour : normalColour));
  }
}

void ZrvGizmo::onScalePlaneMouseReleased(GizmoActiveElement element, const std::shared_ptr<ZrvPlane>& plane,
                                         const Ogre::ColourValue& normalColour) {
  if (gizmoType != GizmoType::Scale) return;
  if (activeElement == element) endDrag();
  plane->setTexture(colourMaterial(normalColour));
}

// ---- Uniform-scale cube ----

void ZrvGizmo::onUniformScaleMousePressed(const std::shared_ptr<ZrvMouseEvent>& event) {
  // In the comparison with 6, None, the axes and the planes are the elements that let the cube in.
  // Once it has taken over, the other handle's move handler no longer finds its element active and
  // stops scaling.
  const auto object = attachedOrDetach();
  if (!object) return;
  if (!enabled || gizmoType != GizmoType::Scale) return;
  // The cube takes over from an axis or a plane hit by the same press.
  if (!acceptsPress(event) || static_cast<int>(activeElement) > 6 || !object->getNode()) return;
  startDrag(GizmoActiveElement::UniformScale);
  pressScreenPos = Ogre::Vector2(static_cast<float>(event->getX()), static_cast<float>(event->getY()));
  // The cube's moves multiply this stored scale, not the node's current one, so it has to stay as
  // it is for the whole drag.
  startScale = object->getNode()->getScale();
}

void ZrvGizmo::onUniformScaleMouseMoved(const Ogre::ColourValue& hoverColour, const Ogre::ColourValue& normalColour,
                                        const std::shared_ptr<ZrvMouseEvent>& event) {
  if (!enabled || !event || gizmoType != GizmoType::Scale || !getAttachedObj()) return;
  if (mouseDown && activeElement == GizmoActiveElement::UniformScale) {
    // Measured from the press: moving back restores the press scale exactly.
    const float travelUp = pressScreenPos.y - static_cast<float>(event->getY());
    scaleAttachedObj(startScale * scaleFactor(travelUp, kPixelSlope));
    return;
  }
  // The cube lights up only while nothing is being dragged, like the other handles.
  if (activeElement == GizmoActiveElement::None) {
    const bool over = engine->isEntityUnderScreenPoint(event->getX(), event->getY(), uniformScaleCube.get(),
                                                       GizmoUniformScale, true, 0, false);
    uniformScaleCube->setTexture(colourMaterial(over ? hoverColour : normalColour));
  }
}

void ZrvGizmo::onUniformScaleMouseReleased(const Ogre::ColourValue& normalColour) {
  if (gizmoType != GizmoType::Scale) return;
  if (activeElement == GizmoActiveElement::UniformScale) endDrag();
  uniformScaleCube->setTexture(colourMaterial(normalColour));
}

// Takes the finished scale, not a factor; callers do the multiplying. All three drag kinds end
// here, which keeps node, object and document in step.
void ZrvGizmo::scaleAttachedObj(const Ogre::Vector3& scale) {
  const auto object = attachedOrDetach();
  if (!object || !object->getNode()) return;
  // Through the object, so that its scale members follow the node.
  object->setScale(scale);
  // All three are written, even those the drag left alone, with the six decimals of
  // std::to_string: 1.1 becomes "1.100000".
  writeAttribute(*object, "scaleX", std::to_string(scale.x));
  writeAttribute(*object, "scaleY", std::to_string(scale.y));
  writeAttribute(*object, "scaleZ", std::to_string(scale.z));
}

}  // namespace Zorvane3D
