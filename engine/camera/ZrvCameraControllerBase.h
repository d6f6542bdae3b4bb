#pragma once

#include <string>

struct lua_State;

namespace Ogre {
class Camera;
class SceneNode;
}  // namespace Ogre

namespace Zorvane3D {

class Zorvane3DEngine;

// The base of the scripted camera controllers: a name, the engine taken at
// construction, and the camera node every controller moves. Its own moves
// and turns change nothing and only write a trace line to standard output;
// the negative moves call the positive ones with the sign turned, so a
// controller that overrides the three positive moves gets all six.
class ZrvCameraControllerBase {
 public:
  explicit ZrvCameraControllerBase(std::string name);
  virtual ~ZrvCameraControllerBase() = default;
  ZrvCameraControllerBase(const ZrvCameraControllerBase&) = delete;
  ZrvCameraControllerBase& operator=(const ZrvCameraControllerBase&) = delete;

  static void initLua(lua_State* L);

  virtual void init();
  virtual void update(float deltaSeconds) = 0;
  virtual void clear() {}
  virtual void moveFarward(float distance);
  virtual void moveBackward(float distance) { moveFarward(-distance); }
  virtual void moveRight(float distance);
  virtual void moveLeft(float distance) { moveRight(-distance); }
  virtual void moveUp(float distance);
  virtual void moveDown(float distance) { moveUp(-distance); }
  virtual void rotateX(float angle);
  virtual void rotateY(float angle);
  virtual void rotateZ(float angle);
  virtual bool isCollidingWith(const std::string& objectName);
  virtual void resetToDefaults() {}

  void setName(const std::string& value) { name = value; }
  std::string getName() const { return name; }
  // Null when the controller has no engine.
  Ogre::Camera* getCamera() const;
  Ogre::SceneNode* getCameraNode() const;

 protected:
  // The line "<text><value>" on standard output, flushed.
  static void trace(const char* text, float value);

  Zorvane3DEngine* engine;
  std::string name;
};

}  // namespace Zorvane3D
