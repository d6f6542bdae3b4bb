/*
 * Collects the names of a document's Functions into a set and reports attributes that name
 * something outside it. The schema decides which attributes count, by their type. The set is
 * filled in the constructor and only read afterwards, so a check made before an edit of the
 * document does not know of the change.
 */
#include "engine/script/FunctionNameCheck.h"

#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptError.h"
#include "utils/storage/XmlTreeWalk.h"

#include <string_view>

namespace Zorvane3D {

namespace {

constexpr std::string_view kFunctionPicker = "functionPicker";
// Both the start of each message and the mark isItsMessage looks for, so the two stay in step.
constexpr std::string_view kNoFunction = "no Function is named '";

}  // namespace

FunctionNameCheck::FunctionNameCheck(CodeSchema& owner, pugi::xml_node anyNode) : schema(owner) {
  XmlTreeWalk::preOrder(anyNode.root(), [&](pugi::xml_node node) {
    // The walk starts at the document node, which has to be let through; stepping over it would
    // skip the whole tree.
    if (node.type() != pugi::node_element && node.type() != pugi::node_document) return XmlTreeWalk::Step::Over;
    if (std::string_view(node.name()) == "Function") {
      const char* name = node.attribute("name").value();
      if (*name) held.insert(name);
    }
    return XmlTreeWalk::Step::Into;
  });
}

std::vector<std::string> FunctionNameCheck::functionAttributesOf(const pugi::xml_node& element) {
  std::vector<std::string> names;
  for (const pugi::xml_node attribute : schema.getCommand(element.name()).children("attribute")) {
    if (kFunctionPicker == attribute.attribute("type").value()) names.emplace_back(attribute.attribute("name").value());
  }
  return names;
}

// Tells only whether a name is given, not whether a Function holds it.
bool FunctionNameCheck::namesAFunction(const pugi::xml_node& element) {
  for (const std::string& name : functionAttributesOf(element)) {
    if (*element.attribute(name.c_str()).value()) return true;
  }
  return false;
}

std::vector<ScriptError> FunctionNameCheck::errorsOf(pugi::xml_node element) {
  std::vector<ScriptError> errors;
  for (const std::string& attribute : functionAttributesOf(element)) {
    const std::string named = element.attribute(attribute.c_str()).value();
    // With onClick="Jump" and no Function "Jump" this goes on to an error; two attributes naming
    // it give two.
    if (named.empty() || held.count(named) > 0) continue;
    ScriptError& error = errors.emplace_back(element, std::string(kNoFunction) + named +
                                                          "', so nothing runs; pick another or name a Function '" +
                                                          named + "'");
    error.attribute = attribute;
  }
  return errors;
}

bool FunctionNameCheck::isItsMessage(const std::string& message) {
  return message.starts_with(kNoFunction);
}

void FunctionNameCheck::addErrorsWithin(pugi::xml_node scope, std::vector<ScriptError>& errors) {
  XmlTreeWalk::preOrder(scope, [&](pugi::xml_node node) {
    if (node.type() != pugi::node_element) return XmlTreeWalk::Step::Over;
    for (ScriptError& error : errorsOf(node)) errors.push_back(std::move(error));
    return XmlTreeWalk::Step::Into;
  });
}

}  // namespace Zorvane3D
