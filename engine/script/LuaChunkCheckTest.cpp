/*
 * Exercises the compile check on plain texts, on a generated text holding a child already checked,
 * and on the splitting of Lua's messages. Each test makes its own checker or calls the static
 * splitter, so no result carries over from one test to the next.
 */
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
  // The third text opens with the signature of precompiled Lua; a check that takes source text
  // only must refuse it by its mode.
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

TEST(LuaChunkCheck, aMessageSplitsIntoTheLineItNamesAndWhatTheUserReads) {
  struct Case {
    const char* message;
    long long line;
    const char* text;
  };
  // Without digits and a colon after "]:", the line is 0 and the message stays whole.
  for (const Case& c : {Case{"[string \"x = = 1\"]:3: unexpected symbol near '='", 3, "unexpected symbol near '='"},
                        Case{"[string \"...\"]:12: malformed number near '20.00x'", 12,
                             "malformed number near '20.00x'"},
                        Case{"[string \"a\"]:x: no line", 0, "[string \"a\"]:x: no line"},
                        Case{"[string \"a", 0, "[string \"a"}, Case{"C stack overflow", 0, "C stack overflow"}}) {
    const LuaChunkCheck::Message split = LuaChunkCheck::splitMessage(c.message);
    EXPECT_EQ(split.line, c.line) << c.message;
    EXPECT_EQ(split.text, c.text) << c.message;
  }
}
