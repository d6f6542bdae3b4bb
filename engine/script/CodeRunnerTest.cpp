#include "engine/script/CodeRunner.h"

#include "engine/script/GeneratorTestFixture.h"

#include <lua.hpp>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class CodeRunnerTest : public GeneratorTest {};

}  // namespace

TEST_F(CodeRunnerTest, aRunnerNeedsTheGenerator) {
  probe.reset();
  parser.reset();
  EXPECT_THROW(CodeRunner runner, std::runtime_error);
}

TEST_F(CodeRunnerTest, checksCompileWithoutRunning) {
  CodeRunner runner;
  EXPECT_TRUE(runner.validateScript("ran = true"));
  EXPECT_EQ(runner.getLastValidationError(), "");
  EXPECT_FALSE(runner.validateScript("x = = 1"));
  EXPECT_EQ(runner.getLastValidationError(), "[string \"x = = 1\"]:1: unexpected symbol near '='");
  EXPECT_TRUE(runner.validateScript("return 1"));
  EXPECT_EQ(runner.getLastValidationError(), "");
  EXPECT_EQ(lua_gettop(engine->getLua()), 0);
}

TEST_F(CodeRunnerTest, precompiledChunksAreRefused) {
  CodeRunner runner;
  EXPECT_FALSE(runner.validateScript("\x1bLua\x54"));
  EXPECT_NE(runner.getLastValidationError().find("binary chunk"), std::string::npos);
}

TEST_F(CodeRunnerTest, withoutAnEngineEverythingPasses) {
  engine.reset();
  CodeRunner runner;
  EXPECT_TRUE(runner.validateScript("x = = 1"));
}
