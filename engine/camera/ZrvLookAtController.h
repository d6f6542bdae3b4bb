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
  // The target's world position in the camera node's space (z negated
  // under the Z-axis flip); zero without a target.
  Ogre::Vector3 getTargetPosition() const;
  // `offset`, given in the target's level frame (turned by its heading
  // only, +Z being the way it walks), as a displacement in the camera
  // node's space. The chase cameras place themselves with it, so they stay
  // behind a target at any heading, with the view's mirror on or off.
  Ogre::Vector3 getTargetFrameOffset(const Ogre::SceneNode& target, const Ogre::Vector3& offset) const;
  Ogre::Vector3 getChildNodeWorldPosition(Ogre::SceneNode* node, Ogre::SceneNode* parent) const;
  // The visual centre of an object whose node hangs from the root.
  Ogre::Vector3 getRootNodeWorldPosition(ZrvBase3D* object, Ogre::SceneNode* node) const;

 protected:
  // Turns the camera node so that its -Z axis points at `target`: a yaw,
  // then a pitch in the yawed frame, limited to +-pitchLimit radians.
  void aimCameraAt(const Ogre::Vector3& target, float pitchLimit) const;
  bool getEnableZAxisFlip() const;
  // A world point or displacement as the camera node holds it: the view
  // reflects in the plane z = 0, so under the flip z changes sign.
  Ogre::Vector3 toCameraSpace(Ogre::Vector3 world) const;

  std::string lookAtObject;
};

}  // namespace Zorvane3D
