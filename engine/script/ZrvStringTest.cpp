/*
 * Checks the string library from the script side: short Lua expressions run in a state prepared by
 * initLua, so argument conversion and error handling are tested along with the C++ functions.
 * Expressions that must hold go through expectAllHold; code that must fail, or whose result is
 * compared in C++, uses run directly. Each test gets its own state from the fixture, so globals
 * and patches from one do not reach another.
 */
#include "engine/script/ZrvString.h"

#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;

namespace {

// The libraries are opened before initLua, which extends the string table and the metatable shared
// by strings; in the other order there would be nothing to extend.
class ZrvStringTest : public ::testing::Test {
 protected:
  ZrvStringTest() {
    LuaState::openLibraries(lua, {LuaLibrary::Base, LuaLibrary::String, LuaLibrary::Table});
    ZrvString::initLua(lua);
  }

  LuaCallResult run(const std::string& code) { return LuaState::run(lua, code); }

  // ASSERT_TRUE returns from this helper alone, so an expression that raises an error skips the
  // rest of its list but not the rest of the test. A false one is noted and the next still runs.
  // values[0] is read only once the call is known to have succeeded.
  void expectAllHold(std::initializer_list<const char*> expressions) {
    for (const char* expression : expressions) {
      LuaCallResult result = run(std::string("return ") + expression);
      ASSERT_TRUE(result.ok) << expression << ": " << result.error;
      EXPECT_TRUE(result.values[0].as<bool>()) << expression;
    }
  }

  LuaState lua;
};

// The raw literals leave escapes to Lua, where "\200" is the byte with decimal value 200. next(t)
// == nil shows that a table is empty at index 0 too, which # would not. "%d" finds nothing in "a1"
// because match looks for plain text.
TEST_F(ZrvStringTest, positionsAndSearchesFollowTheLibraryRules) {
  expectAllHold({
      R"(String.charAt("hello", 0) == "h")",
      R"(String.charAt("hello", 5) == "")",
      R"(String.charAt("hello", -1) == "")",
      R"(String.charCodeAt("A", 0) == 65)",
      R"(String.charCodeAt("\200", 0) == 200)",
      R"(String.charCodeAt("A", 1) == 0)",
      R"(String.fromCharCode(65) == "A")",
      R"(String.fromCharCode(321) == "A")",
      R"(#String.fromCharCode(0) == 1 and String.fromCharCode(256) == "\0")",
      R"(String.fromCharCode(-1) == "\255")",
      R"(String.indexOf("banana", "an") == 1)",
      R"(String.indexOf("banana", "an", 2) == 3)",
      R"(String.indexOf("banana", "an", -5) == 1)",
      R"(String.indexOf("abc", "", 10) == 10)",
      R"(String.indexOf("", "") == 0)",
      R"(String.indexOf("", "a") == -1)",
      R"(String.indexOf("abc", "c", 3) == -1 and String.indexOf("abc", "bc", 2) == -1)",
      R"(String.lastIndexOf("banana", "an") == 3)",
      R"(String.lastIndexOf("abc", "") == 3)",
      R"(String.lastIndexOf("ab", "abc") == -1)",
      R"(String.match("hello", "ell")[0] == "ell")",
      R"(next(String.match("hello", "x")) == nil)",
      R"(next(String.match("hello", "")) == nil)",
      R"(next(String.match("a1", "%d")) == nil)",
  });
}

// The bytes \195\169 form one UTF-8 letter and must pass through toUpperCase unchanged.
// concat("only") holds because a missing argument arrives as nil and adds no text.
TEST_F(ZrvStringTest, editsFollowTheLibraryRules) {
  expectAllHold({
      R"(String.replace("a-b-c", "-", "+") == "a+b+c")",
      R"(String.replace("aaa", "aa", "b") == "ba")",
      R"(String.replace("abc", "", "x") == "abc")",
      R"(String.substr("hello", 1, 3) == "ell")",
      R"(String.substr("hello", -3, 2) == "ll")",
      R"(String.substr("hello", -30, 2) == "he")",
      R"(String.substr("hello", 1, 0) == "")",
      R"(String.substr("hello", 10, 2) == "")",
      R"(String.substring("hello", 1, 4) == "ell")",
      R"(String.substring("hello", 4, 1) == "ell")",
      R"(String.substring("hello", -2, 99) == "hello")",
      R"(String.toUpperCase("abc\195\169") == "ABC\195\169")",
      R"(String.toLowerCase("ABC-Z") == "abc-z")",
      R"(String.format("a\\nb") == "a\nb")",
      R"(String.concat("Score: ", 10) == "Score: 10")",
      R"(String.concat("x", 2.5) == "x2.5")",
      R"(String.concat(nil, true) == "true")",
      R"(String.concat({}, "x") == "x")",
      R"(String.concat("only") == "only")",
  });
}

// Lua's # and ipairs start at 1, so four pieces at 0 to 3 count as three. For the same reason join
// meets a nil at index 0 of an ordinary list such as {"a"}; it must not put a separator in front.
TEST_F(ZrvStringTest, splitAndJoinWorkFromIndexZero) {
  expectAllHold({
      R"((function() local t = String.split("a,b,,c", ",")
            return t[0] == "a" and t[1] == "b" and t[2] == "" and t[3] == "c" and #t == 3 end)())",
      R"((function() local n = 0 for _ in ipairs(String.split("a,b,,c", ",")) do n = n + 1 end
            return n == 3 end)())",
      R"((function() local t = String.split("a,", ",") return t[0] == "a" and t[1] == "" end)())",
      R"(String.split("", ",")[0] == "")",
      R"((function() local t = String.split("abc", "")
            return t[0] == "a" and t[1] == "b" and t[2] == "c" and t[3] == nil end)())",
      R"(next(String.split("", "")) == nil)",
      R"(String.split("a::b", "::")[1] == "b")",
      R"(String.join(String.split("x;y;z", ";"), "-") == "x-y-z")",
      R"(String.join({1, 2.5, true}, ",") == "1,2.5,true")",
      R"(String.join({"a"}) == "a")",
      R"(String.join({[1] = "a", [9] = "b"}, ",") == "a,b")",
      R"(String.join({[1] = "a", [10] = "b"}, ",") == "a")",
      R"(String.join({"a", {}, "b"}, ",") == "a,,b")",
      R"(String.join(setmetatable({}, {__index = function(t, i) if i < 3 then return i end end}), "+") == "0+1+2")",
  });
}

TEST_F(ZrvStringTest, joinOfATableThatAnswersEveryIndexEnds) {
  LuaCallResult result =
      run(R"(return #String.join(setmetatable({}, {__index = function() return "x" end})))");
  ASSERT_TRUE(result.ok) << result.error;
  // No nil ever comes, so the index limit ends the walk. With one byte per index and no separator,
  // the length is the number of indices visited, 1048576.
  EXPECT_EQ(result.values[0].as<LuaInteger>(), LuaInteger{1} << 20);
}

TEST_F(ZrvStringTest, joinPassesOnAnErrorOfTheTablesMetamethod) {
  LuaCallResult result =
      run(R"(return String.join(setmetatable({}, {__index = function() error("bad index") end})))");
  EXPECT_FALSE(result.ok);
  // Lua's error function puts the chunk name and line before the message, so the text is searched
  // for instead of compared whole.
  EXPECT_NE(result.error.find("bad index"), std::string::npos) << result.error;
}

// upper still works, so the patched lookup falls back to Lua's own methods. match on a string
// takes "%d" as a pattern and finds "1", where String.match finds nothing, so that name was not
// overwritten.
TEST_F(ZrvStringTest, stringsGainMethodsAndLength) {
  expectAllHold({
      R"(("hello").length == 5)",
      R"(("").length == 0)",
      R"(("hello"):upper() == "HELLO")",
      R"(("hello"):indexOf("l") == 2)",
      R"(("a,b"):split(",")[1] == "b")",
      R"(string.match == string.match and ("a1"):match("%d") == "1")",
      R"(string.format("%d", 5) == "5")",
      R"(string.charAt == String.charAt and string.join == String.join)",
  });
}

TEST_F(ZrvStringTest, registeringAgainDoesNotWrapLengthTwice) {
  // Keeps the patched __index in a Lua global. A second wrapping would install a new function, and
  // the comparison after initLua would fail.
  ASSERT_TRUE(run(R"(firstIndex = getmetatable("").__index)").ok);
  ZrvString::initLua(lua);
  expectAllHold({R"(getmetatable("").__index == firstIndex)", R"(("abc").length == 3)"});
}

TEST_F(ZrvStringTest, wrongArgumentTypesRaiseErrors) {
  // Nothing is converted silently: 1.0 is refused as a position although it is whole, and 5 is
  // refused as text, where Lua's own string functions would accept both. A missing separator and a
  // string in place of a table fail too.
  for (const char* code : {
           R"(String.charAt("abc", 1.0))",
           R"(String.indexOf(5, "5"))",
           R"(String.indexOf("abc", "b", 1.5))",
           R"(String.join("abc"))",
           R"(String.split("abc"))",
           R"(String.fromCharCode("A"))",
       }) {
    EXPECT_FALSE(run(code).ok) << code;
  }
}

TEST_F(ZrvStringTest, aNullStateIsIgnoredAndTheLibraryOfAStateStays) {
  // The null call returns before it touches anything, so the state set up by the fixture keeps its
  // library and length.
  ZrvString::initLua(nullptr);
  expectAllHold({R"(String.charAt("hello", 0) == "h")", R"(("hello").length == 5)"});
}

}  // namespace
