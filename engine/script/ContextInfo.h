#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

// The scope of a document element: the scene object it sits in and the
// variables visible to it, nearest scope first.
struct ContextInfo {
  // Element name of the nearest enclosing 3D or 2D model element.
  std::string className;
  std::vector<std::string> variables;
  bool insideObject = false;

  // Whether a variable of that name is visible; constant time, since a scope
  // may hold as many variables as a document has elements.
  bool hasVariable(const std::string& name) const { return variableSet.count(name) > 0; }
  void addVariable(const std::string& name) {
    variables.push_back(name);
    variableSet.insert(name);
  }

 private:
  std::unordered_set<std::string> variableSet;
};

}  // namespace Zorvane3D
