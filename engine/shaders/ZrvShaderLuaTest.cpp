/*
 * Drives shaders and their manager from Lua scripts and checks the outcome on the C++ objects.
 * SetUp binds both types to a fresh Lua state and leaves a global 'shader' with five parameters,
 * which run() changes and evaluate() reads back. That shader is not initialised yet, so tests that
 * look it up through the manager call shader:init() first. The manager is shared by the whole
 * process, which is why TearDown drops the shader and then clears it.
 */
#include "engine/shaders/ZrvShader.h"

#include "engine/script/binding/LuaBinding.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "testing/LogRecorder.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ZrvShaderLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LuaState::openLibraries(lua, {LuaLibrary::Base});
    ZrvShader::initLua(lua);
    ZrvShaderManager::initLua(lua);
    LuaTable::globals(lua).set("shaderManager", ZrvShaderManager::getInstance());
    // The parameter 'name' collides with the property of that name, which the test of members
    // against parameters relies on.
    run("shader = ZrvShader.new()\n"
        "shader.name = 'Lit'\n"
        "shader:addParam('brightness', 'float', '1')\n"
        "shader:addParam('enabled', 'int', '0')\n"
        "shader:addParam('tint', 'vec3', '1,0,0')\n"
        "shader:addParam('name', 'float', '5')\n"
        "shader:addParam('glow', 'color', '0xff0000')\n");
  }
  void TearDown() override {
    // The collection destroys the shader while the Lua state is still open, before the manager is
    // cleared.
    run("shader = nil collectgarbage()");
    ZrvShaderManager::getInstance()->clear();
  }
  void run(const std::string& code) {
    const LuaCallResult result = LuaState::run(lua, code);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(result.ok) << code << ": " << result.error;
  }
  LuaValue evaluate(const std::string& expression) {
    const LuaCallResult result = LuaState::run(lua, "return " + expression);
    EXPECT_TRUE(result.ok) << expression << ": " << result.error;
    // A failed script, or one without a result, gives nil, so callers can still convert or test
    // it.
    return result.ok && !result.values.empty() ? result.values[0] : LuaValue();
  }
  // The parameter must have been added to the shader, since its definition is read without a null
  // check.
  std::string valueOf(const std::string& param) { return shader()->findParam(param)->value; }
  ZrvShader* shader() { return evaluate("shader").as<ZrvShader*>(); }

  // Declared before the Lua state and so destroyed after it: the log is still there while closing
  // the state destroys shaders.
  TestLogManager log;
  LuaState lua;
};

TEST_F(ZrvShaderLuaTest, parametersAreFieldsReadAsNumbersWhenTheirTextIsOne) {
  run("shader.brightness = 2");
  EXPECT_EQ(valueOf("brightness"), "2");
  EXPECT_EQ(evaluate("shader.brightness").as<double>(), 2.0);
  run("shader.brightness = 1/3");
  EXPECT_EQ(valueOf("brightness"), "0.333333");
  run("shader.brightness = 1234567");
  // Seven digits do not fit into the six that are kept, so the text takes the exponent form and
  // would read back as 1234570.
  EXPECT_EQ(valueOf("brightness"), "1.23457e+06");
  EXPECT_EQ(evaluate("shader.tint").as<std::string>(), "1,0,0");
  EXPECT_EQ(evaluate("shader.glow").as<std::string>(), "0xff0000");
  EXPECT_TRUE(evaluate("shader.missing").isNil());
}

TEST_F(ZrvShaderLuaTest, booleansAndTextsBecomeValueTextsAndOtherValuesDoNothing) {
  run("shader.enabled = true");
  EXPECT_EQ(valueOf("enabled"), "1");
  // Neither a table nor nil has a value text, so both assignments are passed over without an error
  // and the first value stays.
  run("shader.tint = {1, 0, 0}");
  run("shader.tint = nil");
  EXPECT_EQ(valueOf("tint"), "1,0,0");
  run("shader.tint = '0.2,0.4,1'");
  EXPECT_EQ(valueOf("tint"), "0.2,0.4,1");
  // Writing an unknown field is warned about with the shader's name; the script itself runs on.
  run("shader.missing = 1");
  EXPECT_TRUE(log.recorder().contains("ZrvShader [Lit] SetShaderParam: unknown param 'missing'"));
}

TEST_F(ZrvShaderLuaTest, membersWinOverParametersOfTheSameName) {
  run("shader.name = 'Other'");
  EXPECT_EQ(shader()->getName(), "Other");
  // The assignment went to the property, so the parameter of the same name still has its value
  // from SetUp.
  EXPECT_EQ(valueOf("name"), "5");
  EXPECT_TRUE(evaluate("shader:getNode()").isNil());
  // The property accepts the write but goes on reading as false.
  run("shader.gizmoEnabled = 1");
  EXPECT_FALSE(evaluate("shader.gizmoEnabled").as<bool>());
}

TEST_F(ZrvShaderLuaTest, settingsAreTypedProperties) {
  run("shader.visible = 0 shader.textureWidth = 64.5 shader.target = 'Screen' shader.depthWrite = 1");
  EXPECT_EQ(shader()->getVisible(), 0);
  EXPECT_FLOAT_EQ(shader()->getTextureWidth(), 64.5f);
  EXPECT_FALSE(shader()->isMaterialTarget());
  EXPECT_EQ(shader()->getDepthWrite(), 1);
  // The property is an integer and 0.5 has no integer form, so the script fails instead of
  // rounding.
  EXPECT_FALSE(LuaState::run(lua, "shader.visible = 0.5").ok);
}

TEST_F(ZrvShaderLuaTest, scriptsReachTheManagerThroughItsTwoMethods) {
  run("shader:init()");
  run("shaderManager:setParam('Lit', 'brightness', '4')");
  EXPECT_EQ(valueOf("brightness"), "4");
  run("shaderManager:setParam('Nope', 'tint', '1')");
  EXPECT_TRUE(log.recorder().contains("ZrvShaderManager setParam: unknown shader 'Nope'"));
  // The list is kept exactly as written, although 'Glow' names no shader here.
  run("shaderManager:setMaterialShaders('Floor', 'Lit, Glow')");
  EXPECT_EQ(ZrvShaderManager::getInstance()->getMaterialShaders("Floor"), "Lit, Glow");
  run("shaderManager:setMaterialShaders('Floor', '')");
  EXPECT_EQ(ZrvShaderManager::getInstance()->getMaterialShaders("Floor"), "");
}

TEST_F(ZrvShaderLuaTest, aCollectedShaderLeavesTheRegistry) {
  run("shader:init()");
  EXPECT_NE(ZrvShaderManager::getInstance()->getShaderByName("Lit"), nullptr);
  // Setting the global to nil is not enough; the collection runs the destructor, which takes the
  // shader out of the registry.
  run("shader = nil collectgarbage()");
  EXPECT_EQ(ZrvShaderManager::getInstance()->getShaderByName("Lit"), nullptr);
  EXPECT_TRUE(ZrvShaderManager::getInstance()->getShaderOrder().empty());
}

}  // namespace
