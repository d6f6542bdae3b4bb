#pragma once

#include <memory>

namespace Zorvane3D {

class Zorvane3DEngine;
class ZrvButton;
class ZrvCharacter;
class ZrvCone;
class ZrvCube;
class ZrvCylinder;
class ZrvDirectionalLight;
class ZrvGroup;
class ZrvImage;
class ZrvJoystick;
class ZrvKnot;
class ZrvLabel;
class ZrvList;
class ZrvMerge;
class ZrvMessage;
class ZrvModel;
class ZrvPlane;
class ZrvPointLight;
class ZrvRectangle;
class ZrvRoundButton;
class ZrvSkyBox;
class ZrvSphere;
class ZrvSpotLight;
class ZrvSubModel;
class ZrvTerrain;
class ZrvTextInput;
class ZrvTorus;
class ZrvVehicle;
class ZrvWater;

// The one place that makes the engine's scriptable classes known to Lua:
// each class registers its own Lua type through its static initLua, called
// here in a fixed order. Runs at construction and again after every rebuild
// of the engine's Lua state.
class EngineCommands {
 public:
  EngineCommands();

  void initLua();

  // Default objects of each scriptable kind, each new and held by a shared
  // pointer. They are only made: not initialised, not in the scene and not
  // registered with the engine.
  static std::shared_ptr<ZrvCube> cube();
  static std::shared_ptr<ZrvCylinder> cylinder();
  static std::shared_ptr<ZrvPlane> plane();
  static std::shared_ptr<ZrvSphere> sphere();
  static std::shared_ptr<ZrvCone> cone();
  static std::shared_ptr<ZrvTorus> torus();
  static std::shared_ptr<ZrvKnot> knot();
  static std::shared_ptr<ZrvModel> model();
  static std::shared_ptr<ZrvSubModel> submodel();
  static std::shared_ptr<ZrvVehicle> vehicle();
  static std::shared_ptr<ZrvSkyBox> skybox();
  static std::shared_ptr<ZrvTerrain> terrain();
  static std::shared_ptr<ZrvWater> water();
  static std::shared_ptr<ZrvGroup> group();
  static std::shared_ptr<ZrvMerge> merge();
  static std::shared_ptr<ZrvCharacter> character();
  static std::shared_ptr<ZrvPointLight> pointlight();
  static std::shared_ptr<ZrvDirectionalLight> directionallight();
  static std::shared_ptr<ZrvSpotLight> spotlight();
  static std::shared_ptr<ZrvJoystick> joystick();
  static std::shared_ptr<ZrvRoundButton> roundbutton();
  static std::shared_ptr<ZrvLabel> label();
  static std::shared_ptr<ZrvButton> button();
  static std::shared_ptr<ZrvTextInput> textinput();
  static std::shared_ptr<ZrvList> list();
  static std::shared_ptr<ZrvMessage> message();
  static std::shared_ptr<ZrvRectangle> rectangle();
  static std::shared_ptr<ZrvImage> image();

  // Sine and cosine of an angle in degrees.
  static float sin(float degrees);
  static float cos(float degrees);

 private:
  Zorvane3DEngine* engine;
};

}  // namespace Zorvane3D
