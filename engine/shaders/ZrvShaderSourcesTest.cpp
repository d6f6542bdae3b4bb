/*
 * Builds material and screen shaders statement by statement through ZrvShader's public calls, then
 * compares the assembled GLSL text with exact fragments. No render system is set up here, so the
 * unit arithmetic runs against the fixed limit of texture units that these cases expect to be
 * sixteen. Each assembly reflects the shader's state at that moment, which lets one test switch
 * the target or add a statement and assemble again. The expected fragments include line breaks and
 * indentation, so a change of layout in the generator fails here as much as a change of meaning.
 */
#include "engine/shaders/ZrvShader.h"

#include "engine/shaders/ZrvShaderManager.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace Zorvane3D;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The text between `from` (excluded) and `to` (excluded).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  // A missing start marker yields "no " plus the marker, so a failed comparison shows which marker
  // was absent. A missing end marker yields the rest of the text.
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "no " + from;
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end == std::string::npos ? std::string::npos : end - start - from.size());
}

class ZrvShaderSourcesTest : public ::testing::Test {
 protected:
  // The manager is one instance for the whole process, so it is cleared after each test to keep
  // tests independent of their order.
  void TearDown() override { ZrvShaderManager::getInstance()->clear(); }
  ZrvShader shader;
};

TEST_F(ZrvShaderSourcesTest, anEmptyMaterialShaderWritesOpaqueBlackAndAnEmptyScreenShaderCopiesTheScene) {
  const std::string pixel = shader.assemblePixelSource();
  EXPECT_THAT(pixel, StartsWith("#version 150\n#include <ZrvUserShader.glsl>\n"));
  EXPECT_THAT(pixel, EndsWith("    vec3 ambientColor = zrvAmbientColor.rgb;\n"
                              "    vec4 outColor = vec4(0.0, 0.0, 0.0, 1.0);\n"
                              "    gl_FragColor = outColor;\n"
                              "}\n"));
  // The same empty shader serves both halves: only the target changes, and with it the starting
  // value of outColor, from opaque black to the scene's own pixel.
  shader.setTarget("Screen");
  EXPECT_THAT(shader.assembleScreenPixelSource(), EndsWith("    vec4 outColor = texture2D(screenTexture, uv);\n"
                                                           "    gl_FragColor = outColor;\n"
                                                           "}\n"));
}

TEST_F(ZrvShaderSourcesTest, parametersFollowTheSevenBuiltInUniforms) {
  shader.addParam("tint", "color", "0xff0000");
  // The declaration follows from the type alone, so the empty value doesn't matter here. A color
  // is declared as a vec4.
  shader.addParam("basis", "mat3", "");
  EXPECT_EQ(shader.builtinsAndParamsBlock(),
            "uniform highp vec4 zrvTime;\n"
            "uniform highp vec4 zrvResolution;\n"
            "uniform highp vec4 zrvMouse;\n"
            "uniform highp vec3 cameraPosition;\n"
            "uniform highp vec4 zrvLightPosition;\n"
            "uniform highp vec4 zrvLightColor;\n"
            "uniform highp vec4 zrvAmbientColor;\n"
            "uniform highp vec4 tint;\n"
            "uniform highp mat3 basis;\n");
  // One block is shared by all three sources. In the screen source the list stays open after it,
  // because the screen's own uniforms follow before the closing parenthesis.
  const std::string block = shader.builtinsAndParamsBlock();
  EXPECT_THAT(shader.assembleVertexSource(), HasSubstr("uniform mat4 world;\n" + block + ")\n"));
  EXPECT_THAT(shader.assemblePixelSource(), HasSubstr("OGRE_UNIFORMS(\n" + block + ")\n"));
  EXPECT_THAT(shader.assembleScreenPixelSource(), HasSubstr("OGRE_UNIFORMS(\n" + block + "uniform float zrvNearClip;"));
}

TEST_F(ZrvShaderSourcesTest, channelsTakeUnitsFromZeroOnMaterialsAndFromOneOnTheScreenWithTheDepthLast) {
  // Twelve channels, c0 to c11, take units 0 to 11 on a material. On the screen the scene holds
  // unit 0, so c11 moves to 12 and the depth gets 13.
  for (int index = 0; index < 12; ++index) shader.addChannel("c" + std::to_string(index), "Picture", "p.jpg", "");
  const std::string material = shader.assemblePixelSource();
  EXPECT_THAT(material, HasSubstr("SAMPLER2D(c0, 0);\n"));
  EXPECT_THAT(material, HasSubstr("SAMPLER2D(c11, 11);\n"));
  shader.setTarget("Screen");
  shader.beginPixel();
  // Naming zrvSampleDepth in the pixel body is what brings in the depth sampler and its helper
  // functions; no other call asks for them.
  shader.addStatement("float d = zrvSampleDepth(uv);");
  const std::string screen = shader.assembleScreenPixelSource();
  EXPECT_THAT(screen, HasSubstr("SAMPLER2D(screenTexture, 0);\nSAMPLER2D(c0, 1);\n"));
  EXPECT_THAT(screen, HasSubstr("SAMPLER2D(c11, 12);\nSAMPLER2D(depthTexture, 13);\nfloat zrvSampleDepth("));
  EXPECT_THAT(screen, HasSubstr("float zrvDepthRangeWeight("));
  EXPECT_EQ(shader.depthTextureUnit(), 13);
}

TEST_F(ZrvShaderSourcesTest, channelsPastTheSixteenUnitsOfAPassGetNoSampler) {
  // Twenty channels exceed the sixteen units in every case. The bound counts are 16 on a material,
  // 16 - 1 = 15 beside the scene, and 16 - 1 - 1 = 14 beside the scene and the depth.
  for (int index = 0; index < 20; ++index) shader.addChannel("c" + std::to_string(index), "Screen", "", "");
  const struct {
    const char* target;
    bool depth;
    std::size_t bound;
    const char* lastSampler;
    const char* firstLeftOut;
  } cases[] = {
      {"Material", false, 16, "SAMPLER2D(c15, 15);\n", "c16"},
      {"Screen", false, 15, "SAMPLER2D(c14, 15);\n", "c15"},
      {"Screen", true, 14, "SAMPLER2D(c13, 14);\nSAMPLER2D(depthTexture, 15);\n", "c14"},
  };
  // The cases share one shader and run in order. The depth statement comes in with the last case
  // only, so the two before it are counted without a depth sampler.
  for (const auto& c : cases) {
    shader.setTarget(c.target);
    shader.beginPixel();
    if (c.depth) shader.addStatement("float d = zrvSampleDepth(uv);");
    EXPECT_EQ(shader.boundChannelCount(), c.bound) << c.target << c.depth;
    const std::string pixel =
        shader.isMaterialTarget() ? shader.assemblePixelSource() : shader.assembleScreenPixelSource();
    EXPECT_THAT(pixel, HasSubstr(c.lastSampler)) << c.target << c.depth;
    EXPECT_THAT(pixel, Not(HasSubstr(std::string("SAMPLER2D(") + c.firstLeftOut + ","))) << c.target << c.depth;
    // Whatever the split, the names fill the pass exactly: 16 channels, 1 + 15, or 1 + 14 + 1.
    EXPECT_EQ(shader.samplerNames().size(), 16u) << c.target << c.depth;
  }
  // Reads the state the last case left behind, where the depth sits on the last of units 0 to 15.
  EXPECT_EQ(shader.depthTextureUnit(), 15);
}

TEST_F(ZrvShaderSourcesTest, aScreenShaderWithoutDepthDeclaresNoDepthSamplerButAllScreenUniforms) {
  shader.setTarget("Screen");
  const std::string screen = shader.assembleScreenPixelSource();
  EXPECT_THAT(screen, Not(HasSubstr("depthTexture")));
  EXPECT_THAT(screen, Not(HasSubstr("zrvSampleDepth")));
  EXPECT_THAT(screen, Not(HasSubstr("zrvDepthRangeWeight")));
  EXPECT_THAT(screen, HasSubstr("uniform float zrvNearClip;\nuniform float zrvFarClip;\nuniform float zrvDepthRange;\n"
                                "uniform mat4 invViewProj;\n)\n"));
}

TEST_F(ZrvShaderSourcesTest, userFunctionsStandInBothMaterialStagesAndTheBodiesInTheirOwn) {
  // A function's text goes between the built-in helpers and the main entry, in the vertex and
  // pixel source alike, so either body may call it.
  shader.beginFunction("float twice(float x)");
  shader.addStatement("return 2.0 * x;");
  shader.endFunction();
  shader.beginVertex();
  shader.addStatement("position.y += 1.0;");
  shader.beginPixel();
  shader.addStatement("outColor = vec4(twice(0.25));");
  const std::string vertex = shader.assembleVertexSource();
  const std::string pixel = shader.assemblePixelSource();
  for (const std::string& source : {vertex, pixel}) {
    EXPECT_THAT(source, HasSubstr("float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }\n"
                                  "float twice(float x) {\n    return 2.0 * x;\n}\nMAIN_PARAMETERS\n"));
  }
  // Comparing everything between two generated lines, not just searching for the statement, also
  // proves that the pixel statement didn't slip into the vertex body.
  EXPECT_THAT(between(vertex, "    vec2 mouse = zrvMouse.xy;\n", "    vUv = uv;"), "    position.y += 1.0;\n");
  EXPECT_THAT(between(pixel, "vec4 outColor = vec4(0.0, 0.0, 0.0, 1.0);\n", "    gl_FragColor"),
              "    outColor = vec4(twice(0.25));\n");
  EXPECT_THAT(shader.assembleScreenVertexSource(), Not(HasSubstr("twice")));
}

}  // namespace
