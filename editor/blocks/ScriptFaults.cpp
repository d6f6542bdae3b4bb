/*
 * Keeps two maps of script errors keyed by GUID, one filled by generations and one by the running
 * game, plus a short queue of errors that belong to no element. Each generation moves the old
 * entries of its scope out first, and carries an entry's said flag over when the same fault comes
 * back. Lookups read both maps without changing them, while takeUnsaid hands out what is new and
 * flips the flags.
 */
#include "editor/blocks/ScriptFaults.h"

#include "engine/script/ScriptError.h"
#include "utils/storage/XmlTreeWalk.h"

#include <utility>

namespace Zorvane3D {

namespace {

std::string guidOf(const pugi::xml_node& element) { return element.attribute("guidId").value(); }

// The element's "name", else its element name.
std::string nameOf(const pugi::xml_node& element) {
  const char* name = element.attribute("name").value();
  return *name ? name : element.name();
}

// The name counts too, so a fault whose element was renamed is said again.
bool sameFault(const ScriptFaults::Fault& a, const ScriptFaults::Fault& b) {
  return a.attribute == b.attribute && a.message == b.message && a.elementName == b.elementName;
}

}  // namespace

// A null scope counts as the whole document, like the root element. Below the root only GUIDs
// still in the tree are looked up, so the entry of a deleted element stays until a whole-document
// call.
std::unordered_map<std::string, ScriptFaults::Entry> ScriptFaults::takeWithin(
    std::unordered_map<std::string, Entry>& from, pugi::xml_node scope) {
  std::unordered_map<std::string, Entry> taken;
  if (!scope || scope.parent().type() == pugi::node_document) {
    // The whole document: faults of elements gone since go too.
    taken = std::move(from);
    from.clear();
    return taken;
  }
  if (from.empty()) return taken;
  XmlTreeWalk::preOrder(scope, [&](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    const auto known = from.find(guidOf(element));
    if (known != from.end()) {
      taken.insert(std::move(*known));
      from.erase(known);
    }
    return XmlTreeWalk::Step::Into;
  });
  return taken;
}

void ScriptFaults::replaceWithin(pugi::xml_node scope, const std::vector<ScriptError>& errors) {
  // Taken out before the loop, so the count check below meets only this generation's entries and
  // those outside the scope.
  const std::unordered_map<std::string, Entry> before = takeWithin(faults, scope);
  for (const ScriptError& error : errors) {
    const std::string guid = guidOf(error.node);
    if (guid.empty() || faults.count(guid)) continue;
    Entry entry{{nameOf(error.node), error.attribute, error.message}, false};
    const auto earlier = before.find(guid);
    // Example: box, already said with "one" on x, stays said when "one" on x returns, but "two" on
    // x starts unsaid.
    entry.said = earlier != before.end() && earlier->second.said && sameFault(earlier->second.fault, entry.fault);
    faults.emplace(guid, std::move(entry));
  }
}

void ScriptFaults::addRunFault(const pugi::xml_node& element, const std::string& message) {
  const std::string guid = guidOf(element);
  if (guid.empty()) {
    addUnplaced(nameOf(element), message);
    return;
  }
  // A game started again meets its errors again: a fault known already is
  // not said again.
  runFaults.try_emplace(guid, Entry{{nameOf(element), "", message}, false});
}

void ScriptFaults::addUnplaced(const std::string& where, const std::string& message) {
  if (unplaced.size() < kMostUnplaced) unplaced.push_back({where, "", message});
}

void ScriptFaults::forgetRunFaults(pugi::xml_node scope) { takeWithin(runFaults, scope); }

void ScriptFaults::forgetRunFault(const pugi::xml_node& element) {
  const std::string guid = guidOf(element);
  if (!guid.empty()) runFaults.erase(guid);
}

void ScriptFaults::clearRunFaults() { runFaults.clear(); }

void ScriptFaults::clear() {
  faults.clear();
  runFaults.clear();
  unplaced.clear();
}

const ScriptFaults::Fault* ScriptFaults::find(const pugi::xml_node& element) const {
  if (faults.empty() && runFaults.empty()) return nullptr;
  const std::string guid = guidOf(element);
  for (const auto* kind : {&faults, &runFaults}) {
    const auto found = kind->find(guid);
    if (found != kind->end()) return &found->second.fault;
  }
  return nullptr;
}

std::vector<ScriptFaults::Fault> ScriptFaults::takeUnsaid() {
  std::vector<Fault> unsaid = std::move(unplaced);
  unplaced.clear();
  for (auto* kind : {&faults, &runFaults}) {
    for (auto& [guid, entry] : *kind) {
      if (entry.said) continue;
      // The entry stays in its map, so find goes on returning it after it was said.
      entry.said = true;
      unsaid.push_back(entry.fault);
    }
  }
  return unsaid;
}

}  // namespace Zorvane3D
