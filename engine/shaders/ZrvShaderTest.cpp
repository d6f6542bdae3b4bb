/*
 * Exercises ZrvShader as a recorder of settings, parameters, channels and code, and its
 * registration with ZrvShaderManager, all without a render system. Values are checked after
 * decoding, and refusals are checked through the text of the warnings that the fixture's log
 * captures. The later tests follow the life of a shader: init registers a named one and tries to
 * build it, while remove takes it out again.
 */
#include "engine/shaders/ZrvShader.h"

#include "engine/shaders/ZrvShaderManager.h"
#include "testing/LogRecorder.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class ZrvShaderTest : public ::testing::Test {
 protected:
  void TearDown() override { ZrvShaderManager::getInstance()->clear(); }
  // Matches a fragment of the captured log, so tests can look for the part of a message that
  // matters to them.
  bool logged(const std::string& fragment) { return log.recorder().contains(fragment); }
  // Decodes one value through a throwaway shader. Its name S and parameter p appear in the
  // warnings that the tests look for, and the components are returned by value because the shader
  // ends with the call.
  std::vector<float> componentsOf(const std::string& type, const std::string& value) {
    ZrvShader shader;
    shader.setName("S");
    shader.addParam("p", type, value);
    return shader.getParams().front().components;
  }

  // googletest makes a new fixture for each test, so a message from one test can't satisfy or
  // spoil a check in another.
  TestLogManager log;
};

TEST_F(ZrvShaderTest, aNewShaderHasTheDefaultSettings) {
  ZrvShader shader;
  EXPECT_EQ(shader.getTarget(), "Material");
  EXPECT_EQ(shader.getBlendMode(), "Add");
  EXPECT_EQ(shader.getDepthWrite(), -1);
  EXPECT_FLOAT_EQ(shader.getTextureWidth(), 512.0f);
  EXPECT_FLOAT_EQ(shader.getTextureHeight(), 512.0f);
  EXPECT_EQ(shader.getVisible(), 1);
  EXPECT_EQ(shader.getExcludeTransparentFromDepth(), 1);
  EXPECT_EQ(shader.getScreenRenderSize(), "2160");
  EXPECT_EQ(shader.getScreenRenderMaxDimension(), 2160);
  EXPECT_EQ(shader.getXmlId(), -1);
  EXPECT_TRUE(shader.getName().empty());
  EXPECT_TRUE(shader.isMaterialTarget());
  EXPECT_FALSE(shader.isActive());
}

TEST_F(ZrvShaderTest, theScreenRenderSizeCapIsItsLeadingInteger) {
  // Leading blanks and trailing letters are tolerated, as in " 720" and "1080p". Negative,
  // non-numeric and overflowing texts all give 0, while the getter still returns the text exactly
  // as set.
  const std::vector<std::pair<std::string, int>> cases = {
      {"1080p", 1080}, {"-5", 0}, {"abc", 0}, {"99999999999", 0}, {" 720", 720}};
  for (const auto& [text, cap] : cases) {
    ZrvShader shader;
    shader.setScreenRenderSize(text);
    EXPECT_EQ(shader.getScreenRenderSize(), text);
    EXPECT_EQ(shader.getScreenRenderMaxDimension(), cap) << text;
  }
}

TEST_F(ZrvShaderTest, emptyNamesAddNothingAndEmptyTypesAndSourcesGetDefaults) {
  ZrvShader shader;
  shader.addParam("", "float", "1");
  shader.addChannel("", "Picture", "a.jpg", "");
  EXPECT_TRUE(shader.getParams().empty());
  EXPECT_TRUE(shader.getChannels().empty());
  shader.addParam("p", "", "2");
  shader.addChannel("c", "", "a.jpg", "");
  EXPECT_EQ(shader.getParams().front().type, "float");
  EXPECT_THAT(shader.getParams().front().components, ElementsAre(2.0f));
  EXPECT_EQ(shader.getChannels().front().source, "Picture");
}

TEST_F(ZrvShaderTest, statementsGoIntoTheStageOrFunctionBegunLast) {
  ZrvShader shader;
  // Without an open stage or function a statement has nowhere to go and is dropped. Ending a
  // function returns to that state, and a second end changes nothing.
  shader.addStatement("dropped;");
  shader.beginFunction("float f(float x)");
  shader.addStatement("return x;");
  shader.endFunction();
  shader.addStatement("also dropped;");
  shader.endFunction();
  EXPECT_EQ(shader.getFunctionsText(), "float f(float x) {\n    return x;\n}\n");
  shader.beginPixel();
  shader.beginBlock("if (uv.x > 0.5)");
  shader.addStatement("outColor = vec4(1.0);");
  shader.endBlock();
  // One end too many must not reduce the indentation below the body's own level: "done;" still
  // stands four spaces in.
  shader.endBlock();
  shader.addStatement("done;");
  EXPECT_EQ(shader.getPixelBody(), "    if (uv.x > 0.5) {\n        outColor = vec4(1.0);\n    }\n    done;\n");
  shader.clearDefinition();
  EXPECT_TRUE(shader.getPixelBody().empty());
  EXPECT_TRUE(shader.getFunctionsText().empty());
  // Clearing also closes the stage that was open, so code must call a begin method again before
  // its statements count.
  shader.addStatement("after clearing;");
  EXPECT_TRUE(shader.getPixelBody().empty());
}

TEST_F(ZrvShaderTest, valueTextsDecodeByType) {
  struct Case {
    std::string type;
    std::string value;
    std::vector<float> components;
  };
  // An int is cut towards zero, so -2.7 gives -2. In 0xff8000 the middle byte 0x80 is 128, hence
  // 128/255, and alpha is 1. The "#" form and an empty color give white. A vec3 keeps as many
  // components as the text holds: two for "1, 2", and a single 0 for an empty one.
  const std::vector<Case> cases = {
      {"vec3", "1, 2", {1, 2}},
      {"vec4", "0.5,0.25,1,1", {0.5f, 0.25f, 1, 1}},
      {"int", "7.9", {7}},
      {"int", "-2.7", {-2}},
      {"color", "0xff8000", {1, 128.0f / 255.0f, 0, 1}},
      {"color", "#ff8000", {1, 1, 1, 1}},
      {"color", "", {1, 1, 1, 1}},
      {"vec3", "1,2,", {1, 2}},
      {"vec3", "", {0}},
      {"float", "2", {2}},
  };
  for (const Case& item : cases) {
    EXPECT_THAT(componentsOf(item.type, item.value), ElementsAreArray(item.components))
        << item.type << " " << item.value;
  }
  // The fallbacks above are silent; only the values of the next test count as invalid.
  EXPECT_FALSE(logged("invalid value"));
}

TEST_F(ZrvShaderTest, anUndecodableValueBecomesZeroWithAWarning) {
  // A gap between commas, a text without digits and a number beyond the range of float each fail.
  // The result is a single zero even for a vec3.
  for (const auto& [type, value] : std::vector<std::pair<std::string, std::string>>{
           {"vec3", "1,,2"}, {"int", "x"}, {"float", "1e99"}}) {
    EXPECT_THAT(componentsOf(type, value), ElementsAre(0.0f)) << value;
    EXPECT_TRUE(logged("ZrvShader [S] invalid value '" + value + "' for param 'p'")) << value;
  }
}

TEST_F(ZrvShaderTest, anUnknownParameterIsRefusedWithAWarning) {
  ZrvShader shader;
  shader.setName("S");
  shader.addParam("speed", "float", "1");
  EXPECT_FALSE(shader.setParamValue("missing", "2"));
  EXPECT_TRUE(logged("ZrvShader [S] SetShaderParam: unknown param 'missing'"));
  EXPECT_TRUE(shader.setParamValue("speed", "3"));
  EXPECT_THAT(*shader.getParamComponents("speed"), ElementsAre(3.0f));
}

TEST_F(ZrvShaderTest, onlyScreenShadersThatNameTheDepthUseTheDepthTexture) {
  ZrvShader shader;
  shader.beginPixel();
  shader.addStatement("float d = zrvSampleDepth(uv);");
  // The pixel body already names the depth, yet a material target doesn't use it. Changing the
  // target alone turns the answer around.
  EXPECT_FALSE(shader.usesDepthTexture());
  shader.setTarget("Screen");
  EXPECT_TRUE(shader.usesDepthTexture());
  EXPECT_FALSE(shader.isMaterialTarget());
}

TEST_F(ZrvShaderTest, withoutARenderSystemABuildIsRefused) {
  ZrvShader shader;
  shader.setName("Headless");
  shader.init();
  EXPECT_FALSE(shader.isBuilt());
  EXPECT_TRUE(logged("ZrvShader [Headless] unsupported render system for dynamic GLSL - shader disabled"));
  // Registration doesn't depend on the build, so a shader that couldn't be built is still found by
  // its name.
  EXPECT_EQ(ZrvShaderManager::getInstance()->getShaderByName("Headless"), &shader);
}

TEST_F(ZrvShaderTest, aShaderWithoutANameIsNeitherRegisteredNorBuilt) {
  ZrvShader shader;
  shader.init();
  EXPECT_TRUE(ZrvShaderManager::getInstance()->getShaderOrder().empty());
  EXPECT_FALSE(logged("unsupported render system"));
}

TEST_F(ZrvShaderTest, aRemovedShaderIsInertAndUnregistered) {
  auto shader = std::make_unique<ZrvShader>();
  shader->setName("Gone");
  shader->init();
  shader->remove();
  EXPECT_TRUE(shader->getName().empty());
  EXPECT_EQ(ZrvShaderManager::getInstance()->getShaderByName("Gone"), nullptr);
  // A second remove and then the destructor must both cope with a shader that has already given up
  // its name and registration.
  shader->remove();
  shader.reset();
  EXPECT_TRUE(ZrvShaderManager::getInstance()->getShaderOrder().empty());
}

}  // namespace
