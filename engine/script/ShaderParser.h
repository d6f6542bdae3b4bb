#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Shader" element. Its children are a shader definition,
// not commands: the generated `init` makes a ZrvShader object and replays the
// definition into it as builder calls, in document order (the same calls the
// shader object receives when it rebuilds itself from the element), then
// initialises it. Only the commands nested in parameters are generated as
// Lua, after the shader is built. A shader is never attached to the scene.
class ShaderParser final : public ClassBaseParser {
 public:
  void emitInitAndAddToScene(ScriptResult& result) override;
  void emitChildren(pugi::xml_node& shader, ScriptResult& result) override;
};

}  // namespace Zorvane3D
