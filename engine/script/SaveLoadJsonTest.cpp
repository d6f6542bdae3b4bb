/*
 * Checks both directions of the conversion: the choice between array and object, reads through
 * metamethods, refused keys, number subtypes, the nesting limit and the stack height after a
 * failure. The fixture's toJson evaluates a Lua expression and converts its result, while
 * checkInLua converts JSON and lets a Lua snippet judge it. Tables of cases name the failing input
 * in the assertion message.
 */
#include "engine/script/SaveLoadJson.h"

#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace Zorvane3D {
namespace {

using nlohmann::json;

class SaveLoadJsonTest : public ::testing::Test {
 protected:
  // The cases need print, next and setmetatable from the base library and coroutine.create for a
  // thread value.
  SaveLoadJsonTest() { LuaState::openLibraries(lua, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::Table}); }

  // The JSON form of the value a Lua expression gives.
  json toJson(const std::string& expression) {
    LuaCallResult result = LuaState::run(lua, "return " + expression);
    EXPECT_TRUE(result) << result.error;
    // Takes the pushed value off again, also when solToJson throws, which the stack height test
    // depends on.
    LuaStackGuard guard(lua);
    result.values.at(0).push(lua);
    return SaveLoadJson::solToJson(lua, -1);
  }

  // Runs `check` (a Lua function body seeing the converted value as `v`).
  bool checkInLua(const json& value, const std::string& check) {
    LuaStackGuard guard(lua);
    SaveLoadJson::jsonToSol(lua, value);
    LuaValue converted(lua, -1);
    // The converted value arrives as the chunk's vararg, which the prefix binds to `v`.
    LuaFunction function = LuaState::load(lua, "local v = ... " + check);
    LuaCallResult result = function.call(converted);
    EXPECT_TRUE(result) << result.error;
    return result && result.values.at(0).as<bool>();
  }

  // Puts all openings before all closings: three levels of "[" and "]" give "[[[]]]".
  static std::string nested(int levels, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  }

  LuaState lua;
};

TEST_F(SaveLoadJsonTest, LuaValuesTakeTheirJsonForms) {
  // The expected side is the dumped text, so "2.0" and "2" differ and a lost float subtype shows.
  // Infinity and NaN appear as null because the JSON library dumps non-finite numbers that way.
  const struct {
    const char* lua;
    const char* json;
  } cases[] = {
      {"nil", "null"},
      {"true", "true"},
      {"7", "7"},
      {"7.5", "7.5"},
      {"2.0", "2.0"},
      {"1/0", "null"},
      {"0/0", "null"},
      {"'h\\u{e9}llo'", "\"h\xc3\xa9llo\""},
      {"{10, 20, 30}", "[10,20,30]"},
      {"{}", "{}"},
      {"{[1] = 'a', [3] = 'c'}", "[\"a\",null]"},
      {"{[0] = 'z', [1] = 'a'}", "[\"a\",null]"},
      {"{[1.5] = 'x'}", "[null]"},
      {"{1, 2, x = 3}", "{\"1.000000\":1,\"2.000000\":2,\"x\":3}"},
      {"{[2.5] = 'a', k = 'b'}", "{\"2.500000\":\"a\",\"k\":\"b\"}"},
      {"{a = {1, {b = true}}}", "{\"a\":[1,{\"b\":true}]}"},
      {"print", "null"},
      {"coroutine.create(print)", "null"},
  };
  for (const auto& c : cases) {
    // The strict handler throws on invalid UTF-8 instead of replacing the bytes.
    EXPECT_EQ(toJson(c.lua).dump(-1, ' ', false, json::error_handler_t::strict), c.json) << c.lua;
  }
}

TEST_F(SaveLoadJsonTest, ArrayElementsAreReadThroughMetamethods) {
  // Both indices exist, so __index is not asked and the stored false is kept.
  EXPECT_EQ(toJson("setmetatable({[1] = 'a', [2] = false}, {__index = function(t, i) return i * 10 end})").dump(),
            "[\"a\",false]");
  // Two pairs mean that indices 1 and 2 are read. Neither exists, so __index answers 10 and 20,
  // and the values at 5 and 6 do not appear.
  EXPECT_EQ(toJson("setmetatable({[5] = 'e', [6] = 'f'}, {__index = function(t, i) return i * 10 end})").dump(),
            "[10,20]");
}

TEST_F(SaveLoadJsonTest, ObjectKeyThatIsNeitherStringNorNumberIsRefused) {
  // One key that is not a number sends the table down the object path, where the boolean or table
  // key throws.
  for (const char* value : {"{[true] = 1, x = 2}", "{[true] = 1}", "{[{}] = 1}"}) {
    EXPECT_THROW(toJson(value), std::runtime_error) << value;
  }
}

TEST_F(SaveLoadJsonTest, TableThatContainsItselfIsRefusedAndTheStackIsKept) {
  const int top = lua_gettop(lua);
  // The string key `self` takes this cycle through the object branch; the next one runs through
  // nested arrays. Both end at the depth limit.
  EXPECT_THROW(toJson("(function() local t = {} t.self = t return t end)()"), std::runtime_error);
  EXPECT_THROW(toJson("(function() local t = {} t[1] = {t} return t end)()"), std::runtime_error);
  EXPECT_EQ(lua_gettop(lua), top);
}

TEST_F(SaveLoadJsonTest, LuaNestingUpToTheLimitConverts) {
  // Builds n tables in all: the first one, then n - 1 wrapped around it.
  const std::string deepest = "(function(n) local t = {} for i = 2, n do t = {t} end return t end)";
  // The innermost table is empty and dumps as "{}", so it is inserted in the middle of 99 bracket
  // pairs; with three tables the text would be "[[{}]]".
  EXPECT_EQ(toJson(deepest + "(" + std::to_string(SaveLoadJson::kMaxDepth) + ")").dump(),
            nested(SaveLoadJson::kMaxDepth - 1, "[", "]").replace(SaveLoadJson::kMaxDepth - 1, 0, "{}"));
  EXPECT_THROW(toJson(deepest + "(" + std::to_string(SaveLoadJson::kMaxDepth + 1) + ")"), std::runtime_error);
}

TEST_F(SaveLoadJsonTest, JsonValuesTakeTheirLuaForms) {
  // The second next call shows that the null member left no key behind. The largest unsigned
  // 64-bit value wraps to -1.
  const struct {
    const char* json;
    const char* check;
  } cases[] = {
      {"7", "return v == 7"},
      {"\"x\"", "return v == 'x'"},
      {"false", "return v == false"},
      {"null", "return v == nil"},
      {"[10,20,30]", "return #v == 3 and v[1] == 10 and v[3] == 30"},
      {"[\"a\",null,\"c\"]", "return v[1] == 'a' and v[2] == nil and v[3] == 'c'"},
      {"{\"a\":null,\"b\":1}", "return next(v) == 'b' and next(v, 'b') == nil"},
      {"{\"1.000000\":1,\"x\":{\"y\":[true]}}", "return v['1.000000'] == 1 and v[1] == nil and v.x.y[1] == true"},
      {"{}", "return type(v) == 'table' and next(v) == nil"},
      {"18446744073709551615", "return v == -1"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(checkInLua(json::parse(c.json), c.check)) << c.json;
  }
}

TEST_F(SaveLoadJsonTest, JsonNumbersKeepTheirSubtype) {
  LuaStackGuard guard(lua);
  // The parser stores 7 as unsigned, so this also covers that branch of pushLua.
  SaveLoadJson::jsonToSol(lua, json::parse("[7, 2.0, 7.5]"));
  LuaTable table(lua, -1);
  EXPECT_EQ(table.get(1).type(), LuaType::Integer);
  EXPECT_EQ(table.get(2).type(), LuaType::Float);
  EXPECT_EQ(table.get(3).type(), LuaType::Float);
}

TEST_F(SaveLoadJsonTest, JsonDeeperThanTheLimitIsRefusedAndTheStackIsKept) {
  const int top = lua_gettop(lua);
  SaveLoadJson::jsonToSol(lua, json::parse(nested(SaveLoadJson::kMaxDepth, "[", "]")));
  ASSERT_EQ(lua_gettop(lua), top + 1);
  int depth = 0;
  // Replaces each table by its first element until a non-table is left, so the count is the number
  // of nested tables.
  for (; lua_istable(lua, -1); ++depth) {
    lua_rawgeti(lua, -1, 1);
    lua_remove(lua, -2);
  }
  EXPECT_EQ(depth, SaveLoadJson::kMaxDepth) << "the limit itself is taken whole";
  lua_settop(lua, top);
  // The object around 100 arrays makes 101 levels, which shows that objects and arrays share one
  // count.
  for (const std::string& text : {nested(SaveLoadJson::kMaxDepth + 1, "[", "]"),
                                  "{\"a\":" + nested(SaveLoadJson::kMaxDepth, "[", "]") + "}",
                                  nested(100000, "[", "]")}) {
    EXPECT_THROW(SaveLoadJson::jsonToSol(lua, json::parse(text)), std::runtime_error);
    EXPECT_EQ(lua_gettop(lua), top);
  }
}

}  // namespace
}  // namespace Zorvane3D
