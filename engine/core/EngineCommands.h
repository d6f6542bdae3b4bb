#pragma once

#include <memory>

namespace Zorvane3D {

class Zorvane3DEngine;
class ZrvSkyBox;
class ZrvTerrain;
class ZrvWater;

// The one place that makes the engine's scriptable classes known to Lua:
// each class registers its own Lua type through its static initLua, called
// here in a fixed order. Runs at construction and again after every rebuild
// of the engine's Lua state.
class EngineCommands {
 public:
  EngineCommands();

  void initLua();

  // Default objects, each new and held by a shared pointer.
  static std::shared_ptr<ZrvSkyBox> skybox();
  static std::shared_ptr<ZrvTerrain> terrain();
  static std::shared_ptr<ZrvWater> water();

  // Sine and cosine of an angle in degrees.
  static float sin(float degrees);
  static float cos(float degrees);

 private:
  Zorvane3DEngine* engine;
};

}  // namespace Zorvane3D
