#pragma once

namespace Zorvane3D {

class Zorvane3DEngine;

// The one place that makes the engine's scriptable classes known to Lua:
// each class registers its own Lua type through its static initLua, called
// here in a fixed order. Runs at construction and again after every rebuild
// of the engine's Lua state.
class EngineCommands {
 public:
  EngineCommands();

  void initLua();

  // Sine and cosine of an angle in degrees.
  static float sin(float degrees);
  static float cos(float degrees);

 private:
  Zorvane3DEngine* engine;
};

}  // namespace Zorvane3D
