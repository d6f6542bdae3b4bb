/*
 * Exercises MaterialManager against live Ogre resources: it builds materials, changes them and
 * then reads back pass settings, texture pixels or the drawn centre of the scene. The MaterialTest
 * fixture supplies the manager, the drawing and the log, and each test makes the materials it
 * changes under names of its own. Several tests depend on the order of their steps, because they
 * check that a second request, a second fade or a recolouring keeps what an earlier step set up.
 */
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/MaterialTestScene.h"
#include "engine/shaders/RTShaderMaterialFade.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <gtest/gtest-spi.h>
#include <pugixml.hpp>

#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Dereferences the pass without a check, so the named material must exist in the default group and
// have a pass.
Ogre::Pass& firstPassOf(const std::string& name) {
  return *MaterialManager::getFirstPass(
      Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT));
}

}  // namespace

TEST_F(MaterialTest, aColourMaterialIsBuiltOnceAndNamedAfterItsColourAndFlags) {
  const Ogre::ColourValue red(1, 0, 0, 1);
  const std::string name = materials.generateColorMaterial(red, false, true, false, false);
  EXPECT_EQ(name, "colorMaterial_1.000000_0.000000_0.000000_1.000000_0_1_0");
  const Ogre::MaterialPtr built = materials.getMaterialSafe(name);
  ASSERT_TRUE(built);
  // The same colour and flags, but now asked for as a game material. The existing material comes
  // back, and the later flag is not taken over.
  EXPECT_EQ(materials.generateColorMaterial(red, false, true, false, true), name);
  EXPECT_EQ(materials.getMaterialSafe(name).get(), built.get());
  EXPECT_FALSE(materials.isGameMaterial(name)) << "the first request's flag stays";
  EXPECT_TRUE(materials.isEngineCreatedMaterial(name));

  const std::string half = materials.generateColorMaterial(Ogre::ColourValue(1, 0, 0, 0.5f), false, true, false, true);
  EXPECT_NE(half.find("_0.500000_"), std::string::npos);
  // Alpha blending weights what lies behind by one minus the source alpha. That factor shows that
  // an alpha of 0.5 chose the translucent path.
  EXPECT_EQ(firstPassOf(half).getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
  EXPECT_FALSE(firstPassOf(half).getDepthWriteEnabled());
  EXPECT_TRUE(materials.isGameMaterial(half));
}

TEST_F(MaterialTest, unlitColoursDrawTheirColourAndRecolour) {
  struct Case {
    const char* text;
    Ogre::ColourValue colour;
  };
  // The last case has a channel strictly between 0 and 1: hex 80 is 128, so the expected green is
  // 128 / 255, about 0.502. The pure colours alone would not show a scaling error.
  for (const Case& c : {Case{"0xFF0000", Ogre::ColourValue(1, 0, 0, 1)}, Case{"0x00FF00", Ogre::ColourValue(0, 1, 0, 1)}, Case{"0x0000FF", Ogre::ColourValue(0, 0, 1, 1)},
                        Case{"0xFF8000", Ogre::ColourValue(1, 128 / 255.0f, 0, 1)}}) {
    float r = 0, g = 0, b = 0;
    ASSERT_TRUE(MaterialManager::getStrColorRGB(c.text, r, g, b));
    const std::string name = materials.generateColorMaterial(Ogre::ColourValue(r, g, b, 1), false, false, false, true);
    EXPECT_TRUE(nearColour(centreWith(name), c.colour, 2)) << c.text;
  }
  // Same colour and flags as the first case of the loop, so this returns the material already
  // built there. After the update its name still spells red although it draws blue.
  const std::string red = materials.generateColorMaterial(Ogre::ColourValue(1, 0, 0, 1), false, false, false, true);
  ASSERT_TRUE(materials.updateColorMaterial(red, Ogre::ColourValue(0, 0, 1, 1), false));
  EXPECT_TRUE(nearColour(centreWith(red), Ogre::ColourValue(0, 0, 1, 1), 2));
  EXPECT_FALSE(materials.updateColorMaterial("noSuchMaterial", Ogre::ColourValue::Blue, false));
}

// Self-lit materials keep their alpha in the colour texture and not in the fade shader. The test
// checks both sides: no fade alpha is stored, yet the material reports itself as faded and the
// texture's pixel holds 0.5. Full green at half alpha then draws as about 0.5 green.
TEST_F(MaterialTest, aSelfLitColourAtHalfAlphaDrawsHalfItsColour) {
  materials.generateColorMaterial("halfGreen", Ogre::ColourValue(0, 1, 0, 1), false, true, true, true);
  EXPECT_TRUE(materials.isSelfIlluminated("halfGreen"));
  materials.setMaterialAlpha("halfGreen", 0.5f);
  EXPECT_FALSE(RTShaderMaterialFade::hasFadeAlpha("halfGreen")) << "self-lit alpha lives in the colour texture";
  EXPECT_TRUE(materials.isFaded("halfGreen"));
  EXPECT_NEAR(texturePixel("halfGreen_color_tex").a, 0.5f, 0.01f);
  const Ogre::ColourValue drawn = centreWith("halfGreen");
  EXPECT_NEAR(drawn.g, 0.5f, 0.05f);
  EXPECT_NEAR(drawn.r, 0.0f, 0.02f);
}

TEST_F(MaterialTest, clonesAreBuiltOnceAndKeepTheirOwnAlphaWhenTheSourceIsRecoloured) {
  materials.generateColorMaterial("lamp", Ogre::ColourValue(1, 0, 0, 1), false, true, true, true);
  // An empty clone id is refused, and the refusal must leave no entry in the source's list of
  // clones.
  EXPECT_FALSE(materials.registerClone("lamp", ""));
  EXPECT_TRUE(materials.getClonesOf("lamp").empty());
  const Ogre::MaterialPtr clone = materials.registerClone("lamp", "7");
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->getName(), "lamp_clone_7");
  // Keeping the technique pointer lets the test see a rebuild that leaves the material object in
  // place: comparing materials alone would not notice that its techniques had been replaced.
  Ogre::Technique* built = clone->getTechnique(0);
  EXPECT_EQ(materials.registerClone("lamp", "7").get(), clone.get());
  EXPECT_EQ(clone->getTechnique(0), built) << "an existing clone is not rebuilt";
  EXPECT_EQ(materials.getClonesOf("lamp").size(), 1u);
  EXPECT_EQ(materials.getSourceMaterial("lamp_clone_7"), "lamp");

  // The clone gets its own alpha before the source is recoloured with a colour whose alpha is 1.
  // The clone must take the new blue but keep 0.5, while the source stays at 1.
  materials.setMaterialAlpha("lamp_clone_7", 0.5f);
  materials.updateColorMaterial("lamp", Ogre::ColourValue(0, 0, 1, 1), false);
  const Ogre::ColourValue cloneColour = texturePixel("lamp_clone_7_color_tex");
  EXPECT_TRUE(nearColour(cloneColour, Ogre::ColourValue(0, 0, 1), 1));
  EXPECT_NEAR(cloneColour.a, 0.5f, 0.01f);
  const Ogre::ColourValue sourceColour = texturePixel("lamp_color_tex");
  EXPECT_TRUE(nearColour(sourceColour, Ogre::ColourValue(0, 0, 1), 1));
  EXPECT_NEAR(sourceColour.a, 1.0f, 0.01f);

  // Unregistering must clear three things: the entry in the source's list, the material and its
  // colour texture.
  materials.unregisterClone("lamp_clone_7");
  EXPECT_TRUE(materials.getClonesOf("lamp").empty());
  EXPECT_FALSE(materials.isMaterialLoaded("lamp_clone_7"));
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("lamp_clone_7_color_tex", Ogre::RGN_DEFAULT))
      << "the clone's colour texture goes with it";
}

TEST_F(MaterialTest, fadingAndBackGivesShadowsBack) {
  materials.generateColorMaterial("wall", Ogre::ColourValue(1, 1, 1, 1), false, true, false, true);
  materials.setMaterialReceiveShadows("wall", true);
  const Ogre::MaterialPtr wall = materials.getMaterialSafe("wall");
  // The first fade turns off depth writing and shadow receiving, and has to remember that shadows
  // were on.
  materials.setMaterialAlpha("wall", 0.4f);
  EXPECT_FLOAT_EQ(RTShaderMaterialFade::getFadeAlpha("wall"), 0.4f);
  EXPECT_FALSE(firstPassOf("wall").getDepthWriteEnabled());
  EXPECT_FALSE(wall->getReceiveShadows());
  // A second fade while already faded. If the state were remembered afresh here, shadows would be
  // recorded as off, and the last expectation of the test would fail.
  materials.setMaterialAlpha("wall", 0.6f);
  EXPECT_FLOAT_EQ(RTShaderMaterialFade::getFadeAlpha("wall"), 0.6f);
  // A value above 1 counts as fully opaque: it ends the fade instead of being stored as 7.
  materials.setMaterialAlpha("wall", 7.0f);
  EXPECT_FALSE(RTShaderMaterialFade::hasFadeAlpha("wall"));
  EXPECT_FALSE(materials.isFaded("wall"));
  EXPECT_TRUE(firstPassOf("wall").getDepthWriteEnabled());
  EXPECT_TRUE(wall->getReceiveShadows()) << "what the fade turned off comes back";
}

TEST_F(MaterialTest, thresholdsAndBlendingKeepOneShadowCaster) {
  materials.generateColorMaterial("leaf", Ogre::ColourValue(0, 1, 0, 1), false, false, false, true);
  materials.setMaterialAlphaThreshold("leaf", 0.5f);
  EXPECT_EQ(firstPassOf("leaf").getAlphaRejectFunction(), Ogre::CMPF_GREATER);
  // Ogre holds the reject value as a whole number from 0 to 255. 0.5 * 255 is 127.5, and the
  // fraction is cut off, giving 127.
  EXPECT_EQ(firstPassOf("leaf").getAlphaRejectValue(), 127);
  // A threshold of 0 switches the alpha test off; it does not leave a comparison against 0.
  materials.setMaterialAlphaThreshold("leaf", 0.0f);
  EXPECT_EQ(firstPassOf("leaf").getAlphaRejectFunction(), Ogre::CMPF_ALWAYS_PASS);

  // Counting all materials shows a leaked or doubled shadow caster that a lookup by name would
  // miss. Blending is switched on twice on purpose, and the count may grow by only one.
  const std::size_t before = materialCount();
  materials.setMaterialAlphaBlending("leaf", true, false);
  materials.setMaterialAlphaBlending("leaf", true, false);
  EXPECT_EQ(materialCount(), before + 1) << "one leaf_ShadowCaster";
  EXPECT_EQ(materials.getMaterialSafe("leaf")->getTechnique(0)->getShadowCasterMaterial()->getName(),
            "leaf_ShadowCaster");
  materials.setMaterialAlphaBlending("leaf", false, false);
  EXPECT_FALSE(materials.getMaterialSafe("leaf")->getTechnique(0)->getShadowCasterMaterial());
  EXPECT_EQ(materialCount(), before) << "the caster goes when blending does";
}

TEST_F(MaterialTest, theDocumentWalkFindsColourMaterialsAtAnyDepthAndRefusesEngineNames) {
  pugi::xml_document document;
  // One node for each way of being passed over, and one that must be found: "both" also has a
  // picture, "notHex" lacks the 0x prefix, "defaultMaterial" is an engine name, and "deep" sits
  // two levels further down.
  document.load_string(R"(<Quillmoor3D>
    <Material name="both" color="0xFF0000" picture="a.png"/>
    <Material name="notHex" color="#FF0000"/>
    <Material name="defaultMaterial" color="0x00FF00"/>
    <Level><Group><Material name="deep" color="0x0000FF" shadowType="Texture"/></Group></Level>
  </Quillmoor3D>)");
  materials.loadColorMaterials(&document, true);
  EXPECT_FALSE(materials.isMaterialLoaded("both"));
  EXPECT_FALSE(materials.isMaterialLoaded("notHex"));
  // The engine's own defaultMaterial is loaded in any case, so being loaded would prove nothing.
  // What shows the refusal is that it did not become a game material.
  EXPECT_FALSE(materials.isGameMaterial("defaultMaterial"));
  EXPECT_TRUE(gl().log().contains("may not take the engine's name defaultMaterial"));
  ASSERT_TRUE(materials.isMaterialLoaded("deep"));
  // The node has no lightPicker attribute, which makes its material self-illuminated.
  EXPECT_TRUE(materials.isSelfIlluminated("deep"));
  EXPECT_TRUE(materials.isGameMaterial("deep"));
  EXPECT_EQ(materials.getMaterialShadowType("deep"), "Texture");
  EXPECT_TRUE(materials.getMaterialSafe("deep")->getReceiveShadows());

  // Nests 300000 groups around a single material. A walk that called itself for each level would
  // risk running out of call stack here; the walk with its own stack must reach the bottom.
  std::string deepText = "<Quillmoor3D>";
  for (int i = 0; i < 300000; ++i) deepText += "<Group>";
  deepText += R"(<Material name="bottom" color="0x123456"/>)";
  for (int i = 0; i < 300000; ++i) deepText += "</Group>";
  deepText += "</Quillmoor3D>";
  pugi::xml_document deep;
  ASSERT_TRUE(deep.load_string(deepText.c_str()));
  materials.loadColorMaterials(&deep, true);
  EXPECT_TRUE(materials.isMaterialLoaded("bottom"));
}

TEST_F(MaterialTest, textureFilesComeFromTheDefaultGroupOnly) {
  std::vector<std::uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(MaterialManager::loadTextureData("missing.png", bytes));
  EXPECT_EQ(bytes.size(), 3u) << "the vector is left as it was";
  // One absolute name, one that climbs at once, and one that climbs only in sum: "a/../../b.png"
  // goes down one level and up two.
  for (const char* name : {"/etc/passwd", "../secret.png", "a/../../b.png"}) {
    EXPECT_FALSE(MaterialManager::loadTextureData(name, bytes)) << name;
  }
  // A file from the default group replaces the three earlier bytes completely. The content is
  // searched for a known material to show that real data arrived.
  EXPECT_TRUE(MaterialManager::loadTextureData("Zorvane3D.material", bytes));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("material defaultMaterial"), std::string::npos);
}

// Tests the test helper itself: drawing with an unknown material must be reported as a failure,
// not pass silently. The fake reporter catches that failure in an array so that this test does not
// fail because of it.
TEST_F(MaterialTest, aMissingMaterialFailsTheTestThatDrawsIt) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    centreWith("noSuchMaterial");
  }
  // Stands outside the inner block, where the reporter's destructor has put the normal reporting
  // back, so a failure of this check counts again.
  ASSERT_EQ(failures.size(), 1);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("Can't assign material noSuchMaterial"),
            std::string::npos)
      << failures.GetTestPartResult(0).message();
  for (const char* builtIn : {"defaultMaterial", "transparentMaterial"}) {
    EXPECT_TRUE(materials.isMaterialLoaded(builtIn)) << builtIn;
  }
}
