// Triangles read out of meshes, the exact ray test against an entity's
// triangles with its cache of local-space geometry, and screen points turned
// into scene points.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/core/ScreenMapping.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Zorvane3D {

namespace {

// True for an empty list too, so the ray test checks for emptiness separately.
bool allFinite(const std::vector<Ogre::Vector3>& vertices) {
  for (const Ogre::Vector3& vertex : vertices) {
    if (!Zorvane3DUtils::isValidVector3(vertex)) return false;
  }
  return true;
}

// Software animation of an entity for the length of one ray test, unless
// something else asked for it already.
class SoftwareAnimationRequest {
 public:
  explicit SoftwareAnimationRequest(Ogre::Entity& entity)
      : entity(entity), added(entity.getSoftwareAnimationRequests() == 0) {
    // The false leaves normals out, since a ray test needs positions only. The request makes Ogre
    // skin the vertices on the CPU, where they can be read, even if the GPU does the skinning for
    // drawing.
    if (added) entity.addSoftwareAnimationRequest(false);
  }
  ~SoftwareAnimationRequest() {
    if (added) entity.removeSoftwareAnimationRequest(false);
  }
  // A copy would withdraw the same request a second time.
  SoftwareAnimationRequest(const SoftwareAnimationRequest&) = delete;
  SoftwareAnimationRequest& operator=(const SoftwareAnimationRequest&) = delete;

 private:
  Ogre::Entity& entity;
  bool added;
};

}  // namespace

// Reads into local vectors and moves them out only when both hold data. If nothing usable is
// found, or the read throws, the caller's vectors keep what they had, so callers pass empty ones
// to recognise a failure.
void Zorvane3DEngine::readMeshGeometry(const Ogre::Mesh& mesh, const SubMeshVertexSource& vertexDataFor,
                                       std::vector<Ogre::Vector3>& vertices, std::vector<std::uint32_t>& indices,
                                       const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                       const Ogre::Vector3& scale) {
  std::vector<Ogre::Vector3> readVertices;
  std::vector<std::uint32_t> readIndices;
  readMeshTriangles(mesh, vertexDataFor, position, orientation, scale, UnusableMeshData::Skip, readVertices,
                    readIndices);
  if (readVertices.empty() || readIndices.empty()) return;
  vertices = std::move(readVertices);
  indices = std::move(readIndices);
}

// With the identity transform the result does not depend on any entity, which is what lets the
// cache share it.
void Zorvane3DEngine::readLocalMeshGeometry(const Ogre::Mesh& mesh, std::vector<Ogre::Vector3>& vertices,
                                            std::vector<std::uint32_t>& indices) {
  getMeshInformation(mesh, vertices, indices, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                     Ogre::Vector3::UNIT_SCALE);
}

void Zorvane3DEngine::getMeshInformation(const Ogre::Mesh& mesh, std::vector<Ogre::Vector3>& vertices,
                                         std::vector<std::uint32_t>& indices, const Ogre::Vector3& position,
                                         const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) {
  readMeshGeometry(
      mesh, [&mesh](const Ogre::SubMesh& sub, unsigned short) { return meshVertexData(mesh, sub); }, vertices, indices,
      position, orientation, scale);
}

// The skinned buffers hold the pose of the last animation update, so the caller must have software
// animation requested and _updateAnimation called before this.
void Zorvane3DEngine::extractEntityAnimatedVertices(const Ogre::Entity& entity, std::vector<Ogre::Vector3>& vertices,
                                                    std::vector<std::uint32_t>& indices, const Ogre::Vector3& position,
                                                    const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) {
  const Ogre::MeshPtr& mesh = entity.getMesh();
  if (!mesh) return;
  readMeshGeometry(
      *mesh,
      [&entity](const Ogre::SubMesh& sub, unsigned short index) -> const Ogre::VertexData* {
        // Shared vertices are skinned once for the whole entity, a submesh's own vertices in its
        // subentity. Without a skeleton there is no skinned buffer to offer.
        if (sub.useSharedVertices) return entity.hasSkeleton() ? entity._getSkelAnimVertexData() : nullptr;
        if (index >= entity.getNumSubEntities()) {
          throw std::out_of_range("submesh " + std::to_string(index) + " has no subentity");
        }
        return entity.hasSkeleton() ? entity.getSubEntity(index)->_getSkelAnimVertexData() : nullptr;
      },
      vertices, indices, position, orientation, scale);
}

bool Zorvane3DEngine::checkEntityRayIntersection(Ogre::Entity* entity, const Ogre::Ray& ray, bool twoSided) const {
  float distance = 0.0f;
  return checkEntityRayIntersection(entity, ray, twoSided, distance);
}

// Tests the ray against the entity's triangles in world space. The distance is that of the nearest
// hit, and stays at the largest float on a miss, on unusable input and after an exception.
bool Zorvane3DEngine::checkEntityRayIntersection(Ogre::Entity* entity, const Ogre::Ray& ray, bool twoSided,
                                                 float& distance) const {
  distance = std::numeric_limits<float>::max();
  if (!entity || !entity->getMesh()) return false;
  // A detached entity has no place in the scene to test against.
  Ogre::SceneNode* node = entity->getParentSceneNode();
  if (!node) return false;
  const Ogre::Vector3 position = node->_getDerivedPosition();
  const Ogre::Quaternion orientation = node->_getDerivedOrientation();
  const Ogre::Vector3 scale = node->_getDerivedScale();
  if (!Zorvane3DUtils::isValidTransformation(position, orientation, scale)) return false;

  try {
    std::vector<Ogre::Vector3> vertices;
    std::vector<std::uint32_t> indices;
    if (entity->hasSkeleton()) {
      // Must exist before the update and outlive the reading of the vertices; the end of this
      // block withdraws it.
      const SoftwareAnimationRequest request(*entity);
      entity->_updateAnimation();
      extractEntityAnimatedVertices(*entity, vertices, indices, position, orientation, scale);
    } else {
      // Only an entity registered under its name, whose object has a marked id, uses the cache.
      // Others have their mesh read again for each test.
      const auto registered = objByEntityNameMap.find(entity->getName());
      if (registered != objByEntityNameMap.end() && registered->second &&
          isMeshCacheEligibleXmlId(registered->second->getXmlId())) {
        const Ogre::Mesh& mesh = *entity->getMesh();
        // Keyed by mesh name, so entities sharing a mesh share one local copy and differ only in
        // the transform applied below. An empty result is stored as well, and is not read again
        // until evicted.
        auto cached = meshGeometryCache.find(mesh.getName());
        if (cached == meshGeometryCache.end()) {
          CachedMeshGeometry local;
          readLocalMeshGeometry(mesh, local.vertices, local.indices);
          cached = meshGeometryCache.emplace(mesh.getName(), std::move(local)).first;
        }
        vertices.reserve(cached->second.vertices.size());
        for (const Ogre::Vector3& local : cached->second.vertices) {
          // Scale, then rotate, then move. With scale 2, a quarter turn about Y and position (5,
          // 0, 0), the local point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
          vertices.push_back(position + orientation * (local * scale));
        }
        indices = cached->second.indices;
      } else {
        getMeshInformation(*entity->getMesh(), vertices, indices, position, orientation, scale);
      }
    }
    if (vertices.empty() || indices.size() < 3 || !allFinite(vertices)) return false;

    bool hit = false;
    float nearest = std::numeric_limits<float>::max();
    // Indices left over after the last full triangle are ignored: with 7 indices, first takes the
    // values 0 and 3.
    for (std::size_t first = 0; first + 2 < indices.size(); first += 3) {
      const auto [meets, at] = Zorvane3DUtils::checkRayTriangleIntersectionWithIndices(
          ray, vertices.data(), indices.data(), first, vertices.size(), twoSided);
      if (meets) {
        hit = true;
        // Goes on after a hit, because triangles are stored in no order of distance.
        nearest = std::min(nearest, at);
      }
    }
    if (hit) distance = nearest;
    return hit;
  } catch (const std::exception& error) {
    ZrvLog::warning(std::string("checkEntityRayIntersection failed: ") + error.what());
    return false;
  }
}

// Negative ids are ignored, so an object with such an id never uses the cache.
void Zorvane3DEngine::markMeshCacheEligibleXmlId(int xmlId) {
  if (xmlId >= 0) meshCacheEligibleXmlIds.insert(xmlId);
}

// Needed when a mesh's geometry changes or its name is reused, since cached entries are not
// compared with the mesh. The next eligible ray test reads it anew.
void Zorvane3DEngine::evictMeshGeometry(Ogre::Mesh* mesh) {
  if (mesh) meshGeometryCache.erase(mesh->getName());
}

// Finds where the ray through the screen point meets the plane 500 units ahead of the eye, at
// right angles to the view. The plane's centre serves as the fallback when there is no such point.
Ogre::Vector3 Zorvane3DEngine::convert2DTo3D(ImVec2 point) {
  // Nothing to look through yet (a headless engine, or before set-up).
  Ogre::Ray ray;
  if (!camera || !ScreenMapping::windowRay(*camera, point.x, point.y, ray)) return Ogre::Vector3::ZERO;
  const ZrvViewpoint view = ZrvViewpoint::of(*camera);
  const Ogre::Vector3& ahead = view.forward;
  const Ogre::Vector3 fallback = view.eye + 500.0f * ahead;

  const float facing = ray.getDirection().dotProduct(ahead);
  // A ray parallel to the plane never meets it, and the division below would blow up.
  if (std::abs(facing) < std::numeric_limits<float>::epsilon()) return fallback;
  // With the eye and ray origin at zero, forward (0, 0, -1) and ray direction (0.6, 0, -0.8),
  // facing is 0.8 and t = 500 / 0.8 = 625, which gives the point (375, 0, -500).
  const float t = (ahead.dotProduct(fallback) - ahead.dotProduct(ray.getOrigin())) / facing;
  // A negative t lies behind the ray's origin.
  return t >= 0.0f ? ray.getPoint(t) : fallback;
}

ImVec2 Zorvane3DEngine::getSceneCenterScreenPos() {
  // Without an ImGui context (a headless engine) the display has no size.
  const ImVec2 display = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize : ImVec2(0.0f, 0.0f);
  // A display of 1920 by 1080 gives (1110, 555); without a context the result is (150, 15).
  return ImVec2((display.x + 300.0f) * 0.5f, (display.y - 50.0f + 80.0f) * 0.5f);
}

}  // namespace Zorvane3D
