#pragma once

#include <string>
#include <vector>

namespace Zorvane3D {

// The scope of a document element: the scene object it sits in and the
// variables visible to it, nearest scope first.
struct ContextInfo {
  // Element name of the nearest enclosing 3D or 2D model element.
  std::string className;
  std::vector<std::string> variables;
  bool insideObject = false;
};

}  // namespace Zorvane3D
