// Shader blocks of a played game document: edits of the document rebuild
// them in place, removal refreshes the objects that show them, and many
// plays and stops leave nothing behind.
#include "engine/shaders/ShaderTestScene.h"

#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include <OgreHighLevelGpuProgramManager.h>
#include <OgreShaderGenerator.h>
#include <OgreSubEntity.h>
#include <OgreTextureManager.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Walks the manager's whole list, whatever the group or name, so a leftover shows in the count
// even when nobody knows what it is called.
std::size_t resourceCount(Ogre::ResourceManager& manager) {
  std::size_t count = 0;
  for (auto resources = manager.getResourceIterator(); resources.hasMoreElements(); resources.moveNext()) ++count;
  return count;
}

class ZrvShaderPlayGlTest : public ShaderDocumentTest {
 protected:
  // Each shader stands for one case: Glow builds and has a parameter to edit, Broken names
  // something undeclared and cannot compile, and Painted draws into a 16 by 16 texture. Glow is
  // used in two ways, through the list of the material Floor and directly as the texture of the
  // plane.
  static constexpr const char* kGame = R"(<Quillmoor3D>
      <Shader id="1" name="Glow" blendMode="Replace">
        <ShaderParam id="2" name="tint" type="vec4" value="1,0,0,1"/>
        <PixelShader id="3"><ShaderCode id="4" code="outColor = tint;"/></PixelShader>
      </Shader>
      <Shader id="6" name="Broken">
        <ShaderParam id="7" name="level" type="float" value="1"/>
        <PixelShader id="8"><ShaderCode id="9" code="outColor = vec4(missingThing);"/></PixelShader>
      </Shader>
      <Shader id="10" name="Painted" renderToTexture="1" textureWidth="16" textureHeight="16">
        <PixelShader id="11"><ShaderCode id="12" code="outColor = vec4(0.0, 1.0, 0.0, 1.0);"/></PixelShader>
      </Shader>
      <Material name="Floor" color="0xffffff" shaderPicker="Glow"/>
      <Plane id="5" name="shown" texture="Glow"/>
      <Group id="13" name="elsewhere"/>
    </Quillmoor3D>)";

  const char* game() const override { return kGame; }
  // Asks the registry again at each call, because a stop or a removal takes the object away; a
  // kept pointer could dangle. Null means that no shader of the name is registered.
  ZrvShader* glow() { return ZrvShaderManager::getInstance()->getShaderByName("Glow"); }
  pugi::xml_node element(int id) { return engine->getXmlNodeById(id); }
  // The document's id of the first element the XPath finds (the store
  // numbers elements itself).
  int idOf(const char* path) { return engine->getSourceXml()->select_node(path).node().attribute("id").as_int(-1); }
};

TEST_F(ZrvShaderPlayGlTest, aPlayedShaderBlockDrawsAndTakesLiveParameterEdits) {
  playGame();
  ASSERT_NE(glow(), nullptr);
  ASSERT_TRUE(glow()->isBuilt());
  // With blend mode Replace the shader's outColor is what the probe sees, so the tint 1,0,0,1
  // reads as red.
  ZrvShaderManager::getInstance()->setMaterialShaders(kWhite, "Glow");
  EXPECT_TRUE(near(probe(), Ogre::ColourValue(1, 0, 0)));
  const int tint = idOf("//ShaderParam[@name='tint']");
  EXPECT_TRUE(engine->updateShaderParamLive(tint, "0,0,1,1"));
  EXPECT_TRUE(near(probe(), Ogre::ColourValue(0, 0, 1)));
  // Still the first generation: the new colour reached the running program as a parameter value,
  // and nothing was compiled again.
  EXPECT_EQ(glow()->getProgramGeneration(), 1);
  EXPECT_FALSE(engine->updateShaderParamLive(idOf("//ShaderParam[@name='level']"), "2")) << "never built";
  EXPECT_FALSE(engine->updateShaderParamLive(idOf("//Shader[@name='Glow']//ShaderCode"), "2")) << "no parameter";
  // The id in tint was looked up while the name was there; the XPath, which searches by name,
  // would not find the element any more.
  element(tint).remove_attribute("name");
  EXPECT_FALSE(engine->updateShaderParamLive(tint, "1,1,1,1")) << "a parameter without a name";
}

TEST_F(ZrvShaderPlayGlTest, anEditInsideAShaderRebuildsItOnceAndAnEditElsewhereNothing) {
  playGame();
  ZrvShaderManager::getInstance()->setMaterialShaders(kWhite, "Glow");
  const int code = idOf("//Shader[@name='Glow']//ShaderCode");
  // This changes only the XML node. The shader follows when the rebuild is asked for with the id
  // of an element inside it, here the code element and not the Shader itself.
  element(code).attribute("code") = "outColor = vec4(0.0, 1.0, 0.0, 1.0);";
  engine->rebuildShaderContaining(code);
  EXPECT_EQ(glow()->getProgramGeneration(), 2);
  EXPECT_TRUE(near(probe(), Ogre::ColourValue(0, 1, 0)));
  // Neither element lies inside a Shader, so there is nothing to build, although the plane shows
  // Glow. The generation must stay at 2.
  engine->rebuildShaderContaining(idOf("//Group"));
  engine->rebuildShaderContaining(idOf("//Plane"));
  EXPECT_EQ(glow()->getProgramGeneration(), 2);
}

TEST_F(ZrvShaderPlayGlTest, removingAShaderBlockRefreshesTheObjectsThatShowIt) {
  playGame();
  ZrvBase3D* shown = engine->getObjByXmlId(idOf("//Plane"));
  ASSERT_NE(shown, nullptr);
  // The shader's own material carries the shader's name, and the plane is bound to it. Without
  // this check the last expectation could pass on a plane that never showed Glow.
  ASSERT_EQ(shown->getEntity()->getSubEntity(0)->getMaterialName(), "Glow");
  const pugi::xml_node shader = element(idOf("//Shader[@name='Glow']"));
  ASSERT_TRUE(engine->canRemoveSubtreeInPlace(shader));
  engine->destroyObjectSubtree(shader);
  // Three things must go together: the registry entry, the material, and the plane's use of it. A
  // plane still bound to the name would be showing a material that no longer exists.
  EXPECT_EQ(glow(), nullptr);
  EXPECT_FALSE(materialExists("Glow"));
  EXPECT_NE(shown->getEntity()->getSubEntity(0)->getMaterialName(), "Glow");
}

TEST_F(ZrvShaderPlayGlTest, aMaterialObjectHandsItsShaderListOverUntilItIsCleared) {
  playGame();
  auto* manager = ZrvShaderManager::getInstance();
  // Playing alone brought the list here, from the shaderPicker attribute of the Material element.
  EXPECT_EQ(manager->getMaterialShaders("Floor"), "Glow");
  plane->setMaterialName("Floor");
  EXPECT_TRUE(near(probe(), Ogre::ColourValue(1, 0, 0)));
  // Cleared, the material goes, and its list with it.
  plane->setMaterialName(kWhite);
  // The Lua table is indexed by document id, so the call reaches the object of the Material
  // element the way a game's script would.
  const std::string clear = "objects[" + std::to_string(idOf("//Material")) + "]:clear()";
  ASSERT_TRUE(LuaState::run(engine->getLua(), clear).ok);
  EXPECT_EQ(manager->getMaterialShaders("Floor"), "");
}

TEST_F(ZrvShaderPlayGlTest, playsAndStopsLeaveNoMaterialProgramOrTextureBehind) {
  // One play and stop before counting: what the first run loads once and keeps would otherwise
  // look like a leak.
  playGame();
  engine->stop(nullptr);
  settle();
  auto& materials = Ogre::MaterialManager::getSingleton();
  auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  auto& textures = Ogre::TextureManager::getSingleton();
  const std::size_t materialsBefore = resourceCount(materials);
  const std::size_t programsBefore = resourceCount(programs);
  const std::size_t texturesBefore = resourceCount(textures);
  // A single resource left by each cycle would put the counts off by 100, and the comparison
  // afterwards allows not even one.
  for (int cycle = 0; cycle < 100; ++cycle) {
    engine->play();
    settle();
    // Shows that the cycle really made its shader and its texture; a play that made nothing would
    // also leave nothing behind.
    ASSERT_NE(glow(), nullptr) << "cycle " << cycle;
    ASSERT_TRUE(textures.resourceExists("Painted", Ogre::RGN_DEFAULT)) << "cycle " << cycle;
    engine->stop(nullptr);
    settle();
  }
  EXPECT_EQ(resourceCount(materials), materialsBefore);
  EXPECT_EQ(resourceCount(programs), programsBefore);
  EXPECT_EQ(resourceCount(textures), texturesBefore);
}

TEST_F(ZrvShaderPlayGlTest, playsAndStopsOfFadedAndLayeredMaterialsLeaveNoEntryBehind) {
  // Replaces the fixture's document, so only the shader Half and the material Faded are in play.
  // Blend mode Alpha sends Half into the layer table instead of giving it a pass.
  store->clear();
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D>
      <Shader id="1" name="Half" blendMode="Alpha">
        <PixelShader id="2"><ShaderCode id="3" code="outColor.rgb *= 0.5;"/></PixelShader>
      </Shader>
      <Material name="Faded" color="0xff0000" alpha="0.5" shaderPicker="Half"/>
      <Plane id="4" name="shown" texture="Faded"/>
    </Quillmoor3D>)"));
  for (int cycle = 0; cycle < 50; ++cycle) {
    engine->play();
    settle();
    ASSERT_TRUE(ZrvMaterialShaderSubRenderState::hasMaterialShaders("Faded")) << "cycle " << cycle;
    // A colour material fades through its colour texture; the table's
    // stage is put on it here.
    RTShaderMaterialFade::setFadeAlpha("Faded", 0.5f);
    // Setting the alpha only fills the table. The invalidation has the material's generated
    // programs made anew and the frame after it draws with them, so the stop has to take down a
    // fade that was in use.
    Ogre::RTShader::ShaderGenerator::getSingleton().invalidateMaterial(
        Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME, "Faded", Ogre::RGN_DEFAULT);
    engine->getRoot()->renderOneFrame();
    engine->stop(nullptr);
    settle();
  }
  // The edit-mode document shows its shaders again: one entry, not fifty.
  EXPECT_LE(ZrvMaterialShaderSubRenderState::materialShadersCount(), 1u);
  EXPECT_FALSE(RTShaderMaterialFade::hasFadeAlpha("Faded")) << "gone with the game's material";
  // The manager's clear must empty the layer table too, including the entry that edit mode may
  // hold.
  ZrvShaderManager::getInstance()->clear();
  EXPECT_EQ(ZrvMaterialShaderSubRenderState::materialShadersCount(), 0u);
}

}  // namespace

namespace {

// Loops of played shader blocks: every one ends, whatever its bounds.
class ShaderLoopPlayGlTest : public ShaderDocumentTest {
 protected:
  // The first loop starts at 16777216, which is 2 to the power of 24: from there a 32-bit float
  // cannot hold the next whole number, so a float counter would stand still. The second has a
  // bound known only as a parameter, 1e30, which no counter reaches. The third has the bound 1e39,
  // above the largest 32-bit float. The shader Count shows its two counts as red and green.
  const char* game() const override {
    return R"(<Quillmoor3D>
      <Shader id="1" name="Count" blendMode="Replace">
        <ShaderParam id="2" name="far" type="float" value="1e30"/>
        <PixelShader id="3">
          <Var id="4" var="n" value="0"/>
          <Var id="5" var="m" value="0"/>
          <For id="6" from="16777216" to="16777300" step="1"><Increment id="7" var="n" value="1"/></For>
          <For id="8" var="j" to="far"><Increment id="9" var="m" value="1"/></For>
          <ShaderCode id="10" code="outColor = vec4(n / 255.0, m / 8192.0, 0.0, 1.0);"/>
        </PixelShader>
      </Shader>
      <Shader id="11" name="Endless" blendMode="Replace">
        <PixelShader id="12"><For id="13" to="1e39"/></PixelShader>
      </Shader>
    </Quillmoor3D>)";
  }
  static ZrvShader* named(const std::string& name) { return ZrvShaderManager::getInstance()->getShaderByName(name); }
  // Gives -1 when the path finds nothing, since pugixml answers a missing node or attribute with
  // an empty one and as_int then returns its default.
  int idOf(const char* path) { return engine->getSourceXml()->select_node(path).node().attribute("id").as_int(-1); }
  // Counts lines, not occurrences: a line that holds the fragment twice counts once.
  std::size_t linesWith(const std::string& fragment) const {
    const auto lines = window->log.recorder().lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
  }
};

TEST_F(ShaderLoopPlayGlTest, loopsEndAfterTheirStepsOr4096TimesAndABoundThatIsNoNumberKeepsTheShaderOut) {
  // The For element has no var attribute, and the message calls its variable i, the default name.
  const std::string refused = "ZrvShader [Endless] not built: For loop 'i': \"to\" is 1e39, not a finite number.";
  playGame();
  ASSERT_NE(named("Count"), nullptr);
  ASSERT_TRUE(named("Count")->isBuilt());
  ZrvShaderManager::getInstance()->setMaterialShaders(kWhite, "Count");
  const Ogre::ColourValue seen = probe();
  // Both ends are included: 16777300 - 16777216 is 84, so the body runs 85 times and red is 85 /
  // 255.
  EXPECT_NEAR(seen.r * 255.0f, 85.0f, 1.0f) << "from 16777216 to 16777300";
  // The loop stops at 4096 rounds, and 4096 / 8192 gives the green of 0.5.
  EXPECT_NEAR(seen.g, 0.5f, 0.01f) << "up to a bound far away: 4096 times";
  ASSERT_NE(named("Endless"), nullptr);
  EXPECT_FALSE(named("Endless")->isBuilt());
  // Exactly one line, so a refused shader is reported once for each attempt and not again for
  // every frame.
  EXPECT_EQ(linesWith(refused), 1u);

  // Built again from the document itself, both give the same program and
  // the same refusal as through the game's Lua.
  const std::string played = named("Count")->getPixelBody();
  engine->rebuildShaderContaining(idOf("//Shader[@name='Count']//Increment"));
  EXPECT_EQ(named("Count")->getProgramGeneration(), 2);
  EXPECT_EQ(named("Count")->getPixelBody(), played);
  engine->rebuildShaderContaining(idOf("//Shader[@name='Endless']//For"));
  // One refusal from the play and one from this rebuild.
  EXPECT_EQ(linesWith(refused), 2u);
}

}  // namespace
