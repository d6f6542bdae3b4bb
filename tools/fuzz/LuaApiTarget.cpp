// The Lua API as a hostile game drives it. A headless engine plays a small
// game; each input is decoded into a sequence of calls over every class the
// binding layer registered (its constructor, every method, every property
// read and written) and every function the engine publishes among the
// globals, with arguments of every Lua type: nil, booleans, extreme
// integers and floats (NaN, infinities, huge values), strings, tables,
// functions that fail or clear an object from inside a callback, and the
// values earlier calls gave back (scene-node handles of cleared objects
// among them). Frames, garbage collections, level changes and reloads come
// between the calls, and a stop that leaves the rest of the input to edit
// mode, where the editor's camera controller is reached. Lua errors are
// expected; a crash, an abort or a sanitizer report is a failure.
//
// The lists of classes, members and functions are read from the engine's
// Lua state after the first play, so members bound later are driven
// without a change here. An input picks them by index into those sorted
// lists: a saved input decodes against the lists of the build that runs it.
// With ZRV_FUZZ_TRACE set, each call is written to standard error as it
// runs, with its outcome: how a saved input is read.
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/binding/LuaBinding.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/fuzz/QuietOgre.h"
#include "utils/storage/KnownFolders.h"

#include <OgreCamera.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreFrameListener.h>
#include <OgreGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <fcntl.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D::Fuzz {

namespace {

// Two levels of scene objects, lights and 2D widgets, a camera controller
// and a script loop: what the calls start from.
constexpr const char* kGame = R"(<Quillmoor3D>
  <Level name="Start">
    <PointLight name="lamp" y="400" radius="2000"/>
    <DirectionalLight name="sun"/>
    <SpotLight name="spot" y="300"/>
    <Plane name="floor" width="1000" height="1000" static="1" collision="1"/>
    <Group name="toys" y="50" collision="1" subModelCollision="1">
      <Cube name="box" x="-150" collision="1"/>
      <Sphere name="ball" x="150" radius="50" collision="1"/>
    </Group>
    <Merge name="batch"><Cube name="brick"/><Cone name="spike" x="200"/></Merge>
    <Label3D name="sign" text="sign"/>
    <Label name="title" x="40" y="40" text="title"/>
    <Button name="go" x="40" y="100"/>
    <Rectangle name="panel" x="200" y="100"/>
    <List name="menu" x="300" y="100"/>
    <Var var="score" value="0"/>
    <Loop maxFps="30"><Increment var="score" value="1"/></Loop>
  </Level>
  <Level name="Next">
    <Cube name="other"/>
    <Torus name="ring"/>
    <Knot name="tangle"/>
    <Cylinder name="pipe"/>
  </Level>
</Quillmoor3D>)";

const char* const kLevelNames[] = {"Start", "Next", "Nowhere", ""};

// The members that tie an object to the scene, reached more often than the
// others.
const char* const kLifecycle[] = {"init", "addToScene", "removeFromScene", "clear", "remove", "getNode"};

// What every Lua state gets for the calls: the pool of values kept from
// earlier calls, protected forms of indexing, assigning and calling, and
// functions to hand over as callbacks.
constexpr const char* kHelpers = R"lua(
local pool = {}
local actions = {"clear", "remove", "removeFromScene", "init"}
local helpers = {pool = pool}
function helpers.index(o, k) return o[k] end
function helpers.assign(o, k, v) o[k] = v end
function helpers.invoke(o, k, ...) return o[k](o, ...) end
function helpers.invokeOn(o, k, self, ...) return o[k](self, ...) end
function helpers.none() end
function helpers.fail() error("fuzz callback failed") end
-- A callback that changes the game under the caller's feet.
function helpers.hook(slot, action)
  return function(...)
    if action == 5 then return engine.restart() end
    if action == 6 then return setLevel("Next") end
    local target = pool[slot]
    local member = actions[action]
    if target ~= nil and member ~= nil then
      local ok, f = pcall(function() return target[member] end)
      if ok and type(f) == "function" then pcall(f, target) end
    end
  end
end
return helpers
)lua";

constexpr int kPoolSize = 64;
// Enough to reach deep states, few enough to keep an input short.
constexpr int kMaxSteps = 96;
// A reload that has not finished after so many frames is given up.
constexpr int kSettleFrames = 60;

// The data files sit beside the program as media/, as in every build.
std::filesystem::path mediaFolder() { return KnownFolders::besideProgram("media"); }

// The global names (and the fields of global tables) of a state with Lua's
// own libraries as the engine opens them: not the engine's API.
std::set<std::string> standardNames() {
  LuaState plain;
  lua_State* L = plain.get();
  LuaState::openLibraries(L,
                          {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::Coroutine, LuaLibrary::String, LuaLibrary::Table});
  std::set<std::string> names;
  lua_pushglobaltable(L);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      const std::string name = lua_tostring(L, -2);
      names.insert(name);
      if (lua_type(L, -1) == LUA_TTABLE) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
          if (lua_type(L, -2) == LUA_TSTRING) names.insert(name + "." + lua_tostring(L, -2));
          lua_pop(L, 1);
        }
      }
    }
    lua_pop(L, 1);
  }
  lua_settop(L, 0);
  return names;
}

// The engine on a scene without a window, on a clock that moves only with
// its frames.
class FuzzEngine final : public Zorvane3DEngine {
 public:
  FuzzEngine() : Zorvane3DEngine("ZrvFuzz") {}

  void setupScene(Ogre::Root& root) {
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MaterialManager::getSingleton().create("defaultMaterial", Ogre::RGN_DEFAULT);
    // The prefab meshes (cube, plane, sphere), which a render system would make.
    Ogre::MeshManager::getSingleton()._initialise();
    sceneManager = root.createSceneManager();
    rootSceneNode = sceneManager->getRootSceneNode();
    camera = sceneManager->createCamera("fuzzCamera");
    camNode = rootSceneNode->createChildSceneNode();
    camNode->attachObject(camera);
    gridNode = rootSceneNode->createChildSceneNode();
    setupPhysics();
    // The editor's fly camera, which scripts reach in edit mode.
    cameraController = std::make_shared<ZrvEditorCameraController>(camera, camNode);
    addListenerToChain(cameraController.get());
    enableCameraController(true);
  }

  // One whole frame of a 60 Hz game.
  void frame() {
    Ogre::FrameEvent event{};
    event.timeSinceLastFrame = 1.0f / 60;
    clock += std::chrono::microseconds(16666);
    frameRenderingQueued(event);
    frameEnded(event);
  }

 protected:
  std::chrono::steady_clock::time_point steadyNow() const override { return clock; }

 private:
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};
};

// The input, one byte at a time; past its end it gives zeros. Each byte is
// mixed with a stream seeded by a hash of the whole input: the driver keeps
// no coverage, so inputs a few mutations apart should drive calls far
// apart rather than nearly the same ones.
class ByteReader {
 public:
  explicit ByteReader(std::string_view input) : bytes(input) {
    state = 0xcbf29ce484222325ULL;
    for (const char c : input) state = (state ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  bool done() const { return at >= bytes.size(); }
  unsigned next() {
    if (done()) return 0u;
    return (static_cast<unsigned char>(bytes[at++]) ^ static_cast<unsigned>(mix() >> 56)) & 0xffu;
  }
  // An index below `count` (which must not be 0).
  std::size_t pick(std::size_t count) { return (next() | next() << 8) % count; }

 private:
  // splitmix64.
  std::uint64_t mix() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  std::string_view bytes;
  std::size_t at = 0;
  std::uint64_t state;
};

// Standard output goes nowhere while an input runs: the engine and the
// scripts print as they play.
class QuietStdout {
 public:
  QuietStdout() {
    std::cout.flush();
    std::fflush(stdout);
    saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
  ~QuietStdout() {
    std::cout.flush();
    std::fflush(stdout);
    if (saved >= 0) {
      ::dup2(saved, STDOUT_FILENO);
      ::close(saved);
    }
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved = -1;
};

class LuaApiTarget final : public FuzzTarget {
 public:
  LuaApiTarget() {
    QuietStdout quiet;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(mediaFolder().string(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    engine = std::make_unique<FuzzEngine>();
    engine->setupHeadless();
    engine->setupScene(*ogre.root());
    ZrvSourceFiles::getInstance()->clear();
    if (!ZrvSourceFiles::getInstance()->addSourceFile(kGame)) throw std::runtime_error("the game does not load");
    freshGame();
    if (engine->getPlayStatus() != Playing) throw std::runtime_error("the game does not play");
    readApi();
  }

  ~LuaApiTarget() override {
    QuietStdout quiet;
    engine->stop(nullptr);
    for (int frame = 0; frame < 5; ++frame) engine->frame();
    engine.reset();
    ZrvSourceFiles::getInstance()->clear();
  }

  void run(std::string_view input) override {
    QuietStdout quiet;
    freshGame();
    ByteReader in(input);
    for (int step = 0; step < kMaxSteps && !in.done(); ++step) {
      lua_State* L = prepareState();
      const int top = lua_gettop(L);
      this->step(L, in);
      // A reload during the step replaced the state, whose stack went with it.
      if (hasHelpers(engine->getLua())) lua_settop(engine->getLua(), top);
      settle();
    }
  }

 private:
  // The game as it starts, whatever the last input left: a stop drops what
  // a restart keeps (the camera controller and its character), so that an
  // input saved after a failure fails again on its own.
  void freshGame() {
    settle();
    if (engine->getPlayStatus() != Stopped) {
      engine->stop(nullptr);
      settle();
    }
    engine->play();
    settle();
  }

  // Frames until a reload in flight has finished.
  void settle() {
    for (int frame = 0; frame < kSettleFrames && (engine->scriptLoadsInFlight > 0 || engine->getPlayStatus() == Starting);
         ++frame) {
      engine->frame();
    }
  }

  // The engine's state with the helpers installed and the pool seeded from
  // the globals' objects.
  lua_State* prepareState() {
    lua_State* L = engine->getLua();
    if (hasHelpers(L)) return L;
    if (luaL_loadbuffer(L, kHelpers, std::char_traits<char>::length(kHelpers), "=fuzz") != LUA_OK ||
        lua_pcall(L, 0, 1, 0) != LUA_OK) {
      throw FuzzFailure(std::string("the fuzzer's helpers do not load: ") + lua_tostring(L, -1));
    }
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kHelpersKey);
    nextSlot = 0;
    lua_pushglobaltable(L);
    seedPool(L, lua_gettop(L), 0);
    lua_pop(L, 1);
    return L;
  }

  static bool hasHelpers(lua_State* L) {
    const bool installed = lua_rawgetp(L, LUA_REGISTRYINDEX, &kHelpersKey) == LUA_TTABLE;
    lua_pop(L, 1);
    return installed;
  }

  // Every object among the globals, and in their tables up to three levels
  // down, joins the pool, in name order: Lua's table order changes from
  // one run to the next.
  void seedPool(lua_State* L, int table, int depth) {
    for (const std::string& key : LuaRaw::sortedKeys(L, table)) {
      rawField(L, table, key);
      if (lua_type(L, -1) == LUA_TUSERDATA) {
        keep(L, -1);
      } else if (lua_type(L, -1) == LUA_TTABLE && depth < 2 && !lua_rawequal(L, -1, table)) {
        seedPool(L, lua_gettop(L), depth + 1);
      }
      lua_pop(L, 1);
    }
  }

  // table[key] without metamethods: the fuzzer runs no Lua code of the
  // game's outside a protected call.
  static void rawField(lua_State* L, int table, const std::string& key) {
    table = lua_absindex(L, table);
    lua_pushstring(L, key.c_str());
    lua_rawget(L, table);
  }

  static void rawGlobal(lua_State* L, const std::string& name) {
    lua_pushglobaltable(L);
    rawField(L, -1, name);
    lua_remove(L, -2);
  }

  // The classes and global functions of the played game's state.
  void readApi() {
    lua_State* L = prepareState();
    classes = luaRegisteredClasses(L);
    for (std::size_t index = 0; index < classes.size(); ++index) {
      classIndex[classes[index].name] = index;
      if (classes[index].constructible) constructible.push_back(index);
    }
    const std::set<std::string> standard = standardNames();
    lua_pushglobaltable(L);
    std::vector<std::string> path;
    collectFunctions(L, lua_gettop(L), path, standard);
    lua_pop(L, 1);
    if (classes.empty() || constructible.empty() || functions.empty()) {
      throw std::runtime_error("the engine's Lua state offers no API");
    }
  }

  void collectFunctions(lua_State* L, int table, std::vector<std::string>& path,
                        const std::set<std::string>& standard) {
    for (const std::string& key : LuaRaw::sortedKeys(L, table)) {
      std::string dotted;
      for (const std::string& part : path) dotted += part + ".";
      dotted += key;
      rawField(L, table, key);
      const int type = lua_type(L, -1);
      path.push_back(key);
      if (type == LUA_TFUNCTION && !standard.contains(dotted)) {
        functions.push_back(path);
      } else if (type == LUA_TTABLE && path.size() < 3 && !lua_rawequal(L, -1, table)) {
        collectFunctions(L, lua_gettop(L), path, standard);
      }
      path.pop_back();
      lua_pop(L, 1);
    }
  }

  void pushHelper(lua_State* L, const char* name) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kHelpersKey);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
  }

  void pushPool(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kHelpersKey);
    lua_getfield(L, -1, "pool");
    lua_remove(L, -2);
  }

  // The value at `index` joins the pool in the next slot, replacing the
  // oldest one.
  void keep(lua_State* L, int index) {
    if (lua_isnil(L, index)) return;
    index = lua_absindex(L, index);
    pushPool(L);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, nextSlot % kPoolSize + 1);
    lua_pop(L, 1);
    ++nextSlot;
  }

  // Pushes the value of a pool slot and returns how a trace names it. Half
  // of the choices fall on the eight values kept last, so that the objects
  // an input makes are the ones it goes on using.
  std::string pushPoolValue(lua_State* L, unsigned choice) {
    const unsigned slot = choice & 1u ? nextSlot + kPoolSize - 1 - (choice >> 1) % 8 : choice >> 1;
    const lua_Integer index = static_cast<lua_Integer>(slot % kPoolSize) + 1;
    pushPool(L);
    lua_rawgeti(L, -1, index);
    lua_remove(L, -2);
    return tracing ? "pool[" + std::to_string(index) + "] " + describe(L, -1) : std::string();
  }

  // The registered class of the value at `index`, or null.
  const LuaClassMembers* classOf(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || luaL_getmetafield(L, index, "__name") == LUA_TNIL) return nullptr;
    const char* name = lua_tostring(L, -1);
    const auto found = name ? classIndex.find(name) : classIndex.end();
    lua_pop(L, 1);
    return found == classIndex.end() ? nullptr : &classes[found->second];
  }

  // One argument of any kind.
  void pushValue(lua_State* L, ByteReader& in) {
    const unsigned kind = in.next() % 48;
    switch (kind) {
      case 0: lua_pushnil(L); break;
      case 1: lua_pushboolean(L, 1); break;
      case 2: lua_pushboolean(L, 0); break;
      case 3: lua_pushinteger(L, 0); break;
      case 4: lua_pushinteger(L, 1); break;
      case 5: lua_pushinteger(L, -1); break;
      case 6: lua_pushinteger(L, static_cast<lua_Integer>(in.next())); break;
      case 7: lua_pushinteger(L, 2147483648LL); break;
      case 8: lua_pushinteger(L, std::numeric_limits<lua_Integer>::min()); break;
      case 9: lua_pushinteger(L, std::numeric_limits<lua_Integer>::max()); break;
      case 10: lua_pushnumber(L, 0.5); break;
      case 11: lua_pushnumber(L, -2.5 * in.next()); break;
      case 12: lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN()); break;
      case 13: lua_pushnumber(L, std::numeric_limits<double>::infinity()); break;
      case 14: lua_pushnumber(L, -std::numeric_limits<double>::infinity()); break;
      case 15: lua_pushnumber(L, 1e39); break;
      case 16: lua_pushnumber(L, -1e308); break;
      case 17: lua_pushnumber(L, -0.0); break;
      case 18: lua_pushnumber(L, 3.0e38); break;
      case 19: lua_pushnumber(L, 16777217.0); break;
      case 20: lua_pushliteral(L, ""); break;
      case 21: lua_pushstring(L, kLevelNames[in.next() % 4]); break;
      case 22: lua_pushliteral(L, "Camera"); break;
      case 23: lua_pushliteral(L, "box"); break;
      case 24: lua_pushliteral(L, "1"); break;
      case 25: lua_pushstring(L, std::string(4096, 'x').c_str()); break;
      case 26: lua_pushliteral(L, "../../outside.png"); break;
      case 27: lua_pushlstring(L, "a\0b\n\x01", 5); break;
      case 28: lua_pushliteral(L, "%s%n%d"); break;
      case 29: lua_newtable(L); break;
      case 30:
        lua_createtable(L, 1, 2);
        lua_pushinteger(L, 1);
        lua_setfield(L, -2, "x");
        lua_pushliteral(L, "y");
        lua_setfield(L, -2, "name");
        pushPoolValue(L, in.next());
        lua_rawseti(L, -2, 1);
        break;
      case 31: pushHelper(L, "none"); break;
      case 32: pushHelper(L, "fail"); break;
      case 33: {
        pushHelper(L, "hook");
        lua_pushinteger(L, static_cast<lua_Integer>(in.next() % kPoolSize) + 1);
        lua_pushinteger(L, static_cast<lua_Integer>(in.next() % 6) + 1);
        lua_call(L, 2, 1);
        break;
      }
      case 34: rawGlobal(L, classes[in.pick(classes.size())].name); break;
      default: pushPoolValue(L, in.next()); break;
    }
  }

  void pushArguments(lua_State* L, ByteReader& in, int count) {
    luaL_checkstack(L, count + 4, "fuzz arguments");
    for (int index = 0; index < count; ++index) pushValue(L, in);
  }

  // Calls what is on the stack in protected mode; a Lua error is expected
  // and dropped, a result joins the pool. `what` names the call in traces;
  // its arguments are read from the stack.
  void callAndKeep(lua_State* L, int arguments, const std::string& what, int shown) {
    if (tracing) {
      std::string line = what + "(";
      for (int index = lua_gettop(L) - shown + 1; index <= lua_gettop(L); ++index) {
        line += describe(L, index);
        if (index < lua_gettop(L)) line += ", ";
      }
      trace(line + ")");
    }
    const bool ok = lua_pcall(L, arguments, 1, 0) == LUA_OK;
    if (tracing) trace(ok ? "  -> " + describe(L, -1) : "  error: " + describe(L, -1, 300));
    if (ok) keep(L, -1);
  }

  void trace(const std::string& line) const {
    if (tracing) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // A value as a trace shows it; never runs Lua code.
  static std::string describe(lua_State* L, int index, std::size_t longest = 40) {
    switch (lua_type(L, index)) {
      case LUA_TNIL: return "nil";
      case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
      case LUA_TNUMBER: {
        char text[64];
        if (lua_isinteger(L, index)) {
          std::snprintf(text, sizeof text, "%lld", static_cast<long long>(lua_tointeger(L, index)));
        } else {
          std::snprintf(text, sizeof text, "%.17g", lua_tonumber(L, index));
        }
        return text;
      }
      case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        std::string shown(text, std::min(length, longest));
        for (char& c : shown) {
          if (static_cast<unsigned char>(c) < 32) c = '?';
        }
        return "\"" + shown + (length > longest ? "...\"" : "\"");
      }
      case LUA_TUSERDATA: {
        index = lua_absindex(L, index);
        std::string name = "userdata";
        if (const int type = luaL_getmetafield(L, index, "__name"); type != LUA_TNIL) {
          if (type == LUA_TSTRING) name = lua_tostring(L, -1);
          lua_pop(L, 1);
        }
        char address[32];
        std::snprintf(address, sizeof address, " %p>", lua_touserdata(L, index));
        return "<" + name + address;
      }
      default: return luaL_typename(L, index);
    }
  }

  // A method of the object's own class (or of another class, as bad self).
  void callMethod(lua_State* L, ByteReader& in, bool ownClass) {
    const std::string slot = pushPoolValue(L, in.next());
    const int object = lua_gettop(L);
    const LuaClassMembers* type = classOf(L, object);
    if (!type || !ownClass) type = &classes[in.pick(classes.size())];
    if (type->methods.empty()) return;
    const std::string& member = type->methods[in.pick(type->methods.size())];
    pushHelper(L, "invoke");
    lua_pushvalue(L, object);
    lua_pushstring(L, member.c_str());
    const int arguments = static_cast<int>(in.next() % 10);
    pushArguments(L, in, arguments);
    callAndKeep(L, arguments + 2, slot + ":" + member, arguments);
  }

  void step(lua_State* L, ByteReader& in) {
    switch (in.next() % 18) {
      case 0:
      case 1: {
        // A constructor, mostly without arguments.
        const LuaClassMembers& type = classes[constructible[in.pick(constructible.size())]];
        rawGlobal(L, type.name);
        if (lua_type(L, -1) != LUA_TTABLE) return;
        rawField(L, -1, "new");
        const unsigned choice = in.next() % 8;
        const int arguments = choice < 5 ? 0 : static_cast<int>(choice - 4);
        pushArguments(L, in, arguments);
        callAndKeep(L, arguments, type.name + ".new", arguments);
        break;
      }
      case 2:
      case 3:
      case 4: callMethod(L, in, true); break;
      case 5: {
        const std::string slot = pushPoolValue(L, in.next());
        const LuaClassMembers* type = classOf(L, -1);
        if (!type || type->readable.empty()) return;
        const std::string& member = type->readable[in.pick(type->readable.size())];
        pushHelper(L, "index");
        lua_pushvalue(L, -2);
        lua_pushstring(L, member.c_str());
        callAndKeep(L, 2, "read " + slot + "." + member, 0);
        break;
      }
      case 6:
      case 7: {
        const std::string slot = pushPoolValue(L, in.next());
        const LuaClassMembers* type = classOf(L, -1);
        if (!type || type->writable.empty()) return;
        const std::string& member = type->writable[in.pick(type->writable.size())];
        pushHelper(L, "assign");
        lua_pushvalue(L, -2);
        lua_pushstring(L, member.c_str());
        pushValue(L, in);
        callAndKeep(L, 3, slot + "." + member + " = ", 1);
        break;
      }
      case 8:
      case 9: {
        // A function the engine publishes, such as engine.setTimeOut.
        const std::vector<std::string>& path = functions[in.pick(functions.size())];
        std::string name;
        lua_pushglobaltable(L);
        for (const std::string& part : path) {
          if (lua_type(L, -1) != LUA_TTABLE) return;
          rawField(L, -1, part);
          name += (name.empty() ? "" : ".") + part;
        }
        if (lua_type(L, -1) != LUA_TFUNCTION) return;
        const int arguments = static_cast<int>(in.next() % 9);
        pushArguments(L, in, arguments);
        callAndKeep(L, arguments, name, arguments);
        break;
      }
      case 10:
      case 11: {
        // A member that ties an object to the scene, with a handle or nil.
        const std::string slot = pushPoolValue(L, in.next());
        const int object = lua_gettop(L);
        const LuaClassMembers* type = classOf(L, object);
        if (!type) return;
        const std::string member = kLifecycle[in.next() % std::size(kLifecycle)];
        if (!std::binary_search(type->methods.begin(), type->methods.end(), member)) return;
        pushHelper(L, "invoke");
        lua_pushvalue(L, object);
        lua_pushstring(L, member.c_str());
        const int arguments = member == "addToScene" ? 1 : 0;
        if (arguments) pushValue(L, in);
        callAndKeep(L, arguments + 2, slot + ":" + member, arguments);
        break;
      }
      case 12: {
        // A method of one object called on another value.
        const std::string slot = pushPoolValue(L, in.next());
        const int holder = lua_gettop(L);
        const LuaClassMembers* type = classOf(L, holder);
        if (!type || type->methods.empty()) return;
        const std::string& member = type->methods[in.pick(type->methods.size())];
        pushHelper(L, "invokeOn");
        lua_pushvalue(L, holder);
        lua_pushstring(L, member.c_str());
        const int arguments = 1 + static_cast<int>(in.next() % 4);
        pushArguments(L, in, arguments);
        callAndKeep(L, arguments + 2, slot + "." + member, arguments);
        break;
      }
      case 13: callMethod(L, in, false); break;
      case 14: {
        const unsigned frames = 1 + in.next() % 4;
        trace(std::to_string(frames) + " frames");
        for (unsigned frame = 0; frame < frames; ++frame) engine->frame();
        break;
      }
      case 15: {
        // Values dropped, then collected: objects only Lua held go now.
        pushPool(L);
        const unsigned drops = in.next() % 8;
        std::string dropped;
        for (unsigned drop = 0; drop < drops; ++drop) {
          const lua_Integer slot = static_cast<lua_Integer>(in.next() % kPoolSize) + 1;
          lua_pushnil(L);
          lua_rawseti(L, -2, slot);
          dropped += " " + std::to_string(slot);
        }
        trace("drop" + dropped + ", collect garbage");
        lua_gc(L, LUA_GCCOLLECT);
        break;
      }
      case 16: {
        const unsigned choice = in.next() % 4;
        if (choice == 3) {
          rawGlobal(L, "incrementLevel");
          if (lua_type(L, -1) == LUA_TFUNCTION) callAndKeep(L, 0, "incrementLevel", 0);
        } else {
          rawGlobal(L, "setLevel");
          if (lua_type(L, -1) != LUA_TFUNCTION) return;
          lua_pushstring(L, kLevelNames[choice]);
          callAndKeep(L, 1, "setLevel", 1);
        }
        break;
      }
      case 17: {
        // Reloads, the slowest step, three times in eight: a restart, a stop
        // and a new play, or a stop.
        const unsigned choice = in.next() % 8;
        if (choice >= 3) {
          trace("no reload");
        } else if (choice == 0) {
          trace("restart");
          engine->restart();
        } else if (choice == 1) {
          trace("stop, play");
          engine->stop(nullptr);
          engine->frame();
          engine->frame();
          engine->play();
        } else {
          // The rest of the input runs in edit mode, as the editor's own
          // program does.
          trace("stop");
          engine->stop(nullptr);
        }
        break;
      }
    }
  }

  // Outlives the OGRE root, whose scene manager releases buffers last.
  Ogre::DefaultHardwareBufferManager buffers;
  QuietOgre ogre;
  // What a render system would bring: the materials of water, sky boxes and
  // shaders name programs (of no language OGRE knows here).
  Ogre::GpuProgramManager programs;
  std::unique_ptr<FuzzEngine> engine;
  std::vector<LuaClassMembers> classes;
  std::map<std::string, std::size_t> classIndex;
  std::vector<std::size_t> constructible;
  std::vector<std::vector<std::string>> functions;
  unsigned nextSlot = 0;
  const bool tracing = std::getenv("ZRV_FUZZ_TRACE") != nullptr;
  static inline const char kHelpersKey = 0;
};

}  // namespace

FuzzTargetInfo luaApiTarget() {
  return {"lua-api", {}, [] { return std::make_unique<LuaApiTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
