#pragma once

#include "engine/camera/ZrvCameraControllerBase.h"

#include <OgreVector.h>

#include <string>

namespace Zorvane3D {

class ZrvBase3D;

// Turns the camera toward a scene object named by the game, leaving it
// where it stands. Also finds that object and its world position for the
// hover, follow and spring cameras.
class ZrvLookAtController : public ZrvCameraControllerBase {
 public:
  explicit ZrvLookAtController(std::string name = "lookAtController");

  static void initLua(lua_State* L);

  void update(float deltaSeconds) override;
  void resetToDefaults() override;

  void setLookAtObject(const std::string& value) { lookAtObject = value; }
  std::string getLookAtObject() const { return lookAtObject; }

  // The object registered under the name, else the one whose entity bears
  // it; null for an empty name or without an engine.
  ZrvBase3D* getTargetObject() const;
  Ogre::SceneNode* getTargetSceneNode() const;
  // The target's world position (z negated under the Z-axis flip); zero
  // without a target.
  Ogre::Vector3 getTargetPosition() const;
  Ogre::Vector3 getChildNodeWorldPosition(Ogre::SceneNode* node, Ogre::SceneNode* parent) const;
  // The visual centre of an object whose node hangs from the root.
  Ogre::Vector3 getRootNodeWorldPosition(ZrvBase3D* object, Ogre::SceneNode* node) const;

 protected:
  // Turns the camera node so that its -Z axis points at `target`: a yaw,
  // then a pitch in the yawed frame, limited to +-pitchLimit radians.
  void aimCameraAt(const Ogre::Vector3& target, float pitchLimit) const;
  bool getEnableZAxisFlip() const;

  std::string lookAtObject;
};

}  // namespace Zorvane3D
