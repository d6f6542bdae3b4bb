/*
 * Pins the exact output of the Lua text helpers, mostly as tables of input and expected result,
 * with a failing row's input printed. The helpers are static and keep no state a test could alter,
 * so the tests do not depend on one another or on their order.
 */
#include "engine/script/ScriptUtils.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

// The check is a list of forbidden characters, not an identifier test, so a leading digit, a tab,
// a colon and non-ASCII bytes pass.
TEST(ScriptUtils, aNameIsValidUnlessItHoldsAForbiddenCharacter) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},     {"speed", true},  {"a:b", true},  {"a=b", true},  {"1abc", true},    {"a\tb", true},
      {"a-b", false}, {"a.b", false},   {"a b", false}, {"a,b", false}, {"a\"b", false},   {"a'b", false},
      {"a%b", false}, {"a?b", false},   {"a|b", false}, {"a`b", false}, {"caf\xC3\xA9", true}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(ScriptUtils::isValidVarName(text), valid) << text;
}

// Empty parts pass because the empty text is a valid name. "a b" fails on its space before it is
// split, "a.-b" on its second part.
TEST(ScriptUtils, aDottedNameIsValidWhenEveryPartIs) {
  const std::pair<const char*, bool> cases[] = {
      {"a.b.c", true}, {"a b", false}, {"a.-b", false}, {"a..b", true}, {".a.", true}, {"", true}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(ScriptUtils::isValidVarNameExpresion(text), valid) << text;
}

TEST(ScriptUtils, paramSplitCutsAtBreakCharactersOutsideQuotes) {
  using Tokens = std::vector<std::string>;
  // The empty token stands between + and (, which follow each other directly.
  EXPECT_EQ(ScriptUtils::paramSplit("a+(b,c)"), (Tokens{"a", "+", "", "(", "b", ",", "c", ")"}));
  // The comma inside the quotes does not cut, and each quote comes back with a backslash before
  // it.
  EXPECT_EQ(ScriptUtils::paramSplit("f(\"x,y\")"), (Tokens{"f", "(", "\\\"x,y\\\"", ")"}));
  EXPECT_EQ(ScriptUtils::paramSplit("a*-b"), (Tokens{"a", "*", "", "-", "b"}));
  EXPECT_EQ(ScriptUtils::paramSplit("a+"), (Tokens{"a", "+"}));
  EXPECT_EQ(ScriptUtils::paramSplit("a\\b c/d"), (Tokens{"a\\\\b c/d"}));
  EXPECT_TRUE(ScriptUtils::paramSplit("").empty());
}

TEST(ScriptUtils, reservedWordsAreExactAndCaseSensitive) {
  EXPECT_TRUE(ScriptUtils::isLuaReservedKeyword("goto"));
  EXPECT_TRUE(ScriptUtils::isLuaReservedKeyword("end"));
  EXPECT_FALSE(ScriptUtils::isLuaReservedKeyword("End"));
  EXPECT_FALSE(ScriptUtils::isLuaReservedKeyword("continue"));
}

TEST(ScriptUtils, formatStringValueEscapesSoTheProgramSeesTheText) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                        {"Start", "Start"},
                                                        {"Bob's", "Bob\\'s"},
                                                        {"a\\b", "a\\\\b"},
                                                        {"say \"hi\"", "say \\\"hi\\\""},
                                                        {"two\nlines\r", "two\\nlines\\r"}};
  for (const auto& [text, escaped] : cases) EXPECT_EQ(ScriptUtils::formatStringValue(text), escaped) << text;
}

TEST(ScriptUtils, memberAccessUsesADotOnlyForPlainNames) {
  EXPECT_EQ(ScriptUtils::luaMemberAccess("speed"), ".speed");
  EXPECT_EQ(ScriptUtils::luaMemberAccess(""), ".");
  EXPECT_EQ(ScriptUtils::luaMemberAccess("end"), "[\"end\"]");
  EXPECT_EQ(ScriptUtils::luaMemberAccess("my speed"), "[\"my speed\"]");
  EXPECT_EQ(ScriptUtils::luaMemberAccess("it's"), "[\"it\\'s\"]");
}

// The test of taken names is case-sensitive: engine gains an underscore, Engine does not. The Zrv
// rows mark the edge of the reserved prefix: ZrvCube and ZrvLater are taken, while Zrv alone and
// Zrvlike, with a small letter next, stay as they are.
TEST(ScriptUtils, aGlobalNameNeverReplacesAWordOrGlobalTheGameReliesOn) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"boom", "boom"},         {"end", "end_"},           {"engine", "engine_"},     {"safeCall", "safeCall_"},
      {"main", "main_"},        {"print", "print_"},       {"string", "string_"},     {"ZrvCube", "ZrvCube_"},
      {"ZrvLater", "ZrvLater_"}, {"Zrv", "Zrv"},           {"Zrvlike", "Zrvlike"},    {"Engine", "Engine"},
      {"my timer", "my_timer"}, {"2nd", "_2nd"},           {"", "_"},
  };
  for (const auto& row : cases) EXPECT_EQ(ScriptUtils::luaGlobalName(row.text), row.name) << row.text;
}
