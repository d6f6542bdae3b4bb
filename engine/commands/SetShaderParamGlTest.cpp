// A played game's shader parameter commands, as the shader decodes them and
// the window shows them, under Xvfb.
#include "engine/core/LoggedLuaErrors.h"
#include "engine/shaders/ShaderTestScene.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Plays one game per test and then looks at the result from three sides: the stored value text,
// the decoded components and the drawn colour. Shaders are looked up by name in the shared manager
// after the game has started, so `playGame` has to come first in a test.
class SetShaderParamGlTest : public ShaderSceneTest {
 protected:
  // The game is stopped and settled before its source is cleared, and the base class comes last
  // because the engine is still used here.
  void TearDown() override {
    engine->stop(nullptr);
    settle();
    store->clear();
    ShaderSceneTest::TearDown();
  }
  // Plays the shaders below, then `commands`; what the game printed is
  // kept.
  void playGame(const std::string& commands) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile(std::string(kShaders) + commands + "</Quillmoor3D>"));
    // Taken before the game starts, so errors while it loads count and lines logged earlier do
    // not.
    playedFromLine = window->log.recorder().lines().size();
    ::testing::internal::CaptureStdout();
    engine->play();
    settle();
    printed = ::testing::internal::GetCapturedStdout();
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_EQ(engine->getPlayStatus(), Playing);
  }
  static ZrvShader& shader(const char* name) {
    ZrvShader* found = ZrvShaderManager::getInstance()->getShaderByName(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  // The placeholder text keeps a missing parameter apart from one whose value is empty.
  static std::string valueOf(const char* shaderName, const char* param) {
    const ZrvShader::ParamDef* found = shader(shaderName).findParam(param);
    return found ? found->value : "(no param)";
  }
  // Returns a copy, empty when the shader has no such parameter.
  static std::vector<float> componentsOf(const char* shaderName, const char* param) {
    const std::vector<float>* found = shader(shaderName).getParamComponents(param);
    return found ? *found : std::vector<float>{};
  }

  // "Glow" draws its vector `tint`, "Paint" its colour `paint`.
  static constexpr const char* kShaders = R"(<Quillmoor3D>
      <Shader name="Glow" blendMode="Replace">
        <ShaderParam name="intensity" type="float" value="0.1"/>
        <ShaderParam name="tint" type="vec4" value="1,0,0,1"/>
        <ShaderParam name="hashed" type="color" value="0x000000"/>
        <PixelShader><ShaderCode code="outColor = tint;"/></PixelShader>
      </Shader>
      <Shader name="Paint" blendMode="Replace">
        <ShaderParam name="paint" type="color" value="0x000000"/>
        <PixelShader><ShaderCode code="outColor = paint;"/></PixelShader>
      </Shader>)";

  // The game's Lua errors, logged since it began to load.
  std::vector<std::string> luaErrors() const {
    return loggedLuaErrors(window->log.recorder().lines(), playedFromLine);
  }

  // The store is shared by the whole process, hence the clearing both before a game is loaded and
  // after the test.
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  // Added to the failure messages, so a failing check shows what the game wrote.
  std::string printed;
  std::size_t playedFromLine = 0;
};

}  // namespace

// `tostring` turns the Lua number back into the shortest text, "0.75", whatever zeros the
// generated literal carries. 0.75 is exact in binary, so the float can be compared for equality.
TEST_F(SetShaderParamGlTest, aNumberReachesTheShaderAsItsValueText) {
  playGame(R"(<SetShaderParam shader="Glow" param="intensity" value="0.75"/>)");
  ASSERT_TRUE(shader("Glow").isBuilt());
  EXPECT_EQ(valueOf("Glow", "intensity"), "0.75");
  EXPECT_EQ(componentsOf("Glow", "intensity"), std::vector<float>{0.75f});
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
}

TEST_F(SetShaderParamGlTest, aVectorArrivesWholeAndIsDrawn) {
  playGame(R"(<SetShaderParam shader="Glow" param="tint" value="0.5,0.25,1,1"/>)");
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  EXPECT_EQ(valueOf("Glow", "tint"), "0.5,0.25,1,1");
  EXPECT_EQ(componentsOf("Glow", "tint"), (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));
  // "Glow" outputs `tint` unchanged and replaces what lies beneath, so the probed colour is the
  // parameter itself. Without the command it would be the declared red, 1,0,0.
  ZrvShaderManager::getInstance()->setMaterialShaders(kWhite, "Glow");
  const Ogre::ColourValue seen = probe();
  EXPECT_TRUE(near(seen, Ogre::ColourValue(0.5f, 0.25f, 1.0f))) << seen;
}

TEST_F(SetShaderParamGlTest, aHexColourDecodesAsTheShaderReadsItAndIsDrawn) {
  playGame(R"(<SetShaderParam shader="Paint" param="paint" value="0xff8000"/>
              <SetShaderParam shader="Glow" param="hashed" value="#ff8000"/>)");
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  const std::vector<float> paint = componentsOf("Paint", "paint");
  ASSERT_EQ(paint.size(), 4u);
  EXPECT_FLOAT_EQ(paint[0], 1.0f);
  // 0x80 is 128, and 128 / 255 = 0.50196. The six digits carry no alpha, which reads as 1.
  EXPECT_NEAR(paint[1], 0.50196f, 1e-5);
  EXPECT_FLOAT_EQ(paint[2], 0.0f);
  EXPECT_FLOAT_EQ(paint[3], 1.0f);
  // Only "0x" colours decode; "#" ones read as white.
  EXPECT_EQ(valueOf("Glow", "hashed"), "#ff8000");
  EXPECT_EQ(componentsOf("Glow", "hashed"), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
  // Only `paint` can be seen on screen: "Glow" draws `tint`, so `hashed` is checked through its
  // components alone.
  ZrvShaderManager::getInstance()->setMaterialShaders(kWhite, "Paint");
  const Ogre::ColourValue seen = probe();
  EXPECT_TRUE(near(seen, Ogre::ColourValue(1.0f, 0.50196f, 0.0f))) << seen;
}

// The call itself succeeds in Lua; the manager reports the unknown name in the log. "Glow" has a
// parameter of the same name, so its unchanged 0.1 shows that the value did not land on another
// shader.
TEST_F(SetShaderParamGlTest, anUnknownShaderIsLoggedAndChangesNothing) {
  playGame(R"(<SetShaderParam shader="X" param="intensity" value="2"/>)");
  EXPECT_THAT(luaErrors(), ::testing::IsEmpty()) << printed;
  EXPECT_TRUE(logged("ZrvShaderManager setParam: unknown shader 'X'"));
  EXPECT_EQ(valueOf("Glow", "intensity"), "0.1");
  EXPECT_EQ(valueOf("Paint", "paint"), "0x000000");
}
