#include "editor/blocks/ScriptFaults.h"

#include "engine/script/ScriptError.h"
#include "utils/storage/XmlTreeWalk.h"

#include <utility>

namespace Zorvane3D {

namespace {

std::string guidOf(const pugi::xml_node& element) { return element.attribute("guidId").value(); }

bool sameFault(const ScriptFaults::Fault& a, const ScriptFaults::Fault& b) {
  return a.attribute == b.attribute && a.message == b.message && a.elementName == b.elementName;
}

}  // namespace

void ScriptFaults::replaceWithin(pugi::xml_node scope, const std::vector<ScriptError>& errors) {
  std::unordered_map<std::string, Entry> before;
  if (!scope || scope.parent().type() == pugi::node_document) {
    // The whole document: faults of elements gone since go too.
    before = std::move(faults);
    faults.clear();
  } else {
    XmlTreeWalk::preOrder(scope, [&](pugi::xml_node element) {
      if (element.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
      const auto known = faults.find(guidOf(element));
      if (known != faults.end()) {
        before.insert(std::move(*known));
        faults.erase(known);
      }
      return XmlTreeWalk::Step::Into;
    });
  }
  for (const ScriptError& error : errors) {
    const std::string guid = guidOf(error.node);
    if (guid.empty() || faults.count(guid)) continue;
    const char* name = error.node.attribute("name").value();
    Entry entry{{*name ? name : error.node.name(), error.attribute, error.message}, false};
    const auto earlier = before.find(guid);
    entry.said = earlier != before.end() && earlier->second.said && sameFault(earlier->second.fault, entry.fault);
    faults.emplace(guid, std::move(entry));
  }
}

void ScriptFaults::clear() { faults.clear(); }

const ScriptFaults::Fault* ScriptFaults::find(const pugi::xml_node& element) const {
  if (faults.empty()) return nullptr;
  const auto found = faults.find(guidOf(element));
  return found == faults.end() ? nullptr : &found->second.fault;
}

std::vector<ScriptFaults::Fault> ScriptFaults::takeUnsaid() {
  std::vector<Fault> unsaid;
  for (auto& [guid, entry] : faults) {
    if (entry.said) continue;
    entry.said = true;
    unsaid.push_back(entry.fault);
  }
  return unsaid;
}

}  // namespace Zorvane3D
