#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// Generator of the "Comment" element: the element and everything nested in
// it are left out of the program.
class CommentParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string elementName, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
