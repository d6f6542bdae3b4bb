/*
 * Runs short Lua chunks against C++ classes and functions bound for one test, then checks the
 * values, error texts, object lifetimes and stack depth that come out. Fixture tests get a fresh
 * Lua state, register what they need, and mostly use evaluate for chunks that must succeed and
 * errorOf for chunks that must fail. The sample types turn a mistake into a wrong number, such as
 * an id read at the wrong address or a live count that is off by one. The last two tests open
 * states of their own.
 */
#include "engine/script/binding/LuaBinding.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zorvane3D;

namespace {

// A small class family: Cube derives from Solid, which derives from Shape;
// Tagged comes first among Cube's bases so that the Shape part of a Cube
// does not start at the Cube's address.
struct Shape {
  virtual ~Shape() = default;
  int id = 0;
};

struct Tagged {
  virtual ~Tagged() = default;
  std::string tag = "tagged";
};

struct Solid : Shape {
  int faces = 0;
};

struct Cube : Tagged, Solid {
  // The id differs from Shape's default 0 and from the -1 given for null, so a wrong or missing
  // Shape address shows in the result.
  Cube() {
    id = 42;
    faces = 6;
  }
  int size = 1;
  int getSize() const { return size; }
  void setSize(int value) { size = value; }
  int volume() const { return size * size * size; }
  void explode() { throw std::runtime_error("the cube exploded"); }
  // An int is no std::exception and has no what(), so it needs a handler of its own in the
  // binding.
  void throwNothingKnown() { throw 7; }
};

int shapeIdByReference(const Shape& shape) { return shape.id; }
int shapeIdByPointer(Shape* shape) { return shape ? shape->id : -1; }
int shapeIdShared(std::shared_ptr<Shape> shape) { return shape ? shape->id : -1; }

// Counts live instances, to see when Lua destroys a value it owns.
struct Counter {
  static inline int alive = 0;
  explicit Counter(int start = 0) : value(start) { ++alive; }
  // Declaring the copy constructor leaves the class without an implicit move, so moving a Counter
  // is counted here too and alive stays in step with the destructor.
  Counter(const Counter& other) : value(other.value) { ++alive; }
  ~Counter() { --alive; }
  int value;
};

// An object that Lua borrows and that may go first, like a scene node: its
// life token expires when it is destroyed.
struct Node {
  // The int is never read. Dropping the last shared_ptr to it is what marks the Node as gone.
  std::shared_ptr<const void> life = std::make_shared<int>(0);
  int id = 7;
};

// A type whose unknown keys go to fallbacks, like a bag of parameters.
struct Bag {
  std::string lastKey;
  std::string stored;
};

}  // namespace

namespace Zorvane3D {

// An explicit specialization must be declared before the template would be instantiated for its
// type, so these stand ahead of the bindings that use Counter and Node.
template <>
struct LuaLife<Counter> {
  static constexpr bool kOutlivesLua = true;
};

template <>
struct LuaLife<Node> {
  static std::weak_ptr<const void> of(Node& node) { return node.life; }
};

}  // namespace Zorvane3D

namespace {

class LuaBindingTest : public ::testing::Test {
 protected:
  LuaBindingTest() {
    LuaState::openLibraries(lua, {LuaLibrary::Base, LuaLibrary::Coroutine, LuaLibrary::String});
  }

  // Shape is listed beside Solid because Solid is not registered here, so nothing in this setup
  // declares Solid's own base.
  void registerCube() {
    LuaClass<Cube>(lua, "Cube")
        .bases<Tagged, Solid, Shape>()
        .factories([] { return std::make_shared<Cube>(); })
        .property("size", &Cube::getSize, &Cube::setSize)
        .readOnly("volume", &Cube::volume)
        .writeOnly("secret", [](Cube& cube, int value) { cube.size = value * 2; })
        .method("explode", &Cube::explode)
        .method("throwNothingKnown", &Cube::throwNothingKnown)
        .method("grow", [](Cube& cube, int by) { cube.size += by; });
    LuaTable globals = LuaTable::globals(lua);
    globals.setFunction("shapeIdByReference", &shapeIdByReference);
    globals.setFunction("shapeIdByPointer", &shapeIdByPointer);
    globals.setFunction("shapeIdShared", &shapeIdShared);
  }

  // The text must be an expression, as "return" is put in front; statements need a function called
  // on the spot. Only the first result is kept, which for pcall is the success flag. A failing
  // chunk is reported without stopping the test, and the caller gets a default LuaValue.
  LuaValue evaluate(const std::string& expression) {
    LuaCallResult result = LuaState::run(lua, "return " + expression);
    EXPECT_TRUE(result.ok) << expression << ": " << result.error;
    return result.ok && !result.values.empty() ? result.values[0] : LuaValue();
  }

  // Takes a chunk of statements that must fail. Callers that ignore the returned text check only
  // that the chunk is refused.
  std::string errorOf(const std::string& code) {
    LuaCallResult result = LuaState::run(lua, code);
    EXPECT_FALSE(result.ok) << code;
    return result.error;
  }

  LuaState lua;
};

// Reference, pointer and shared_ptr parameters each need the Cube address moved to its Shape part.
// Tagged lies in front, so an unadjusted address would not give 42.
TEST_F(LuaBindingTest, derivedObjectPassesAsItsBaseTwoLevelsUp) {
  registerCube();
  for (const char* call : {"shapeIdByReference(Cube.new())", "shapeIdByPointer(Cube.new())",
                           "shapeIdShared(Cube.new())"}) {
    EXPECT_EQ(evaluate(call).as<int>(), 42) << call;
  }
}

// Cube does not name Shape here, so the lookup has to go from Cube to Solid and on to the base
// Solid declared, applying both address casts.
TEST_F(LuaBindingTest, basesDeclaredByARegisteredBaseCountToo) {
  LuaClass<Solid>(lua, "Solid").bases<Shape>();
  LuaClass<Cube>(lua, "Cube").bases<Tagged, Solid>().factories([] {
    return std::make_shared<Cube>();
  });
  LuaTable::globals(lua).setFunction("shapeId", &shapeIdByReference);
  EXPECT_EQ(evaluate("shapeId(Cube.new())").as<int>(), 42);
}

// A mismatched object is an error, but nil is a valid pointer argument: it arrives as null and
// gives -1.
TEST_F(LuaBindingTest, anObjectOfAnUnrelatedTypeIsRefused) {
  registerCube();
  LuaClass<Bag>(lua, "Bag").constructors<Bag()>();
  EXPECT_NE(errorOf("shapeIdByReference(Bag.new())").find("Shape expected, got Bag"),
            std::string::npos);
  EXPECT_EQ(evaluate("shapeIdByPointer(nil)").as<int>(), -1);
}

// Size 3 gives a volume of 3 * 3 * 3 = 27, secret 5 is stored as 5 * 2 = 10, and grow(2) takes the
// initial size from 1 to 3. Without an index fallback an unknown name reads as nil.
TEST_F(LuaBindingTest, propertiesReadAndWriteThroughTheirAccessors) {
  registerCube();
  EXPECT_EQ(evaluate("(function() local c = Cube.new(); c.size = 3; return c.volume end)()")
                .as<int>(),
            27);
  EXPECT_EQ(evaluate("(function() local c = Cube.new(); c.secret = 5; return c.size end)()")
                .as<int>(),
            10);
  EXPECT_EQ(evaluate("(function() local c = Cube.new(); c:grow(2); return c.size end)()")
                .as<int>(),
            3);
  EXPECT_EQ(evaluate("Cube.new().nothingHere").type(), LuaType::Nil);
}

// volume and secret hit error functions filed as their setter and getter, size has a real setter
// that refuses the value, and colour and grow have no setter at all. 2^40 // 1 is the float
// 1099511627776.0, because ^ yields a float in Lua.
TEST_F(LuaBindingTest, misusedPropertiesRaiseErrorsNamingThem) {
  registerCube();
  const struct {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"Cube.new().volume = 3", "property 'Cube.volume' is read-only"},
      {"local x = Cube.new().secret", "property 'Cube.secret' is write-only"},
      {"Cube.new().size = 2.0", "bad value for property 'Cube.size' (32-bit integer expected, got float)"},
      {"Cube.new().size = '3'", "bad value for property 'Cube.size' (32-bit integer expected, got string)"},
      {"Cube.new().size = 2^40 // 1", "bad value for property 'Cube.size'"},
      {"Cube.new().colour = 1", "Cube has no property 'colour'"},
      {"Cube.new().grow = 1", "cannot assign to method 'Cube.grow'"},
  };
  for (const auto& row : cases) {
    const std::string error = errorOf(row.code);
    EXPECT_NE(error.find(row.fragment), std::string::npos) << row.code << " gave: " << error;
  }
}

// A colon call does not count the object, so 1.5 is argument 1. In the dot call the 2 lands in the
// object's place and is reported as argument 1 too. The text call is listed twice to check the
// head and the tail of one message.
TEST_F(LuaBindingTest, wrongArgumentsNameTheFunctionAndPosition) {
  registerCube();
  const struct {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"Cube.new():grow(1.5)", "bad argument #1 to 'Cube.grow' (32-bit integer expected, got float)"},
      {"Cube.new():grow()", "bad argument #1 to 'Cube.grow' (32-bit integer expected, got no value)"},
      {"Cube.new().grow(2)", "bad argument #1 to 'Cube.grow' (Cube expected, got integer)"},
      {"shapeIdByReference('cube')", "bad argument #1 to 'shapeIdByReference' ("},
      {"shapeIdByReference('cube')", "Shape expected, got string)"},
  };
  for (const auto& row : cases) {
    const std::string error = errorOf(row.code);
    EXPECT_NE(error.find(row.fragment), std::string::npos) << row.code << " gave: " << error;
  }
}

// An exception must become a Lua error inside the binding, or it would unwind through the
// interpreter's own frames. pcall then sees an ordinary failure, and a later chunk still computes
// 1 + 1 = 2.
TEST_F(LuaBindingTest, aCppExceptionBecomesALuaErrorAndTheStateStaysUsable) {
  registerCube();
  EXPECT_NE(errorOf("Cube.new():explode()").find("the cube exploded"), std::string::npos);
  EXPECT_NE(errorOf("Cube.new():throwNothingKnown()").find("unknown C++ exception"),
            std::string::npos);
  EXPECT_EQ(evaluate("pcall(Cube.new().explode, Cube.new())").as<bool>(), false);
  EXPECT_EQ(evaluate("Cube.new().size + 1").as<int>(), 2);
  EXPECT_EQ(lua_gettop(lua), 0);
}

TEST_F(LuaBindingTest, aSharedObjectIsReleasedWhenLuaCollectsItAndNotBefore) {
  LuaClass<Cube>(lua, "Cube");
  auto cube = std::make_shared<Cube>();
  std::weak_ptr<Cube> watch = cube;
  LuaTable::globals(lua).set("held", cube);
  // From here on Lua holds the only strong reference, so watch tells whether Lua has let go.
  cube.reset();
  LuaState::run(lua, "collectgarbage('collect'); collectgarbage('collect')");
  EXPECT_FALSE(watch.expired());
  // One full collection runs the finalizer of the unreachable userdata; its memory can go only in
  // a later one.
  LuaState::run(lua, "held = nil; collectgarbage('collect'); collectgarbage('collect')");
  EXPECT_TRUE(watch.expired());
}

// The lambda copies the shared_ptr, so the object outlives its userdata. A count of 1 after
// collecting shows that Lua's share is gone.
TEST_F(LuaBindingTest, aSharedObjectHandedBackToCppSharesOwnership) {
  registerCube();
  std::shared_ptr<Cube> fromLua;
  LuaTable::globals(lua).setFunction("keep", [&](std::shared_ptr<Cube> cube) { fromLua = cube; });
  LuaState::run(lua, "keep(Cube.new()); collectgarbage('collect'); collectgarbage('collect')");
  ASSERT_TRUE(fromLua);
  EXPECT_EQ(fromLua->size, 1);
  EXPECT_EQ(fromLua.use_count(), 1);
}

// The two temporaries from evaluate are unreachable by the time of the collection, so the count is
// 1 and not 3. alive is shared by the whole program, so the test relies on earlier ones having
// brought it back to 0.
TEST_F(LuaBindingTest, valuesOwnedByLuaAreDestroyedByTheCollector) {
  LuaClass<Counter>(lua, "Counter")
      .constructors<Counter(), Counter(int)>()
      .readOnly("value", [](const Counter& counter) { return counter.value; });
  EXPECT_EQ(evaluate("Counter.new(5).value").as<int>(), 5);
  EXPECT_EQ(evaluate("Counter.new().value").as<int>(), 0);
  LuaState::run(lua, "kept = Counter.new(1); collectgarbage('collect'); collectgarbage('collect')");
  EXPECT_EQ(Counter::alive, 1);
  LuaState::run(lua, "kept = nil; collectgarbage('collect'); collectgarbage('collect')");
  EXPECT_EQ(Counter::alive, 0);
}

// Lua gets only the address of an object on the C++ stack and raises its value from 3 to 4. If Lua
// ran the destructor, alive would be 0 inside the block and -1 after it.
TEST_F(LuaBindingTest, aBorrowedObjectIsNeverDestroyedByLua) {
  LuaClass<Counter>(lua, "Counter").property(
      "value", [](const Counter& counter) { return counter.value; },
      [](Counter& counter, int value) { counter.value = value; });
  {
    Counter shared(3);
    LuaTable::globals(lua).set("counter", &shared);
    LuaState::run(lua, "counter.value = counter.value + 1; counter = nil; collectgarbage('collect')");
    EXPECT_EQ(shared.value, 4);
    EXPECT_EQ(Counter::alive, 1);
  }
  EXPECT_EQ(Counter::alive, 0);
}

TEST_F(LuaBindingTest, aBorrowedHandleIsRefusedEverywhereOnceItsObjectIsGone) {
  LuaClass<Node>(lua, "Node").readOnly("id", [](const Node& node) { return node.id; });
  Node node;
  LuaTable globals = LuaTable::globals(lua);
  globals.setFunction("attach", [](Node* parent) { return parent ? parent->id : -1; });
  globals.set("handle", &node);
  globals.set("again", &node);
  EXPECT_EQ(evaluate("attach(handle)").as<int>(), 7);
  EXPECT_EQ(evaluate("attach(nil)").as<int>(), -1);
  EXPECT_EQ(evaluate("handle.id").as<int>(), 7);
  // Lua finds a userdata equal to itself without asking __eq. The false result once the token has
  // expired therefore shows that these are two userdata compared by the metamethod.
  EXPECT_TRUE(evaluate("handle == again").as<bool>());

  // Only the token goes; the Node still exists with id 7. A binding that did not look at the token
  // would go on returning 7.
  node.life.reset();
  const struct {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"attach(handle)", "bad argument #1 to 'attach' (Node expected, got dead Node)"},
      {"return handle.id", "(Node expected, got dead Node)"},
  };
  for (const auto& row : cases) {
    const std::string error = errorOf(row.code);
    EXPECT_NE(error.find(row.fragment), std::string::npos) << row.code << " gave: " << error;
  }
  EXPECT_FALSE(evaluate("handle == again").as<bool>()) << "a dead handle is no object";
  // Null stays a valid argument, so a dead handle must be refused and not passed on as null, which
  // would give -1 without an error.
  EXPECT_EQ(evaluate("attach(nil)").as<int>(), -1);
  EXPECT_EQ(evaluate("type(tostring(handle))").as<std::string>(), "string");
  EXPECT_EQ(lua_gettop(lua), 0);
}

// Naming a class in bases<>() does not register it, so two classes are listed. secret counts as
// readable and volume as writable because their errors are filed as a getter and a setter.
TEST_F(LuaBindingTest, theRegisteredClassesListTheirMembersByKind) {
  registerCube();
  // Only weight pairs a getter of a non-bool number with a floating-point setter. rank takes an
  // int, and readOnly never marks a name as numeric. With no constructor or factory, Node has no
  // "new".
  LuaClass<Node>(lua, "Node")
      .readOnly("id", [](const Node& node) { return node.id; })
      .property("weight", [](const Node& node) { return node.id * 0.5; }, [](Node& node, double) { node.id = 1; })
      .property("rank", [](const Node& node) { return node.id; }, [](Node& node, int value) { node.id = value; })
      .property("alive", [](const Node&) { return true; }, [](Node&, bool) {})
      .property("label", [](const Node&) { return std::string("n"); }, [](Node&, const std::string&) {});
  using Names = std::vector<std::string>;
  const std::vector<LuaClassMembers> classes = luaRegisteredClasses(lua);
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].name, "Cube");
  EXPECT_TRUE(classes[0].constructible);
  EXPECT_EQ(classes[0].methods, (Names{"explode", "grow", "throwNothingKnown"}));
  EXPECT_EQ(classes[0].readable, (Names{"secret", "size", "volume"}));
  EXPECT_EQ(classes[0].writable, (Names{"secret", "size", "volume"}));
  EXPECT_EQ(classes[1].name, "Node");
  EXPECT_FALSE(classes[1].constructible);
  EXPECT_EQ(classes[0].numericProperties, Names{})
      << "size takes integers only, volume is read-only, secret write-only";
  EXPECT_EQ(classes[1].readable, (Names{"alive", "id", "label", "rank", "weight"}));
  EXPECT_EQ(classes[1].numericProperties, Names{"weight"}) << "a boolean, a text or an integer only is not";
  EXPECT_EQ(lua_gettop(lua), 0);
}

// Forms are told apart without converting arguments: 4 picks the int form and 'abc' the text form,
// which gives its length 3. 1.5 fits neither, so the error lists the types passed.
TEST_F(LuaBindingTest, overloadsAreChosenByArgumentCountAndType) {
  LuaClass<Counter>(lua, "Counter")
      .factories([] { return std::make_shared<Counter>(10); },
                 [](int start) { return std::make_shared<Counter>(start); },
                 [](const std::string& text) {
                   return std::make_shared<Counter>(static_cast<int>(text.size()));
                 })
      .readOnly("value", [](const Counter& counter) { return counter.value; });
  EXPECT_EQ(evaluate("Counter.new().value").as<int>(), 10);
  EXPECT_EQ(evaluate("Counter.new(4).value").as<int>(), 4);
  EXPECT_EQ(evaluate("Counter.new('abc').value").as<int>(), 3);
  EXPECT_NE(errorOf("Counter.new(1.5)").find("no form of 'Counter.new' takes (float)"),
            std::string::npos);
  EXPECT_NE(errorOf("Counter.new(1, 2)").find("takes (integer, integer)"), std::string::npos);
}

// A registered name wins over the fallback: stored reads back as "x", where the fallback would
// have left "stored=x". The unknown tint does reach it and gives "tint=red".
TEST_F(LuaBindingTest, fallbacksReceiveNamesThatAreNotMembers) {
  LuaClass<Bag>(lua, "Bag")
      .constructors<Bag()>()
      .property("stored", [](const Bag& bag) { return bag.stored; },
                [](Bag& bag, const std::string& value) { bag.stored = value; })
      .indexFallback([](Bag& bag, const LuaValue& key) {
        bag.lastKey = key.is<std::string>() ? key.as<std::string>() : "?";
        return "fallback:" + bag.lastKey;
      })
      .newIndexFallback([](Bag& bag, const std::string& key, const LuaValue& value) {
        bag.stored = key + "=" + (value.is<std::string>() ? value.as<std::string>() : "?");
      });
  EXPECT_EQ(evaluate("Bag.new().brightness").as<std::string>(), "fallback:brightness");
  EXPECT_EQ(evaluate("(function() local b = Bag.new(); b.tint = 'red'; return b.stored end)()")
                .as<std::string>(),
            "tint=red");
  EXPECT_EQ(evaluate("(function() local b = Bag.new(); b.stored = 'x'; return b.stored end)()")
                .as<std::string>(),
            "x");
}

TEST_F(LuaBindingTest, theSameObjectComparesEqual) {
  registerCube();
  auto cube = std::make_shared<Cube>();
  LuaTable globals = LuaTable::globals(lua);
  globals.set("a", cube);
  globals.set("b", cube);
  EXPECT_TRUE(evaluate("a == b").as<bool>());
  EXPECT_FALSE(evaluate("a == Cube.new()").as<bool>());
  // When a metatable has a __metatable field, getmetatable returns that field instead, so scripts
  // do not get the class metatable itself.
  EXPECT_EQ(evaluate("getmetatable(a)").type(), LuaType::Boolean);
}

TEST_F(LuaBindingTest, valueTypesAreInspected) {
  registerCube();
  const struct {
    const char* expression;
    LuaType type;
  } cases[] = {
      {"nil", LuaType::Nil},           {"false", LuaType::Boolean},
      {"'text'", LuaType::String},     {"3", LuaType::Integer},
      {"3.0", LuaType::Float},         {"{}", LuaType::Table},
      {"print", LuaType::Function},    {"Cube.new()", LuaType::Userdata},
      {"coroutine.create(print)", LuaType::Thread},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(evaluate(row.expression).type(), row.type) << row.expression;
  }
}

// Subtype and range decide, not the numeric value: 8.0 is refused though whole, 2147483648 is one
// past the largest 32-bit int, and -1 is not wrapped to unsigned. A float parameter does take an
// integer, so scale(2) gives 4.0.
TEST_F(LuaBindingTest, integerParametersRefuseFloatsAndOutOfRangeValues) {
  LuaTable globals = LuaTable::globals(lua);
  globals.setFunction("half", [](int value) { return value / 2; });
  globals.setFunction("unsignedEcho", [](unsigned value) { return value; });
  globals.setFunction("scale", [](float value) { return value * 2; });
  EXPECT_EQ(evaluate("half(8)").as<int>(), 4);
  EXPECT_EQ(evaluate("scale(2)").as<double>(), 4.0);
  EXPECT_EQ(evaluate("scale(2.5)").as<double>(), 5.0);
  for (const char* code : {"half(8.0)", "half(true)", "half('8')", "half(2147483648)",
                           "unsignedEcho(-1)", "scale('2')"}) {
    errorOf(code);
  }
  // The largest 32-bit unsigned value passes the range check, but it does not fit an int and is
  // read back as LuaInteger.
  EXPECT_EQ(evaluate("unsignedEcho(4294967295)").as<LuaInteger>(), 4294967295LL);
}

namespace {

// One property of each kind of number, and a flag bound as a bool.
struct Flags {
  int small = 5;
  unsigned whole = 5;
  std::int64_t wide = 5;
  float ratio = 0.5f;
  double precise = 0.5;
  bool on = false;
};

}  // namespace

// Only setters, bound as CallKind::Setter, turn a boolean into a number: f.small = true stores 1,
// while the method call setSmall(true) is refused. The type column checks that the value reads
// back in the property's own type and not as the boolean written.
TEST_F(LuaBindingTest, numericPropertiesTakeABooleanAsOneOrZeroAndBoolPropertiesOnlyABoolean) {
  LuaClass<Flags>(lua, "Flags")
      .constructors<Flags()>()
      .property("small", [](const Flags& f) { return f.small; }, [](Flags& f, int v) { f.small = v; })
      .property("whole", [](const Flags& f) { return f.whole; }, [](Flags& f, unsigned v) { f.whole = v; })
      .property("wide", [](const Flags& f) { return f.wide; }, [](Flags& f, std::int64_t v) { f.wide = v; })
      .property("ratio", [](const Flags& f) { return f.ratio; }, [](Flags& f, float v) { f.ratio = v; })
      .property("precise", [](const Flags& f) { return f.precise; }, [](Flags& f, const double& v) { f.precise = v; })
      .property("on", [](const Flags& f) { return f.on; }, [](Flags& f, bool v) { f.on = v; })
      .method("setSmall", [](Flags& f, int v) { f.small = v; });
  const struct {
    const char* property;
    const char* value;
    LuaType type;
    double read;
  } cases[] = {
      {"small", "true", LuaType::Integer, 1},  {"small", "false", LuaType::Integer, 0},
      {"whole", "true", LuaType::Integer, 1},  {"whole", "false", LuaType::Integer, 0},
      {"wide", "true", LuaType::Integer, 1},   {"ratio", "true", LuaType::Float, 1},
      {"ratio", "false", LuaType::Float, 0},   {"precise", "true", LuaType::Float, 1},
      {"on", "true", LuaType::Boolean, 1},     {"small", "7", LuaType::Integer, 7},
      {"ratio", "0.25", LuaType::Float, 0.25},
  };
  for (const auto& row : cases) {
    const std::string code = std::string("f.") + row.property + " = " + row.value;
    const LuaValue read =
        evaluate("(function() local f = Flags.new(); " + code + "; return f." + row.property + " end)()");
    EXPECT_EQ(read.type(), row.type) << code;
    EXPECT_EQ(row.type == LuaType::Boolean ? (read.as<bool>() ? 1.0 : 0.0) : read.as<double>(), row.read) << code;
  }
  // A bool property takes no number; arguments and values read from C++
  // take no boolean for a number.
  EXPECT_NE(errorOf("Flags.new().on = 1").find("bad value for property 'Flags.on' (boolean expected, got integer)"),
            std::string::npos);
  EXPECT_NE(errorOf("Flags.new():setSmall(true)").find("bad argument #1 to 'Flags.setSmall' (32-bit integer expected, "
                                                       "got boolean)"),
            std::string::npos);
  EXPECT_FALSE(evaluate("true").is<int>());
  EXPECT_FALSE(evaluate("false").is<double>());
}

// call(2, 3) gives two results, 5 and 2, while a first argument of 0 takes the error branch.
// Failure comes back in the result, with the traceback added to the message.
TEST_F(LuaBindingTest, aStoredFunctionIsCalledInProtectedModeWithATraceback) {
  LuaValue function = evaluate("function(a, b) if a == 0 then error('zero given') end return a + b, a end");
  LuaFunction callable = function.as<LuaFunction>();
  LuaCallResult sum = callable.call(2, 3);
  ASSERT_TRUE(sum.ok) << sum.error;
  ASSERT_EQ(sum.values.size(), 2u);
  EXPECT_EQ(sum.values[0].as<int>(), 5);
  LuaCallResult failed = callable.call(0, 1);
  EXPECT_FALSE(failed.ok);
  EXPECT_NE(failed.error.find("zero given"), std::string::npos);
  EXPECT_NE(failed.error.find("stack traceback:"), std::string::npos);
  // The error value is a table with no text to pass on, so the fixed message has to stand in.
  LuaCallResult odd = evaluate("function() error({}) end").as<LuaFunction>().call();
  EXPECT_NE(odd.error.find(LuaState::kUnknownError), std::string::npos);
  EXPECT_EQ(lua_gettop(lua), 0);
}

// Lua can call a table through __call, so a test for the function type alone would wrongly refuse
// the first argument.
TEST_F(LuaBindingTest, callablesIncludeTablesWithACallMetamethod) {
  LuaTable::globals(lua).setFunction("accepts", [](const LuaFunction&) { return true; });
  EXPECT_TRUE(evaluate("accepts(setmetatable({}, {__call = function() end}))").as<bool>());
  errorOf("accepts({})");
}

// keep runs on the coroutine's own lua_State, which goes away when co is collected. The kept
// reference must not depend on that thread, or the later call would use freed memory.
TEST_F(LuaBindingTest, aFunctionKeptFromACoroutineOutlivesTheCoroutine) {
  LuaFunction kept;
  LuaTable::globals(lua).setFunction("keep", [&](const LuaFunction& function) { kept = function; });
  LuaState::run(lua,
                "local co = coroutine.create(function() keep(function() return 'alive' end) end)\n"
                "coroutine.resume(co); co = nil; collectgarbage('collect')");
  LuaCallResult result = kept.call();
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.values[0].as<std::string>(), "alive");
  kept.reset();
}

// get and set honour metamethods, so they need a protected call: a Lua error raised outside one
// ends in the panic handler and aborts the program.
TEST_F(LuaBindingTest, tableAccessFromCppSurvivesFailingMetamethods) {
  LuaTable trap = evaluate("setmetatable({}, {__index = function() error('no reading') end,"
                           " __newindex = function() error('no writing') end})")
                      .as<LuaTable>();
  EXPECT_THROW(trap.get(1), LuaError);
  EXPECT_THROW(trap.set("key", 1), LuaError);
  // rawSet bypasses __newindex. The get after it finds the key, and Lua asks __index only for
  // missing keys, so the trap stays quiet.
  trap.rawSet("key", 1);
  EXPECT_EQ(trap.get<int>("key"), 1);
  EXPECT_EQ(lua_gettop(lua), 0);
}

// Closing a Lua state runs the finalizers of the objects left in it, so kept is destroyed without
// a collectgarbage call.
TEST(LuaState, movingInANewStateClosesTheOldOne) {
  LuaState state;
  LuaState::openLibraries(state, {LuaLibrary::Base});
  LuaClass<Counter>(state, "Counter").constructors<Counter(int)>();
  ASSERT_TRUE(LuaState::run(state, "kept = Counter.new(1)").ok);
  EXPECT_EQ(Counter::alive, 1);
  state = LuaState();
  EXPECT_EQ(Counter::alive, 0);
  EXPECT_EQ(LuaTable::globals(state).get("kept").type(), LuaType::Nil);
}

// run hands the syntax error back in its result, while load throws it; both must leave the stack
// empty.
TEST(LuaState, aSyntaxErrorIsReportedNotRun) {
  LuaState state;
  LuaCallResult result = LuaState::run(state, "return +");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("unexpected symbol"), std::string::npos) << result.error;
  EXPECT_THROW(LuaState::load(state, "x ="), LuaError);
  EXPECT_EQ(lua_gettop(state), 0);
}

}  // namespace
