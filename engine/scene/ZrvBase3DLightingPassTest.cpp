/*
 * Follows light picks from objects through their materials to every entity that should show them,
 * using the light manager's own pass. Two lights take the bits 1 and 2, two colour materials split
 * the objects into groups, and the expected masks are sums of those bits. The lights must be added
 * before the picks, since the picks name them.
 */
#include "engine/lighting/LightTestFixture.h"
#include "engine/scene/TestSceneObject.h"

#include <OgreEntity.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Scene objects of a document lit by the light manager's pass.
class LightingPassTest : public LightTest {
 protected:
  std::shared_ptr<TestSceneObject> documentObject(const std::string& name, int xmlId) {
    auto object = placeTestObject(name, Ogre::Vector3::ZERO);
    object->giveEntity();
    object->setXmlId(xmlId);
    return object;
  }
};

}  // namespace

TEST_F(LightingPassTest, picksReachEveryObjectShowingTheMaterialAndTheirChildren) {
  auto sun = addLight("Sun");
  auto lamp = addLight("Lamp");
  ASSERT_EQ(lights->getLightMask("Sun"), 1u);
  ASSERT_EQ(lights->getLightMask("Lamp"), 2u);
  const std::string red = colourMaterial(Ogre::ColourValue::Red);
  const std::string blue = colourMaterial(Ogre::ColourValue::Blue);

  auto picked = documentObject("picked", 1);
  auto child = std::make_shared<TestSceneObject>("child");
  child->giveEntity();
  // The child gets no texture or pick of its own, so the mask it ends with can only come from its
  // parent.
  picked->addChild(child);
  picked->setTexture(red);
  picked->setLightPicker("Lamp");
  auto sharing = documentObject("sharing", 2);
  sharing->setTexture(red);
  auto plain = documentObject("plain", 3);
  plain->setTexture(blue);
  auto bare = documentObject("bare", 4);
  bare->setLightPicker("Sun");
  EXPECT_EQ(bare->getEntity()->getLightMask(), 1u) << "an object without a texture lights its entity itself";

  lights->updateLightingState();
  EXPECT_EQ(picked->getEntity()->getLightMask(), 2u);
  EXPECT_EQ(child->getEntity()->getLightMask(), 2u);
  EXPECT_EQ(sharing->getEntity()->getLightMask(), 2u) << "the picker is the material's";
  EXPECT_EQ(plain->getEntity()->getLightMask(), 0u);

  // Sun's bit joins the masks already there, with no further call to updateLightingState: 2 | 1 =
  // 3 for the red material, 0 | 1 = 1 for the blue one.
  lights->setLightEffectAllMaterials("Sun", true);
  EXPECT_EQ(picked->getEntity()->getLightMask(), 3u);
  EXPECT_EQ(sharing->getEntity()->getLightMask(), 3u);
  EXPECT_EQ(plain->getEntity()->getLightMask(), 1u);
  for (auto* object : {picked.get(), sharing.get(), plain.get(), bare.get()}) object->clear();
}
