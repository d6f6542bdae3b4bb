#pragma once

#include <pugixml.hpp>

#include <string>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

class CodeSchema;
class ScriptError;

// The rule for every attribute that names a function (the schema's
// "functionPicker" type: a Call's funcName, a Button's onClick, a Video's
// events): a name that no Function of the document holds, in any level,
// runs nothing, and is an error of the element naming it. A function is
// looked up when the call runs, so one that registers later is no error;
// only the name the document holds nowhere is. Built for one generation:
// the names are read once, walks are linear and without recursion.
class FunctionNameCheck {
 public:
  // Reads the names of the Functions of the whole document `anyNode`
  // belongs to.
  FunctionNameCheck(CodeSchema& schema, pugi::xml_node anyNode);

  // Whether one of the element's attributes names a function.
  bool namesAFunction(const pugi::xml_node& element);
  // The element's own errors, one per attribute naming a function that no
  // Function holds; an empty name is not picked yet and no error.
  std::vector<ScriptError> errorsOf(pugi::xml_node element);
  // Appends the errors of `scope` and every element within it.
  void addErrorsWithin(pugi::xml_node scope, std::vector<ScriptError>& errors);
  // Whether `message` is one of this check's errors.
  static bool isItsMessage(const std::string& message);

 private:
  // The element's attributes that name a function, by the schema.
  std::vector<std::string> functionAttributesOf(const pugi::xml_node& element);

  CodeSchema& schema;
  std::unordered_set<std::string> held;
};

}  // namespace Zorvane3D
