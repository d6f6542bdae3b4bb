#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `VertexList`: moves single vertices of the enclosing object's mesh to the
// positions its `Vertex` children hold, all applied together.
class VertexListParser final : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;
};

}  // namespace Zorvane3D
