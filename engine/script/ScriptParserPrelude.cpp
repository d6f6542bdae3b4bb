// The texts every generated program begins with, and the set-up that ends
// its coroutine form.
#include "engine/script/ScriptParser.h"

#include "engine/document/ZrvDocumentHost.h"
#include "engine/document/CodeSchema.h"

#include <string_view>
#include <vector>

namespace Zorvane3D {

namespace {

// Missing globals read as a null object whose fields compare false, add up
// to 0 and print as nil, so a name the game never set does not stop it.
constexpr const char* kNilConditions =
    "_nullValMT = { __eq = function(a, b) return false end, __lt = function(a, b) return false end, "
    "__le = function(a, b) return false end, __add = function(a, b) return 0 end, "
    "__sub = function(a, b) return 0 end, __mul = function(a, b) return 0 end, "
    "__tostring = function() return 'nil' end }\n"
    "_nullVal = setmetatable({}, _nullValMT)\n"
    "_nullObjMT = { __index = function() return _nullVal end, __newindex = function() end }\n"
    "_nullObj = setmetatable({}, _nullObjMT)\n"
    "_globalVarsMT = { __index = function(t, k)\n"
    "  if k == 'functions' then return rawget(t, k) end\n"
    "  return _nullObj\n"
    "end }\n";

constexpr const char* kSetAttribute =
    "function setAttribute(tbl, key, value)\n"
    "    if tbl then\n"
    "        tbl[key] = value\n"
    "    else\n"
    "        print(\"Error: setAttribute received nil table\")\n"
    "    end\n"
    "end\n"
    "\n";

constexpr const char* kGetAttribute =
    "function getAttribute(tbl, key)\n"
    "    if tbl then\n"
    "        return tbl[key]\n"
    "    else\n"
    "        print(\"Error: getAttribute received nil table\")\n"
    "        return nil\n"
    "    end\n"
    "end\n"
    "\n";

// A failed protected call is said through the engine, which names the
// block that runs (`_zrv_blockId`) and says a repeating error once; Lua
// without the engine prints it. Each block of the document runs in
// `_zrv_runBlock`, so a failing block costs only itself.
constexpr const char* kProtectedCall =
    "function _zrv_reportError(message)\n"
    "    local report = type(engine) == \"table\" and rawget(engine, \"reportScriptError\")\n"
    "    if report then\n"
    "        report(message, _zrv_blockId)\n"
    "    else\n"
    "        print(\"\u26A0\uFE0F Lua Error:\", message)\n"
    "    end\n"
    "end\n"
    "\n"
    "function safeCall(func, ...)\n"
    "    local ok, result = pcall(func, ...)\n"
    "    if not ok then\n"
    "        _zrv_reportError(result)\n"
    "        return nil\n"
    "    end\n"
    "    return result\n"
    "end\n"
    "\n"
    "function _zrv_runBlock(id, func)\n"
    "    local outer = _zrv_blockId\n"
    "    _zrv_blockId = id\n"
    "    local ok, result = pcall(func)\n"
    "    if not ok then\n"
    "        _zrv_reportError(result)\n"
    "    end\n"
    "    _zrv_blockId = outer\n"
    "end\n"
    "\n"
    "multiplayerTemplates = {}\n"
    "function zrvSpawnInstance(originalGuid, guid, playerGuid)\n"
    "    local template = multiplayerTemplates[originalGuid]\n"
    "    if not template or not template.classObj then\n"
    "        return\n"
    "    end\n"
    "    local inst = {}\n"
    "    inst.init = template.classObj.init\n"
    "    safeCall(inst.init, inst, nil, guid, playerGuid)\n"
    "    if inst.model then\n"
    "        safeCall(function() inst.model.multiPlayerSend = 0 end)\n"
    "        safeCall(function() inst.model.multiPlayerReceive = 1 end)\n"
    "    end\n"
    "end\n"
    "\n";

// Zero-based arrays: "length" is one more than the largest number key, and
// number and number-text keys reach each other's entries.
constexpr const char* kArrayHelpers =
    "_arrayMT = {\n"
    "    __index = function(t, k)\n"
    "        if k == \"length\" then\n"
    "            local maxIndex = -1\n"
    "            for key in pairs(t) do\n"
    "                if type(key) == \"number\" and key > maxIndex then\n"
    "                    maxIndex = key\n"
    "                end\n"
    "            end\n"
    "            return maxIndex + 1\n"
    "        end\n"
    "        if type(k) == \"string\" then\n"
    "            local n = tonumber(k)\n"
    "            if n then\n"
    "                return rawget(t, n)\n"
    "            end\n"
    "            return nil\n"
    "        end\n"
    "        if type(k) == \"number\" then\n"
    "            return rawget(t, tostring(k))\n"
    "        end\n"
    "        return nil\n"
    "    end\n"
    "}\n"
    "\n";

// The globals a game cannot lose, kept and restored in this order.
constexpr const char* kPreservedGlobals[] = {"main", "objects", "safeCall", "isRunning", "sin", "cos"};

bool isGuidChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

void ScriptParser::addLuaSettings(ScriptResult& result) {
  result.script += "objects = {}\n";
  handleLuaNilConditions(result);
}

void ScriptParser::handleLuaNilConditions(ScriptResult& result) { result.script += kNilConditions; }

void ScriptParser::scanXmlForRuntimeFlags(const pugi::xml_node& root, ScriptResult& result) {
  ZrvDocumentHost* host = ZrvDocumentHost::get();
  if (host) host->clearMeshCacheEligibility();
  bool left = false;
  bool right = false;
  std::vector<pugi::xml_node> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    const pugi::xml_node element = pending.back();
    pending.pop_back();
    if (!(left && right)) {
      for (pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view value = attribute.value();
        if (value.find("mouse.isLeftMouseDown") != std::string_view::npos) left = true;
        if (value.find("mouse.isRightMouseDown") != std::string_view::npos) right = true;
      }
    }
    // Objects under a mouse condition keep their triangles cached for
    // exact picking.
    if (host && schema && schema->commandHasFlag(element.name(), "triggersMeshCache")) {
      host->markMeshCacheEligibleXmlId(element.parent().attribute("id").as_int(-1));
    }
    for (pugi::xml_node child : element.children()) {
      if (child.type() == pugi::node_element) pending.push_back(child);
    }
  }
  if (left) result.script += "engine.setNeedsLeftMouseButton(1)\n";
  if (right) result.script += "engine.setNeedsRightMouseButton(1)\n";
}

void ScriptParser::addLuaFunctions(ScriptResult& result) {
  addLuaSetAttributeFunction(result);
  addLuaGetAttributeFunction(result);
  addPCallFunction(result);
  addLuaArrayHelpers(result);
}

void ScriptParser::addLuaSetAttributeFunction(ScriptResult& result) { result.script += kSetAttribute; }

void ScriptParser::addLuaGetAttributeFunction(ScriptResult& result) { result.script += kGetAttribute; }

void ScriptParser::addPCallFunction(ScriptResult& result) { result.script += kProtectedCall; }

void ScriptParser::addLuaArrayHelpers(ScriptResult& result) { result.script += kArrayHelpers; }

void ScriptParser::addProjectGuidSetup(ScriptResult& result, const pugi::xml_node& root) {
  std::string guid = root.attribute("guidId").value();
  if (guid.empty()) guid = root.attribute("guid").value();
  std::string kept;
  for (char c : guid) {
    if (isGuidChar(c)) kept += c;
  }
  if (kept.empty()) return;
  result.script += "safeCall(function() engine.multiplayer:setProjectGuid(\"" + kept + "\") end)\n";
}

std::string ScriptParser::getPreservedGlobalsScript() {
  std::string text =
      "-- Store strong references to prevent GC from collecting critical globals\n"
      "_zrv_preserved_globals = {\n";
  const std::size_t count = std::size(kPreservedGlobals);
  for (std::size_t i = 0; i < count; ++i) {
    text += std::string("    ") + kPreservedGlobals[i] + " = " + kPreservedGlobals[i] + (i + 1 < count ? ",\n" : "\n");
  }
  text += "}\n\n";
  return text;
}

std::string ScriptParser::getRestoreGlobalsFunction() {
  std::string text =
      "-- Restore globals from preserved table if they were cleared\n"
      "local function _zrv_restoreGlobalsIfNeeded()\n"
      "    if _zrv_preserved_globals == nil then\n"
      "        return\n"
      "    end\n";
  for (const std::string name : kPreservedGlobals) {
    text += "    if not " + name + " and _zrv_preserved_globals." + name + " then\n";
    if (name == "main") {
      text += "        print(\"[Lua] WARNING: Restoring cleared globals at resume \" .. tostring(_zrv_resume_count))\n";
    }
    text += "        " + name + " = _zrv_preserved_globals." + name + "\n    end\n";
  }
  text += "end\n\n";
  return text;
}

std::string ScriptParser::getResumeCoroutineFunction() {
  return "function _zrv_resumeCoroutine()\n"
         "    _zrv_resume_count = _zrv_resume_count + 1\n"
         "    if not _zrv_coroutine then\n"
         "        return \"dead\", \"_zrv_coroutine is nil\"\n"
         "    end\n"
         "    local status = coroutine.status(_zrv_coroutine)\n"
         "    if status ~= \"suspended\" then\n"
         "        return status, nil\n"
         "    end\n"
         "    local ok, err = coroutine.resume(_zrv_coroutine)\n"
         "    _zrv_restoreGlobalsIfNeeded()\n"
         "    if not ok then\n"
         "        print(\"[Lua] Coroutine error: \" .. tostring(err))\n"
         "    end\n"
         "    return coroutine.status(_zrv_coroutine), err\n"
         "end\n";
}

std::string ScriptParser::getCoroutineSetupScript() {
  return "\n_zrv_coroutine = main.co\n"
         "_zrv_resume_count = 0\n\n" +
         getPreservedGlobalsScript() + getRestoreGlobalsFunction() + getResumeCoroutineFunction();
}

}  // namespace Zorvane3D
