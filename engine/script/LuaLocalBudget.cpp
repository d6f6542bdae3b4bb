#include "engine/script/LuaLocalBudget.h"

#include "engine/document/CodeSchema.h"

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

const std::vector<LuaLocalBudget::StartLocal>& LuaLocalBudget::declareAtBlockStart(
    const pugi::xml_node& block, const std::vector<StartLocal>& wanted) {
  const auto [found, first] = atStart.try_emplace(block.internal_object());
  std::vector<StartLocal>& made = found->second;
  if (!first) return made;
  // A block holds at most kMostDeclared of them: the looks through `made`
  // stay short however many elements want one.
  for (const StartLocal& local : wanted) {
    bool known = false;
    for (const StartLocal& earlier : made) known = known || earlier.name == local.name;
    if (known || !declareInParentBlock(local.element)) continue;
    made.push_back(local);
  }
  return made;
}

bool LuaLocalBudget::declaredAtBlockStart(const pugi::xml_node& element, const std::string& name) const {
  const auto found = atStart.find(element.parent().internal_object());
  if (found == atStart.end()) return false;
  for (const StartLocal& local : found->second) {
    if (local.name == name) return true;
  }
  return false;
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
