/*
 * Builds real shaders in a test scene and judges them by the colour that probe() gives and by
 * which OGRE materials, programs, textures and cameras exist. A test makes shaders through the
 * fixture's shader() helper, hangs them on the kWhite material through the manager's lists, and
 * then changes, rebuilds or removes them to see what is still drawn. With false as its last
 * argument shader() leaves init() to the test, so settings and channels can be in place before the
 * first build. The manager is a process-wide singleton, so lists and registered shaders are state
 * shared with whatever else uses it.
 */
#include "engine/shaders/ShaderTestScene.h"

#include "engine/app/ZrvEventEnum.h"
#include "engine/app/ZrvListenerMode.h"

#include <OgreGpuProgramManager.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <gmock/gmock.h>

#include <algorithm>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;

namespace {

const Ogre::ColourValue kRed(1, 0, 0);
const Ogre::ColourValue kBlue(0, 0, 1);
const Ogre::ColourValue kGreen(0, 1, 0);
// What probe() gives while no shader pass covers the kWhite material, so it stands for the
// stripped state.
const Ogre::ColourValue kWhiteColour(1, 1, 1);

class ZrvShaderGlTest : public ShaderSceneTest {
 protected:
  ZrvShaderManager& manager() { return *ZrvShaderManager::getInstance(); }
};

TEST_F(ZrvShaderGlTest, aListedReplaceShaderDrawsOverTheMaterialWhileVisible) {
  ZrvShader& glow = shader("Glow", {"outColor = vec4(1.0, 0.0, 0.0, 1.0);"});
  // Replace lets the pass hide the base colour. An additive red pass over white would sum to (2,
  // 1, 1), which clamps to white and could not be told from no pass at all.
  glow.setBlendMode("Replace");
  ASSERT_TRUE(glow.isBuilt());
  EXPECT_TRUE(near(probe(), kWhiteColour)) << "not listed yet";
  manager().setMaterialShaders(kWhite, "Glow");
  EXPECT_TRUE(near(probe(), kRed));
  // Hiding strips the pass but keeps the material's list, which is why setVisible(1) brings the
  // red back without listing the shader again.
  glow.setVisible(0);
  EXPECT_TRUE(near(probe(), kWhiteColour));
  glow.setVisible(1);
  EXPECT_TRUE(near(probe(), kRed));
  manager().setMaterialShaders(kWhite, "");
  EXPECT_TRUE(near(probe(), kWhiteColour)) << "an empty list strips the pass";
}

TEST_F(ZrvShaderGlTest, aParameterChangeReachesTheDrawnPassWithoutANewGeneration) {
  ZrvShader& tinted = shader("Tinted", {"outColor = tint;"}, {{"tint", "vec4", "1,0,0,1"}});
  tinted.setBlendMode("Replace");
  manager().setMaterialShaders(kWhite, "Tinted");
  EXPECT_TRUE(near(probe(), kRed));
  manager().setParam("Tinted", "tint", "0,0,1,1");
  EXPECT_TRUE(near(probe(), kBlue));
  // Still the first generation: the new value went into the parameters of the existing pass, not
  // through a rebuild.
  EXPECT_EQ(tinted.getProgramGeneration(), 1);
  // An unknown shader name is only warned about; the call changes nothing.
  manager().setParam("Nope", "tint", "1");
  EXPECT_TRUE(logged("ZrvShaderManager setParam: unknown shader 'Nope'"));
}

TEST_F(ZrvShaderGlTest, generationsReplaceEachOtherAndAFailedBuildKeepsTheLastGoodOne) {
  int announced = 0;
  // Added before the shader is made, so the event of its very first build is counted.
  const int listener = engine->addEventListener(
      ZrvEventEnum::MaterialCreated, [&announced](std::shared_ptr<ZrvEvent>) { ++announced; }, ZrvListenerMode::Always);
  ZrvShader& water = shader("Water", {"outColor = vec4(0.0, 1.0, 0.0, 1.0);"});
  water.setBlendMode("Replace");
  EXPECT_TRUE(programExists("zrvshader/Water/v1/VP"));
  EXPECT_TRUE(programExists("zrvshader/Water/v1/FP"));
  manager().setMaterialShaders(kWhite, "Water");
  // The new generation is built beside the old one and takes its place, so afterwards v2 exists
  // and both programs of v1 are gone.
  ASSERT_TRUE(water.build());
  EXPECT_TRUE(programExists("zrvshader/Water/v2/FP"));
  EXPECT_FALSE(programExists("zrvshader/Water/v1/VP"));
  EXPECT_FALSE(programExists("zrvshader/Water/v1/FP"));
  EXPECT_TRUE(near(probe(), kGreen));

  // Clearing the definition does not touch the programs already built; only the next build() would
  // replace them, and this one fails on an undeclared name.
  water.clearDefinition();
  water.beginPixel();
  water.addStatement("outColor = vec4(undeclaredThing);");
  EXPECT_FALSE(water.build());
  EXPECT_FALSE(programExists("zrvshader/Water/v3/VP"));
  EXPECT_FALSE(programExists("zrvshader/Water/v3/FP"));
  EXPECT_TRUE(programExists("zrvshader/Water/v2/FP"));
  // A failed build does not use up a number: v3 was tried and dropped, and the shader still counts
  // as generation 2.
  EXPECT_EQ(water.getProgramGeneration(), 2);
  const std::string failure = loggedLine("GLSL compile FAILED");
  EXPECT_THAT(failure, HasSubstr("Vertex source:\n#version"));
  EXPECT_THAT(failure, HasSubstr("Pixel source:\n#version"));
  EXPECT_THAT(failure, HasSubstr("undeclaredThing"));
  // The compiler's own form, such as "0:12(8): error", must reach the log intact, because
  // compileFailureReason finds its line by the word "error:".
  EXPECT_THAT(failure, ::testing::ContainsRegex("0:[0-9]+\\([0-9]+\\): error"));
  EXPECT_TRUE(near(probe(), kGreen));
  // Three builds, one announcement: later generations reuse the material made by the first, so
  // listeners are not told again.
  EXPECT_EQ(announced, 1);
  // The callback holds a reference to the local counter, so it must be gone before the test
  // returns.
  engine->removeEventListener(ZrvEventEnum::MaterialCreated, listener);
}

TEST_F(ZrvShaderGlTest, aShaderNeverTakesOverAMaterialItDidNotMake) {
  // The name is that of a material which exists before the shader does, so the build is refused
  // instead of writing into it.
  ZrvShader& thief = shader("BaseWhite", {"outColor = vec4(1.0);"});
  EXPECT_FALSE(thief.isBuilt());
  EXPECT_TRUE(logged("ZrvShader [BaseWhite] the material 'BaseWhite' belongs to the engine"));
  // Clearing removes what shaders made; a material that merely shares a shader's name has to
  // survive it.
  manager().clear();
  EXPECT_TRUE(materialExists("BaseWhite"));
}

TEST_F(ZrvShaderGlTest, twoShadersOfOneNameKeepTheirOwnProgramsAndTheMaterial) {
  ZrvShader& first = shader("Water", {"outColor = vec4(1.0, 0.0, 0.0, 1.0);"});
  ZrvShader& second = shader("Water", {"outColor = vec4(0.0, 0.0, 1.0, 1.0);"});
  second.setBlendMode("Replace");
  ASSERT_TRUE(first.isBuilt());
  ASSERT_TRUE(second.isBuilt());
  // Generations are counted by name across objects: the first shader holds v1, so the second
  // starts at v2 and neither overwrites the other's programs.
  EXPECT_EQ(second.getProgramGeneration(), 2);
  EXPECT_TRUE(programExists("zrvshader/Water/v1/FP"));
  manager().setMaterialShaders(kWhite, "Water");
  EXPECT_TRUE(near(probe(), kBlue));
  // The name belongs to the second shader by now, so the first one goes without taking the shared
  // material or the drawn pass with it.
  first.remove();
  EXPECT_TRUE(materialExists("Water"));
  EXPECT_EQ(manager().getShaderByName("Water"), &second);
  EXPECT_TRUE(near(probe(), kBlue));
  // No other shader holds the name any more, so this time the material goes and the pass is
  // stripped from kWhite.
  second.remove();
  EXPECT_FALSE(materialExists("Water"));
  EXPECT_TRUE(near(probe(), kWhiteColour));
}

TEST_F(ZrvShaderGlTest, aRenamedShaderStaysFiledUnderItsNameUntilItGoes) {
  auto renamed = std::make_unique<ZrvShader>();
  renamed->setName("A");
  renamed->init();
  ASSERT_TRUE(renamed->isBuilt());
  // After init() the name is fixed, since the registry and the material are filed under it; the
  // new name is ignored.
  renamed->setName("B");
  EXPECT_EQ(renamed->getName(), "A");
  EXPECT_EQ(manager().getShaderByName("A"), renamed.get());
  // Destroying the object is enough to take it out of the registry and to remove its material; no
  // remove() call is needed.
  renamed.reset();
  EXPECT_EQ(manager().getShaderByName("A"), nullptr);
  EXPECT_FALSE(materialExists("A"));
  EXPECT_TRUE(manager().getShaderOrder().empty());
}

TEST_F(ZrvShaderGlTest, aRenderTextureTakesTheSizeItsSettingsRoundTo) {
  ZrvShader& source = shader("Source", {"outColor = vec4(0.0, 0.0, 1.0, 1.0);"}, {}, false);
  source.setRenderToTexture(1);
  // Sizes are cut to whole pixels with a floor of one: 0.4 would become 0 and is raised to 1,
  // while 300.7 becomes 300, not 301.
  source.setTextureWidth(0.4f);
  source.setTextureHeight(300.7f);
  source.init();
  const Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("Source", Ogre::RGN_DEFAULT);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getWidth(), 1u);
  EXPECT_EQ(texture->getHeight(), 300u);
  EXPECT_NE(scene().getCamera("zrvshader/rttcam/Source"), nullptr);
  // Counted while the texture's scene parts exist; turning the texture off must take exactly two
  // children off the root node again.
  const std::size_t nodes = scene().getRootSceneNode()->numChildren();

  source.setRenderToTexture(0);
  ASSERT_TRUE(source.build());
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("Source", Ogre::RGN_DEFAULT));
  EXPECT_FALSE(scene().hasCamera("zrvshader/rttcam/Source"));
  EXPECT_EQ(scene().getRootSceneNode()->numChildren(), nodes - 2);
}

TEST_F(ZrvShaderGlTest, aShaderSamplesAnotherBuiltAfterIt) {
  ZrvShader& sampler = shader("Sampler", {"outColor = texture2D(other, uv);"}, {}, false);
  sampler.addChannel("other", "Shader", "", "Painted");
  sampler.setBlendMode("Replace");
  sampler.init();
  ASSERT_TRUE(sampler.isBuilt());
  // The shader to be sampled does not exist yet. When it is built, the manager's shaderBuilt()
  // binds this channel again and refreshes the passes on kWhite, which turns them green.
  manager().setMaterialShaders(kWhite, "Sampler");
  ZrvShader& painted = shader("Painted", {"outColor = vec4(0.0, 1.0, 0.0, 1.0);"}, {}, false);
  painted.setRenderToTexture(1);
  painted.setTextureWidth(8);
  painted.setTextureHeight(8);
  painted.init();
  EXPECT_TRUE(near(probe(), kGreen));
}

// Looks through the passes of all techniques, since a layered pass is added to more than one of
// them. A missing material counts as having none.
bool hasLayeredPass(const std::string& materialName) {
  const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName);
  if (!material) return false;
  for (const Ogre::Technique* technique : material->getTechniques()) {
    for (const Ogre::Pass* pass : technique->getPasses()) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      if (pass->getName().rfind(ZrvShaderManager::LAYERED_PASS_PREFIX, 0) == 0) return true;
    }
  }
  return false;
}

TEST_F(ZrvShaderGlTest, clonesCarryTheirSourcesShadersAndDropTheirParametersWhenReleased) {
  ZrvShader& glow = shader("Glow", {"outColor = vec4(1.0, 0.0, 0.0, 1.0);"});
  manager().setMaterialShaders(kWhite, "Glow");
  MaterialManager& materials = *engine->getMaterialManager();
  // The clone is registered after the list was set on its source, so it has to receive the pass
  // and its parameters from the source's list.
  const std::string clone = materials.registerClone(kWhite, "7")->getName();
  EXPECT_TRUE(hasLayeredPass(clone));
  EXPECT_TRUE(glow.hasExternalParams(clone));
  // Parameters are held by material name: dropping the clone's must leave those of its source in
  // place.
  materials.unregisterClone(clone);
  EXPECT_FALSE(glow.hasExternalParams(clone));
  EXPECT_TRUE(glow.hasExternalParams(kWhite));
  MaterialManager::releaseMaterialResource(kWhite);
  EXPECT_FALSE(glow.hasExternalParams(kWhite));
}

TEST_F(ZrvShaderGlTest, clearStripsMaterialsThatOutliveTheGameAndReleasesChannelPictures) {
  ZrvShader& pictured = shader("Pictured", {"outColor = texture2D(grid, uv);"}, {}, false);
  pictured.addChannel("grid", "Picture", "ZrvGrid.png", "");
  pictured.init();
  ASSERT_TRUE(pictured.isBuilt());
  // The picture is loaded under a prefixed name, which clear() later uses to release it.
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("zrvshader/tex/ZrvGrid.png", Ogre::RGN_DEFAULT));
  manager().setMaterialShaders(kWhite, "Pictured");
  EXPECT_TRUE(hasLayeredPass(kWhite));
  // kWhite itself outlives the clearing, so its pass has to be stripped explicitly or it would go
  // on using the removed shader.
  manager().clear();
  EXPECT_FALSE(hasLayeredPass(kWhite));
  EXPECT_FALSE(materialExists("Pictured"));
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("zrvshader/tex/ZrvGrid.png", Ogre::RGN_DEFAULT));
  EXPECT_TRUE(near(probe(), kWhiteColour));
}

TEST_F(ZrvShaderGlTest, aMissingPictureLeavesItsUnitEmptyWithAWarning) {
  ZrvShader& pictured = shader("Unpictured", {"outColor = texture2D(nothing, uv);"}, {}, false);
  pictured.addChannel("nothing", "Picture", "missing.png", "");
  // A channel without a picture name is allowed; it still takes its own texture unit.
  pictured.addChannel("empty", "Picture", "", "");
  pictured.init();
  ASSERT_TRUE(pictured.isBuilt());
  EXPECT_TRUE(logged("ZrvShader [Unpictured] channel picture load FAILED for 'missing.png'"));
  const Ogre::Pass* pass = Ogre::MaterialManager::getSingleton().getByName("Unpictured")->getTechnique(0)->getPass(0);
  ASSERT_EQ(pass->getNumTextureUnitStates(), 2u);
  for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
    EXPECT_TRUE(unit->getTextureName().empty());
    // The addressing mode is set even though no texture was loaded.
    EXPECT_EQ(unit->getTextureAddressingMode().u, Ogre::TAM_WRAP);
  }
}

// What a shader cannot do is said on its block once for each build, for
// either target: a frame that draws on says nothing more.
TEST_F(ZrvShaderGlTest, aFailedBuildIsSaidOnItsBlockOnceForEachBuild) {
  struct Case {
    const char* target;
    const char* body;
    const char* channelPicture;
    // The text expected after the block's number in the log line.
    const char* said;
  };
  const Case cases[] = {
      {"Material", "outColor = vec3(1.0, 0.0, 1.0);", "",
       "the shader does not compile: value of type vec3 cannot be assigned to variable of type vec4"},
      {"Screen", "outColor = vec3(1.0, 0.0, 1.0);", "",
       "the shader does not compile: value of type vec3 cannot be assigned to variable of type vec4"},
      {"Material", "outColor = texture(tex0, uv);", "missing.png",
       "the picture 'missing.png' of a channel cannot be read"},
      // A picture removed from the library, named by the program after its
      // cache copy: said by the library's name.
      {"Material", "outColor = texture(tex0, uv);", "local_twocol_del.png",
       "the picture 'twocol_del.png' of a channel cannot be read"},
  };
  // Counted up before each case, giving blocks 7101, 7102 and so on, so that the log lines of one
  // case are not counted for another.
  int id = 7100;
  for (const Case& item : cases) {
    SCOPED_TRACE(std::string(item.target) + ": " + item.body);
    const std::string line = "Error (#" + std::to_string(++id) + "): " + item.said;
    const auto saidTimes = [&] {
      const auto lines = window->log.recorder().lines();
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != l.npos; });
    };
    ZrvShader& made = shader("Failing" + std::to_string(id), {item.body}, {}, false);
    made.setXmlId(id);
    made.setTarget(item.target);
    if (*item.channelPicture) made.addChannel("tex0", "Picture", item.channelPicture, "");
    made.init();
    // Draws with the failed shader; the count below must not grow from it.
    probe();
    EXPECT_EQ(saidTimes(), 1);
    // A new build forgets what the last one failed at, so the same reason is said a second time
    // and the count goes from 1 to 2.
    made.build();
    EXPECT_EQ(saidTimes(), 2);
  }
}

}  // namespace
