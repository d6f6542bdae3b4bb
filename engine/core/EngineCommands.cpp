/*
 * Registers the scriptable classes with the engine's Lua state and makes default objects of them.
 * Construction fetches the engine and registers at once; initLua can be called again when the
 * engine has a new Lua state. The factories are static and keep no record of what they make, so
 * the caller's shared pointer is the only hold this code gives on an object. The sizes written
 * here are the ones the tests check.
 */
#include "engine/core/EngineCommands.h"

#include "engine/camera/ZrvCameraControllerBase.h"
#include "engine/camera/ZrvFirstPersonController.h"
#include "engine/camera/ZrvFollowController.h"
#include "engine/camera/ZrvCamera.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/camera/ZrvSetCamera.h"
#include "engine/camera/ZrvHoverController.h"
#include "engine/camera/ZrvLookAtController.h"
#include "engine/camera/ZrvSpringController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/environment/ZrvSkyBox.h"
#include "engine/environment/ZrvTerrain.h"
#include "engine/environment/ZrvWater.h"
#include "engine/input/ZrvAccelerometer.h"
#include "engine/input/ZrvMouse.h"
#include "engine/lighting/ZrvDirectionalLight.h"
#include "engine/lighting/ZrvFog.h"
#include "engine/lighting/ZrvMaterial.h"
#include "engine/lighting/ZrvPointLight.h"
#include "engine/lighting/ZrvSpotLight.h"
#include "engine/models/ZrvCharacter.h"
#include "engine/models/ZrvModel.h"
#include "engine/models/ZrvSubModel.h"
#include "engine/models/ZrvVehicle.h"
#include "engine/multiplayer/ZrvChat.h"
#include "engine/multiplayer/ZrvPlayersScore.h"
#include "engine/primitives/ZrvCone.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvCylinder.h"
#include "engine/primitives/ZrvKnot.h"
#include "engine/primitives/ZrvPlane.h"
#include "engine/primitives/ZrvSphere.h"
#include "engine/primitives/ZrvTorus.h"
#include "engine/scene/ZrvGroup.h"
#include "engine/scene/ZrvLabel3D.h"
#include "engine/scene/ZrvMerge.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/script/ZrvMath.h"
#include "engine/script/ZrvString.h"
#include "engine/sound/ZrvLoadSound.h"
#include "engine/sound/ZrvPlaySound.h"
#include "engine/sound/ZrvSoundManager.h"
#include "engine/ui2d/ZrvButton.h"
#include "engine/ui2d/ZrvImage.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "engine/ui2d/ZrvLabel.h"
#include "engine/ui2d/ZrvList.h"
#include "engine/ui2d/ZrvMessage.h"
#include "engine/ui2d/ZrvRectangle.h"
#include "engine/ui2d/ZrvRoundButton.h"
#include "engine/ui2d/ZrvTextInput.h"
#include "engine/ui2d/ZrvVideo.h"
#include "utils/core/ZrvAngles.h"

#include <cmath>

namespace Zorvane3D {

// The engine must already exist: initLua uses the pointer straight away, without a null check.
EngineCommands::EngineCommands() : engine(Zorvane3DEngine::getEngine()) { initLua(); }

// The Lua state is asked for on each call and not kept, so a call after a rebuild registers into
// the new state. A new scriptable class needs its own line here, placed after the classes its
// registration refers to.
void EngineCommands::initLua() {
  lua_State* L = engine->getLua();
  // Registration order is part of the engine's contract with scripts: later
  // classes may refer to earlier ones.
  ZrvCube::initLua(L);
  ZrvCylinder::initLua(L);
  ZrvPlane::initLua(L);
  ZrvTorus::initLua(L);
  ZrvKnot::initLua(L);
  ZrvSphere::initLua(L);
  ZrvCone::initLua(L);
  ZrvGroup::initLua(L);
  ZrvCharacter::initLua(L);
  ZrvTerrain::initLua(L);
  ZrvModel::initLua(L);
  ZrvPointLight::initLua(L);
  ZrvDirectionalLight::initLua(L);
  ZrvSpotLight::initLua(L);
  ZrvLabel3D::initLua(L);
  ZrvFog::initLua(L);
  ZrvSubModel::initLua(L);
  ZrvVehicle::initLua(L);
  ZrvMaterial::initLua(L);
  ZrvShader::initLua(L);
  ZrvSkyBox::initLua(L);
  ZrvWater::initLua(L);
  ZrvMerge::initLua(L);
  ZrvJoystick::initLua(L);
  ZrvRoundButton::initLua(L);
  ZrvLabel::initLua(L);
  ZrvMessage::initLua(L);
  ZrvButton::initLua(L);
  ZrvChat::initLua(L);
  ZrvPlayersScore::initLua(L);
  ZrvTextInput::initLua(L);
  ZrvList::initLua(L);
  ZrvRectangle::initLua(L);
  ZrvImage::initLua(L);
  ZrvVideo::initLua(L);
  ZrvMath::initLua(L);
  ZrvString::initLua(L);
  // The controllers' shared base first: the controller types derive from it.
  ZrvCameraControllerBase::initLua(L);
  ZrvLookAtController::initLua(L);
  ZrvFirstPersonController::initLua(L);
  ZrvHoverController::initLua(L);
  ZrvFollowController::initLua(L);
  ZrvSpringController::initLua(L);
  ZrvGameCameraController::initLua(L);
  ZrvEditorCameraController::initLua(L);
  // After the engine's placement function of the same name: the object wins.
  ZrvCamera::initLua(L);
  ZrvSetCamera::initLua(L);
  ZrvMouse::initLua(L);
  ZrvAccelerometer::initLua(L);
  ZrvSoundManager::initLua(L);
  ZrvLoadSound::initLua(L);
  ZrvPlaySound::initLua(L);
  // Comes after ZrvSoundManager::initLua, so the type is known to this state before the instance
  // is published. An engine without a sound manager still gets the type, but no instance.
  if (const auto soundManager = engine->getSoundManager()) ZrvSoundManager::publish(L, soundManager);
}

// A cube of 100 by 100 by 100 with one segment along each side. Like the other primitives and the
// water, it builds its mesh while being constructed, so without an engine scene the call throws
// std::runtime_error and returns no pointer.
std::shared_ptr<ZrvCube> EngineCommands::cube() { return std::make_shared<ZrvCube>(100, 100, 100, 1, 1, 1, true); }

// Takes its size from the class's own default constructor, as do the other factories that pass no
// arguments: a changed default there changes what scripts and tests get here.
std::shared_ptr<ZrvCylinder> EngineCommands::cylinder() { return std::make_shared<ZrvCylinder>(); }

// 100 by 100 with a single segment each way, so the whole plane is one cell.
std::shared_ptr<ZrvPlane> EngineCommands::plane() { return std::make_shared<ZrvPlane>(100, 100, 1, 1, true); }

std::shared_ptr<ZrvSphere> EngineCommands::sphere() { return std::make_shared<ZrvSphere>(); }

std::shared_ptr<ZrvCone> EngineCommands::cone() { return std::make_shared<ZrvCone>(); }

std::shared_ptr<ZrvTorus> EngineCommands::torus() { return std::make_shared<ZrvTorus>(); }

std::shared_ptr<ZrvKnot> EngineCommands::knot() { return std::make_shared<ZrvKnot>(); }

std::shared_ptr<ZrvModel> EngineCommands::model() { return std::make_shared<ZrvModel>(); }

std::shared_ptr<ZrvSubModel> EngineCommands::submodel() { return std::make_shared<ZrvSubModel>(); }

std::shared_ptr<ZrvVehicle> EngineCommands::vehicle() { return std::make_shared<ZrvVehicle>(); }

std::shared_ptr<ZrvSkyBox> EngineCommands::skybox() { return std::make_shared<ZrvSkyBox>(); }

// Can be made without a scene. With one, construction also hangs a hidden brush marker under the
// scene's root, although the terrain itself stays outside the scene.
std::shared_ptr<ZrvTerrain> EngineCommands::terrain() { return std::make_shared<ZrvTerrain>(); }

// 100 by 100 in 10 by 10 segments, so each cell measures 10 by 10, where the plane of the same
// size has just one.
std::shared_ptr<ZrvWater> EngineCommands::water() { return std::make_shared<ZrvWater>(100, 100, 10, 10); }

std::shared_ptr<ZrvGroup> EngineCommands::group() { return std::make_shared<ZrvGroup>(); }

std::shared_ptr<ZrvMerge> EngineCommands::merge() { return std::make_shared<ZrvMerge>(); }

std::shared_ptr<ZrvCharacter> EngineCommands::character() { return std::make_shared<ZrvCharacter>(); }

// Making any of the three light kinds leaves the scene's count of OGRE lights as it was; the tests
// hold the factories to that.
std::shared_ptr<ZrvPointLight> EngineCommands::pointlight() { return std::make_shared<ZrvPointLight>(); }

std::shared_ptr<ZrvDirectionalLight> EngineCommands::directionallight() {
  return std::make_shared<ZrvDirectionalLight>();
}

std::shared_ptr<ZrvSpotLight> EngineCommands::spotlight() { return std::make_shared<ZrvSpotLight>(); }

std::shared_ptr<ZrvJoystick> EngineCommands::joystick() { return std::make_shared<ZrvJoystick>(); }

// The default radius of 40 comes from the class, not from here, and the button starts out not
// pressed.
std::shared_ptr<ZrvRoundButton> EngineCommands::roundbutton() { return std::make_shared<ZrvRoundButton>(); }

std::shared_ptr<ZrvLabel> EngineCommands::label() { return std::make_shared<ZrvLabel>(); }

std::shared_ptr<ZrvButton> EngineCommands::button() { return std::make_shared<ZrvButton>(); }

std::shared_ptr<ZrvTextInput> EngineCommands::textinput() { return std::make_shared<ZrvTextInput>(); }

std::shared_ptr<ZrvList> EngineCommands::list() { return std::make_shared<ZrvList>(); }

std::shared_ptr<ZrvMessage> EngineCommands::message() { return std::make_shared<ZrvMessage>(); }

std::shared_ptr<ZrvRectangle> EngineCommands::rectangle() { return std::make_shared<ZrvRectangle>(); }

std::shared_ptr<ZrvImage> EngineCommands::image() { return std::make_shared<ZrvImage>(); }

// std::sin expects radians, so the angle is scaled first: 90 degrees become about 1.5708, whose
// sine is 1. The std:: must stay, since a plain sin inside this class would name this method and
// call itself without end.
float EngineCommands::sin(float degrees) { return std::sin(degrees * kDegreesToRadians); }

// Works as sin does: 60 degrees become about 1.0472 and give about 0.5. Results are rounded
// floats, so 90 degrees can give a tiny number instead of exactly 0; compare with a tolerance.
float EngineCommands::cos(float degrees) { return std::cos(degrees * kDegreesToRadians); }

}  // namespace Zorvane3D
