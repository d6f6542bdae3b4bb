/*
 * Gives the factory tests one table of all default-object factories, so that each test can loop
 * over every kind without knowing its type. Each entry pairs a name with a function that makes a
 * new object and passes it through a shared template, which checks its type and ownership and
 * returns a type-erased record. The record owns the object, and its raw pointers are views for
 * tests that need a base class.
 */
#pragma once

#include "engine/core/EngineCommands.h"
#include "engine/environment/ZrvSkyBox.h"
#include "engine/environment/ZrvTerrain.h"
#include "engine/environment/ZrvWater.h"
#include "engine/lighting/ZrvDirectionalLight.h"
#include "engine/lighting/ZrvPointLight.h"
#include "engine/lighting/ZrvSpotLight.h"
#include "engine/models/ZrvCharacter.h"
#include "engine/models/ZrvModel.h"
#include "engine/models/ZrvSubModel.h"
#include "engine/models/ZrvVehicle.h"
#include "engine/primitives/ZrvCone.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvCylinder.h"
#include "engine/primitives/ZrvKnot.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/primitives/ZrvSphere.h"
#include "engine/primitives/ZrvTorus.h"
#include "engine/scene/ZrvGroup.h"
#include "engine/scene/ZrvMerge.h"
#include "engine/ui2d/ZrvButton.h"
#include "engine/ui2d/ZrvImage.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "engine/ui2d/ZrvLabel.h"
#include "engine/ui2d/ZrvList.h"
#include "engine/ui2d/ZrvMessage.h"
#include "engine/ui2d/ZrvRectangle.h"
#include "engine/ui2d/ZrvRoundButton.h"
#include "engine/ui2d/ZrvTextInput.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// One object made by a default-object factory, seen through its base class.
struct MadeObject {
  // Owns the object with its type erased; the control block still destroys it as its real type.
  // The raw pointers below are valid only while this or another owner lives.
  std::shared_ptr<void> holder;
  // These three stay null unless the made type derives from the base in question, so tests check
  // them before use.
  ZrvBase3D* object3D = nullptr;
  ZrvBase2D* object2D = nullptr;
  ZrvLightBase* light = nullptr;
  // A dynamic_cast from the base finds the factory's result type.
  bool ofItsType = false;
  // shared_from_this() on the base hands out the factory's own pointer.
  bool sharedFromThisWorks = false;
};

// Base is named by the caller and T is deduced from the factory's result. Base must be polymorphic
// for the dynamic_cast and must offer shared_from_this().
template <class Base, class T>
MadeObject made(const std::shared_ptr<T>& object) {
  MadeObject result;
  result.holder = object;
  // A null result returns with an empty holder and both checks false, so the tests fail on it
  // instead of crashing here.
  if (!object) return result;
  Base* base = object.get();
  result.ofItsType = dynamic_cast<T*>(base) == object.get();
  // shared_from_this() throws std::bad_weak_ptr when no shared pointer owns the object; the flag
  // then simply stays false.
  try {
    const auto shared = base->shared_from_this();
    // Equal addresses are not enough: two separate owners could point at one object. When neither
    // pointer orders before the other by owner, they share one control block.
    result.sharedFromThisWorks = shared.get() == base && !shared.owner_before(object) && !object.owner_before(shared);
  } catch (const std::bad_weak_ptr&) {
  }
  // Chosen by T's real bases, not by the Base argument. The test must be `if constexpr`, because
  // for an unrelated T the assignment would not compile.
  if constexpr (std::is_base_of_v<ZrvBase3D, T>) result.object3D = object.get();
  if constexpr (std::is_base_of_v<ZrvBase2D, T>) result.object2D = object.get();
  if constexpr (std::is_base_of_v<ZrvLightBase, T>) result.light = object.get();
  return result;
}

// Each call of `make` gives a new object. The name labels test failures, and some tests also
// compare it.
struct DefaultObjectFactory {
  std::string name;
  std::function<MadeObject()> make;
};

// Every default-object factory of the engine library.
inline std::vector<DefaultObjectFactory> defaultObjectFactories() {
  // The order matters to the headless test, which expects the refused names in the order listed
  // here. The name "terrain" is also compared, to allow for its extra node. A new factory needs an
  // entry here to be covered by the looping tests.
  return {
      {"cube", [] { return made<ZrvBase3D>(EngineCommands::cube()); }},
      {"cylinder", [] { return made<ZrvBase3D>(EngineCommands::cylinder()); }},
      {"plane", [] { return made<ZrvBase3D>(EngineCommands::plane()); }},
      {"sphere", [] { return made<ZrvBase3D>(EngineCommands::sphere()); }},
      {"cone", [] { return made<ZrvBase3D>(EngineCommands::cone()); }},
      {"torus", [] { return made<ZrvBase3D>(EngineCommands::torus()); }},
      {"knot", [] { return made<ZrvBase3D>(EngineCommands::knot()); }},
      {"model", [] { return made<ZrvBase3D>(EngineCommands::model()); }},
      {"submodel", [] { return made<ZrvBase3D>(EngineCommands::submodel()); }},
      {"vehicle", [] { return made<ZrvBase3D>(EngineCommands::vehicle()); }},
      {"skybox", [] { return made<ZrvBase3D>(EngineCommands::skybox()); }},
      {"terrain", [] { return made<ZrvBase3D>(EngineCommands::terrain()); }},
      {"water", [] { return made<ZrvBase3D>(EngineCommands::water()); }},
      {"group", [] { return made<ZrvBase3D>(EngineCommands::group()); }},
      {"merge", [] { return made<ZrvBase3D>(EngineCommands::merge()); }},
      {"character", [] { return made<ZrvBase3D>(EngineCommands::character()); }},
      {"pointlight", [] { return made<ZrvLightBase>(EngineCommands::pointlight()); }},
      {"directionallight", [] { return made<ZrvLightBase>(EngineCommands::directionallight()); }},
      {"spotlight", [] { return made<ZrvLightBase>(EngineCommands::spotlight()); }},
      {"joystick", [] { return made<ZrvBase2D>(EngineCommands::joystick()); }},
      {"roundbutton", [] { return made<ZrvBase2D>(EngineCommands::roundbutton()); }},
      {"label", [] { return made<ZrvBase2D>(EngineCommands::label()); }},
      {"button", [] { return made<ZrvBase2D>(EngineCommands::button()); }},
      {"textinput", [] { return made<ZrvBase2D>(EngineCommands::textinput()); }},
      {"list", [] { return made<ZrvBase2D>(EngineCommands::list()); }},
      {"message", [] { return made<ZrvBase2D>(EngineCommands::message()); }},
      {"rectangle", [] { return made<ZrvBase2D>(EngineCommands::rectangle()); }},
      {"image", [] { return made<ZrvBase2D>(EngineCommands::image()); }},
  };
}

}  // namespace Zorvane3D::Testing
