#pragma once

#include "engine/models/ZrvModelBase.h"

#include <OgreAxisAlignedBox.h>

#include <optional>

struct lua_State;

namespace Ogre {
struct FrameEvent;
}

namespace Zorvane3D {

class LuaValue;

// The scene object of a game's Model element: a model file, optionally
// reduced to one of its parts (the sub-model number), optionally centred on
// its origin, colliding as a box sized from its bounds or as its own
// triangles, and playing its skeletal animation every frame, in the editor
// as in a running game.
//
// Split by concern: ZrvModel.cpp (life cycle, parts, centring, frame),
// ZrvModelCollision.cpp (colliders), ZrvModelLua.cpp (the Lua type).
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

  // Character settings: stored and read back here; the character mode that
  // acts on them is built on top of this class.
  void setCharictar(int value) { charictar = value; }
  int getCharictar() const { return charictar; }
  void setStepHeight(float value) { stepHeight = value; }
  float getStepHeight() const { return stepHeight; }
  void setPushForce(float value) { pushForce = value; }
  float getPushForce() const { return pushForce; }
  void setFollowMovingObjects(int value) { followMovingObjects = value != 0; }
  int getFollowMovingObjects() const { return followMovingObjects ? 1 : 0; }
  void setFeetOffset(bool value) { feetOffset = value; }
  bool getFeetOffset() const { return feetOffset; }
  void setJump(float value) { jump = value; }
  float getJump() const { return jump; }
  void setWalk(float value) { walk = value; }
  float getWalk() const { return walk; }
  void setStrafe(float value) { strafe = value; }
  float getStrafe() const { return strafe; }

  // The frame hook: advances the animation unless the game is paused.
  void frameRenderingQueued(const Ogre::FrameEvent& event);
  int getFrameListenerId() const { return frameListenerId; }

 private:
  void removeFrameListener();
  // Builds the collider that collision asks for; the flag goes back to off
  // when none could be made.
  void buildRequestedCollider();

  int frameListenerId = -1;
  int autoCenter = 0;
  std::optional<int> subModelNumber;
  // Null until a part's bounds are known.
  Ogre::AxisAlignedBox subModelBounds;
  int charictar = 0;
  float stepHeight = 10.0f;
  float pushForce = 1.0f;
  bool followMovingObjects = true;
  float jump = 0.0f;
  float walk = 0.0f;
  float strafe = 0.0f;
  bool feetOffset = true;
};

}  // namespace Zorvane3D
