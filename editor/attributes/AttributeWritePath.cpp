// The value write path: every change made in the properties panel reaches
// the game document, then the running game.
#include "editor/attributes/AttributeRendererBase.h"

#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/PendingAttributeUpdates.h"
#include "engine/assets/AssetLoader.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvElementRef.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/storage/FileManager.h"

#include <pugixml.hpp>

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace Zorvane3D {

namespace {

// The asset loads in flight, by element and attribute: the ticket of the
// change that started the latest one. A later change of the attribute
// takes the entry over or erases it, so a load that ends after it (loads
// may end in any order) applies nothing.
class AssetLoadTickets {
 public:
  static AssetLoadTickets& instance() {
    static AssetLoadTickets tickets;
    return tickets;
  }
  // GUIDs survive the renumbering of a reloaded document; ids do not.
  static std::string keyOf(const pugi::xml_node& command, const std::string& name) {
    const std::string guid = command.attribute("guidId").value();
    return (guid.empty() ? "#" + std::to_string(command.attribute("id").as_int(0)) : guid) + "\n" + name;
  }
  std::uint64_t start(const std::string& key) { return latest[key] = ++issued; }
  void supersede(const std::string& key) { latest.erase(key); }
  // True once, for the latest load of the key.
  bool finish(const std::string& key, std::uint64_t ticket) {
    const auto entry = latest.find(key);
    if (entry == latest.end() || entry->second != ticket) return false;
    latest.erase(entry);
    return true;
  }

 private:
  std::unordered_map<std::string, std::uint64_t> latest;
  std::uint64_t issued = 0;
};

int idOf(const pugi::xml_node& command) { return command.attribute("id").as_int(0); }

// An attribute whose value names an asset: the schema marks it "hasAssets"
// (as the asset loader reads it), or "assetLoader".
bool namesAsset(const pugi::xml_node& schemaAttribute) {
  return schemaAttribute.attribute("hasAssets").as_bool() || schemaAttribute.attribute("assetLoader").as_bool();
}

// What every update of a running object is followed by. The material
// refresh does nothing for an object that is no material object; it runs
// for every attribute because the schema marks none "assetConfig" (which
// would also list them among the game's assets).
void refreshDependants(Zorvane3DEngine& engine, int id, bool forceMaterial) {
  engine.rebuildMaterialObject(id, forceMaterial);
  engine.rebuildShaderContaining(id);
}

// An older value still waiting (deferred, or for its assets) must not
// overwrite a newer change or a removal later.
void outdateEarlierChanges(const AttributeContext& context, const pugi::xml_node& command, const std::string& name) {
  if (context.pendingUpdates) context.pendingUpdates->drop(command, name);
  AssetLoadTickets::instance().supersede(AssetLoadTickets::keyOf(command, name));
}

}  // namespace

bool AttributeRendererBase::setLuaValue(const std::string& type, const std::string& name, pugi::xml_node& command,
                                        const std::string& value) {
  if (!context || !context->engine) return false;
  return context->engine->updateLuaAttribute(idOf(command), name, value, type);
}

bool AttributeRendererBase::setValueAndUpdateLua(const std::string& type, const std::string& name,
                                                 pugi::xml_node& command, const std::string& value,
                                                 const pugi::xml_node& schemaAttribute,
                                                 std::function<void()> onApplied) {
  if (!context || !context->engine) return false;
  Zorvane3DEngine& engine = *context->engine;
  const std::string paramType = schemaAttribute.attribute("paramType").value();
  const std::string luaType = paramType.empty() ? type : paramType;
  if (sourceFiles) sourceFiles->setAttribute(command, name.c_str(), value);
  if (context->elementEditedCallback) context->elementEditedCallback(command);

  const int id = idOf(command);
  const int intervalMs = schemaAttribute.attribute("updateInterval").as_int(0);
  outdateEarlierChanges(*context, command, name);

  if (schemaAttribute.attribute("shaderParamLive").as_bool() && engine.updateShaderParamLive(id, value)) {
    if (onApplied) onApplied();
    return true;
  }

  if (namesAsset(schemaAttribute) && context->assetLoader) {
    const std::string cacheName = FileManager::resolveAssetCacheName(value);
    engine.updateLuaAttribute(id, name, "", luaType);
    const std::string changeKey = AssetLoadTickets::keyOf(command, name);
    const std::uint64_t ticket = AssetLoadTickets::instance().start(changeKey);
    // Runs after the load, when the panel may show another block and the
    // document may have been renumbered: it holds no renderer and no
    // element handle.
    auto onLoaded = [element = ZrvElementRef(ZrvSourceFiles::getInstance(), command), changeKey, ticket, name,
                     cacheName, luaType, onApplied = std::move(onApplied)] {
      if (!AssetLoadTickets::instance().finish(changeKey, ticket)) return;
      Zorvane3DEngine* current = Zorvane3DEngine::getEngine();
      const pugi::xml_node found = element.resolve();
      if (!current || !found) return;
      const int currentId = idOf(found);
      current->updateLuaAttribute(currentId, name, cacheName, luaType);
      // The material reloads its picture even when its name did not change.
      refreshDependants(*current, currentId, true);
      if (onApplied) onApplied();
    };
    context->assetLoader->LoadNodeAssets(command, engine.getSourceVersion(), std::move(onLoaded), 3);
    return true;
  }

  if (intervalMs < 1) {
    const bool result = engine.updateLuaAttribute(id, name, value, luaType);
    refreshDependants(engine, id, false);
    if (onApplied) onApplied();
    return result;
  }

  storeDeferredUpdate(command, name, value, luaType, intervalMs);
  if (onApplied) onApplied();
  return true;
}

void AttributeRendererBase::removeAttributeAndSyncLive(pugi::xml_node& command, const std::string& name,
                                                       const pugi::xml_node& schemaAttribute) {
  if (!sourceFiles) return;
  sourceFiles->removeAttribute(command, name.c_str());
  if (!context || !context->engine) return;
  if (context->elementEditedCallback) context->elementEditedCallback(command);
  outdateEarlierChanges(*context, command, name);

  Zorvane3DEngine& engine = *context->engine;
  const int id = idOf(command);
  const std::string paramType = schemaAttribute.attribute("paramType").value();
  const std::string luaType = paramType.empty() ? schemaAttribute.attribute("type").value() : paramType;
  const std::string fallback = schemaAttribute.attribute("default").value();
  if (!fallback.empty()) {
    engine.updateLuaAttribute(id, name, fallback, luaType);
  } else if (luaType == "number" || luaType == "boolean") {
    engine.updateLuaAttribute(id, name, "0", luaType);
  } else if (luaType == "int") {
    engine.clearLuaAttribute(id, name);
  } else {
    engine.updateLuaAttribute(id, name, "", luaType);
  }
  refreshDependants(engine, id, false);
}

void AttributeRendererBase::writePickedValue(const std::string& type, const std::string& name,
                                             pugi::xml_node& command, const std::string& value) {
  if (sourceFiles) {
    if (value.empty()) {
      sourceFiles->removeAttribute(command, name.c_str());
    } else {
      sourceFiles->setAttribute(command, name.c_str(), value);
    }
  }
  if (context && context->elementEditedCallback) context->elementEditedCallback(command);
  setLuaValue(type, name, command, value);
}

void AttributeRendererBase::storeDeferredUpdate(pugi::xml_node& command, const std::string& name,
                                                const std::string& value, const std::string& luaType,
                                                int intervalMs) {
  if (!context || !context->pendingUpdates) return;
  PendingAttributeUpdate update;
  update.xmlId = idOf(command);
  update.element = ZrvElementRef(ZrvSourceFiles::getInstance(), command);
  update.attributeName = name;
  update.value = value;
  update.luaType = luaType;
  context->pendingUpdates->store(std::move(update), intervalMs);
}

}  // namespace Zorvane3D
