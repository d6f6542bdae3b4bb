// Valid OBJ, glTF and MD5 files give the vertex counts, bounds and animation
// lengths that the importer gave when Assimp still ran inside the engine
// (figures recorded from that importer).
#include "engine/models/ModelTestFixture.h"

#include <OgreAnimation.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubMesh.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

struct ImportFigures {
  std::size_t parts;
  std::size_t vertices;
  std::size_t indices;
  Ogre::Vector3 minimum;
  Ogre::Vector3 maximum;
  unsigned bones;
  std::map<std::string, float> animations;
};

ImportFigures figuresOf(const Ogre::Mesh& mesh) {
  // The sums read each submesh's own vertexData, which Ogre leaves null for a submesh on shared
  // vertices, so this needs a mesh whose parts hold their own.
  ImportFigures figures{mesh.getNumSubMeshes(), 0, 0, mesh.getBounds().getMinimum(), mesh.getBounds().getMaximum(), 0,
                        {}};
  for (unsigned i = 0; i < mesh.getNumSubMeshes(); ++i) {
    figures.vertices += mesh.getSubMesh(i)->vertexData->vertexCount;
    figures.indices += mesh.getSubMesh(i)->indexData->indexCount;
  }
  // A mesh without a skeleton keeps 0 bones and an empty map, as the car.obj row expects.
  if (const Ogre::SkeletonPtr& skeleton = mesh.getSkeleton()) {
    figures.bones = skeleton->getNumBones();
    for (unsigned short a = 0; a < skeleton->getNumAnimations(); ++a) {
      figures.animations[skeleton->getAnimation(a)->getName()] = skeleton->getAnimation(a)->getLength();
    }
  }
  return figures;
}

// A failed ASSERT leaves only this function, so the test still goes on to its next case. Equal map
// sizes plus every recorded name being found mean that no extra animation slips through; the count
// check also comes before at(), which throws for an absent name.
void expectFigures(const ImportFigures& seen, const ImportFigures& recorded, const std::string& file) {
  EXPECT_EQ(seen.parts, recorded.parts) << file;
  EXPECT_EQ(seen.vertices, recorded.vertices) << file;
  EXPECT_EQ(seen.indices, recorded.indices) << file;
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(seen.minimum[axis], recorded.minimum[axis], 1e-4f) << file << " axis " << axis;
    EXPECT_NEAR(seen.maximum[axis], recorded.maximum[axis], 1e-4f) << file << " axis " << axis;
  }
  EXPECT_EQ(seen.bones, recorded.bones) << file;
  ASSERT_EQ(seen.animations.size(), recorded.animations.size()) << file;
  for (const auto& [name, length] : recorded.animations) {
    ASSERT_TRUE(seen.animations.count(name)) << file << " " << name;
    EXPECT_FLOAT_EQ(seen.animations.at(name), length) << file << " " << name;
  }
}

TEST_F(ModelTest, validFilesGiveTheFiguresOfTheInProcessImporter) {
  write("car.obj", ModelFixtures::objParts(ModelFixtures::carParts()));
  write("hero.gltf", ModelFixtures::gltfTwoBoneSkin({{"Walk", 2.0f, 10.0f}, {"Wave", 1.0f, 4.0f}}));
  write("tetra.md5mesh", ModelFixtures::md5Tetrahedron(Ogre::Vector3(-0.7071068f, 0, 0)));
  // Read with the mesh as its companion.
  write("tetra.md5anim", ModelFixtures::md5TetrahedronLift(5, 2.0f));
  // An animation lasts one step less than the first argument, at 24 steps a second: 5 gives 4/24 s
  // for the companion above, 13 gives 12/24 = 0.5 s here.
  write("lift.md5anim", ModelFixtures::md5TetrahedronLift(13, 1.0f));

  struct Case {
    const char* file;
    ImportFigures recorded;
  };
  // Indices count three to a triangle: car.obj has 5 parts of 8 vertices and 36 indices (12
  // triangles) each, so 40 and 180 in all; the tetrahedron's 4 triangles give 12.
  const Case cases[] = {
      {"car.obj", {5, 40, 180, {-100, -40, -200}, {100, 60, 200}, 0, {}}},
      {"hero.gltf", {1, 8, 36, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 3, {{"Walk", 2.0f}, {"Wave", 1.0f}}}},
      // The importer turns MD5 joints about X; four frames at 24 a second.
      {"tetra.md5mesh", {1, 4, 12, {0, 0, 0}, {10, 10, 0}, 4, {{"Animation0", 4.0f / 24}}}},
  };
  for (const Case& c : cases) {
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(c.file, "General");
    const ImportFigures seen = figuresOf(*mesh);
    expectFigures(seen, c.recorded, c.file);
  }

  auto tetra = place("tetra.md5mesh");
  ASSERT_NE(tetra->getEntity(), nullptr);
  // This file does not share the mesh's stem, so it is loaded by hand, under a name the test
  // chooses.
  tetra->loadAnimation("lift.md5anim", "Lift");
  // Asserted first because Ogre's getAnimation throws for a name the skeleton lacks.
  ASSERT_TRUE(tetra->getEntity()->getSkeleton()->hasAnimation("Lift"));
  EXPECT_FLOAT_EQ(tetra->getEntity()->getSkeleton()->getAnimation("Lift")->getLength(), 12.0f / 24);
}

}  // namespace
