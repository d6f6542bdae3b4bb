#pragma once

#include "testing/HeadlessOgre.h"

#include <OgreMesh.h>
#include <OgreRenderOperation.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ogre {
class DefaultHardwareBufferManager;
class Entity;
class SceneManager;
class SceneNode;
}  // namespace Ogre

namespace Zorvane3D::Testing {

// A headless scene for physics tests: OGRE without a render system, buffers
// in system memory, a scene manager, and meshes built in code.
class PhysicsTestScene {
 public:
  struct SubMeshSpec {
    // Empty: the submesh uses the mesh's shared vertices.
    std::vector<Ogre::Vector3> vertices;
    std::vector<std::uint32_t> indices;
    bool use32BitIndices = false;
    Ogre::RenderOperation::OperationType operation = Ogre::RenderOperation::OT_TRIANGLE_LIST;
  };

  PhysicsTestScene();
  ~PhysicsTestScene();
  PhysicsTestScene(const PhysicsTestScene&) = delete;
  PhysicsTestScene& operator=(const PhysicsTestScene&) = delete;

  Ogre::SceneManager& scene() { return *sceneManager; }

  // Bounds are the exact box around every vertex given (no padding).
  Ogre::MeshPtr makeMesh(const std::vector<Ogre::Vector3>& sharedVertices, const std::vector<SubMeshSpec>& subMeshes);
  // A box centred on the origin, twelve triangles over eight corners.
  Ogre::MeshPtr makeBoxMesh(const Ogre::Vector3& halfExtents);
  // An entity of the mesh on a new child of the root node.
  Ogre::Entity* place(const Ogre::MeshPtr& mesh, const Ogre::Vector3& position,
                      const Ogre::Vector3& scale = Ogre::Vector3::UNIT_SCALE);

  static std::vector<Ogre::Vector3> boxCorners(const Ogre::Vector3& halfExtents);
  static std::vector<std::uint32_t> boxTriangles();

 private:
  // Declared first so that it outlives OGRE, whose meshes release their
  // buffers through it.
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
  HeadlessOgre ogre;
  Ogre::SceneManager* sceneManager = nullptr;
  int meshCount = 0;
};

}  // namespace Zorvane3D::Testing
