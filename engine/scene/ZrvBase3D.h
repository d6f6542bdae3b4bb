#pragma once

#include "engine/scene/EntityMaskEnum.h"

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreSharedPtr.h>
#include <OgreVector.h>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class btRigidBody;

namespace Zorvane3D {

class LuaValue;
class Zorvane3DEngine;

// The base of every 3D scene object: one scene node (and, once a mesh
// exists, one entity) tied to a name, a process-unique id, a level, the
// game-document element that made it and a picking mask. Objects are made
// with std::make_shared and always held by shared pointers; they register
// with the engine in init() and are torn down once by clear().
//
// The node holds the true transform. Beside it the object keeps Euler angles
// in degrees (rotationX pitch, rotationY yaw, rotationZ roll), which mean
// the quaternion qZ · qY · qX and are read back from a node by the exact
// inverse of that product, and the quaternion they stand for, which tells a
// node turned from outside (physics) apart from one the angles produced.
// After clear there is no node: the transform calls then work on the
// members alone, since a timer or a deferred action may still make them.
class ZrvBase3D : public std::enable_shared_from_this<ZrvBase3D> {
 public:
  // The key under which a scene node's user bindings hold its object.
  static constexpr const char* kObjectBindingKey = "zrvObject";

  explicit ZrvBase3D(std::string name);
  // Unregisters the guid and, unless the object was cleared or the engine
  // is shutting down, releases what clear releases.
  virtual ~ZrvBase3D();
  ZrvBase3D(const ZrvBase3D&) = delete;
  ZrvBase3D& operator=(const ZrvBase3D&) = delete;

  // Lifecycle. init registers the object with the engine; addToScene puts
  // the node under `parent` (the scene root when null); remove takes the
  // object out of the running game once; clear releases everything once.
  virtual void init();
  virtual void addToScene(Ogre::SceneNode* parent);
  virtual void removeFromScene();
  virtual void clear();
  void remove();
  // Out of the physics world, the registry and the script loops; the node
  // stays in the scene.
  void removeFromPhysicsWorld();

  // Position, relative to the parent node. A rigid body follows to the
  // node's world position plus the pivot offset.
  virtual void setPosition(Ogre::Vector3 value);
  virtual Ogre::Vector3 getPosition();
  virtual void setX(float value);
  virtual void setY(float value);
  virtual void setZ(float value);
  virtual float getX();
  virtual float getY();
  virtual float getZ();

  // Euler angles in degrees. The getters give the members unless a body
  // exists and the node was turned from outside; then they read the node.
  virtual void setRotation(Ogre::Vector3 value);
  virtual Ogre::Vector3 getRotation();
  virtual void setRotationX(float value);
  virtual void setRotationY(float value);
  virtual void setRotationZ(float value);
  virtual float getRotationX();
  virtual float getRotationY();
  virtual float getRotationZ();
  // Pose of a remote object drawn by multiplayer smoothing; the offsets are
  // for vehicles. Angles and body stay as they are.
  virtual void applyRenderPose(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                               const Ogre::Vector3& positionOffset, const Ogre::Quaternion& orientationOffset);
  // Without a body as the plain setters; with one, the node turns about its
  // own axis by the difference and the angles are read from it afterwards.
  virtual void setLocalRotationX(float value);
  virtual void setLocalRotationY(float value);
  virtual void setLocalRotationZ(float value);
  virtual float getLocalRotationX();
  virtual float getLocalRotationY();
  virtual float getLocalRotationZ();

  // Orientation as a quaternion. The component setters combine the value
  // with the components last given through them. A zero-length or
  // non-finite quaternion leaves the orientation as it was.
  virtual void setOrientationX(float value);
  virtual void setOrientationY(float value);
  virtual void setOrientationZ(float value);
  virtual void setOrientationW(float value);
  virtual float getOrientationX();
  virtual float getOrientationY();
  virtual float getOrientationZ();
  virtual float getOrientationW();
  virtual void setOrientation(float x, float y, float z, float w);
  virtual void setOrientation(Ogre::Quaternion value);
  virtual Ogre::Quaternion getOrientation();
  // The node's world position, where the gizmo sits; zero without a node.
  virtual Ogre::Vector3 getGizmoWorldPosition();

  // Gizmo support; the gizmo moves an object that can neither turn nor scale.
  virtual bool isRotationSupported() const { return true; }
  virtual bool isScaleSupported() const { return true; }
  virtual void onGizmoMoved(const Ogre::Vector3& /*position*/) {}

  // "w,x,y,z", each with six decimals; text of any other shape than four
  // pieces is ignored, a piece that is no finite number reads as identity's.
  virtual void setOrientationStr(std::string value);
  virtual std::string getOrientationStr();
  // setScale stores the value as given; the axis setters store 0 as 0.001.
  virtual void setScale(Ogre::Vector3 value);
  virtual void setScaleX(float value);
  virtual void setScaleY(float value);
  virtual void setScaleZ(float value);
  virtual Ogre::Vector3 getScale() { return {scaleX, scaleY, scaleZ}; }
  virtual float getScaleX() { return scaleX; }
  virtual float getScaleY() { return scaleY; }
  virtual float getScaleZ() { return scaleZ; }
  // Nominal size; objects that have one override these.
  virtual void setWidth(float value) { width = value; }
  virtual float getWidth() const { return width; }
  virtual void setHeight(float value) { height = value; }
  virtual float getHeight() const { return height; }
  virtual void setDepth(float value) { depth = value; }
  virtual float getDepth() const { return depth; }

  // Composes the angles into the node's orientation.
  virtual void updateRotationFromEulers();

  virtual void setMask(EntityMaskEnum value);

  // Multiplayer switches (non-zero is on), stored as given.
  virtual void setMultiPlayerInstance(int value) { multiPlayerInstance = value; }
  virtual void setMultiPlayerSend(int value) { multiPlayerSend = value; }
  virtual void setMultiPlayerReceive(int value) { multiPlayerReceive = value; }

  // Physics hooks of collision reports.
  virtual void onCollision(ZrvBase3D* /*other*/) {}

  // The synchronised property names, and reading and writing the numeric
  // properties by name; unknown names read 0 and are not written, and a
  // non-finite value (remote input) is never written.
  virtual std::vector<std::string> getMultiplayerProps();
  virtual double getNumericProp(const std::string& name);
  virtual void setNumericProp(const std::string& name, double value);

  // Whether the entity name is this object's, an entity hanging below its
  // node, or a child object's.
  virtual bool hasChildEntityName(const std::string& name) const;

  // Velocities in script units per second and radians per second, stored
  // as given until the object has a body of its own.
  virtual void setLinearVelocityX(float value) { linearVelocityX = value; }
  virtual float getLinearVelocityX() { return linearVelocityX; }
  virtual void setLinearVelocityY(float value) { linearVelocityY = value; }
  virtual float getLinearVelocityY() { return linearVelocityY; }
  virtual void setLinearVelocityZ(float value) { linearVelocityZ = value; }
  virtual float getLinearVelocityZ() { return linearVelocityZ; }
  virtual void setAngularVelocityX(float value) { angularVelocityX = value; }
  virtual float getAngularVelocityX() { return angularVelocityX; }
  virtual void setAngularVelocityY(float value) { angularVelocityY = value; }
  virtual float getAngularVelocityY() { return angularVelocityY; }
  virtual void setAngularVelocityZ(float value) { angularVelocityZ = value; }
  virtual float getAngularVelocityZ() { return angularVelocityZ; }

  // Moves along the object's own axes by the value times its scale: in edit
  // mode the value is an offset from the last one, while the game runs
  // every call moves again.
  virtual void setTranslateX(float value);
  virtual float getTranslateX() { return translateX; }
  virtual void setTranslateY(float value);
  virtual float getTranslateY() { return translateY; }
  virtual void setTranslateZ(float value);
  virtual float getTranslateZ() { return translateZ; }
  // The entity hangs on a pivot node at this offset in the node's space.
  virtual void setAxisX(float value);
  virtual float getAxisX() const { return axisX; }
  virtual void setAxisY(float value);
  virtual float getAxisY() const { return axisY; }
  virtual void setAxisZ(float value);
  virtual float getAxisZ() const { return axisZ; }
  // When set, the collider stays on the node instead of following the
  // pivot offset.
  virtual void setCollisonAxis(bool value) { collisonAxis = value; }
  virtual bool getCollisonAxis() const { return collisonAxis; }

  virtual Ogre::Entity* getEntity() const { return entity; }
  virtual bool isMesh() const { return false; }
  virtual bool isVehicle() const { return false; }

  // Turns the object to face the camera ("Camera") or a named object; an
  // axis whose flag is 0 takes the given angle alone. `step` is not used.
  virtual void RotateTowards(std::string target, float rotationX, float rotationY, float rotationZ, int xAngle,
                             int yAngle, int zAngle, float step);

  // Physics hook of the frame step.
  virtual void syncSceneNodesFromPhysics() {}

  // Moves the node so that its mesh bounds are centred on where it was,
  // once, for an object with a body.
  virtual void applyBoundsCenterShift();
  virtual bool getAutoCenter() const { return false; }

  // Identity.
  std::string getName() const { return name; }
  void setName(std::string value) { name = std::move(value); }
  const std::string& getId() const { return id; }
  static std::string getNextId();
  std::string getEntityName() const { return entityName; }
  const std::string& getMeshName() const { return meshName; }
  void setLevel(std::string value) { level = std::move(value); }
  std::string getLevel() const { return level; }
  bool hasLevel() const { return !level.empty(); }
  // Also finds the document element and enters the engine's id index.
  void setXmlId(int value);
  int getXmlId() const { return xmlId; }
  void setXmlNode(pugi::xml_node& value) { xmlNode = value; }
  pugi::xml_node getXmlNode() const { return xmlNode; }

  // Scene graph.
  Ogre::SceneNode* getNode() const { return node; }
  // The pivot node when there is one, else the node.
  Ogre::SceneNode* getVisualNode() const;
  Ogre::ManualObject* getManualObject() const { return manualObject.get(); }
  bool isInScene() const { return inScene; }
  EntityMaskEnum getMask() const { return mask; }
  // Only an object with an entity can be selected; a change enters or
  // leaves the engine's selection.
  void setSelected(bool value);
  bool isSelected() const { return selected; }
  void setGizmoEnabled(int value) { gizmoEnabled = value != 0; }
  bool getGizmoEnabled() const { return gizmoEnabled; }

  // Children: shared references mirrored by the scene graph.
  void addChild(std::shared_ptr<ZrvBase3D> child);
  bool removeChild(std::shared_ptr<ZrvBase3D> child);
  std::vector<std::shared_ptr<ZrvBase3D>> getChilds() const { return children; }
  // The object bound to the parent node of this object's node, or null.
  ZrvBase3D* getParentObject() const;
  bool parentModelIsMesh() const;
  static ZrvBase3D* fromNode(const Ogre::Node* node);

  // Rigid body (null when the object has none). enableRigidBody puts it
  // back into the dynamics world, disableRigidBody takes it out.
  btRigidBody* getRigidBody() const { return rigidBody; }
  void setRigidBody(btRigidBody* body) { rigidBody = body; }
  void enableRigidBody();
  void disableRigidBody();

  // Rotation pipeline: the angles read from the node, the quaternion the
  // angles stand for, and whether that still is the node's orientation.
  void updateRotation();
  void refreshEulerMembersQuaternion();
  bool eulerMembersMatchNode() const;
  // Places the node in its parent's space and reads the angles from it;
  // the body stays where it is.
  void applyWorldTransform(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
  // Into [-180, 180]; 180 and -180 stay as they are.
  static float normalizeAngle(float angle);

  // Pivot node: made on demand, placed at pivotOffset + the axis offset,
  // carrying the entity; destroyAxisNode hangs the entity and any child
  // nodes back on the node.
  Ogre::SceneNode* ensureAxisNode();
  void destroyAxisNode();
  void updatePivotOffset();
  // The world offset from the node to where the collider belongs: the axis
  // offset turned and scaled as the node is, zero with collisonAxis set.
  Ogre::Vector3 computeAxisPivotWorldOffset() const;
  void applyAxisPivotToRigidBody(const Ogre::Vector3& offset);
  void finalizeAxisPivot();

  // Aiming. The world position of the camera ("Camera"), of the first 3D
  // object of that name or, for a 2D object of that name, the origin; false
  // and `position` untouched when nothing has the name or it has no place.
  bool resolveTargetPosition(const std::string& target, Ogre::Vector3& position) const;
  // Euler angles that turn local +Z from `from` towards `to`, not brought
  // into any range; all zero when the points are equal.
  static Ogre::Vector3 calculateLookAtEulers(const Ogre::Vector3& from, const Ogre::Vector3& to);

  // Multiplayer identity. setGuid registers the object with the session
  // under its guid.
  void setGuid(std::string value);
  std::string getGuid() const { return guid; }
  void setOriginalGuid(std::string value) { originalGuid = std::move(value); }
  std::string getOriginalGuid() const { return originalGuid; }
  void setPlayerGuid(std::string value) { playerGuid = std::move(value); }
  std::string getPlayerGuid() const { return playerGuid; }
  void setPlayerName(std::string value) { playerName = std::move(value); }
  std::string getPlayerName() const { return playerName; }
  void setEffectedByPlayerGuid(std::string value) { effectedByPlayerGuid = std::move(value); }
  std::string getEffectedByPlayerGuid() const { return effectedByPlayerGuid; }
  int getMultiPlayerInstance() const { return multiPlayerInstance; }
  int getMultiPlayerSend() const { return multiPlayerSend; }
  int getMultiPlayerReceive() const { return multiPlayerReceive; }
  // The player name, else the nearest named one of the objects above this
  // one in the scene graph; empty when there is none.
  std::string getResolvedPlayerName() const;
  // Text of a Lua value: a string as is, a number truncated toward zero to
  // a 32-bit integer (clamped; NaN gives 0), anything else empty.
  static std::string solObjectToString(const LuaValue& value);

  bool isInitialised() const { return initialised; }
  bool isCleared() const { return cleared; }
  bool isRemoved() const { return removed; }

 protected:
  // Takes the rigid body out of the world and forgets it.
  void dropRigidBody();
  // What clear and the destructor release of OGRE and Bullet: body, mesh,
  // pivot node, entity, node and ManualObject.
  void releaseSceneResources();
  // Puts the body's origin at the node's world position plus the pivot
  // offset, keeping its orientation.
  void placeRigidBodyAtNode();
  void moveRigidBodyTo(const Ogre::Vector3& origin);
  // The quaternion checked and normalised, then given to the node with the
  // angles read back; false (nothing changed) when it has no direction.
  bool applyOrientation(const Ogre::Quaternion& value);
  float readRotation(int axis);
  void setRotationAxis(int axis, float value);
  void setLocalRotationAxis(int axis, float value);
  void setScaleAxis(int axis, float value);
  void setTranslateAxis(int axis, float value);
  void setAxisOffset(int axis, float value);

  std::string id;
  int xmlId = -1;
  std::string name;
  std::string meshName;
  std::string entityName;
  Ogre::MeshPtr mesh;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float scaleZ = 1.0f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  float rotationZ = 0.0f;
  Ogre::Quaternion eulerQuaternion = Ogre::Quaternion::IDENTITY;
  float localRotationX = 0.0f;
  float localRotationY = 0.0f;
  float localRotationZ = 0.0f;
  float orientationX = 0.0f;
  float orientationY = 0.0f;
  float orientationZ = 0.0f;
  float orientationW = 1.0f;
  float translateX = 0.0f;
  float translateY = 0.0f;
  float translateZ = 0.0f;
  float axisX = 0.0f;
  float axisY = 0.0f;
  float axisZ = 0.0f;
  bool collisonAxis = false;
  Ogre::SceneNode* axisNode = nullptr;
  Ogre::Vector3 pivotOffset = Ogre::Vector3::ZERO;
  Zorvane3DEngine* engine = nullptr;
  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::SceneNode* rootSceneNode = nullptr;
  Ogre::MeshManager* meshManager = nullptr;
  Ogre::Entity* entity = nullptr;
  Ogre::SceneNode* node = nullptr;
  std::unique_ptr<Ogre::ManualObject> manualObject;
  btRigidBody* rigidBody = nullptr;
  bool boundsCenterShifted = false;
  bool inScene = false;
  bool initialised = false;
  float width = 0.0f;
  float height = 0.0f;
  float depth = 0.0f;
  bool cleared = false;
  bool removed = false;
  bool gizmoEnabled = false;
  bool selected = false;
  float linearVelocityX = 0.0f;
  float linearVelocityY = 0.0f;
  float linearVelocityZ = 0.0f;
  float angularVelocityX = 0.0f;
  float angularVelocityY = 0.0f;
  float angularVelocityZ = 0.0f;
  std::string level;
  std::vector<std::shared_ptr<ZrvBase3D>> children;
  pugi::xml_node xmlNode;
  EntityMaskEnum mask = SceneObject;
  std::string guid;
  std::string originalGuid;
  std::string playerGuid;
  std::string playerName;
  std::string effectedByPlayerGuid;
  int multiPlayerInstance = 0;
  int multiPlayerSend = 0;
  int multiPlayerReceive = 0;

  // Lighting: the material the object shows, its own clone of it, and the
  // light masks the lighting pass gives its entities.
 public:
  // The material name the object asked for (empty: the default material).
  virtual std::string getTexture() { return texture; }
  // The object's private clone of its material; empty when it shows the
  // shared one.
  const std::string& getClonedMaterialName() const { return clonedMaterialName; }
  // On the entity and on every descendant's entity, depth first in child
  // order.
  void setEntityLightMask(std::uint32_t lightMask);
  // The material's light mask on the entity; the material and the clone
  // are lit when a picker or a light of every material may reach them.
  void applyMaterialLightMask(const std::string& material);
  // Called after the lighting changed; objects drawing more than their
  // entity refresh it here.
  virtual void refreshLightState() {}

 protected:
  std::string texture;
  std::string clonedMaterialName;
};

}  // namespace Zorvane3D
