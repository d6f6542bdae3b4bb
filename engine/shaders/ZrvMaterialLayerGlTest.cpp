/*
 * Draws a plane through the generated shaders and compares pixels read back from the window with
 * colours worked out by hand. The fixture gives the plane a material that is pure red without any
 * light, so what a layer, an extra pass or a fade does to the colour can be read straight from the
 * three channels. Tests register user shaders, assign them to the material by name, and then check
 * the picture, the layer registry or the generated program. Comparing program pointers before and
 * after a change tells a uniform update from a new generation. Registry and fade entries are
 * static and keyed by material name, so what a test leaves behind could reach the next one.
 */
#include "engine/shaders/ShaderTestScene.h"

#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include <OgreCamera.h>
#include <OgreGpuProgram.h>
#include <OgreShaderGenerator.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

::testing::AssertionResult rgbNear(const Ogre::ColourValue& seen, int r, int g, int b, int tolerance) {
  // Channels are rounded to the nearest step of 255 before comparing: 0.5 becomes 127.5 and then
  // 128, which is why halved red is expected as 128 in the tests below.
  const int got[] = {static_cast<int>(std::lround(seen.r * 255)), static_cast<int>(std::lround(seen.g * 255)),
                     static_cast<int>(std::lround(seen.b * 255))};
  const int want[] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    // The first channel out of tolerance ends the check, but the message prints all three, so a
    // swapped or faded colour can be recognised from the failure alone.
    if (std::abs(got[i] - want[i]) > tolerance) {
      return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not ("
                                           << r << ", " << g << ", " << b << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The plane drawn with a red material lit only by its own emission, whose
// alpha is 1, over a black background.
class MaterialLayerGlTest : public ShaderSceneTest {
 protected:
  static constexpr const char* kRed = "LayerTestRed";

  void SetUp() override {
    ShaderSceneTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before the plane and the engine are used.
    if (HasFatalFailure()) return;
    makeRed(kRed);
    plane->setMaterialName(kRed);
    engine->setBackgroundColor(Ogre::ColourValue::Black);
  }
  void TearDown() override {
    ShaderSceneTest::TearDown();
    for (const std::string& name : made) MaterialManager::releaseMaterialResource(name);
    // The fade table is static and keyed by name, so an entry left by a fade test would tint the
    // next test's material of the same name.
    RTShaderMaterialFade::clearFadeAlpha(kRed);
    engine->setBackgroundColor(Ogre::ColourValue::Black);
  }

  // Ambient and diffuse colour are black and only emission is red, so the lit result is (1, 0, 0)
  // whatever lights the scene has. The name is recorded in `made`, from which TearDown releases
  // it.
  Ogre::MaterialPtr makeRed(const std::string& name) {
    Ogre::MaterialPtr red = engine->getMaterialManager()->resetOrCreateMaterial(name);
    Ogre::Pass* pass = red->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(true);
    pass->setAmbient(0, 0, 0);
    pass->setDiffuse(0, 0, 0, 1);
    pass->setSpecular(0, 0, 0, 1);
    pass->setSelfIllumination(1, 0, 0);
    made.push_back(name);
    return red;
  }
  ZrvShaderManager& manager() { return *ZrvShaderManager::getInstance(); }
  ZrvShader& layer(const std::string& name, const std::vector<std::string>& body,
                   const std::vector<std::array<std::string, 3>>& params = {}) {
    // This local reference hides the fixture's list of the same name. The blend mode "Alpha" is
    // what makes the shader a layer instead of a pass of its own.
    ZrvShader& made = shader(name, body, params);
    made.setBlendMode("Alpha");
    return made;
  }
  // The pixel program the shader generator made for the material's first
  // pass, or null.
  static Ogre::GpuProgramPtr generatedPixelProgram(const std::string& materialName) {
    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName);
    if (!material) return nullptr;
    // The generator adds its own technique beside the material's, marked by the default scheme's
    // name. Until it has been generated there is none to find, and the result is null.
    for (Ogre::Technique* technique : material->getTechniques()) {
      if (technique->getSchemeName() != Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME) continue;
      if (technique->getNumPasses() > 0 && technique->getPass(0)->hasFragmentProgram()) {
        return technique->getPass(0)->getFragmentProgram();
      }
    }
    return nullptr;
  }
  static std::string generatedPixelSource(const std::string& materialName) {
    const Ogre::GpuProgramPtr program = generatedPixelProgram(materialName);
    return program ? program->getSource() : std::string();
  }

  std::vector<std::string> made;
};

TEST_F(MaterialLayerGlTest, anAlphaShaderRunsInsideTheGeneratedPixelShaderWithItsAlphaTest) {
  layer("Half", {"outColor.rgb *= 0.5;"});
  manager().setMaterialShaders(kRed, "Half");
  EXPECT_TRUE(rgbNear(probe(), 128, 0, 0, 3));

  engine->setBackgroundColor(Ogre::ColourValue::Blue);
  layer("Thin", {"outColor.a = 0.4;"});
  manager().setMaterialShaders(kRed, "Thin");
  // The alpha test runs after the body, so the 0.4 written by the layer is what gets compared. The
  // fragment is discarded and the blue background shows.
  EXPECT_TRUE(rgbNear(probe(), 0, 0, 255, 3)) << "below 0.5: discarded";
  layer("Edge", {"outColor.a = 0.5;"});
  manager().setMaterialShaders(kRed, "Edge");
  // The comparison is a strict less-than, so exactly 0.5 survives. Pure red also shows that the
  // surviving fragment replaces the background: blending at 0.5 would have given about (128, 0,
  // 128).
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 0, 3)) << "0.5 is kept";

  manager().clear();
  EXPECT_EQ(ZrvMaterialShaderSubRenderState::materialShadersCount(), 0u);
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 0, 3));
}

TEST_F(MaterialLayerGlTest, aLayerReadsItsParametersAtEveryDrawWithoutANewGeneration) {
  // hsv2rgb of hue 0, saturation 0 and value 1 is white, so the second line multiplies by one. It
  // is there to make the body depend on the helper library while leaving k alone to decide the
  // colour.
  layer("Dim", {"outColor.rgb *= k;", "outColor.rgb *= hsv2rgb(vec3(0.0, 0.0, 1.0));"}, {{"k", "float", "1.0"}});
  manager().setMaterialShaders(kRed, "Dim");
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 0, 3));
  const Ogre::GpuProgramPtr generated = generatedPixelProgram(kRed);
  ASSERT_TRUE(generated);
  manager().setParam("Dim", "k", "0.25");
  // 0.25 * 255 is 63.75, rounded to 64. The value arrives through the uniform that is refreshed at
  // each draw, so the program pointer stays the same.
  EXPECT_TRUE(rgbNear(probe(), 64, 0, 0, 3));
  EXPECT_EQ(generatedPixelProgram(kRed), generated) << "not generated again";
}

TEST_F(MaterialLayerGlTest, anAlphaShaderIsALayerAndTheNextAPassAndHidingTheLayerRemovesIt) {
  ZrvShader& half = layer("Half", {"outColor.rgb *= 0.5;"});
  shader("Glow", {"outColor = vec4(0.0, 0.0, 1.0, 1.0);"}).setBlendMode("Add");
  manager().setMaterialShaders(kRed, "Half,Glow");
  // This reference points into the registry, so it is read before hiding the layer below changes
  // or removes the entry.
  const auto& layers = ZrvMaterialShaderSubRenderState::getMaterialShaders(kRed);
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].shaderName, "Half");
  const Ogre::Technique* technique = Ogre::MaterialManager::getSingleton().getByName(kRed)->getTechnique(0);
  ASSERT_EQ(technique->getNumPasses(), 2);
  EXPECT_EQ(technique->getPass(1)->getName(), "zrvshader:Glow");
  // The layer halves red inside the first pass, then the additive second pass puts full blue on
  // top: (128, 0, 0) + (0, 0, 255).
  EXPECT_TRUE(rgbNear(probe(), 128, 0, 255, 3));
  half.setVisible(0);
  EXPECT_FALSE(ZrvMaterialShaderSubRenderState::hasMaterialShaders(kRed));
  // Only the layer is gone. The additive pass still draws, now over undimmed red.
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 255, 3));
  half.setVisible(1);
  EXPECT_TRUE(ZrvMaterialShaderSubRenderState::hasMaterialShaders(kRed));
  EXPECT_TRUE(rgbNear(probe(), 128, 0, 255, 3));
}

TEST_F(MaterialLayerGlTest, parametersAreDeclaredUnderTheirTypesAndTwoLayersRunInOrder) {
  // The product is 0.5 * 1 * 1, so red drops to 0.5. The "color" parameter is declared as a vec4,
  // hence b.rgb, and c stays an int, hence the cast.
  layer("Typed", {"outColor.rgb *= a * b.rgb * float(c);"},
        {{"a", "float", "0.5"}, {"b", "color", "1,1,1,1"}, {"c", "int", "1"}});
  layer("Swap", {"outColor.rgb = outColor.gbr;"});
  manager().setMaterialShaders(kRed, "Typed,Swap");
  // The swizzle .gbr turns (0.5, 0, 0) into (0, 0, 0.5), which reads back as 128 in blue.
  EXPECT_TRUE(rgbNear(probe(), 0, 0, 128, 3)) << "halved first, then moved to blue";
  // The library the layer called (hsv2rgb) came with the include.
  const std::string source = generatedPixelSource(kRed);
  for (const char* line : {"float a = zrvp_a", "vec4 b = zrvp_b", "int c = zrvp_c"}) {
    EXPECT_NE(source.find(line), std::string::npos) << line;
  }
}

TEST_F(MaterialLayerGlTest, aLayerSeesItsUvTimeResolutionAndPixelSize) {
  layer("Coordinates", {"outColor.rgb = vec3(uv, 0.0);"});
  manager().setMaterialShaders(kRed, "Coordinates");
  EXPECT_TRUE(rgbNear(probe(), 128, 128, 0, 4)) << "the middle of the plane";
  // step(edge, x) is 1 once x reaches the edge, so each channel is one yes-or-no answer: time is
  // not negative, the viewport is at least 100 wide, and height times pixel height is about 1. The
  // bound 1.001 leaves room for rounding in that product.
  layer("Screen", {"outColor.rgb = vec3(step(0.0, time), step(100.0, resolution.x),",
                   "    step(resolution.y * pixelSize.y, 1.001));"});
  manager().setMaterialShaders(kRed, "Screen");
  EXPECT_TRUE(rgbNear(probe(), 255, 255, 255, 3));
}

TEST_F(MaterialLayerGlTest, aLayerUsingWhatOnlyItsOwnProgramsHaveIsDroppedAndTheMaterialStillDraws) {
  ZrvShader& bad = layer("Normals", {"outColor.rgb = normal;"});
  ASSERT_TRUE(bad.isBuilt()) << "its own programs have a normal";
  manager().setMaterialShaders(kRed, "Normals");
  // Nothing has been drawn since the assignment, so this holds only if the layers were tried and
  // dropped while they were being assigned.
  EXPECT_FALSE(ZrvMaterialShaderSubRenderState::hasMaterialShaders(kRed));
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 0, 3));
  // Said once, by the shader, with the compiler's first error.
  int said = 0;
  const std::string reason = std::string("Shader 'Normals': the shader does not compile inside material '") + kRed +
                             "' (its layers are dropped): ";
  // Each log line that contains the reason adds one, so a message repeated for the same material
  // would fail the count below.
  for (const std::string& line : window->log.recorder().lines()) said += line.find(reason) != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST_F(MaterialLayerGlTest, aFadedMaterialIsDrawnWithItsAlphaByTheGeneratedShaders) {
  // The draw has to come first: it makes sure a generated program exists. Without one the source
  // would be an empty string, in which the search below finds nothing either.
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 0, 3));
  EXPECT_EQ(generatedPixelSource(kRed).find("materialFadeAlpha"), std::string::npos) << "no entry, no uniform";
  EXPECT_EQ(RTShaderMaterialFade::getFadeAlpha("unknown"), 1.0f);
  engine->getMaterialManager()->setMaterialAlpha(kRed, 0.5f);
  // Alpha 0.5 over black leaves half of the red. This first fade entry also brings the uniform
  // into the shader source, while later values only change the uniform.
  EXPECT_TRUE(rgbNear(probe(), 128, 0, 0, 3));
  EXPECT_NE(generatedPixelSource(kRed).find("materialFadeAlpha"), std::string::npos);
  const Ogre::GpuProgramPtr generated = generatedPixelProgram(kRed);
  RTShaderMaterialFade::setFadeAlpha(kRed, 0.25f);
  EXPECT_TRUE(rgbNear(probe(), 64, 0, 0, 3));
  EXPECT_EQ(generatedPixelProgram(kRed), generated) << "not generated again";
  RTShaderMaterialFade::setFadeAlpha(kRed, 2.0f);
  engine->setBackgroundColor(Ogre::ColourValue::Blue);
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 0, 3)) << "unclamped: alpha 2 blends the red in twice, blue out";
  // Going back to 1 through the material manager removes the entry instead of storing 1. With the
  // background now blue, pure red shows that the material is opaque again.
  engine->getMaterialManager()->setMaterialAlpha(kRed, 1.0f);
  EXPECT_FALSE(RTShaderMaterialFade::hasFadeAlpha(kRed));
  EXPECT_TRUE(rgbNear(probe(), 255, 0, 0, 3));
}

TEST_F(MaterialLayerGlTest, twoClonesOfOneMaterialFadeIndependently) {
  MaterialManager& materials = *engine->getMaterialManager();
  const std::string first = materials.registerClone(kRed, "one")->getName();
  const std::string second = materials.registerClone(kRed, "two")->getName();
  // A small square in front of the plane, off its centre.
  Ogre::Entity* other = scene().createEntity(Ogre::SceneManager::PT_PLANE);
  // The offset keeps the square clear of the middle of the plane, so probe() still sees the plane
  // alone.
  Ogre::SceneNode* otherNode = scene().getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-50, 0, 100));
  otherNode->setScale(0.2f, 0.2f, 1.0f);
  otherNode->attachObject(other);
  plane->setMaterialName(first);
  other->setMaterialName(second);
  materials.setMaterialAlpha(first, 0.5f);
  materials.setMaterialAlpha(second, 0.25f);
  EXPECT_TRUE(rgbNear(probe(), 128, 0, 0, 3));
  Ogre::RenderWindow& shown = *engine->getWindow();
  const Ogre::Camera& camera = *engine->getCamera();
  // Multiplying a vector by the projection matrix also divides by w, so the result is in
  // normalised device coordinates from -1 to 1.
  const Ogre::Vector3 onScreen = camera.getProjectionMatrix() * (camera.getViewMatrix() * Ogre::Vector3(-50, 0, 100));
  const auto x = static_cast<unsigned>((onScreen.x + 1) / 2 * shown.getWidth());
  // Pixel rows count down from the top while the device y axis points up, hence 1 - y: y = 1 gives
  // row 0 and y = 0 the middle row.
  const auto y = static_cast<unsigned>((1 - onScreen.y) / 2 * shown.getHeight());
  // 0.25 * 255 + 0.75 * 127.5 is about 159.4, which the tolerance of 4 covers.
  EXPECT_TRUE(rgbNear(GlTestWindow::pixelOf(shown, x, y), 160, 0, 0, 4)) << "a quarter of red over the half-red plane";
  EXPECT_EQ(RTShaderMaterialFade::getFadeAlpha(kRed), 1.0f) << "the source keeps its own";
  otherNode->detachAllObjects();
  scene().destroySceneNode(otherNode);
  scene().destroyEntity(other);
  // The plane goes back to the source material before the clones are unregistered, so it does not
  // keep using one that is being removed.
  plane->setMaterialName(kRed);
  materials.unregisterClone(first);
  materials.unregisterClone(second);
  EXPECT_FALSE(RTShaderMaterialFade::hasFadeAlpha(first));
}

}  // namespace
