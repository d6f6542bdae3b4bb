// Vertex mode: the pointer picks the vertex nearest on screen together with
// every vertex at the same place, a left press over the object selects that
// group, and the move axes drag it along the object's axes. Each step writes
// the mesh and fires event 18; the drag's end finalises the edit (normals,
// collider).
//
// Vertices are drawn through the node that carries the entity, which is a
// pivot node below the object's node when the object has one: hover, marker
// and drag all go through that node.
#include "engine/gizmo/ZrvGizmo.h"

#include "engine/app/ZrvGizmoVertexEvent.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/ScreenMapping.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/VertexPositionCache.h"
#include "engine/primitives/ZrvSphere.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <limits>
#include <map>

namespace Zorvane3D {

namespace {

constexpr float kPickRadiusSquared = 400.0f;
constexpr float kCoLocatedSquared = 1e-4f;
constexpr float kSmallestStepSquared = 1e-12f;
constexpr float kSmallestScale = 1e-6f;
const Ogre::ColourValue kMarkerColour(1, 1, 0, 1);

}  // namespace

void ZrvGizmo::buildVertexGizmoExtras() {
  vertexMarker = std::make_shared<ZrvSphere>();
  vertexMarker->setRadius(50.0f);
  vertexMarker->setSegmentsW(12);
  vertexMarker->setSegmentsH(10);
  vertexMarker->setName("VertexMarker");
  vertexMarker->setTexture(colourMaterial(kMarkerColour));
  vertexMarker->setVisibility(0);
  vertexMarker->setMask(NotPickable);
  addChild(vertexMarker);

  vertexNormalLine = std::make_shared<ZrvPointLine3D>(250.0f, Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, kMarkerColour,
                                                      3.0f, true, false);
  vertexNormalLine->setName("NormalTracer");
  vertexNormalLine->setVisibility(0);
  vertexNormalLine->setMask(NotPickable);
  addChild(vertexNormalLine);
}

Ogre::SceneNode* ZrvGizmo::vertexNode() const {
  const auto object = attachedObj.lock();
  if (!object) return nullptr;
  const Ogre::Entity* shown = object->getEntity();
  return shown && shown->getParentSceneNode() ? shown->getParentSceneNode() : object->getNode();
}

void ZrvGizmo::hideVertexMarkers() {
  if (vertexMarker) vertexMarker->setVisibility(0);
  if (vertexNormalLine) vertexNormalLine->setVisibility(0);
}

void ZrvGizmo::attachVertexListeners() {
  const auto object = attachedObj.lock();
  if (!object) return;
  // The listeners live on the object, which may outlive the gizmo; each
  // remembers the object it was put on and acts only while that object is
  // attached in vertex mode.
  const std::weak_ptr<ZrvBase3D> self = weak_from_this();
  const std::weak_ptr<ZrvBase3D> target = object;
  const auto gizmoFor = [self, target]() -> ZrvGizmo* {
    const auto alive = self.lock();
    auto* gizmo = static_cast<ZrvGizmo*>(alive.get());
    if (!gizmo || !gizmo->enabled || gizmo->gizmoType != GizmoType::Vertex) return nullptr;
    const auto held = target.lock();
    return held && held.get() == gizmo->getAttachedObj() ? gizmo : nullptr;
  };
  object->onMouseMoved([gizmoFor](std::shared_ptr<ZrvMouseEvent> event) {
    ZrvGizmo* gizmo = gizmoFor();
    if (!gizmo || !event || gizmo->activeElement != GizmoActiveElement::None) return;
    gizmo->updateVertexHover(Ogre::Vector2(static_cast<float>(event->getX()), static_cast<float>(event->getY())));
  }, false, 0, false, true, false);
  object->onMousePressed([gizmoFor](std::shared_ptr<ZrvMouseEvent> event) {
    ZrvGizmo* gizmo = gizmoFor();
    if (!gizmo || !event || event->getButton() != OgreBites::BUTTON_LEFT) return;
    // A press where no vertex is near keeps the selection.
    if (!gizmo->hoveredVertices.empty()) gizmo->selectedVertices = gizmo->hoveredVertices;
  }, false, 0, false, true);
}

void ZrvGizmo::detachVertexListeners() {
  if (const auto object = attachedObj.lock()) {
    object->removeMouseListener(ZrvEventEnum::MouseMoved);
    object->removeMouseListener(ZrvEventEnum::MousePressed);
  }
  hoveredVertices.clear();
  selectedVertices.clear();
  hideVertexMarkers();
  vertexCache->clear();
}

void ZrvGizmo::updateVertexHover(const Ogre::Vector2& screenPoint) {
  const auto object = attachedObj.lock();
  if (!object || !engine) return;
  hoveredVertices.clear();
  int submesh = -1;
  int vertex = -1;
  Ogre::Vector3 local;
  if (!findClosestVertexToScreen(screenPoint, submesh, vertex, local)) {
    hideVertexMarkers();
    return;
  }
  collectCoLocatedVertices(local, hoveredVertices);
  Ogre::Vector3 world;
  if (object->getVertexWorldPosition(submesh, vertex, world)) updateVertexMarkerAndNormal(submesh, vertex, world);
}

bool ZrvGizmo::findClosestVertexToScreen(const Ogre::Vector2& screenPoint, int& submesh, int& vertex,
                                         Ogre::Vector3& localPosition) {
  submesh = -1;
  vertex = -1;
  const auto object = attachedObj.lock();
  Ogre::SceneNode* at = vertexNode();
  if (!object || !at || !engine || !engine->getCamera()) return false;
  const ScreenMapping::PointProjector projector(*engine->getCamera(), at->_getFullTransform());
  const std::vector<std::vector<Ogre::Vector3>>& positions = vertexCache->of(*object);
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::vector<Ogre::Vector3>& points = positions[i];
    for (std::size_t j = 0; j < points.size(); ++j) {
      Ogre::Vector2 pixel;
      // A vertex behind the camera has no place on the screen.
      if (!projector.toWindow(points[j], pixel)) continue;
      const float distance = pixel.squaredDistance(screenPoint);
      if (distance < best && distance <= kPickRadiusSquared) {
        best = distance;
        submesh = static_cast<int>(i);
        vertex = static_cast<int>(j);
        localPosition = points[j];
      }
    }
  }
  return submesh >= 0;
}

void ZrvGizmo::collectCoLocatedVertices(const Ogre::Vector3& localPosition, std::vector<VertexId>& out) {
  out.clear();
  const auto object = attachedObj.lock();
  if (!object) return;
  const std::vector<std::vector<Ogre::Vector3>>& positions = vertexCache->of(*object);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (std::size_t j = 0; j < positions[i].size(); ++j) {
      if (positions[i][j].squaredDistance(localPosition) <= kCoLocatedSquared) {
        out.emplace_back(static_cast<int>(i), static_cast<int>(j));
      }
    }
  }
}

void ZrvGizmo::updateVertexMarkerAndNormal(int submesh, int vertex, const Ogre::Vector3& worldPosition) {
  const Ogre::Vector3 onGizmo = node->convertWorldToLocalPosition(worldPosition);
  if (vertexMarker) {
    vertexMarker->setPosition(onGizmo);
    vertexMarker->setVisibility(1);
  }
  if (!vertexNormalLine) return;
  const auto object = attachedObj.lock();
  Ogre::SceneNode* at = vertexNode();
  Ogre::Vector3 normal;
  if (!object || !at || !object->getVertexNormal(submesh, vertex, normal)) {
    vertexNormalLine->setVisibility(0);
    return;
  }
  normal = at->_getDerivedOrientation() * normal;
  if (normal.length() > 0.0f) normal.normalise();
  normal = node->_getDerivedOrientation().Inverse() * normal;
  if (normal.length() > 0.0f) normal.normalise();
  vertexNormalLine->setPosition(onGizmo);
  vertexNormalLine->setOrientation(Ogre::Vector3::UNIT_X.getRotationTo(normal));
  vertexNormalLine->setVisibility(1);
}

bool ZrvGizmo::getPickedVerticesCentroid(Ogre::Vector3& out) const {
  const auto object = attachedObj.lock();
  if (!object || selectedVertices.empty()) return false;
  Ogre::Vector3 sum = Ogre::Vector3::ZERO;
  int count = 0;
  for (const auto& [submesh, vertex] : selectedVertices) {
    Ogre::Vector3 world;
    if (!object->getVertexWorldPosition(submesh, vertex, world)) continue;
    sum += world;
    ++count;
  }
  if (count == 0) return false;
  out = sum * (1.0f / static_cast<float>(count));
  return true;
}

void ZrvGizmo::moveSelectedVertices(const Ogre::Vector3& worldDelta) {
  const auto object = attachedObj.lock();
  Ogre::SceneNode* at = vertexNode();
  if (!object || !at || selectedVertices.empty() || worldDelta.squaredLength() < kSmallestStepSquared) return;
  // The inverse of the carrying node's full transform (turn, then scale),
  // leaving an axis alone whose scale is too small to divide by.
  Ogre::Vector3 localDelta = at->_getDerivedOrientation().Inverse() * worldDelta;
  const Ogre::Vector3 scale = at->_getDerivedScale();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(scale[axis]) > kSmallestScale) localDelta[axis] /= scale[axis];
  }
  // Every position is read before any is written: a vertex of shared data
  // is listed once per submesh that uses it and must move once.
  std::map<int, std::vector<VertexWrite>> batches;
  std::vector<MovedVertex> moved;
  for (const auto& [submesh, vertex] : selectedVertices) {
    Ogre::Vector3 local;
    if (!object->getVertexLocalPosition(submesh, vertex, local)) continue;
    const Ogre::Vector3 position = local + localDelta;
    batches[submesh].push_back({vertex, position});
    moved.push_back({submesh, vertex, position});
  }
  for (const auto& [submesh, writes] : batches) {
    object->writeVertexPositions(submesh, writes);
    for (const VertexWrite& write : writes) vertexCache->written(submesh, write.vertexIndex, write.position);
  }
  if (moved.empty()) return;
  if (engine) {
    engine->fireEvents(ZrvEventEnum::GizmoVerticesMoved,
                       std::make_shared<ZrvGizmoVertexEvent>(ZrvEventEnum::GizmoVerticesMoved, object.get(), moved));
  }
  Ogre::Vector3 world;
  if (vertexMarker && object->getVertexWorldPosition(moved.front().submeshIndex, moved.front().vertexIndex, world)) {
    vertexMarker->setPosition(node->convertWorldToLocalPosition(world));
  }
}

void ZrvGizmo::finishVertexDrag() {
  const auto object = vertexDragObject.lock();
  vertexDragObject.reset();
  if (object) object->finalizeVertexEdits();
}

}  // namespace Zorvane3D
