// Writes media/sphere.mesh, the sphere that marks the terrain brush: radius
// 100, so that at scale 1 it matches a brush of 100 world units. Runs at
// build time on an OGRE root without a render system.
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreRoot.h>
#include <OgreSubMesh.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

// The radius is also used for the bounds, so vertices and bounds change together.
constexpr float kRadius = 100.0f;
constexpr int kRings = 12;
constexpr int kSegments = 16;

// Builds a grid of rings from pole to pole, joins neighbouring rings with two triangles per cell,
// and copies the result into a manual mesh with one submesh. The grid has 13 rows of 17 vertices,
// 221 in all, and 12 * 16 * 6 = 1152 indices. Finer settings must keep the vertex count within
// 65536, or the 16-bit indices wrap around. The buffer, mesh and material managers must exist
// before the call.
Ogre::MeshPtr buildSphere() {
  std::vector<float> vertices;
  std::vector<Ogre::uint16> indices;
  for (int ring = 0; ring <= kRings; ++ring) {
    // phi runs from 0 at the top (+y) to pi at the bottom, so both end rings shrink to a point.
    const float phi = Ogre::Math::PI * static_cast<float>(ring) / kRings;
    // The last segment lies on the first one but has texture coordinate 1 where that has 0.
    // Sharing one vertex would squeeze the whole texture backwards into the last column.
    for (int segment = 0; segment <= kSegments; ++segment) {
      const float theta = Ogre::Math::TWO_PI * static_cast<float>(segment) / kSegments;
      const Ogre::Vector3 normal(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      const Ogre::Vector3 position = normal * kRadius;
      vertices.insert(vertices.end(), {position.x, position.y, position.z, normal.x, normal.y, normal.z,
                                       static_cast<float>(segment) / kSegments, static_cast<float>(ring) / kRings});
    }
  }
  const int stride = kSegments + 1;
  for (int ring = 0; ring < kRings; ++ring) {
    for (int segment = 0; segment < kSegments; ++segment) {
      // `a` is a cell's corner on the upper ring and `b` the one below it. For ring 1, segment 2,
      // a is 19 and b is 36, giving triangles 19, 20, 36 and 36, 20, 37.
      const auto a = static_cast<Ogre::uint16>(ring * stride + segment);
      const auto b = static_cast<Ogre::uint16>(a + stride);
      // Counter-clockwise seen from outside.
      indices.insert(indices.end(), {a, static_cast<Ogre::uint16>(a + 1), b, b, static_cast<Ogre::uint16>(a + 1),
                                     static_cast<Ogre::uint16>(b + 1)});
    }
  }
  // Eight floats per vertex: three for position, three for normal, two for texture coordinates.
  const std::size_t vertexCount = vertices.size() / 8;
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual("sphere.mesh", Ogre::RGN_DEFAULT);
  mesh->sharedVertexData = new Ogre::VertexData();
  mesh->sharedVertexData->vertexCount = vertexCount;
  Ogre::VertexDeclaration* declaration = mesh->sharedVertexData->vertexDeclaration;
  std::size_t offset = 0;
  // The elements must be declared in the order the floats were stored. They start at bytes 0, 12
  // and 24, which makes a vertex 32 bytes.
  offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
  offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
  declaration->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
  auto& buffers = Ogre::HardwareBufferManager::getSingleton();
  Ogre::HardwareVertexBufferSharedPtr vertexBuffer =
      buffers.createVertexBuffer(declaration->getVertexSize(0), vertexCount, Ogre::HBU_GPU_ONLY);
  vertexBuffer->writeData(0, vertexBuffer->getSizeInBytes(), vertices.data());
  mesh->sharedVertexData->vertexBufferBinding->setBinding(0, vertexBuffer);
  Ogre::SubMesh* sub = mesh->createSubMesh();
  sub->useSharedVertices = true;
  // The engine gives the marker its own material; the mesh names one that
  // always exists.
  sub->setMaterialName("defaultMaterial");
  sub->indexData->indexCount = indices.size();
  sub->indexData->indexBuffer = buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(),
                                                          Ogre::HBU_GPU_ONLY);
  sub->indexData->indexBuffer->writeData(0, sub->indexData->indexBuffer->getSizeInBytes(), indices.data());
  // A manual mesh does not work out its bounds from its buffers, so they are set here; without
  // them culling would treat the mesh as empty.
  mesh->_setBounds(Ogre::AxisAlignedBox(-kRadius, -kRadius, -kRadius, kRadius, kRadius, kRadius));
  mesh->_setBoundingSphereRadius(kRadius);
  mesh->load();
  return mesh;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.mesh\n", argv[0]);
    return 2;
  }
  try {
    // The log manager comes before the root, which would otherwise create its own. The last
    // argument of createLog suppresses the file, so no SphereMesh.log is written.
    Ogre::LogManager logs;
    logs.createLog("SphereMesh.log", true, false, true);
    // Keeps buffers in main memory, which stands in for the manager a render system would provide.
    // Declared before the root, it is destroyed after it.
    Ogre::DefaultHardwareBufferManager buffers;
    Ogre::Root root("", "", "");
    // A submesh keeps only the name of a material that exists.
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    {
      // The inner block drops this pointer before removeAll, so the mesh can be freed while the
      // managers it depends on still exist.
      Ogre::MeshPtr mesh = buildSphere();
      Ogre::MeshSerializer().exportMesh(mesh.get(), argv[1]);
    }
    Ogre::MeshManager::getSingleton().removeAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sphere mesh: %s\n", e.what());
    return 1;
  }
  return 0;
}
