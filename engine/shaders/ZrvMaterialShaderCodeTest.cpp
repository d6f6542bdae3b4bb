#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

const std::string kColor = "zrvMaterialShaderColor";

TEST(BuildLayerCode, writesTheWorkedExampleLineByLine) {
  ZrvMaterialShaderLayer layer;
  layer.usesUv = true;
  layer.alphaTest = true;
  layer.pixelBody = "outColor.rgb *= 0.5;\n";
  EXPECT_EQ(buildLayerCode(layer, kColor, "zrvMaterialShaderUv", "", "", ""),
            "{\n"
            "vec2 uv = zrvMaterialShaderUv;\n"
            "vec4 outColor = zrvMaterialShaderColor;\n"
            "outColor.rgb *= 0.5;\n"
            "if (outColor.a < 0.500000) discard;\n"
            "zrvMaterialShaderColor = outColor;\n"
            "}\n");
}

TEST(BuildLayerCode, writesEachBuiltInOnlyWhenUsedAndNamed) {
  struct Case {
    bool time, resolution, pixelSize;
    std::string timeName, viewportName, expected;
  };
  const Case cases[] = {
      {true, true, true, "t", "vp", "float time = t;\nvec2 resolution = vp.xy;\nvec2 pixelSize = vp.zw;\n"},
      {true, false, false, "", "vp", ""},
      {false, true, true, "t", "", ""},
      {false, false, true, "t", "vp", "vec2 pixelSize = vp.zw;\n"},
  };
  for (const Case& c : cases) {
    ZrvMaterialShaderLayer layer;
    layer.usesTime = c.time;
    layer.usesResolution = c.resolution;
    layer.usesPixelSize = c.pixelSize;
    EXPECT_EQ(buildLayerCode(layer, "c", "", c.timeName, c.viewportName, ""),
              "{\n" + c.expected + "vec4 outColor = c;\nc = outColor;\n}\n")
        << c.timeName << "/" << c.viewportName;
  }
}

TEST(BuildLayerCode, putsTheDeclarationsBeforeTheColourAndAnEmptyBodyStraightBeforeTheTest) {
  ZrvMaterialShaderLayer layer;
  layer.alphaTest = true;
  EXPECT_EQ(buildLayerCode(layer, "c", "", "", "", "float a = zrvp_a;\n"),
            "{\nfloat a = zrvp_a;\nvec4 outColor = c;\nif (outColor.a < 0.500000) discard;\nc = outColor;\n}\n");
}

TEST(MaterialShaderRegistry, storesCopiesAndTellsEmptyListsApart) {
  const std::string name = "RegistryTestMaterial";
  ZrvMaterialShaderSubRenderState::setMaterialShaders(name, {});
  EXPECT_FALSE(ZrvMaterialShaderSubRenderState::hasMaterialShaders(name));
  ZrvMaterialShaderLayer layer;
  layer.shaderName = "Tint";
  ZrvMaterialShaderSubRenderState::setMaterialShaders(name, {layer});
  layer.shaderName = "Changed";
  EXPECT_TRUE(ZrvMaterialShaderSubRenderState::hasMaterialShaders(name));
  EXPECT_EQ(ZrvMaterialShaderSubRenderState::getMaterialShaders(name).at(0).shaderName, "Tint");
  ZrvMaterialShaderSubRenderState::clearAllMaterialShaders();
  EXPECT_EQ(ZrvMaterialShaderSubRenderState::materialShadersCount(), 0u);
}

}  // namespace
