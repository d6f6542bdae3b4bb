#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Meshes built in code for picking tests, in whatever buffers the hardware
// buffer manager gives (system memory headless, GL under a window). Each
// vertex carries a position and a normal, so the meshes also render.
struct TestSubMesh {
  // Empty: the submesh uses the mesh's shared vertices.
  std::vector<Ogre::Vector3> vertices;
  std::vector<std::uint32_t> indices;
  bool use32BitIndices = false;
};

// Bounds are the exact box around every vertex given.
Ogre::MeshPtr makeTestMesh(const std::string& name, const std::vector<Ogre::Vector3>& sharedVertices,
                           const std::vector<TestSubMesh>& subMeshes);
// A box centred on the origin: twelve outward-facing triangles.
Ogre::MeshPtr makeTestBox(const std::string& name, const Ogre::Vector3& halfExtents, bool use32BitIndices = false);
// makeTestMesh with a one-bone skeleton ("root") that moves every vertex.
Ogre::MeshPtr makeSkinnedTestMesh(const std::string& name, const std::vector<Ogre::Vector3>& sharedVertices,
                                  const std::vector<TestSubMesh>& subMeshes);

// A scene object showing one mesh.
class MeshObject : public ZrvBase3D {
 public:
  MeshObject(const std::string& objectName, const Ogre::MeshPtr& mesh) : ZrvBase3D(objectName) {
    entity = sceneManager->createEntity(entityName, mesh);
    node->attachObject(entity);
  }
};

std::vector<Ogre::Vector3> testBoxCorners(const Ogre::Vector3& halfExtents);
std::vector<std::uint32_t> testBoxTriangles();

}  // namespace Zorvane3D::Testing
