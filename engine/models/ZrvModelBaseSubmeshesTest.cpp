// One part of a multi-part file shown alone at its own origin.
#include "engine/models/ModelTestFixture.h"
#include "engine/models/NodeTransforms.h"
#include "engine/physics/VertexElements.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

std::vector<Ogre::Vector3> positionsOf(const Ogre::Mesh& mesh) {
  std::vector<Ogre::Vector3> positions;
  for (unsigned s = 0; s < mesh.getNumSubMeshes(); ++s) {
    appendFloat3Elements(mesh.getSubMesh(s)->vertexData, Ogre::VES_POSITION, positions);
  }
  return positions;
}

// The wheel is moved far from the origin, so a box centred on 0 can only come from undoing its
// node.
const std::vector<ModelFixtures::GltfNode> kCar = {{"Body", {0, 0, 0}}, {"Wheel1", {90, -10, 150}}};

TEST_F(ModelTest, aPartOfAFileWithNodeTransformsSitsAtItsOwnOrigin) {
  write("car.gltf", ModelFixtures::gltf(kCar));
  auto wheel = placePart("car.gltf", true, 1);
  ASSERT_NE(wheel->getEntity(), nullptr);
  const Ogre::MeshPtr& part = wheel->getEntity()->getMesh();
  // The suffixes show the order of the two steps: first the parts are moved back, then one is cut
  // out of that mesh.
  EXPECT_EQ(part->getName(), "car.gltf#rawSubmodels#submesh1");
  const Ogre::Vector3 centre = part->getBounds().getCenter();
  EXPECT_NEAR(centre.x, 0, 1e-4);
  EXPECT_NEAR(centre.y, 0, 1e-4);
  EXPECT_NEAR(centre.z, 0, 1e-4);
  EXPECT_EQ(part->getNumSubMeshes(), 1u);

  // The whole file still shows the wheel where its node put it.
  auto whole = place("car.gltf");
  // The node's 150 plus half a unit of box. It would be 0.5 if the vertices had been moved in the
  // source and not in a clone.
  EXPECT_NEAR(whole->getEntity()->getMesh()->getBounds().getMaximum().z, 150.5f, 1e-4);

  auto second = placePart("car.gltf", true, 1);
  // Compares addresses: the second model must find the first one's mesh by name and not build an
  // equal one.
  EXPECT_EQ(second->getEntity()->getMesh().get(), part.get()) << "one copy per derivation";
  EXPECT_TRUE(ZrvModelBase::isSingleSubmeshMeshName(part->getName()));
}

TEST_F(ModelTest, aFileWithoutNodeTransformsBuildsNoRawSubmodelMesh) {
  // Nodes without a transform give a table of identities, so the source itself is returned and the
  // part is cut straight from it.
  write("plain.gltf", ModelFixtures::gltf({{"Body"}, {"Door"}}));
  auto door = placePart("plain.gltf", true, 1);
  ASSERT_NE(door->getEntity(), nullptr);
  EXPECT_EQ(door->getEntity()->getMesh()->getName(), "plain.gltf#submesh1");
  EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists("plain.gltf#rawSubmodels", "General"));
}

TEST_F(ModelTest, aRootOfScaleZeroLeavesEveryVertexFinite) {
  // The file needs a name no other test reads, because the record of reported files lasts as long
  // as the process.
  write("flat.gltf", ModelFixtures::gltf(kCar, Ogre::Vector3::ZERO));
  const std::size_t before = logSize();
  // No part is chosen, so the whole raw submodel mesh is checked.
  auto model = placePart("flat.gltf", true, std::nullopt);
  ASSERT_NE(model->getEntity(), nullptr);
  for (const Ogre::Vector3& p : positionsOf(*model->getEntity()->getMesh())) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p;
  }
  EXPECT_EQ(logSince(before, "cannot be inverted"), 1);
  // Called directly to be sure the file is really read a second time, as placing the model again
  // could be answered from the remembered flag.
  ZrvModelBase::readNodeDerivedTransforms("flat.gltf");
  EXPECT_EQ(logSince(before, "cannot be inverted"), 1) << "once per file";
}

TEST_F(ModelTest, aPartFindsItsNodeByDroppingTrailingDigits) {
  const Ogre::Affine3 wheel = Ogre::Affine3::getTrans(1, 0, 0);
  const Ogre::Affine3 wheel1 = Ogre::Affine3::getTrans(2, 0, 0);
  const Ogre::Affine3 door12 = Ogre::Affine3::getTrans(3, 0, 0);
  const std::map<std::string, Ogre::Affine3> both = {{"Wheel", wheel}, {"Wheel1", wheel1}, {"Door12", door12}};
  const std::map<std::string, Ogre::Affine3> base = {{"Wheel", wheel}};
  struct Case {
    const std::map<std::string, Ogre::Affine3>* table;
    std::string name;
    const Ogre::Affine3* expected;
  };
  // "Wheel12" loses one digit to reach Wheel1 in the first table and two to reach Wheel in the
  // second. "Door12a" ends in a letter, so the search stops at once although Door12 is there. "1"
  // is looked up as it is and never shortened to nothing.
  const Case cases[] = {{&both, "Wheel12", &wheel1}, {&base, "Wheel12", &wheel}, {&both, "Door12a", nullptr},
                        {&both, "Door12", &door12},  {&both, "", nullptr},       {&base, "1", nullptr}};
  for (const Case& c : cases) {
    const Ogre::Affine3* found = ZrvModelBase::findNodeTransformForSubmesh(*c.table, c.name);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      ASSERT_NE(found, nullptr) << c.name;
      // Compares values, since the tables hold copies of the transforms above.
      EXPECT_EQ(*found, *c.expected) << c.name;
    }
  }
}

TEST_F(ModelTest, singleSubmeshNamesAreKnownByTheirSuffix) {
  // The second name has both suffixes and the last only the other one, so a "#" in the name is not
  // enough.
  const std::pair<const char*, bool> cases[] = {{"car.obj#submesh2", true},
                                                {"car.obj#rawSubmodels#submesh0", true},
                                                {"car.obj", false},
                                                {"car.obj#rawSubmodels", false}};
  for (const auto& [name, single] : cases) EXPECT_EQ(ZrvModelBase::isSingleSubmeshMeshName(name), single) << name;
}

TEST(NodeTransforms, aChainOfAHundredThousandNodesIsWalkedWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::vector<ModelNode> chain(kDepth);
  for (int i = 0; i < kDepth; ++i) {
    chain[i].name = "n" + std::to_string(i);
    // The first node gets -1 and is the root, and each later one hangs below the node before it.
    chain[i].parent = i - 1;
    // Index 7 is the y of the translation.
    chain[i].transform[7] = 0.001f;
  }
  std::map<std::string, Ogre::Affine3> table;
  collectNodeDerivedTransforms(chain, Ogre::Matrix4::IDENTITY, Ogre::Matrix4::IDENTITY, table);
  EXPECT_EQ(table.size(), static_cast<std::size_t>(kDepth));
  // The root's own step is replaced by the identity passed in, which leaves 99999 steps of 0.001,
  // or 99.999. The wide tolerance takes up the rounding of that many float additions.
  EXPECT_NEAR(table["n99999"].getTrans().y, 99.999f, 0.1f);
}

}  // namespace
