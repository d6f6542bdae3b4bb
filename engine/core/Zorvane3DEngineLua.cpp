// The engine's Lua state: the libraries a game may use, the engine's
// globals and the `engine` table, and the rebuild before every load.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvSetup.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/EngineCommands.h"
#include "engine/core/ZrvLevel.h"
#include "engine/core/ZrvView.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/lighting/ZrvShadowManager.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/script/ZrvRandom.h"
#include "engine/script/ZrvSaveLoad.h"
#include "engine/script/ZrvScriptErrors.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "engine/ui2d/ZrvButton.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "utils/core/ZrvLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace Zorvane3D {

namespace {

// Games get no file access and no binary chunks: dofile and loadfile would
// read files, and a crafted binary chunk can break out of the Lua VM.
constexpr const char* kSandbox = R"lua(
dofile = nil
loadfile = nil
do
  local textOnlyLoad = load
  load = function(chunk, chunkname, mode, ...)
    return textOnlyLoad(chunk, chunkname, "t", ...)
  end
end
)lua";

// A tween's number of passes may come from any number (a division, a
// value typed as 2.5): truncated toward zero; NaN and counts below one make
// one pass, and counts beyond the int range saturate.
int passCountOf(double count) {
  if (std::isnan(count)) return 1;
  return static_cast<int>(std::clamp(std::trunc(count), static_cast<double>(std::numeric_limits<int>::lowest()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// Animation targets and callback tables may be tables or objects; any other
// value is refused like a mistyped argument.
LuaTable asTableOrObject(const LuaValue& value, int argument) {
  if (!value.isTableOrObject()) {
    throw LuaError("bad argument #" + std::to_string(argument) + ": table or object expected");
  }
  lua_State* L = value.state();
  LuaStackGuard guard(L);
  value.push(L);
  return LuaTable(L, -1);
}

// The 2D object of that name when it is a button, else nil.
std::shared_ptr<ZrvButton> buttonNamed(Zorvane3DEngine& engine, const std::string& name) {
  ZrvBase2D* object = engine.get2DObjectByName(name);
  return object ? std::dynamic_pointer_cast<ZrvButton>(object->shared_from_this()) : nullptr;
}

// An error value as text, without running any of the game's metamethods:
// what a report does must not raise again.
std::string errorText(const LuaValue& value) {
  switch (value.type()) {
    case LuaType::String:
      return value.as<std::string>();
    case LuaType::Integer:
      return std::to_string(value.as<LuaInteger>());
    case LuaType::Float:
      return std::to_string(value.as<double>());
    case LuaType::Table:
      return "(an error value that is a table)";
    default:
      return "(an error value that is no text)";
  }
}

// The block id the program passes: a whole number, else none.
std::int64_t blockIdOf(const LuaValue& value) {
  return value.type() == LuaType::Integer ? static_cast<std::int64_t>(value.as<LuaInteger>()) : -1;
}

}  // namespace

void Zorvane3DEngine::initLua() {
  lua_State* L = lua.get();
  LuaState::openLibraries(L,
                          {LuaLibrary::Base, LuaLibrary::Math, LuaLibrary::Coroutine, LuaLibrary::String, LuaLibrary::Table});
  if (auto sandbox = LuaState::run(L, kSandbox, "=sandbox"); !sandbox) {
    throw std::runtime_error("cannot restrict the Lua libraries: " + sandbox.error);
  }

  LuaTable globals = LuaTable::globals(L);
  globals.setFunction("playStatus", [this] { return static_cast<LuaInteger>(playStatus); });
  globals.setFunction("addScriptLoop", [this](const LuaFunction& function, const std::string& name, int maxFps,
                                              int ownerXmlId) { addScriptLoop(function, name, maxFps, ownerXmlId); });
  globals.setFunction("removeScriptLoop", [this](const std::string& name) { removeScriptLoop(name); });
  globals.setFunction("setCamera", [this](float x, float y, float z, float rotationX, float rotationY, float rotationZ,
                                          std::optional<float> pitch, std::optional<float> yaw,
                                          std::optional<float> roll) {
    setCamera(x, y, z, rotationX, rotationY, rotationZ, pitch, yaw, roll);
  });
  globals.setFunction("incrementLevel", [this] { incrementLevel(); });
  globals.setFunction("setLevel", [this](const std::string& name) { setLevel(name); });
  globals.setFunction("isRunning", [this] { return running; });

  ZrvRandom::initLua(L);
  random = std::make_shared<ZrvRandom>(0u);

  LuaTable engineTable = LuaTable::create(L);
  engineTable.setFunction("everySeconds", [this](float seconds, int id) { return everySeconds(seconds, id); });
  engineTable.setFunction("setTimeOut",
                          [this](const LuaTable& target, float seconds) { setTimeOut(target, seconds); });
  engineTable.setFunction("PlayAnimation", [this](const LuaValue& target, const std::string& property, float endValue,
                                                  const std::string& transition, float seconds, double repeatCount,
                                                  const LuaValue& callbackTable, int goBack) {
    playAnimation(asTableOrObject(target, 1), property, endValue, transition, seconds, passCountOf(repeatCount),
                  asTableOrObject(callbackTable, 7), goBack);
  });
  // The global of this name becomes the set-camera object: scripts reach
  // the placement here.
  engineTable.setFunction("setCamera", [this](float x, float y, float z, float rotationX, float rotationY,
                                              float rotationZ, std::optional<float> pitch, std::optional<float> yaw,
                                              std::optional<float> roll) {
    setCamera(x, y, z, rotationX, rotationY, rotationZ, pitch, yaw, roll);
  });
  engineTable.setFunction("setEnableZAxisFlip", [this](int enable) { setEnableZAxisFlip(enable); });
  engineTable.setFunction("getEnableZAxisFlip", [this] { return getEnableZAxisFlip(); });
  engineTable.setFunction("setNeedsLeftMouseButton", [this](int needed) { setNeedsLeftMouseButton(needed); });
  engineTable.setFunction("setNeedsRightMouseButton", [this](int needed) { setNeedsRightMouseButton(needed); });
  // Through the virtual table, so a host's override runs.
  engineTable.setFunction("restart", [this] { restart(); });
  engineTable.setFunction("registerOnReady", [this](const LuaFunction& function) { registerOnReady(function); });
  // The generated program's protected calls report here (its prelude's
  // _zrv_reportError), with the id of the block that runs.
  engineTable.setFunction("reportScriptError", [this](const LuaValue& message, const LuaValue& block) {
    scriptErrors->report(blockIdOf(block), "", errorText(message));
  });
  // What the program says at critical level: a Call that found no
  // function. The same line again (a Call in a loop, every frame) is
  // counted, and said again at 10, 100, 1000... times in this state (as
  // many lines as the script errors keep apart).
  engineTable.setFunction("logCritical", [said = std::make_shared<std::unordered_map<std::string, std::uint64_t>>()](
                                             const std::string& line) {
    const auto known = said->find(line);
    if (known == said->end()) {
      if (said->size() < ZrvScriptErrors::kMostKept) said->emplace(line, 1);
      ZrvLog::critical(ZrvLog::printable(line));
    } else if (ZrvScriptErrors::isCountSaid(++known->second)) {
      ZrvLog::critical(ZrvLog::printable(line) + " (" + std::to_string(known->second) + " times so far)");
    }
  });
  engineTable.setFunction("getButtonByName", [this](const std::string& name) { return buttonNamed(*this, name); });
  engineTable.setFunction("running", [this] { return running; });
  engineTable.setFunction("getJoystickByName", [this](const std::string& name) { return getJoystickByName(name); });
  // A `Level` element's own line: the level is known from then on, in the
  // program's order, whatever it holds.
  ZrvLevel::initLua(L);
  engineTable.setFunction("addLevel", [this](const std::string& name) {
    addLevelIfNotExists(name);
    return std::make_shared<ZrvLevel>(*this, name);
  });
  engineTable.set("deltaTime", 1.0);
  engineTable.set("random", random);
  engineTable.set("camera", LuaTable::create(L));
  ZrvShadowManager::initLua(L);
  engineTable.set("shadowManager", ZrvShadowManager::getInstance());
  ZrvFogManager::initLua(L);
  engineTable.set("fogManager", ZrvFogManager::getInstance());
  ZrvSetup::initLua(L);
  engineTable.set("setup", ZrvSetup::getInstance());
  ZrvSaveLoad::initLua(L);
  engineTable.set("saveLoad", ZrvSaveLoad::getInstance());
  ZrvShaderManager::initLua(L);
  engineTable.set("shaderManager", ZrvShaderManager::getInstance());
  ZrvMultiplayer::initLua(L);
  engineTable.set("multiplayer", ZrvMultiplayer::getInstance());

  globals.set("engine", engineTable);
  globals.set("random", random);

  if (!headless) initViewLua();
}

void Zorvane3DEngine::initViewLua() {
  if (headless) return;
  lua_State* L = lua.get();
  ZrvView::initLua(L);
  view = std::make_shared<ZrvView>(renderWindow);
  LuaTable globals = LuaTable::globals(L);
  globals.set("view", view);
  globals.set("stage", view);
}

void Zorvane3DEngine::resetLuaState() {
  // The game that ran in the old state is over: its repeating errors say
  // their counts.
  scriptErrors->endRun();
  ZrvShadowManager::getInstance()->clear();
  ZrvFogManager::getInstance()->clear();
  // While the Lua objects that own the shaders still exist.
  ZrvShaderManager::getInstance()->clear();
  // Leaves the room and lets go of the game's handlers, which live in the
  // old state.
  ZrvMultiplayer::getInstance()->reset();
  // Everything holding a reference into the old state goes before it.
  clearLoops();
  clearTimeouts();
  periodicTimers.clear();
  clearAnimations();
  onReadyActions.clear();
  removeLuaEventListeners();
  lua = LuaWatchdog::gameState();
  initLua();
  if (engineCommands) engineCommands->initLua();
  bindVideoPlayerLua();
  if (keyboard) keyboard->initLua(lua.get());
  if (sourceFiles) sourceFiles->initLua(lua.get());
  // After the types: the fresh camera table gets the current controller.
  publishCameraController();
}

void Zorvane3DEngine::publishCameraController() {
  const auto engineTable = LuaTable::globals(lua.get()).get<LuaValue>("engine");
  if (engineTable.type() != LuaType::Table) return;
  const auto camera = engineTable.as<LuaTable>().get<LuaValue>("camera");
  if (camera.type() != LuaType::Table) return;
  if (gameCameraController) {
    camera.as<LuaTable>().set("cameraController", gameCameraController);
  } else if (cameraController) {
    camera.as<LuaTable>().set("cameraController", cameraController);
  } else {
    camera.as<LuaTable>().set("cameraController", LuaValue{});
  }
}

}  // namespace Zorvane3D
