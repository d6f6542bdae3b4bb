/*
 * Supplies the defaults a scripted controller falls back on: moves and turns that only print, and
 * a collision test that answers false. The engine is looked up once, at construction, while the
 * camera and its node are asked from it at each call.
 */
#include "engine/camera/ZrvCameraControllerBase.h"

#include "engine/camera/CameraControllerLuaMembers.h"
#include "engine/core/Zorvane3DEngine.h"

#include <iostream>

namespace Zorvane3D {

// A controller built before there is an engine keeps its null pointer, as nothing here looks the
// engine up again.
ZrvCameraControllerBase::ZrvCameraControllerBase(std::string name)
    : engine(Zorvane3DEngine::getEngine()), name(std::move(name)) {}

// Registers no factory: update is pure virtual, so this class cannot be created by itself.
void ZrvCameraControllerBase::initLua(lua_State* L) {
  LuaClass<ZrvCameraControllerBase> type(L, "ZrvCameraControllerBase");
  bindCameraControllerMembers(type);
}

void ZrvCameraControllerBase::init() { std::cout << "Initializing CameraController: " << name << std::endl; }

void ZrvCameraControllerBase::moveFarward(float distance) { trace("Moving forward: ", distance); }

void ZrvCameraControllerBase::moveRight(float distance) { trace("Moving right: ", distance); }

void ZrvCameraControllerBase::moveUp(float distance) { trace("Moving up: ", distance); }

void ZrvCameraControllerBase::rotateX(float angle) { trace("Rotating X: ", angle); }

void ZrvCameraControllerBase::rotateY(float angle) { trace("Rotating Y: ", angle); }

void ZrvCameraControllerBase::rotateZ(float angle) { trace("Rotating Z: ", angle); }

bool ZrvCameraControllerBase::isCollidingWith(const std::string& /*objectName*/) { return false; }

// The stored engine pointer is tested for null only, so the engine must still exist when this is
// called.
Ogre::Camera* ZrvCameraControllerBase::getCamera() const { return engine ? engine->getCamera() : nullptr; }

Ogre::SceneNode* ZrvCameraControllerBase::getCameraNode() const { return engine ? engine->getCamNode() : nullptr; }

void ZrvCameraControllerBase::trace(const char* text, float value) { std::cout << text << value << std::endl; }

}  // namespace Zorvane3D
