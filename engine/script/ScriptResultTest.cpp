#include "engine/script/ScriptResult.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

ScriptResult withLines(std::initializer_list<const char*> texts, const char* command = "Set", int offset = 120) {
  ScriptResult result;
  for (const char* text : texts) {
    result.lines.push_back({text, false, command, offset, ""});
    result.script += std::string(text) + "\n";
  }
  return result;
}

}  // namespace

TEST(ScriptResult, appendingAnEmptyChildAddsOneLineBreakAndNothingElse) {
  ScriptResult parent;
  parent += ScriptResult();
  EXPECT_EQ(parent.script, "\n");
  EXPECT_TRUE(parent.lines.empty());
  EXPECT_TRUE(parent.errors.empty());
  EXPECT_EQ(parent.yieldCount, 0);
}

TEST(ScriptResult, appendingJoinsTextsAndAddsYieldsAndCopiesEntriesUnchanged) {
  pugi::xml_document document;
  pugi::xml_node element = document.append_child("Set");
  ScriptResult parent = withLines({"a = 1"});
  parent.coroutineBody = "x\n";
  parent.yieldCount = 2;
  ScriptResult child = withLines({"b = 2"}, "If", 7);
  child.coroutineBody = "y\n";
  child.coroutineScript = "whole";
  child.yieldCount = 3;
  child.errors.emplace_back(element, "broken");
  child.codeBlocks.push_back({"code", "scene", "guid", 4});

  parent += child;
  EXPECT_EQ(parent.script, "a = 1\n\nb = 2\n");
  EXPECT_EQ(parent.coroutineBody, "x\ny\n");
  EXPECT_EQ(parent.coroutineScript, "whole");
  EXPECT_EQ(parent.yieldCount, 5);
  ASSERT_EQ(parent.lines.size(), 2u);
  EXPECT_EQ(parent.lines[1].commandName, "If");
  EXPECT_EQ(parent.lines[1].sourceOffset, 7);
  ASSERT_EQ(parent.errors.size(), 1u);
  EXPECT_EQ(parent.errors[0].message, "broken");
  ASSERT_EQ(parent.codeBlocks.size(), 1u);
  EXPECT_EQ(parent.codeBlocks[0].xmlId, 4);
}

TEST(ScriptResult, appendingAResultToItselfDoublesIt) {
  ScriptResult result = withLines({"a"});
  result.yieldCount = 1;
  result += result;
  EXPECT_EQ(result.script, "a\n\na\n");
  EXPECT_EQ(result.lines.size(), 2u);
  EXPECT_EQ(result.yieldCount, 2);
}

TEST(ScriptResult, rollbackOutOfRangeChangesNothingNotEvenTheText) {
  for (int count : {-1, 4}) {
    ScriptResult result = withLines({"a", "b", "c"});
    result.script = "untouched";
    result.rollback(count);
    EXPECT_EQ(result.script, "untouched") << count;
    EXPECT_EQ(result.lines.size(), 3u) << count;
  }
}

TEST(ScriptResult, rollbackKeepsTheFirstLinesAndRebuildsTheText) {
  ScriptResult result = withLines({"a", "b", "c"});
  result.script = "\nextra text";
  result.rollback(3);
  EXPECT_EQ(result.script, "a\nb\nc\n");
  result.rollback(1);
  EXPECT_EQ(result.script, "a\n");
  result.rollback(0);
  EXPECT_EQ(result.script, "");
  EXPECT_TRUE(result.lines.empty());
}

TEST(ScriptResult, commentingOutTurnsTheLastLinesIntoCommentsUnderAHeader) {
  ScriptResult result = withLines({"a = 1", "b = = 2", "c = 3", "d = 4"});
  result.commentOutLastNLines(3, "syntax error", "Set", 120);
  EXPECT_EQ(result.script,
            "a = 1\n"
            "-- [ERROR at Set:120] syntax error\n"
            "-- b = = 2\n"
            "-- c = 3\n"
            "-- d = 4\n");
  EXPECT_EQ(result.lines[0].errorText, "");
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(result.lines[i].errorText, "syntax error");
    EXPECT_FALSE(result.lines[i].flagged);
  }
}

TEST(ScriptResult, commentingOutMoreLinesThanThereAreOrNoneChangesNothing) {
  for (int count : {0, -2, 2}) {
    ScriptResult result = withLines({"a"});
    result.commentOutLastNLines(count, "e", "Set", 1);
    EXPECT_EQ(result.script, "a\n") << count;
  }
}

TEST(ScriptResult, aNegativeOffsetKeepsItsSignInTheHeader) {
  ScriptResult result = withLines({"if x then"});
  result.commentOutLastNLines(1, "e", "If", -1);
  EXPECT_EQ(result.script, "-- [ERROR at If:-1] e\n-- if x then\n");
}

TEST(ScriptResult, commentedCodeStaysCommentedAcrossCarriageReturns) {
  // Lua ends a comment at a carriage return too.
  ScriptResult result = withLines({"a = 1\rb = = 2"});
  result.commentOutLastNLines(1, "line one\nline two", "Set", 3);
  EXPECT_EQ(result.script, "-- [ERROR at Set:3] line one line two\n-- a = 1\r-- b = = 2\n");
}

TEST(ScriptResult, coroutineBlocksEndInAYieldEach) {
  ScriptResult result;
  result.addCoroutineBlock("a = 1");
  result.addCoroutineBlock("b = 2\n");
  EXPECT_EQ(result.coroutineBody, "a = 1\ncoroutine.yield()\nb = 2\n\ncoroutine.yield()\n");
  EXPECT_EQ(result.yieldCount, 2);
}

TEST(ScriptResult, aCommentedCoroutineBlockStillCountsAsAYield) {
  ScriptResult result;
  result.addCommentedCoroutineBlock("a = = 1\n\nb = 2\n", "bad", "Set");
  EXPECT_EQ(result.coroutineBody,
            "-- [VALIDATION ERROR in Set]: bad\n"
            "-- a = = 1\n"
            "-- \n"
            "-- b = 2\n"
            "coroutine.yield()\n");
  EXPECT_EQ(result.yieldCount, 1);

  ScriptResult empty;
  empty.addCommentedCoroutineBlock("", "empty", "If");
  EXPECT_EQ(empty.coroutineBody, "-- [VALIDATION ERROR in If]: empty\ncoroutine.yield()\n");
  EXPECT_EQ(empty.yieldCount, 1);
}

TEST(ScriptError, takesTheElementOffsetWhenCreated) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string("<Root><Set var=\"x\"/></Root>"));
  pugi::xml_node parsed = document.child("Root").child("Set");
  EXPECT_EQ(ScriptError(parsed, "m").sourceOffset, 7);
  pugi::xml_node added = document.child("Root").append_child("If");
  const ScriptError error(added, "unknown offset");
  EXPECT_LT(error.sourceOffset, 0);
  EXPECT_EQ(error.message, "unknown offset");
  EXPECT_EQ(error.node, added);
}
