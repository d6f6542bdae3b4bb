#pragma once

#include "engine/lighting/ZrvLightBase.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>

namespace Zorvane3D {

class ZrvPointLine3D;
struct TextureShadowRequest;

// The base of the lights that shine in a direction (directional and spot):
// the direction, from Euler angles in degrees or from a quaternion, and the
// editor's arrow, which stands at the light, points where it shines, stays
// hidden until the gizmo takes it and, while held, carries its moves back
// into the light and its document element. Also the light's side of the
// shadow manager's requests.
class ZrvDirectionalLightBase : public ZrvLightBase {
 public:
  ZrvDirectionalLightBase() = default;
  ~ZrvDirectionalLightBase() override;

  void onGizmoAttach() override;
  void onGizmoDetach() override;
  void removeDebugModel() override;
  void updateDebugModel() override;
  void syncDebugModelToLight() override;
  void showDebugModel() override;
  void hideDebugModel() override;
  // The OGRE light shines while lighting is active and the light visible;
  // shadows are set up when wanted and none are, and cleaned up when not.
  void updateLightState(bool active) override;
  // Entering the scene: shadows when wanted.
  void configureShadows() override;
  // Turns the node (and the arrow) to the current direction.
  virtual void updateDirection();
  // "DirectionalLight" or "SpotLight": the arrow's name and log lines.
  virtual std::string getDebugModelNamePrefix() const = 0;

  float getRotationX() const { return rotationX; }
  float getRotationY() const { return rotationY; }
  float getRotationZ() const { return rotationZ; }
  float getOrientationX() const { return orientationX; }
  float getOrientationY() const { return orientationY; }
  float getOrientationZ() const { return orientationZ; }
  float getOrientationW() const { return orientationW; }
  // Each switches the light to the angles, respectively to the quaternion
  // (stored as given, never normalised).
  void setRotationX(float value);
  void setRotationY(float value);
  void setRotationZ(float value);
  void setOrientationX(float value);
  void setOrientationY(float value);
  void setOrientationZ(float value);
  void setOrientationW(float value);
  bool usesOrientation() const { return useOrientation; }

  // Where the light shines, in its parent's space, of unit length (zero
  // when the quaternion is zero): the quaternion applied to -Z, or the
  // angles' rotation Rz·Ry·Rx applied to +Z.
  Ogre::Vector3 getDirection() const;
  ZrvPointLine3D* getDebugModel() const { return debugModel.get(); }
  // The gizmo holds the arrow: every frame reads it back.
  bool isFollowingArrow() const { return frameListenerId != -1; }

 protected:
  // Where a kind's shadows reach when they are switched on with no
  // distance set.
  virtual float defaultShadowDistance() const = 0;
  // The kind's own shadows: set up at `shadowDistance` (false, and 0, when
  // that failed), and cleaned up (the caller resets the distance).
  virtual bool setupShadows() = 0;
  virtual void cleanupOwnShadows() = 0;
  // 1: while lighting is active; 0: never; else when an object asks.
  bool shadowsWanted(bool active) const;
  void takeDefaultShadowDistanceIfUnset();

  // What addToScene does first for both kinds: a node of its own under
  // `parent` (the scene root when null), turned to the direction, with the
  // OGRE light (made on the first call), its properties and its entries in
  // the light manager. False when the light cannot enter the scene.
  bool placeInScene(Ogre::SceneNode* parent, bool spot);
  // What addToScene does last: shadows, the OGRE light's visibility, the
  // arrow.
  void finishPlacing();
  // Builds the arrow (hidden) for a light in the scene with a document id.
  void createDebugModelHelper();
  // The gizmo's move or turn written into the light's element: the
  // coordinates it already has, and all four orientation components.
  void writeBackToElement(bool moved, bool turned);
  // Files this light's request with the shadow manager. A failure is
  // logged once per cause over the light's life; the light then runs
  // without shadows.
  bool requestShadows(const TextureShadowRequest& request);
  void releaseShadows();
  bool hasShadowRequest() const;
  // The arrow's listeners (frame and gizmo) leave the event bus.
  void removeDebugListeners();
  // Points the node along `direction` (local -Z onto it).
  void aimNode(const Ogre::Vector3& direction);

  std::shared_ptr<ZrvPointLine3D> debugModel;
  Ogre::Vector3 lastDebugPosition = Ogre::Vector3::ZERO;
  Ogre::Quaternion lastDebugOrientation = Ogre::Quaternion::IDENTITY;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  float rotationZ = 0.0f;
  float orientationX = 0.0f;
  float orientationY = 0.0f;
  float orientationZ = 0.0f;
  float orientationW = 1.0f;
  bool useOrientation = false;
  int frameListenerId = -1;
  int gizmoListenerId = -1;
  int gizmoDetachListenerId = -1;

 private:
  unsigned loggedShadowFailures = 0;
};

}  // namespace Zorvane3D
