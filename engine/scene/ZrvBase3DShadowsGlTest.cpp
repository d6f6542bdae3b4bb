/*
 * Checks when an object carries the visibility bit that point-light shadow cameras look for, and
 * where light pickers and self-shadowing are stored. A table of cases runs the rule in
 * shouldCastShadows() and then compares the bit that updateShadowCasterFlag() writes. The
 * remaining tests reach the bit through the alpha, the cast-shadows switch and entering the scene,
 * and read pickers and shadow receiving back from the material.
 */
#include "engine/scene/LookTestFixture.h"

#include "engine/lighting/MaterialManager.h"

#include <OgreEntity.h>

#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Repeats the value of kPointShadowCasterBit, which is private to its source file; the two must
// stay equal.
constexpr Ogre::uint32 kCasterBit = 0x40000000;

bool casterBit(const ZrvBase3D& object) { return (object.getEntity()->getVisibilityFlags() & kCasterBit) != 0; }

}  // namespace

TEST_F(LookGlTest, whoCastsPointLightShadows) {
  makeMaterial("Plain");
  makeMaterial("Lamplit");
  makeMaterial("Picked");
  // Recorded for the material before an object shows it, so the case below casts through the
  // material while the object's own picker is empty.
  engine->getMaterialManager()->setLightPicker("Picked", "Sun");
  struct Case {
    const char* what;
    std::function<void(TestSceneObject&)> setUp;
    bool casts;
  };
  const Case cases[] = {
      {"requested alpha 0", [](TestSceneObject& o) { o.setAlpha(0); }, false},
      {"switch set to 0", [](TestSceneObject& o) { o.setCastShadowsEnable(0); }, false},
      {"a picker", [](TestSceneObject& o) {
         // A material of its own, because setting a picker on a textured object records it for the
         // material; on "Plain" it would make the later cases cast too.
         o.setTexture("Lamplit");
         o.setLightPicker("Lamp");
       }, true},
      {"no texture, with an entity", [](TestSceneObject&) {}, true},
      {"a material with a picker", [](TestSceneObject& o) { o.setTexture("Picked"); }, true},
      {"a moving collider",
       [](TestSceneObject& o) {
         o.setTexture("Plain");
         o.setStatic(0);
         o.setCollision(1);
       },
       true},
      {"a static collider",
       [](TestSceneObject& o) {
         o.setTexture("Plain");
         o.setStatic(1);
         o.setCollision(1);
       },
       false},
      {"none of these", [](TestSceneObject& o) { o.setTexture("Plain"); }, false},
  };
  for (const Case& c : cases) {
    auto object = withEntity(c.what);
    c.setUp(*object);
    EXPECT_EQ(object->shouldCastShadows(), c.casts) << c.what;
    // The rule only computes an answer; the bit is written here, so both are checked.
    object->updateShadowCasterFlag();
    EXPECT_EQ(casterBit(*object), c.casts) << c.what;
    object->clear();
  }
}

TEST_F(LookGlTest, theCastShadowSwitchLeavesTheBitToTheRule) {
  makeMaterial("Plain");
  auto object = withEntity();
  object->setTexture("Plain");
  object->setCastShadowsEnable(1);
  EXPECT_TRUE(object->getEntity()->getCastShadows());
  // A textured object with no picker and no collider does not meet the rule, even with the switch
  // on.
  EXPECT_FALSE(casterBit(*object));
  object->setCastShadowsEnable(0);
  EXPECT_FALSE(object->getEntity()->getCastShadows());
}

TEST_F(LookGlTest, zeroAlphaClearsTheCasterBitThoughTheEditorStillShowsIt) {
  auto object = withEntity();
  object->updateShadowCasterFlag();
  ASSERT_TRUE(casterBit(*object));
  object->setAlpha(0);
  // The object is still drawn at 0.4, but the rule reads the requested alpha, which is 0, so the
  // bit goes.
  EXPECT_FLOAT_EQ(object->getAlpha(), 0.4f);
  EXPECT_FALSE(casterBit(*object));
}

TEST_F(LookGlTest, enteringTheSceneWritesTheCasterBit) {
  auto object = std::make_shared<TestSceneObject>("box");
  object->giveEntity();
  // The flag is not updated by hand here; entering the scene has to do it.
  object->addToScene(nullptr);
  EXPECT_TRUE(casterBit(*object));
}

TEST_F(LookGlTest, aPickerOnATexturedObjectIsRecordedForItsMaterial) {
  makeMaterial("Bark");
  auto object = withEntity();
  object->setTexture("Bark");
  object->setLightPicker("Sun, Lamp");
  EXPECT_EQ(engine->getMaterialManager()->getMaterialLightPicker("Bark"), "Sun, Lamp");
}

TEST_F(LookGlTest, selfShadowingLandsOnTheShownMaterial) {
  Ogre::MaterialPtr bark = makeMaterial("Bark");
  auto object = withEntity();
  object->setTexture("Bark");
  object->setCastSelfShadow(1);
  // Read through the handle made above, which shows that the setting reached the shared material
  // and not a copy.
  EXPECT_TRUE(bark->getReceiveShadows());
  object->setCastSelfShadow(0);
  EXPECT_FALSE(bark->getReceiveShadows());
}
