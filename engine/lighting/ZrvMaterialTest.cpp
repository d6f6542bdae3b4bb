/*
 * Checks that the structure key reacts to the properties that need a rebuild and to no others
 * tried here, and that Lua writes build nothing by themselves. The first test edits materials
 * directly; the second runs Lua through the fixture's eval and then looks for side effects in the
 * fog and material managers.
 */
#include "engine/lighting/ZrvMaterial.h"

#include "engine/lighting/LightTestFixture.h"
#include "engine/lighting/ZrvFogManager.h"

#include <functional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The fog manager is shared between tests, so its bindings are cleared before and after each one.
class MaterialKeyTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    ZrvFogManager::getInstance()->clear();
  }
  void TearDown() override {
    ZrvFogManager::getInstance()->clear();
    LightTest::TearDown();
  }
};

}  // namespace

TEST_F(MaterialKeyTest, theKeyHoldsTheStructureAndLeavesOutTheContinuousValues) {
  ZrvMaterial material;
  // In key order: dashes for no picture and no color, nothing between the bars for empty names,
  // then defaults such as -1 for depthWrite and 1 for smooth and mipmap.
  EXPECT_EQ(material.structuralStateKey(), "-|-||||0|||0|0|-1|1|1|0|||||0");
  const std::pair<const char*, std::function<void(ZrvMaterial&)>> structural[] = {
      {"picture", [](ZrvMaterial& m) { m.picture = "a.png"; }},
      {"color", [](ZrvMaterial& m) { m.color = "0xFF0000"; }},
      {"normalMap", [](ZrvMaterial& m) { m.normalMap = "n.png"; }},
      {"lightMapSecondaryUV", [](ZrvMaterial& m) { m.lightMapSecondaryUV = 1; }},
      {"reflectionSkyBox", [](ZrvMaterial& m) { m.reflectionSkyBox = "Sky"; }},
      {"bothSides", [](ZrvMaterial& m) { m.bothSides = 1; }},
      {"depthWrite", [](ZrvMaterial& m) { m.depthWrite = 0; }},
      {"smooth", [](ZrvMaterial& m) { m.smooth = 0; }},
      {"fog", [](ZrvMaterial& m) { m.setFog("Mist"); }},
      {"shaderPicker", [](ZrvMaterial& m) { m.shaderPicker = "Wave"; }},
      {"castSelfShadow", [](ZrvMaterial& m) { m.castSelfShadow = 1; }},
  };
  // A fresh material for each entry ties a difference to that one property. The values in the
  // table must therefore differ from the defaults.
  for (const auto& [what, change] : structural) {
    ZrvMaterial changed;
    change(changed);
    EXPECT_NE(changed.structuralStateKey(), material.structuralStateKey()) << what;
  }
  ZrvMaterial continuous;
  continuous.setName("other");
  continuous.setXmlId(4);
  continuous.alpha = 0.5f;
  continuous.alphaThreshold = 0.3f;
  continuous.level = "Level 2";
  EXPECT_EQ(continuous.structuralStateKey(), material.structuralStateKey());
  // Both keys now begin with "picture|-", whichever file is named.
  continuous.picture = "a.png";
  ZrvMaterial otherPicture;
  otherPicture.picture = "b.png";
  EXPECT_EQ(continuous.structuralStateKey(), otherPicture.structuralStateKey()) << "only whether there is one";
}

TEST_F(MaterialKeyTest, luaWritesOnlyStoreExceptTheFogWhichBindsANamedMaterial) {
  // The expected text reads Early, 0x00FF00, 0.25, 0, -1, nil: gizmoEnabled still reads 0 after 1
  // was written, and depthWrite shows its default.
  EXPECT_EQ(
      eval("(function() local m = ZrvMaterial.new(); m.fog = 'Early'; m.name = 'paint'; "
           "m.color = '0x00FF00'; m.alpha = 0.25; m.gizmoEnabled = 1; "
           "return m.fog .. m.color .. m.alpha .. m.gizmoEnabled .. m.depthWrite .. tostring(m:getNode()) end)()"),
      "Early0x00FF000.250-1nil");
  ZrvFogManager* fogs = ZrvFogManager::getInstance();
  EXPECT_EQ(fogs->materialBinding("paint"), nullptr) << "no name yet when the fog was written";
  // The same writes in the other order: with the name already set, the fog write binds at once.
  EXPECT_EQ(eval("(function() local m = ZrvMaterial.new(); m.name = 'paint'; m.fog = 'Mist'; return m.fog end)()"),
            "Mist");
  ASSERT_NE(fogs->materialBinding("paint"), nullptr);
  EXPECT_EQ(*fogs->materialBinding("paint"), "Mist");
  EXPECT_FALSE(materials->isMaterialLoaded("paint")) << "nothing is built before init";
}
