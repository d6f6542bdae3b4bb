#include "engine/script/LuaLocalBudget.h"

#include "engine/document/CodeSchema.h"

#include <algorithm>
#include <string_view>

namespace Zorvane3D {

namespace {

bool isBranch(const pugi::xml_node& element) {
  const std::string_view name = element.name();
  return name == "ElseIf" || name == "Else";
}

}  // namespace

LuaLocalBudget::LuaLocalBudget(CodeSchema& codeSchema) : schema(codeSchema) {}

void LuaLocalBudget::clear() {
  declared.clear();
  atStart.clear();
}

int LuaLocalBudget::localsAt(const pugi::xml_node& element) {
  int total = 0;
  pugi::xml_node child = element;
  // Bounded by the nesting the generator allows: an element is only
  // generated inside ancestors that were.
  for (pugi::xml_node block = element.parent(); block; child = block, block = block.parent()) {
    if (!isBranch(child)) {
      const auto found = declared.find(block.internal_object());
      if (found != declared.end()) total += found->second;
    }
    total += ownLocals(block);
    if (opensFunction(block)) break;
  }
  return total;
}

bool LuaLocalBudget::declareInParentBlock(const pugi::xml_node& element) {
  if (!fits(element, 1)) return false;
  ++declared[element.parent().internal_object()];
  return true;
}

bool LuaLocalBudget::fits(const pugi::xml_node& element, int count) {
  return localsAt(element) + count <= kMostDeclared;
}

std::vector<LuaLocalBudget::StartLocal> LuaLocalBudget::declareAtBlockStart(const pugi::xml_node& block,
                                                                           const std::vector<StartLocal>& wanted) {
  const auto [found, first] = atStart.try_emplace(block.internal_object());
  std::vector<std::string>& names = found->second;
  std::vector<StartLocal> made;
  // A block holds at most kMostDeclared names: the looks through them stay
  // short however many elements want one.
  const auto known = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  std::vector<std::string> emitted;
  for (const StartLocal& local : wanted) {
    if (known(emitted, local.name)) continue;
    if (first) {
      if (!declareInParentBlock(local.element)) continue;
      names.push_back(local.name);
    } else if (!known(names, local.name)) {
      continue;
    }
    emitted.push_back(local.name);
    made.push_back(local);
  }
  return made;
}

bool LuaLocalBudget::declaredAtBlockStart(const pugi::xml_node& element, const std::string& name) const {
  const auto found = atStart.find(element.parent().internal_object());
  return found != atStart.end() && std::find(found->second.begin(), found->second.end(), name) != found->second.end();
}

bool LuaLocalBudget::opensFunction(const pugi::xml_node& element) {
  const std::string_view name = element.name();
  // A time-out's handler, a ready action, a tween's completion and the
  // camera controller's init are functions of their own.
  return name == "Loop" || name == "Function" || name == "Timeout" || name == "OnReady" || name == "Animate" ||
         name == "CameraController" || schema.commandHasFlag(element.name(), "isClassType");
}

int LuaLocalBudget::ownLocals(const pugi::xml_node& element) {
  const std::string_view name = element.name();
  // A numeric for: three control values and the loop variable.
  if (name == "For") return 4;
  // An object's init: self, parent, guid, playerGuid and model.
  if (name != "Loop" && name != "Function" && schema.commandHasFlag(element.name(), "isClassType")) return 5;
  // The camera controller's init: self, parent and model.
  if (name == "CameraController") return 3;
  return 0;
}

}  // namespace Zorvane3D
