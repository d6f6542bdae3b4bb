/*
 * Holds edits back in a map and later writes them to the running engine. store() restarts the wait
 * for one id and attribute, while flush() takes out what has come due, finds each element again
 * and sends the value under its present id. Both read the time through now(), so they must run on
 * the same clock for due times to compare.
 */
#include "editor/attributes/PendingAttributeUpdates.h"

#include "engine/core/Zorvane3DEngine.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Zorvane3D {

std::string PendingAttributeUpdates::keyOf(int xmlId, const std::string& attributeName) {
  // The id has no underscore, so the first one ends it: 12 and "a_b" give "12_a_b", which no other
  // pair can produce.
  return std::to_string(xmlId) + "_" + attributeName;
}

void PendingAttributeUpdates::setClock(Clock value) { clock = std::move(value); }

std::chrono::steady_clock::time_point PendingAttributeUpdates::now() const {
  return clock ? clock() : std::chrono::steady_clock::now();
}

void PendingAttributeUpdates::store(PendingAttributeUpdate update, int intervalMs) {
  // With an interval of 300 ms, edits at 0 and 200 ms leave one entry due at 500 ms.
  update.dueTime = now() + std::chrono::milliseconds(intervalMs);
  // Built before the update is moved into the map, which takes its name away.
  std::string key = keyOf(update.xmlId, update.attributeName);
  entries.insert_or_assign(std::move(key), std::move(update));
}

void PendingAttributeUpdates::drop(const pugi::xml_node& element, const std::string& attributeName) {
  // Compares elements instead of looking up a key, because a key may hold an earlier id.
  std::erase_if(entries, [&](const auto& entry) {
    const PendingAttributeUpdate& update = entry.second;
    return update.attributeName == attributeName && update.element.resolve() == element;
  });
}

void PendingAttributeUpdates::flush(Zorvane3DEngine& engine) {
  const auto dueBy = now();
  std::vector<PendingAttributeUpdate> due;
  for (auto entry = entries.begin(); entry != entries.end();) {
    if (entry->second.dueTime <= dueBy) {
      due.push_back(std::move(entry->second));
      entry = entries.erase(entry);
    } else {
      ++entry;
    }
  }
  // An element renumbered between two edits has two entries: the later
  // value must land last.
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.dueTime < b.dueTime; });
  for (const PendingAttributeUpdate& update : due) {
    const pugi::xml_node element = update.element.resolve();
    if (!element) continue;
    const int id = element.attribute("id").as_int(0);
    engine.updateLuaAttribute(id, update.attributeName, update.value, update.luaType);
    // As after an immediate update (see AttributeRendererBase).
    engine.rebuildMaterialObject(id, false);
    engine.rebuildShaderContaining(id);
  }
}

const PendingAttributeUpdate* PendingAttributeUpdates::find(int xmlId, const std::string& attributeName) const {
  const auto entry = entries.find(keyOf(xmlId, attributeName));
  return entry == entries.end() ? nullptr : &entry->second;
}

}  // namespace Zorvane3D
