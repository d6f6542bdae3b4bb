// Edits applied to the running game in place: a dropped scene element runs
// on its own, and a deleted subtree whose elements all have live objects is
// torn down without a reload.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/document/CodeSchema.h"
#include "engine/lighting/ZrvLightBase.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvMaterial.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/CodeRunner.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ScriptResult.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"

#include <cstring>

namespace Zorvane3D {

namespace {

std::string removalRefreshOf(const std::shared_ptr<CodeSchema>& schema, const pugi::xml_node& node) {
  return schema ? schema->getCommandRemovalRefresh(node.name()) : std::string();
}

bool isShader(const pugi::xml_node& node) { return std::strcmp(node.name(), "Shader") == 0; }

}  // namespace

bool Zorvane3DEngine::shouldRunPartialSource(const std::string& commandName, pugi::xml_node node) {
  if (!scriptParser || !scriptParser->schema) return false;
  return scriptParser->schema->isModelCommand(commandName) && !liesInGameLogic(node);
}

bool Zorvane3DEngine::liesInGameLogic(pugi::xml_node node) {
  if (!scriptParser || !scriptParser->schema) return false;
  CodeSchema& schema = *scriptParser->schema;
  for (pugi::xml_node ancestor = node.parent(); ancestor; ancestor = ancestor.parent()) {
    const std::string name = ancestor.name();
    if (name.empty() || name == "Quillmoor3D") return false;
    const std::string category = schema.getCommandCategory(name);
    if (category == "Condition" || category == "Animation" || category == "Actions") return true;
  }
  return false;
}

bool Zorvane3DEngine::runPartialSource(pugi::xml_node& node, pugi::xml_node selfNode) {
  if (!scriptParser || !codeRunner) {
    ZrvLog::message("Error: scriptParser or codeRunner is null");
    return false;
  }
  // A new element runs as the load runs it, so that a copy, a paste or a
  // drop leaves the state a load gives: once, with all it holds as its
  // generator nests it; not at all inside a condition, an animation or an
  // action list, whose bodies only the running game runs; and not deeper
  // than the whole program goes.
  if (liesInGameLogic(node)) return false;
  int depth = 0;
  for (pugi::xml_node up = node.parent(); up && up.parent(); up = up.parent()) ++depth;
  if (scriptParser->schema && depth > scriptParser->schema->getMaxNestingDepth()) return false;
  try {
    const std::string script = scriptParser->parseSingleNode(node).script.str();
    if (script.empty()) return false;
    const int selfId = selfNode ? selfNode.attribute("id").as_int(-1) : -1;
    const std::string prefix = selfId > 0 ? "self = objects[" + std::to_string(selfId) + "]\n" : "self = nil\n";
    const bool ran = codeRunner->runScript(prefix + script);
    if (!ran) ZrvLog::message("Error: Failed to run partial source script");
    return ran;
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error running partial source: ") + error.what());
  }
  return false;
}

bool Zorvane3DEngine::canRemoveSubtreeInPlace(pugi::xml_node node) {
  // A statement of a shader goes with a rebuild of the shader around it.
  bool insideShader = false;
  for (pugi::xml_node ancestor = node.parent(); ancestor && !insideShader; ancestor = ancestor.parent()) {
    insideShader = isShader(ancestor);
  }
  return isSubtreeRemovableInPlace(node, insideShader, scriptParser ? scriptParser->schema : nullptr);
}

bool Zorvane3DEngine::isSubtreeRemovableInPlace(pugi::xml_node node, bool insideShader,
                                                const std::shared_ptr<CodeSchema>& schema) {
  // Iterative: documents may nest deeper than the stack allows.
  std::vector<std::pair<pugi::xml_node, bool>> pending{{node, insideShader}};
  while (!pending.empty()) {
    auto [element, inside] = pending.back();
    pending.pop_back();
    if (!inside) {
      if (isShader(element)) {
        inside = true;
      } else {
        const std::string refresh = removalRefreshOf(schema, element);
        const bool removable = refresh == "lighting" || refresh == "shaders" ||
                               getObjByXmlId(element.attribute("id").as_int(-1)) != nullptr;
        if (!removable) return false;
      }
    }
    // Reversed, so children are tested in document order.
    std::vector<pugi::xml_node> children(element.children().begin(), element.children().end());
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (child->type() == pugi::node_element) pending.emplace_back(*child, inside);
    }
  }
  return true;
}

void Zorvane3DEngine::collectRemovalRefreshScopes(pugi::xml_node node, const std::shared_ptr<CodeSchema>& schema,
                                                  std::unordered_set<std::string>& lightNames,
                                                  std::unordered_set<std::string>& shaderNames) {
  std::vector<pugi::xml_node> pending{node};
  while (!pending.empty()) {
    const pugi::xml_node element = pending.back();
    pending.pop_back();
    const std::string refresh = removalRefreshOf(schema, element);
    if (refresh == "lighting") lightNames.emplace(element.attribute("name").value());
    if (refresh == "shaders" && isShader(element)) shaderNames.emplace(element.attribute("name").value());
    for (pugi::xml_node child : element.children()) {
      if (child.type() == pugi::node_element) pending.push_back(child);
    }
  }
}

void Zorvane3DEngine::destroyObjectSubtree(pugi::xml_node node) {
  if (!node) return;
  // Lights and shaders are no scene objects: they are found by name.
  const std::shared_ptr<CodeSchema> schema = scriptParser ? scriptParser->schema : nullptr;
  std::unordered_set<std::string> lightNames;
  std::unordered_set<std::string> shaderNames;
  collectRemovalRefreshScopes(node, schema, lightNames, shaderNames);
  clearLiveObjectsBottomUp(node);
  if (!lightNames.empty()) {
    ZrvLightManager* lights = ZrvLightManager::getInstance();
    for (const std::string& name : lightNames) {
      if (ZrvLightBase* light = lights->getLightObjectByName(name)) light->clear();
    }
    for (const std::string& name : lightNames) lights->setLightEffectAllMaterials(name, false);
    lights->updateLightingState();
  }
  if (shaderNames.empty()) return;
  // Objects showing a removed shader's material build their look again.
  std::vector<std::shared_ptr<ZrvBase3D>> users;
  for (const auto& [id, object] : objByXmlIdMap) {
    if (object && shaderNames.count(object->getTexture())) users.push_back(object);
  }
  for (const auto& object : users) object->setTexture(object->getTexture());
}

void Zorvane3DEngine::clearLiveObjectsBottomUp(pugi::xml_node node) {
  // Post-order without recursion: children before their parents.
  std::vector<std::pair<pugi::xml_node, bool>> pending{{node, false}};
  const auto objects = LuaTable::globals(lua.get()).get<LuaValue>("objects");
  while (!pending.empty()) {
    auto& [element, expanded] = pending.back();
    if (!expanded) {
      expanded = true;
      std::vector<pugi::xml_node> children(element.children().begin(), element.children().end());
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (child->type() == pugi::node_element) pending.emplace_back(*child, false);
      }
      continue;
    }
    const int id = element.attribute("id").as_int(-1);
    pending.pop_back();
    if (id <= 0) continue;
    if (ZrvBase3D* object = getObjByXmlId(id)) {
      object->clear();
    } else if (isShader(element)) {
      if (ZrvShader* shader = ZrvShaderManager::getInstance()->getShaderByName(element.attribute("name").value())) {
        shader->remove();
      }
    }
    // The program no longer sees the element's object.
    if (objects.type() == LuaType::Table) objects.as<LuaTable>().set(static_cast<LuaInteger>(id), LuaValue{});
  }
}

void Zorvane3DEngine::rebuildMaterialObject(int id, bool force) {
  try {
    const auto objects = LuaTable::globals(lua.get()).get<LuaValue>("objects");
    if (objects.type() != LuaType::Table) return;
    const auto value = objects.as<LuaTable>().get<LuaValue>(static_cast<LuaInteger>(id));
    if (!value.is<ZrvMaterial*>()) return;
    if (ZrvMaterial* material = value.as<ZrvMaterial*>()) material->refresh(force);
  } catch (const std::exception& error) {
    ZrvLog::message("Error rebuilding material object " + std::to_string(id) + ": " + error.what());
  }
}

}  // namespace Zorvane3D
