#pragma once

#include <string>

namespace Zorvane3D {

// The game's own GPU programs.
class ZrvShader {
 public:
  // The program language the active render system compiles: "glsles" for
  // OpenGL ES, "glsl" for desktop OpenGL, empty for any other or none.
  static std::string resolveShaderLanguage();
};

}  // namespace Zorvane3D
