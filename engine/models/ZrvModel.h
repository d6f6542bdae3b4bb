#pragma once

#include "engine/models/ZrvModelBase.h"

#include <OgreAxisAlignedBox.h>

#include <memory>
#include <optional>

struct lua_State;
class btCollisionObject;
class btConvexShape;
class btKinematicCharacterController;
class btPairCachingGhostObject;

namespace Ogre {
struct FrameEvent;
}

namespace Zorvane3D {

namespace Bullet {
struct EntityCollisionListener;
}
class LuaValue;
class ZrvEvent;

// The scene object of a game's Model element: a model file, optionally
// reduced to one of its parts (the sub-model number), optionally centred on
// its origin, colliding as a box sized from its bounds or as its own
// triangles, and playing its skeletal animation every frame, in the editor
// as in a running game.
//
// With `charictar` 1 the model walks under Bullet's kinematic character
// controller instead of a rigid body: a ghost object carries its capsule or
// box, the node follows the ghost, and scripts steer it with Walk, Strafe
// and Jump.
//
// Split by concern: ZrvModel.cpp (life cycle, parts, centring, frame),
// ZrvModelCollision.cpp (colliders), ZrvModelCharacter.cpp (character
// mode), ZrvModelLua.cpp (the Lua type).
class ZrvModel : public ZrvModelBase {
 public:
  ZrvModel();
  ~ZrvModel() override;

  static void initLua(lua_State* L);

  void init() override;
  void addToScene(Ogre::SceneNode* parent) override;
  void clear() override;
  void setupEntity() override;
  bool getAutoCenter() const override { return autoCenter != 0; }
  bool usesRawSubmodelGeometry() const override { return subModelNumber.has_value(); }
  std::optional<int> geometrySubmeshIndex() const override { return subModelNumber; }
  void setCollision(int on) override;
  bool isStatic() const override;
  void applyCenteralImpulse(float x, float y, float z, float localX, float localY, float localZ, float power,
                            int local, std::string target) override;
  void stopMotion() override;
  btCollisionObject* getGhostObject() const override;

  // Position: in character mode the ghost holds it; the node follows the
  // ghost, raised by nothing and lowered by the vertical offset.
  void setX(float value) override;
  void setY(float value) override;
  void setZ(float value) override;
  float getX() override;
  float getY() override;
  float getZ() override;
  void onGizmoMoved(const Ogre::Vector3& position) override;
  // Non-zero sizes rebuild a character's collider.
  void setCollisionWidth(float value);
  void setCollisionHeight(float value);
  void setCollisionDepth(float value);

  // Parts: empty shows the whole model. A change builds the entity again.
  void setSubModelNumber(std::optional<int> number);
  std::optional<int> getSubModelNumber() const { return subModelNumber; }
  // Lua: an integer selects a part, any other value shows the whole model.
  void setSubModelNumberLua(const LuaValue& value);
  // A part hanging on a vehicle: always centred.
  bool isVehicleSubmodel() const;
  void setupSubModelVisibility();
  const Ogre::AxisAlignedBox& getSubModelBounds() const { return subModelBounds; }

  // Auto-centre: any non-zero mode moves the model so that its bounds (the
  // part's, when one is shown) are centred on its origin.
  void setAutoCenter(int mode);
  int getAutoCenterMode() const { return autoCenter; }
  void applyAutoCenter();

  // Colliders (ZrvModelCollision.cpp).
  bool createPolygonCollision();
  // Whether the triangles can make a polygon collider; a submesh of lines
  // or points is refused with a logged line.
  bool hasValidMeshVertices() const;
  // Collision sizes never set are taken from the bounds times the scale.
  void autoSizeBoxCollision();

  // Character mode (ZrvModelCharacter.cpp). Any value but 1 is rigid-body
  // mode. Without a dynamics world the switch only stores.
  void setCharictar(int value);
  int getCharictar() const { return charictar; }
  void setupCharacterController();
  void enableCharacterControllerMode();
  void enableRigidBodyMode();
  void buildCharacterCollisionShape();
  // A value that is not a number is stored as 0 (Bullet drops a ghost
  // placed at NaN from the broadphase).
  void setStepHeight(float value);
  float getStepHeight() const { return stepHeight; }
  void setPushForce(float value) { pushForce = value; }
  float getPushForce() const { return pushForce; }
  void setFollowMovingObjects(int value) { followMovingObjects = value != 0; }
  int getFollowMovingObjects() const { return followMovingObjects ? 1 : 0; }
  // Takes effect at the next build of the controller.
  void setFeetOffset(bool value) { feetOffset = value; }
  bool getFeetOffset() const { return feetOffset; }
  // Jumps when the controller stands on something; else only stores.
  void setJump(float value);
  float getJump() const { return jump; }
  void setWalk(float value);
  float getWalk() const { return walk; }
  void setStrafe(float value);
  float getStrafe() const { return strafe; }
  // Walk and strafe turned by the node's facing at this moment; turning
  // the node later keeps the direction until one of them is set again.
  void updateWalkDirection();
  void pushOverlappingBodies();
  // Moving ground, per pre-physics event while the game runs.
  void onPrePhysicsUpdate(std::shared_ptr<ZrvEvent> event);
  void applyGroundBodyDelta();
  void detectGroundBody();
  bool validateGroundBody();

  btKinematicCharacterController* getCharacterController() const { return characterController.get(); }
  btPairCachingGhostObject* getCharacterGhost() const { return ghostObject.get(); }
  btConvexShape* getCharacterShape() const { return characterShape.get(); }
  const btCollisionObject* getGroundBody() const { return groundBody; }
  int getOffGroundFrameCount() const { return offGroundFrameCount; }
  float getVerticalOffset() const { return verticalOffset; }
  float getCapsuleShift() const { return capsuleShift; }
  int getPhysicsListenerId() const { return physicsListenerId; }

  // The frame hook: advances the animation unless the game is paused.
  // In a running game it also moves the node to the ghost and pushes the
  // bodies the character touches.
  void frameRenderingQueued(const Ogre::FrameEvent& event);
  int getFrameListenerId() const { return frameListenerId; }

 private:
  void removeFrameListener();
  void removePhysicsListener();
  // Takes the controller and ghost out of the world (when it is there) and
  // deletes them with the shape and the ghost's record.
  void releaseCharacter();
  // Moves the ghost's origin, keeping its turn, and warps the controller.
  void placeGhost(float x, float y, float z);
  // Builds the collider that collision asks for; the flag goes back to off
  // when none could be made.
  void buildRequestedCollider();

  int frameListenerId = -1;
  int autoCenter = 0;
  std::optional<int> subModelNumber;
  // Null until a part's bounds are known.
  Ogre::AxisAlignedBox subModelBounds;
  const btCollisionObject* groundBody = nullptr;
  Ogre::Vector3 lastGroundPosition = Ogre::Vector3::ZERO;
  int offGroundFrameCount = 0;
  int charictar = 0;
  float stepHeight = 10.0f;
  float pushForce = 1.0f;
  bool followMovingObjects = true;
  float jump = 0.0f;
  float walk = 0.0f;
  float strafe = 0.0f;
  int physicsListenerId = 0;
  // The controller refers to the ghost and the shape: it goes first.
  std::unique_ptr<btConvexShape> characterShape;
  std::unique_ptr<btPairCachingGhostObject> ghostObject;
  std::unique_ptr<btKinematicCharacterController> characterController;
  bool feetOffset = true;
  float verticalOffset = 0.0f;
  float capsuleShift = 0.0f;
  std::shared_ptr<Bullet::EntityCollisionListener> collisionRecord;
};

}  // namespace Zorvane3D
