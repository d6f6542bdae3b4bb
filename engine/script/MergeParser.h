#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Merge" element: a scene object like a group whose `init`
// ends by batching its members' meshes per material, once the members exist
// and are attached under it.
class MergeParser final : public ClassBaseParser {
 public:
  ScriptResult getScript(std::string elementName, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
