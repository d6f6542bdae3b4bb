/*
 * Checks the shader registry, the shader lists and the layer table without making a window or an
 * engine of its own. Each test builds shader objects that the fixture owns, hands the manager
 * plain pointers to them and reads back names, order and layers. The manager is one object for the
 * whole process, so the fixture clears it after each test to keep entries from reaching the next
 * one. The layer table is static as well, and the test that fills it also empties it.
 */
#include "engine/shaders/ZrvShaderManager.h"

#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"
#include "engine/shaders/ZrvShader.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using ::testing::ElementsAre;

namespace {

class ZrvShaderManagerTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the manager drops its pointers while the
  // shaders in made still live.
  void TearDown() override { manager.clear(); }
  // Each shader has its own allocation, so a reference returned earlier stays valid when the
  // vector grows. Registering is left to the test.
  ZrvShader& named(const std::string& name) {
    made.push_back(std::make_unique<ZrvShader>());
    made.back()->setName(name);
    return *made.back();
  }

  ZrvShaderManager& manager = *ZrvShaderManager::getInstance();
  std::vector<std::unique_ptr<ZrvShader>> made;
};

TEST_F(ZrvShaderManagerTest, shaderListsMatchTrimmedNamesExactly) {
  // Spaces and tabs around a piece are cut, then whole pieces are compared with case: "GlowWater"
  // does not contain "Glow". An empty name is never contained, not even in ", ,", whose pieces are
  // all blank.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {" Glow ,\tWater", "Water", true}, {"Glow,,Water", "Glow", true}, {"Glow", "glow", false},
      {"GlowWater", "Glow", false},      {"", "", false},                {", ,", "", false}};
  for (const auto& [list, name, contained] : cases) {
    EXPECT_EQ(ZrvShaderManager::csvContains(list, name), contained) << list << " / " << name;
  }
}

TEST_F(ZrvShaderManagerTest, aSecondShaderOfANameTakesItOverAndGivesItBackWhenItGoes) {
  ZrvShader& first = named("Water");
  ZrvShader& second = named("Water");
  manager.registerShader(&first);
  manager.registerShader(&second);
  EXPECT_EQ(manager.getShaderByName("Water"), &second);
  EXPECT_THAT(manager.getShaderOrder(), ElementsAre(&first, &second));
  EXPECT_TRUE(manager.nameHeldByOther("Water", &first));
  // The first shader no longer holds the name here, so its removal must leave the second one's
  // entry alone.
  manager.unregisterShader(&first);
  EXPECT_EQ(manager.getShaderByName("Water"), &second);
  manager.registerShader(&first);
  manager.unregisterShader(&second);
  EXPECT_EQ(manager.getShaderByName("Water"), &first) << "the other object holds the name again";
  EXPECT_FALSE(manager.nameHeldByOther("Water", &first));
}

TEST_F(ZrvShaderManagerTest, anUnnamedShaderIsNotRegistered) {
  ZrvShader& unnamed = named("");
  manager.registerShader(&unnamed);
  EXPECT_TRUE(manager.getShaderOrder().empty());
}

TEST_F(ZrvShaderManagerTest, alphaLayersCarryTheBodyTheParametersAndTheWordsTheyUse) {
  ZrvShader& fade = named("Fade");
  fade.setBlendMode("Alpha");
  fade.addParam("speed", "float", "1");
  fade.addParam("tint", "color", "0xffffff");
  fade.beginPixel();
  // The body names time and uv but neither resolution nor pixelSize, and the layer's four flags
  // must say exactly that.
  fade.addStatement("outColor.a = fract(time * speed) * uv.x;");
  const ZrvMaterialShaderLayer layer = manager.buildMaterialShaderLayer(fade);
  EXPECT_EQ(layer.shaderName, "Fade");
  EXPECT_EQ(layer.pixelBody, fade.getPixelBody());
  EXPECT_TRUE(layer.alphaTest);
  EXPECT_TRUE(layer.usesUv);
  EXPECT_TRUE(layer.usesTime);
  EXPECT_FALSE(layer.usesResolution);
  EXPECT_FALSE(layer.usesPixelSize);
  ASSERT_EQ(layer.params.size(), 2u);
  EXPECT_EQ(layer.params[1].name, "tint");
  EXPECT_EQ(layer.params[1].type, "color");
}

TEST_F(ZrvShaderManagerTest, theLayerRegistryKnowsMaterialsWithLayers) {
  EXPECT_FALSE(ZrvMaterialShaderSubRenderState::hasMaterialShaders("Rock"));
  // An entry with no layers counts as none.
  ZrvMaterialShaderSubRenderState::setMaterialShaders("Rock", {});
  EXPECT_FALSE(ZrvMaterialShaderSubRenderState::hasMaterialShaders("Rock"));
  ZrvMaterialShaderSubRenderState::setMaterialShaders("Rock", {ZrvMaterialShaderLayer{}});
  EXPECT_TRUE(ZrvMaterialShaderSubRenderState::hasMaterialShaders("Rock"));
  manager.materialRemoved("Rock");
  EXPECT_FALSE(ZrvMaterialShaderSubRenderState::hasMaterialShaders("Rock"));
  ZrvMaterialShaderSubRenderState::clearMaterialShaders("Never");
}

TEST_F(ZrvShaderManagerTest, materialListsAreKeptAsGivenAndAnEmptyListOrClearDropsThem) {
  manager.setMaterialShaders("", "Glow");
  manager.setMaterialShaders("Floor", " Glow ,Water");
  EXPECT_EQ(manager.getMaterialShaders("Floor"), " Glow ,Water");
  manager.setMaterialShaders("Floor", "");
  EXPECT_EQ(manager.getMaterialShaders("Floor"), "");
  manager.setMaterialShaders("Floor", "Glow");
  manager.clear();
  EXPECT_EQ(manager.getMaterialShaders("Floor"), "");
}

}  // namespace
