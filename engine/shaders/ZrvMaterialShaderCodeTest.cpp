/*
 * Checks the layer code generation as text, without a window or a shader generator. The first
 * tests call buildLayerCode directly and compare whole blocks. The stage tests put layers into the
 * static registry, let a probe build two empty programs and run the stage on them, and then look
 * at the atoms by their execution order. The registry has to be filled before generate(), which
 * looks the material up by name, and these tests clear it at the end because it outlives them.
 */
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"

#include <OgreShaderFunction.h>
#include <OgreShaderFunctionAtom.h>
#include <OgreShaderProgram.h>
#include <OgreShaderProgramSet.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace Zorvane3D {

// The layer stage of one material's pass, on programs made here, with the
// bindings that parameter resolution would have left.
class MaterialShaderStageProbe {
 public:
  // Sets by hand what preAddToRenderState and resolveParameters would have set: the material's
  // name and the pixel output colour. The flags for built-ins stay false, so no coordinates, time
  // or viewport size are wired in.
  explicit MaterialShaderStageProbe(const std::string& material) {
    stage.materialName = material;
    programs.setCpuProgram(std::unique_ptr<Ogre::RTShader::Program>(new TestProgram(Ogre::GPT_VERTEX_PROGRAM)));
    programs.setCpuProgram(std::unique_ptr<Ogre::RTShader::Program>(new TestProgram(Ogre::GPT_FRAGMENT_PROGRAM)));
    stage.psOutColor = pixelMain()->resolveOutputParameter(Ogre::RTShader::Parameter::SPC_COLOR_DIFFUSE);
  }
  // A binding per parameter; `null` marks the ones whose uniform is missing.
  void bind(const std::vector<std::string>& names, const std::vector<bool>& null) {
    // Both lists must be equally long. The bindings run on across layers in declaration order,
    // because the stage pairs them with parameters by position.
    for (std::size_t i = 0; i < names.size(); ++i) {
      Ogre::RTShader::UniformParameterPtr uniform =
          null[i] ? nullptr
                  : programs.getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)
                        ->resolveParameter(Ogre::GCT_FLOAT1, -1, Ogre::GPV_GLOBAL, "zrvp_" + names[i]);
      stage.bindings.push_back({uniform, "Shader", names[i], "float"});
    }
  }
  void generate() { stage.addFunctionInvocations(&programs); }
  Ogre::RTShader::Function* pixelMain() { return programs.getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM)->getMain(); }
  // The code of every atom at `groupOrder`.
  std::string codeAt(int groupOrder) {
    // Assignments that the stage makes are atoms too, so the text at an order can be a plain copy
    // as well as a layer's block.
    std::ostringstream code;
    for (Ogre::RTShader::FunctionAtom* atom : pixelMain()->getAtomInstances()) {
      if (atom->getGroupExecutionOrder() == groupOrder) atom->writeSourceCode(code, "glsl");
    }
    return code.str();
  }
  // Gives 0 when the function has no atoms. After generate() the highest order is that of the
  // final copy back to the output colour.
  int lastGroupOrder() {
    int last = 0;
    for (Ogre::RTShader::FunctionAtom* atom : pixelMain()->getAtomInstances()) {
      last = std::max(last, atom->getGroupExecutionOrder());
    }
    return last;
  }

 private:
  // Opens the constructor of the generator's program class, so that the probe can make programs
  // itself.
  struct TestProgram : Ogre::RTShader::Program {
    explicit TestProgram(Ogre::GpuProgramType type) : Program(type) {}
  };
  // Makes the inherited setter public for the same purpose.
  struct TestProgramSet : Ogre::RTShader::ProgramSet {
    using ProgramSet::setCpuProgram;
  };
  TestProgramSet programs;
  ZrvMaterialShaderSubRenderState stage;
};

}  // namespace Zorvane3D

using namespace Zorvane3D;

namespace {

const std::string kColor = "zrvMaterialShaderColor";

// Pins the exact text, including the order of the lines and the threshold written with six
// decimals. The names for time and viewport are empty, and their flags are off as well.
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
  // In turn: everything used and named, time used but without a name, both viewport values used
  // without a name, and pixel size alone used although time has a name too. A line appears only
  // when both conditions hold.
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

// An empty body adds no line of its own, so the test follows the colour's declaration directly.
TEST(BuildLayerCode, putsTheDeclarationsBeforeTheColourAndAnEmptyBodyStraightBeforeTheTest) {
  ZrvMaterialShaderLayer layer;
  layer.alphaTest = true;
  EXPECT_EQ(buildLayerCode(layer, "c", "", "", "", "float a = zrvp_a;\n"),
            "{\nfloat a = zrvp_a;\nvec4 outColor = c;\nif (outColor.a < 0.500000) discard;\nc = outColor;\n}\n");
}

ZrvMaterialShaderLayer layerWith(const std::vector<std::string>& params) {
  ZrvMaterialShaderLayer layer;
  layer.shaderName = "Shader";
  for (const std::string& name : params) layer.params.push_back({name, "float"});
  return layer;
}

TEST(MaterialShaderStage, aMissingUniformDropsOnlyItsOwnDeclaration) {
  ZrvMaterialShaderSubRenderState::setMaterialShaders("StageTest", {layerWith({"a", "b"}), layerWith({"c"})});
  MaterialShaderStageProbe probe("StageTest");
  // The binding of b exists but has no uniform. It still holds index 1, so c in the second layer
  // finds its own at index 2.
  probe.bind({"a", "b", "c"}, {false, true, false});
  probe.generate();
  // The first layer's block is at 501, one after the capture at 500, and the second layer's is at
  // 502.
  const std::string first = probe.codeAt(501);
  EXPECT_NE(first.find("float a = zrvp_a"), std::string::npos) << first;
  EXPECT_EQ(first.find("float b ="), std::string::npos) << first;
  EXPECT_NE(probe.codeAt(502).find("float c = zrvp_c"), std::string::npos) << "the third pairs with the third binding";
  ZrvMaterialShaderSubRenderState::clearAllMaterialShaders();
}

TEST(MaterialShaderStage, nLayersWriteBackAtStage501PlusN) {
  for (const std::size_t count : {1u, 3u}) {
    // Default layers have no body and no parameters, yet each still produces a block that copies
    // the colour out and back.
    ZrvMaterialShaderSubRenderState::setMaterialShaders("StageTest", std::vector<ZrvMaterialShaderLayer>(count));
    MaterialShaderStageProbe probe("StageTest");
    probe.generate();
    // With one layer the block is at 501 and the final copy at 502. With three, the blocks fill
    // 501 to 503 and the copy is at 504.
    EXPECT_EQ(probe.lastGroupOrder(), 501 + static_cast<int>(count));
    EXPECT_NE(probe.codeAt(500 + static_cast<int>(count)).find("zrvMaterialShaderColor = outColor"), std::string::npos);
  }
  ZrvMaterialShaderSubRenderState::clearAllMaterialShaders();
}

TEST(MaterialShaderRegistry, storesCopiesAndTellsEmptyListsApart) {
  const std::string name = "RegistryTestMaterial";
  ZrvMaterialShaderSubRenderState::setMaterialShaders(name, {});
  // The empty list is stored as an entry, but it does not count as having layers.
  EXPECT_FALSE(ZrvMaterialShaderSubRenderState::hasMaterialShaders(name));
  ZrvMaterialShaderLayer layer;
  layer.shaderName = "Tint";
  ZrvMaterialShaderSubRenderState::setMaterialShaders(name, {layer});
  // Changing the caller's layer after storing must not reach the registry, which still answers
  // "Tint" below.
  layer.shaderName = "Changed";
  EXPECT_TRUE(ZrvMaterialShaderSubRenderState::hasMaterialShaders(name));
  EXPECT_EQ(ZrvMaterialShaderSubRenderState::getMaterialShaders(name).at(0).shaderName, "Tint");
  ZrvMaterialShaderSubRenderState::clearAllMaterialShaders();
  EXPECT_EQ(ZrvMaterialShaderSubRenderState::materialShadersCount(), 0u);
}

}  // namespace
