#include "engine/primitives/ZrvPrimitive3DBase.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/IndexWidth.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRenderQueue.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Zorvane3D {

namespace {

constexpr float kMinimumSize = 0.001f;
// Every light may reach the entity until the object's light mask is applied.
constexpr Ogre::uint32 kAllLights = 0x7FFFFFFF;

}  // namespace

ZrvPrimitive3DBase::ZrvPrimitive3DBase(std::string typeWord) : ZrvBase3D(std::move(typeWord)) {
  if (!sceneManager) {
    throw std::runtime_error("Cannot build the " + name + " shape: the engine has no scene");
  }
}

bool ZrvPrimitive3DBase::changeCount(int& stored, int value, int low, int high) {
  if (value == stored) return false;
  stored = std::clamp(value, low, high);
  return true;
}

float ZrvPrimitive3DBase::atLeastMinimum(float value) {
  return std::isfinite(value) && value > kMinimumSize ? value : kMinimumSize;
}

float ZrvPrimitive3DBase::signedMinimum(float value) {
  if (!std::isfinite(value)) return kMinimumSize;
  if (std::fabs(value) > kMinimumSize) return value;
  return value < 0.0f ? -kMinimumSize : kMinimumSize;
}

float ZrvPrimitive3DBase::magnitudeMinimum(float value) {
  return std::isfinite(value) && std::fabs(value) >= kMinimumSize ? value : kMinimumSize;
}

float ZrvPrimitive3DBase::positiveOrZero(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

float ZrvPrimitive3DBase::withinFloatRange(float value, double factor, double rest, const char* property) const {
  // Half the float range: the mesh's bounds take the span from the lowest
  // vertex to the highest, which must be a finite float too (with a margin
  // for the rounding of float vertices).
  constexpr double kHalfRange = static_cast<double>(std::numeric_limits<float>::max()) / 2 * (1 - 1e-6);
  const double largest = (kHalfRange - rest) / factor;
  if (static_cast<double>(value) <= largest) return value;
  const float fitted = std::max(static_cast<float>(largest), kMinimumSize);
  ZrvLog::message("The " + name + "'s " + property + " " + std::to_string(value) +
                  " would put vertices beyond the float range; it is made " + std::to_string(fitted));
  return fitted;
}

Ogre::Vector3 ZrvPrimitive3DBase::finitePosition(double x, double y, double z) {
  static constexpr double kLargest = std::numeric_limits<float>::max();
  auto held = [](double value) { return static_cast<float>(std::clamp(value, -kLargest, kLargest)); };
  return {held(x), held(y), held(z)};
}

bool ZrvPrimitive3DBase::beginMesh(std::size_t vertexCount, std::size_t indexCount) {
  // clear released the ManualObject: a setter after it only stores.
  if (!manualObject || cleared) return false;
  manualObject->clear();
  manualObject->estimateVertexCount(vertexCount);
  manualObject->estimateIndexCount(indexCount);
  manualObject->begin(sectionMaterialName(), Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_DEFAULT);
  // The ManualObject itself widens only past index 65535.
  if (vertexCount > 0 && needs32BitIndices(vertexCount - 1)) manualObject->getSections().back()->set32BitIndices(true);
  return true;
}

void ZrvPrimitive3DBase::vertex(const Ogre::Vector3& position, const Ogre::Vector3& normal,
                                const Ogre::Vector3& tangent, float u, float v) {
  manualObject->position(position);
  manualObject->normal(normal);
  manualObject->tangent(tangent);
  manualObject->textureCoord(u, v);
}

void ZrvPrimitive3DBase::triangle(Ogre::uint32 a, Ogre::uint32 b, Ogre::uint32 c) { manualObject->triangle(a, b, c); }

void ZrvPrimitive3DBase::endMesh() {
  manualObject->end();
  convertToMesh();
}

void ZrvPrimitive3DBase::convertToMesh() {
  const std::string shownTexture = getTexture();
  // The old entity points into the old mesh's submeshes, so it goes before
  // the mesh; then the mesh name is free again.
  destroyEntity();
  releaseMesh();
  mesh = manualObject->getSections().empty() ? emptyMesh() : manualObject->convertToMesh(meshName, Ogre::RGN_DEFAULT);
  entity = sceneManager->createEntity(entityName, meshName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  entity->setRenderQueueGroup(Ogre::RENDER_QUEUE_MAIN);
  entity->setCastShadows(getCastShadowsEnable() != 0);
  entity->setLightMask(kAllLights);
  setMask(mask);
  getVisualNode()->attachObject(entity);
  updateShadowCasterFlag();
  if (!shownTexture.empty()) setTexture(shownTexture);
  updateMaterialProperties();
  refreshBoundingBox();
  rebuildCollision();
  // A shape the gizmo holds stays held by it.
  if (isGizmoSelected() && engine) {
    engine->clearSelectedObjects();
    if (const auto gizmo = engine->getGizmo()) gizmo->attach(this, false);
  }
}

Ogre::MeshPtr ZrvPrimitive3DBase::emptyMesh() const {
  // OGRE converts no ManualObject without geometry, but a mesh may have no
  // submesh.
  Ogre::MeshPtr empty = meshManager->createManual(meshName, Ogre::RGN_DEFAULT);
  empty->_setBounds(Ogre::AxisAlignedBox::BOX_NULL);
  return empty;
}

}  // namespace Zorvane3D
