#include "engine/script/LuaChunkCheck.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/ScriptText.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

// The generator's check compiles on a state of its own: the script compiler
// runs it without any engine.
TEST(LuaChunkCheck, checksWithoutAnEngine) {
  ASSERT_EQ(Zorvane3DEngine::getEngine(), nullptr);
  LuaChunkCheck check;
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"ok = 1", ""}, Case{"x = = 1", "[string \"x = = 1\"]:1: unexpected symbol near '='"},
                        Case{"\x1bLua\x54", "attempt to load a binary chunk (mode is 't')"}, Case{"", ""}}) {
    EXPECT_EQ(check.validateScript(c.text), std::string(c.error).empty()) << c.text;
    EXPECT_NE(check.getLastValidationError().find(c.error), std::string::npos) << c.text;
  }
}

TEST(LuaChunkCheck, aGeneratedTextLeavesOutItsCheckedChildrenAndNumbersLinesAsTheWhole) {
  LuaChunkCheck check;
  ScriptText child("if broken then\n");
  child.markChecked();
  ScriptText parent("a = 1\n");
  parent.append(std::move(child));
  parent += "b = = 2\n";
  EXPECT_FALSE(check.validateGenerated(parent));
  EXPECT_NE(check.getLastValidationError().find(":3: unexpected symbol near '='"), std::string::npos)
      << check.getLastValidationError();
}
