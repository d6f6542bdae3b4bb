/*
 * Builds meshes in code and puts them into an OGRE scene that has no render system. makeMesh is
 * the centre: it fills vertex and index buffers through the two helpers, computes the bounds and
 * registers the mesh under a new name, and makeBoxMesh feeds it a ready-made box. place then hangs
 * an entity of such a mesh in the scene. The hardware buffer manager must exist before any buffer
 * is made and until the last one is released.
 */
#include "engine/physics/PhysicsTestScene.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSubMesh.h>

namespace Zorvane3D::Testing {

namespace {

// The caller hands the result to a mesh or submesh, which deletes it along with itself.
Ogre::VertexData* makeVertexData(const std::vector<Ogre::Vector3>& vertices) {
  auto* data = new Ogre::VertexData();
  data->vertexCount = vertices.size();
  data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  auto buffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
      3 * sizeof(float), vertices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  std::vector<float> floats;
  for (const Ogre::Vector3& v : vertices) {
    floats.insert(floats.end(), {v.x, v.y, v.z});
  }
  buffer->writeData(0, buffer->getSizeInBytes(), floats.data(), true);
  data->vertexBufferBinding->setBinding(0, buffer);
  return data;
}

void fillIndices(Ogre::IndexData& data, const std::vector<std::uint32_t>& indices, bool use32Bit) {
  data.indexCount = indices.size();
  data.indexStart = 0;
  // No buffer is made for an empty list, and TriangleReader::readIndices then takes the vertices
  // in order.
  if (indices.empty()) {
    return;
  }
  if (use32Bit) {
    data.indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    data.indexBuffer->writeData(0, data.indexBuffer->getSizeInBytes(), indices.data(), true);
  } else {
    // Narrowing keeps the low 16 bits, so 65537 would become 1; larger indices need the 32-bit
    // form.
    const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
    data.indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    data.indexBuffer->writeData(0, data.indexBuffer->getSizeInBytes(), narrow.data(), true);
  }
}

}  // namespace

PhysicsTestScene::PhysicsTestScene() : buffers(std::make_unique<Ogre::DefaultHardwareBufferManager>()) {
  // Entities need the default material, which a root without a render
  // system does not make by itself.
  Ogre::MaterialManager::getSingleton().initialise();
  sceneManager = ogre.root().createSceneManager();
}

PhysicsTestScene::~PhysicsTestScene() {
  // Entities go with their scene manager, and they refer to meshes, so the scene is taken down
  // before the meshes are removed.
  ogre.root().destroySceneManager(sceneManager);
  Ogre::MeshManager::getSingleton().removeAll();
}

Ogre::MeshPtr PhysicsTestScene::makeMesh(const std::vector<Ogre::Vector3>& sharedVertices,
                                         const std::vector<SubMeshSpec>& subMeshes) {
  Ogre::MeshPtr mesh =
      Ogre::MeshManager::getSingleton().createManual("testMesh" + std::to_string(++meshCount), Ogre::RGN_DEFAULT);
  Ogre::AxisAlignedBox bounds;
  if (!sharedVertices.empty()) {
    mesh->sharedVertexData = makeVertexData(sharedVertices);
    for (const Ogre::Vector3& v : sharedVertices) {
      bounds.merge(v);
    }
  }
  for (const SubMeshSpec& spec : subMeshes) {
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->operationType = spec.operation;
    // A spec without vertices makes a sharing submesh even if no shared vertices were given; the
    // mesh's shared data is then null.
    sub->useSharedVertices = spec.vertices.empty();
    if (!sub->useSharedVertices) {
      sub->vertexData = makeVertexData(spec.vertices);
      for (const Ogre::Vector3& v : spec.vertices) {
        bounds.merge(v);
      }
    }
    fillIndices(*sub->indexData, spec.indices, spec.use32BitIndices);
  }
  mesh->_setBounds(bounds, false);
  // Without any vertices the box stays null, and the radius is set to zero.
  mesh->_setBoundingSphereRadius(bounds.isNull() ? 0 : bounds.getHalfSize().length());
  mesh->load();
  return mesh;
}

Ogre::MeshPtr PhysicsTestScene::makeBoxMesh(const Ogre::Vector3& halfExtents) {
  return makeMesh({}, {{boxCorners(halfExtents), boxTriangles()}});
}

Ogre::Entity* PhysicsTestScene::place(const Ogre::MeshPtr& mesh, const Ogre::Vector3& position,
                                      const Ogre::Vector3& scale) {
  Ogre::Entity* entity = sceneManager->createEntity(mesh);
  // The new node is a direct child of the root, so position and scale are relative to the root's
  // own transform.
  Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(position);
  node->setScale(scale);
  node->attachObject(entity);
  return entity;
}

std::vector<Ogre::Vector3> PhysicsTestScene::boxCorners(const Ogre::Vector3& h) {
  // Corners 0 to 3 go round the face at -z, and 4 to 7 repeat them at +z, so corner i + 4 lies
  // opposite corner i. boxTriangles depends on this order.
  return {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
          {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
}

std::vector<std::uint32_t> PhysicsTestScene::boxTriangles() {
  // Two triangles per face, in the order -z, +z, -y, +y, -x, +x, wound counter-clockwise seen from
  // outside. For 0, 2, 1 the cross product of the edges from corner 0 points to -z, out of the
  // box.
  return {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
          3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
}

}  // namespace Zorvane3D::Testing
