#pragma once

#include "engine/app/ZrvEventEnum.h"
#include "engine/document/ZrvElementRef.h"
#include "engine/physics/ColliderType.h"
#include "engine/scene/EntityMaskEnum.h"

#include <OgrePrerequisites.h>
#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreSharedPtr.h>
#include <OgreVector.h>
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btRigidBody;

namespace Zorvane3D {

class LuaFunction;
class LuaValue;
class Zorvane3DEngine;
class ZrvEvent;
class ZrvMouseEvent;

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
// The transform setters (position, angles, scale, moves, pivot offsets)
// ignore a value that is not finite, as the orientation setters do.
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
  // non-finite quaternion leaves the orientation as it was. The component
  // setters and the four-number form turn the rigid body with the node; the
  // quaternion form and the text form leave the body alone.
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
  // After each move or turn step of a gizmo drag, with the node's new
  // position (relative to its parent) or orientation.
  virtual void onGizmoMoved(const Ogre::Vector3& /*position*/) {}
  virtual void onGizmoRotated(const Ogre::Quaternion& /*orientation*/) {}
  // True for a stand-in that the editor shows for another object (a light's
  // arrow or sphere): the gizmo then changes only the stand-in's node and
  // leaves the document to the owner, which writes its own element from the
  // hooks above or on the next frame. Such writes still join the drag's undo
  // step, which closes only after the frame that follows the release.
  virtual bool ownerWritesElement() const { return false; }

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

  // Told of each touching pair while a multiplayer session is connected:
  // remembers the player whose object (or whose pushed object) touched
  // this one, unless this is an instance or takes no part in the session.
  virtual void onCollision(ZrvBase3D* other);

  // The synchronised property names, and reading and writing the numeric
  // properties by name; unknown names read 0 and are not written, and a
  // non-finite value (remote input) is never written.
  virtual std::vector<std::string> getMultiplayerProps();
  virtual double getNumericProp(const std::string& name);
  virtual void setNumericProp(const std::string& name, double value);

  // Whether the entity name is this object's, an entity hanging below its
  // node, or a child object's.
  virtual bool hasChildEntityName(const std::string& name) const;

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
  // The element is held by GUID across undo, reloads and removals:
  // getXmlNode gives it as it is now, or an empty node once it is gone.
  void setXmlNode(pugi::xml_node& value);
  pugi::xml_node getXmlNode() const { return xmlNode.resolve(); }
  // Sets the attribute through the document store (a pending history
  // edit); false, and nothing written, when the element is gone.
  bool writeXmlAttribute(const char* attributeName, const std::string& value);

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
  // The collision object that stands in for the body of an object moved
  // without one (a walking character's ghost); null for the others.
  // Collision tests and rays use it where the object has no body.
  virtual btCollisionObject* getGhostObject() const { return nullptr; }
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
  // Where the pivot node stands in the node's space: the model's shift of
  // its bounds centre onto its origin.
  const Ogre::Vector3& getBoundsCenterShift() const { return pivotOffset; }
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

  // ---- How the object looks ----
  // The entity shows the named material (the empty name stands for
  // "defaultMaterial"), its own clone of it while alpha, texture scale and
  // offset or two-sided drawing differ from the material's, or
  // "transparentMaterial" while the named material does not exist yet.
  virtual void setTexture(std::string value);
  virtual std::string getTexture() { return texture; }
  void setMaterial(std::string materialName);
  void applyResolvedMaterial();
  void applyClonedMaterial(const std::string& source);
  void removeClonedMaterial();
  void applyOriginalMaterial(const std::string& materialName);
  // Waits for the material-created event of that name; one wait at a time.
  void listenForMaterialCreated(const std::string& materialName);
  void updateMaterialProperties();
  const std::string& getClonedMaterialName() const { return clonedMaterialName; }
  const std::string& getPendingMaterialName() const { return pendingMaterialName; }
  int getMaterialListenerId() const { return materialListenerId; }
  // Model objects keep the materials of their mesh when no texture is set.
  virtual bool isModel() const { return false; }

  // Alpha: requested values are clamped to 0..1; in the editor the object
  // shows at least 0.4. getAlpha is the value in effect.
  virtual void setAlpha(float value);
  virtual float getAlpha() { return alpha; }
  float getRequestedAlpha() const { return requestedAlpha; }

  // Texture repeat and offset.
  virtual void setScaleUV(Ogre::Vector2 value);
  virtual void setScaleU(float value);
  virtual void setScaleV(float value);
  virtual float getScaleU() { return scaleU; }
  virtual float getScaleV() { return scaleV; }
  virtual void setOffsetUV(Ogre::Vector2 value);
  virtual void setOffsetU(float value);
  virtual void setOffsetV(float value);
  virtual float getOffsetU() { return offsetU; }
  virtual float getOffsetV() { return offsetV; }
  void setKeepTextureV(bool value) { keepTextureV = value; }
  bool getKeepTextureV() const { return keepTextureV; }

  // Two-sided drawing; both reach the children.
  virtual void setBothSides(int value);
  virtual bool getBothSides() const { return bothSides; }
  virtual void setAutoBothSides(int value);
  virtual bool getAutoBothSides() const { return autoBothSides; }

  // Passes of the materials the entity shows.
  void applyUvAndCullToAllPasses();
  static void applyUvTransformToPass(Ogre::Pass* pass, float uScale, float vScale, float uScroll, float vScroll);
  void applyCullToPass(Ogre::Pass* pass) const;
  void forEachEntityPass(const std::function<void(Ogre::Pass*)>& visit) const;
  // The texture scale and scroll of the object's UV settings.
  struct UvTransform {
    float uScale;
    float vScale;
    float uScroll;
    float vScroll;
  };
  UvTransform computeUvTransform() const;
  virtual void setupEntity();
  // Adds or removes a wireframe overlay pass on the first sub-entity's
  // material.
  void toggleWireframe(bool on);

  // Visibility. The object's own flag is what the document and `visible`
  // say; it is drawn while it and every object holding it are visible
  // (isShown), and its entity while alpha > 0.001 as well.
  virtual void setVisibility(int value);
  bool getVisibility() const { return visibility; }
  void setVisible(float value);
  float getVisible() const { return visibility ? 1.0f : 0.0f; }
  bool isShown() const { return visibility && holdersShown; }
  bool updateEntityVisibility();
  // Shadow, visibility-flag, light-mask and queue state onto another entity.
  void applyVisualStateToEntity(Ogre::Entity* other) const;

  // ---- Lights and shadows ----
  // The light picker names the lights that light the object: recorded for
  // its material when it has a texture, else set up on its entity.
  virtual void setLightPicker(std::string value);
  virtual std::string getLightPicker() { return lightPicker; }
  // A shadow type other than empty or "None" marks the picker's lights as
  // needing shadows.
  virtual void setShadowType(std::string value);
  virtual std::string getShadowType() { return shadowType; }
  virtual void setCastShadowsEnable(int value);
  virtual int getCastShadowsEnable() { return castShadowsEnable; }
  virtual void setCastSelfShadow(int value);
  virtual int getCastSelfShadow() { return castSelfShadow; }
  // On the entity and on every descendant's entity, depth first in child
  // order.
  void setEntityLightMask(std::uint32_t lightMask);
  // The material's light mask on the entity; the material and the clone
  // are lit when a picker or a light of every material may reach them.
  void applyMaterialLightMask(const std::string& material);
  // Called after the lighting changed; objects drawing more than their
  // entity refresh it here.
  virtual void refreshLightState() {}
  // Whether the object casts point-light shadows, and that answer written
  // into bit 30 of the entity's visibility flags.
  bool shouldCastShadows() const;
  void updateShadowCasterFlag();

  // ---- Selection outline and render-state report ----
  void toggleBoundingBox(bool show, Ogre::ColourValue colour);
  void updateBoundingBox();
  void setBoundingBoxEnabled(bool value);
  bool getBoundingBoxEnabled() const { return boundingBoxEnabled; }
  void setGizmoSelected(bool value);
  bool isGizmoSelected() const { return gizmoSelected; }
  void refreshBoundingBox();
  void destroyBoundingBoxNode();
  Ogre::ManualObject* getBoundingBoxObject() const { return boundingBoxObject; }
  Ogre::ColourValue getBoundingBoxColour() const { return boundingBoxColour; }
  // One line on how the entity, its materials, passes and node are set up.
  std::string describeRenderState() const;

  // ---- Vertices of the object's own mesh ----
  // A vertex is named by (submesh index, vertex index within that submesh's
  // vertex data, the shared data for submeshes that use it).
  struct VertexWrite {
    std::int32_t vertexIndex = 0;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
  };
  struct CustomVertex {
    std::int32_t submeshIndex = 0;
    std::int32_t vertexIndex = 0;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
  };
  int getSubmeshCount() const;
  int getVertexCount(int submesh) const;
  bool getVertexLocalPosition(int submesh, int vertex, Ogre::Vector3& out) const;
  bool getVertexNormal(int submesh, int vertex, Ogre::Vector3& out) const;
  bool getVertexWorldPosition(int submesh, int vertex, Ogre::Vector3& out) const;
  bool readSubmeshLocalPositions(int submesh, std::vector<Ogre::Vector3>& out) const;
  bool readSubmeshLocalNormals(int submesh, std::vector<Ogre::Vector3>& out) const;
  void writeVertexPosition(int submesh, int vertex, float x, float y, float z);
  void writeVertexPositions(int submesh, const std::vector<VertexWrite>& writes);
  // Script edits: queued, then applied together with bounds, normals and
  // the collider.
  void setCustomVertex(int submesh, int vertex, float x, float y, float z);
  void updateCustomVertices();
  const std::vector<CustomVertex>& getCustomVertices() const { return customVertices; }
  void applyCustomVertexPositions();
  void recalculateMeshBounds();
  void generateSmoothNormals();
  virtual void setAutoNormals(int value);
  virtual int getAutoNormals() const { return autoNormals; }
  void finalizeVertexEdits();
  static void offsetMeshVertices(const Ogre::MeshPtr& target, const Ogre::Vector3& offset);

  // ---- Mouse events ----
  // Each registration is one listener on the engine's event bus that picks
  // the object under the pointer with the registration's options (maxHits
  // 0: anywhere along the ray, 1: nearest only) and then calls back.
  // replaceExisting keeps one listener per type in place of the last one;
  // otherwise listeners add up. Without requireHit a release or move calls
  // back wherever it happens.
  using MouseCallback = std::function<void(std::shared_ptr<ZrvMouseEvent>)>;
  using BusHandler = std::function<void(std::shared_ptr<ZrvEvent>)>;
  void onMousePressed(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                      bool replaceExisting);
  void onMouseReleased(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                       bool replaceExisting, bool requireHit);
  void onMouseMoved(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                    bool replaceExisting, bool requireHit);
  // Over calls back when the pointer comes onto the object, out when it
  // leaves it; each registration keeps its own idea of where the pointer is.
  void onMouseOver(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                   bool replaceExisting);
  void onMouseOut(MouseCallback callback, bool replaceExisting);
  void onDoubleClick(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                     bool replaceExisting);
  void onMouseWheel(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                    bool replaceExisting);
  // Script forms: the nearest entity must be the object's; every call adds
  // a listener. A failing function is logged once per registration and
  // stays registered.
  void onMousePressedLua(const LuaFunction& function);
  void onMouseReleasedLua(const LuaFunction& function);
  void onMouseMovedLua(const LuaFunction& function);
  void onMouseOverLua(const LuaFunction& function);
  void onMouseOutLua(const LuaFunction& function);
  void onDoubleClickLua(const LuaFunction& function);
  void onMouseWheelLua(const LuaFunction& function);
  // `holdsLua`: the handler keeps a Lua function, so it must leave the bus
  // before the Lua state closes.
  void registerMouseEvent(ZrvEventEnum type, BusHandler handler, bool replaceExisting, bool holdsLua = false);
  // The replace-mode listener of that type; appended ones stay.
  void removeMouseListener(ZrvEventEnum type);
  // Whether the nearest scene object drawn under the pixel is this object's
  // own entity.
  bool ownsClosestPickedEntity(int x, int y) const;
  // Where the last over or out listener saw the pointer.
  bool isMouseOver() const { return mouseOver; }
  // The editor's click to select, installed by init in edit mode: a left
  // click (press and release within a pixel) hands the object to the gizmo,
  // a right click adds it to the selection. A press on a gizmo handle is the
  // gizmo's; a press counts for the object when the nearest thing drawn
  // under the pointer is its own or below it.
  void onEditorMousePressed(const ZrvMouseEvent& event);
  void onEditorMouseReleased(const ZrvMouseEvent& event);

  // Set by a merge that hid the entity and draws its geometry instead.
  void setMergeHidden(bool value) { mergeHidden = value; }
  bool isMergeHidden() const { return mergeHidden; }

  bool isInitialised() const { return initialised; }
  bool isCleared() const { return cleared; }
  bool isRemoved() const { return removed; }

  // ---- Physics: rigid body, forces, collision tests and ray casts ----
  // A body exists only while the game runs; stopped, settings are only
  // stored. Bodies are built by the engine's dynamics world, which owns
  // them: releaseRigidBody takes the body out of the world and deletes it.
  // Every rebuild keeps the settings and the motion of the old body.
  void releaseRigidBody();
  virtual void setCollision(int on);
  int getCollision() const { return collision ? 1 : 0; }
  void setCollisionShape(Bullet::ColliderType kind);
  Bullet::ColliderType getColliderType() const { return colliderType; }
  // "Box", "Sphere", "Cylinder" or "Capsule" exactly; other texts are
  // ignored. Empty for the mesh kinds.
  void setCollisionShapeName(const std::string& value);
  std::string getCollisionShapeName() const;
  void setPolygonCollision(int on);
  int getPolygonCollision() const { return polygonCollision ? 1 : 0; }
  // A hull while dynamic, a triangle mesh while static with polygon
  // collision; else the stored kind.
  Bullet::ColliderType getDesiredColliderType() const;
  // A dynamic body of a triangle-mesh kind is built as a hull (with a
  // warning): Bullet has no moving concave collision.
  btRigidBody* buildRigidBody(Bullet::ColliderType kind);
  btRigidBody* createRigidBodyViaOgreBullet(float mass, Bullet::ColliderType kind);
  // A box collider is never thinner than one unit (before scaling).
  void clampFlatBoxCollider(btRigidBody* body);
  // A box of collisionWidth/Height/Depth on the node, not scaled by it.
  bool createBoxCollision();
  bool attachRigidBodyFromShape(btCollisionShape* shape);
  // Builds the body anew from the current mesh, kind and scale.
  void rebuildCollision();
  virtual void setStatic(int value);
  int getStatic() const { return staticBody ? 1 : 0; }
  virtual bool isStatic() const { return staticBody; }
  // The stored mass never enters the body: a dynamic body has mass 1.
  virtual void setMass(float value);
  float getMass() const { return mass; }
  void applyPhysicsBodyMass();
  void setFriction(float value);
  float getFriction() const { return friction; }
  void setRestitution(float value);
  float getRestitution() const { return restitution; }
  // Gravity and linear velocity in script units; angular in radians per
  // second. Getters read the body when there is one.
  virtual void setGravityX(float value);
  virtual void setGravityY(float value);
  virtual void setGravityZ(float value);
  float getGravityX() const;
  float getGravityY() const;
  float getGravityZ() const;
  virtual void setLinearVelocityX(float value);
  virtual void setLinearVelocityY(float value);
  virtual void setLinearVelocityZ(float value);
  virtual float getLinearVelocityX();
  virtual float getLinearVelocityY();
  virtual float getLinearVelocityZ();
  virtual void setAngularVelocityX(float value);
  virtual void setAngularVelocityY(float value);
  virtual void setAngularVelocityZ(float value);
  virtual float getAngularVelocityX();
  virtual float getAngularVelocityY();
  virtual float getAngularVelocityZ();
  void setCollisionWidth(float value);
  void setCollisionHeight(float value);
  void setCollisionDepth(float value);
  float getCollisionWidth() const { return collisionWidth; }
  float getCollisionHeight() const { return collisionHeight; }
  float getCollisionDepth() const { return collisionDepth; }
  // The node's world orientation into the body, position kept.
  void setRigidBodyRotation();
  // Takes the angles from a node that physics has turned, so that setting
  // one angle keeps the other two where the body left them.
  void refreshEulersFromBody();
  // Forgets the cached contact pairs of the body and who pushed it last.
  virtual void resetCollision();

  // Pushes: a world direction, or the local one (local z negated) when
  // `local` is set, or towards `target` when named; strength in script
  // units. NaN or an unknown target pushes nothing.
  bool resolveForceVector(float x, float y, float z, float localX, float localY, float localZ, float power, int local,
                          const std::string& target, Ogre::Vector3& out, float factor);
  virtual void applyCenteralImpulse(float x, float y, float z, float localX, float localY, float localZ, float power,
                                    int local, std::string target);
  virtual void applyCentralForce(float x, float y, float z, float localX, float localY, float localZ, float power,
                                 int local, std::string target);
  virtual void stopMotion();
  // Touching an object of that name, or any other object when empty; the
  // object itself never counts.
  virtual bool isCollidingWith(std::string name);

  // Rays fixed to the body, in its frame (scene units), cast every frame
  // while the game runs; the last striking ray names the object struck.
  struct RayCast {
    Ogre::Vector3 from;
    Ogre::Vector3 to;
    bool operator==(const RayCast& other) const { return from == other.from && to == other.to; }
  };
  static constexpr std::size_t kMaxRayCasts = 256;
  // A ray already held moves to the end; beyond kMaxRayCasts distinct rays
  // more are refused.
  void addRayCast(float fromX, float fromY, float fromZ, float toX, float toY, float toZ);
  void removeAllRays();
  // The name struck last, emptied by reading.
  std::string getRayHitObject();
  const std::vector<RayCast>& getRayCasts() const { return rayCasts; }
  void updateRayCasts();

 protected:
  // What clear and the destructor release of the object's look before the
  // entity goes: outline, overlay pass and material listener.
  void releaseLookResources();
  // Draws or hides what the object itself shows; the objects below are
  // drawn by their own calls.
  virtual void applyShown(bool drawn);
  // The object and everything below it drawn as their flags and their
  // holders' say.
  void refreshShown();
  // After the node went under another holder (or none): an object that
  // enters the scene under a hidden holder starts hidden, and one taken
  // from under it is drawn as its own flag says.
  void followHolders();
  // Takes every mouse listener of the object off the bus.
  void removeAllMouseListeners();
  bool mouseHit(const ZrvMouseEvent& event, bool preciseHit, unsigned short maxHits, bool includeBackFaces);
  // Calls back on a hit, or on any event when `requireHit` is false.
  BusHandler hitHandler(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                        bool requireHit);
  BusHandler overHandler(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces);
  BusHandler outHandler(MouseCallback callback);
  BusHandler editorPressHandler();
  MouseCallback luaMouseCallback(const LuaFunction& function, const char* member);
  // The script forms: nearest entity only, back faces counting, appended.
  void registerLuaMouseEvent(ZrvEventEnum type, const LuaFunction& function, const char* member);
  void removeWireframePass();
  // Marks the lights of the texture's recorded picker when the shadow type
  // asks for shadows.
  void markShadowLightsOfTexture();
  // Removes the material-created listener at once.
  void stopListeningForMaterial();
  // Binds by name in the auto-detect group.
  void bindMaterialByName(const std::string& materialName);
  // Whether the object needs its own clone of the material it shows.
  bool needsOwnClone() const;
  void setQueueGroupForAlpha();
  // Culling off (1) or clockwise (2) on every pass, or only on the passes
  // that blend by source alpha.
  void setCullingOnPasses(bool cullingOff, bool blendedOnly);
  // Stores a two-sided switch that changed, rewrites the culling of the
  // object's own clone and passes the value to the children.
  void setTwoSided(bool& member, int value, bool blendedOnly, void (ZrvBase3D::*sameOnChild)(int));
  // The mesh made for the object (out of the geometry cache and OGRE's mesh
  // manager) and the entity, released as clear releases them; procedural
  // shapes replace both on every rebuild.
  void releaseMesh();
  void destroyEntity();
  Bullet::ColliderType colliderType = Bullet::CT_TRIMESH;

  // What clear and the destructor release of OGRE and Bullet: body, mesh,
  // pivot node, entity, node and ManualObject.
  void releaseSceneResources();
  // Puts the body's origin at the node's world position plus the pivot
  // offset, keeping its orientation.
  void placeRigidBodyAtNode();
  void moveRigidBodyTo(const Ogre::Vector3& origin);
  // The body's broadphase bounds at its current transform: the world only
  // refreshes those of awake bodies, so every move of a body refreshes them.
  void refreshBodyBounds();
  // The quaternion checked and normalised, then given to the node with the
  // angles read back; false (nothing changed) when it has no direction.
  // The rigid body is not turned.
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
  // How the object looks.
  float scaleU = 1.0f;
  float scaleV = 1.0f;
  float offsetU = 0.0f;
  float offsetV = 0.0f;
  bool keepTextureV = false;
  // A merge draws this object's geometry in its place.
  bool mergeHidden = false;
  std::string pendingMaterialName;
  int materialListenerId = -1;
  // Listeners whose material came; the bus drops them at the frame's end.
  std::vector<int> retiredMaterialListenerIds;
  std::string texture;
  float alpha = 1.0f;
  float requestedAlpha = 1.0f;
  bool bothSides = false;
  bool autoBothSides = false;
  bool visibility = true;
  // Every object holding this one is visible.
  bool holdersShown = true;
  std::string clonedMaterialName;
  // The overlay pass, held with its material so that only it is removed.
  Ogre::MaterialPtr wireframeMaterial;
  Ogre::Pass* wireframePass = nullptr;
  // Lights and shadows.
  std::string lightPicker;
  std::string shadowType;
  int castShadowsEnable = 1;
  bool castShadowsEnableSet = false;
  int castSelfShadow = 0;
  // Physics switches: a moving collider casts point-light shadows.
  bool collision = false;
  bool staticBody = false;
  bool polygonCollision = false;
  bool bodyFollowsRotation = true;
  // A script set the gravity: the body keeps it against the world's.
  bool ownGravity = false;
  float mass = 1.0f;
  float friction = 0.9f;
  float restitution = 0.0f;
  float gravityX = 0.0f;
  float gravityY = 0.0f;
  float gravityZ = 0.0f;
  float collisionWidth = 0.0f;
  float collisionHeight = 0.0f;
  float collisionDepth = 0.0f;
  std::vector<RayCast> rayCasts;
  std::string rayHitObject;
  bool rayLimitLogged = false;
  void setGravityAxis(int axis, float value);
  void setVelocityAxis(bool angular, int axis, float value);
  // The body's velocity axis in script units (angular: radians per
  // second), or the stored one without a body.
  float readVelocityAxis(bool angular, int axis) const;
  // Scene units in one script unit (the engine's; 100 without one).
  float physicsScale() const;
  // Re-applies the settings a rebuilt body must keep.
  void applyBodySettings(const Ogre::Vector3& linearVelocity, const Ogre::Vector3& angularVelocity);
  // Moves the body between the static and moving lists of the world.
  void reenterWorld();
  // Selection outline.
  bool gizmoSelected = false;
  bool boundingBoxEnabled = true;
  Ogre::ManualObject* boundingBoxObject = nullptr;
  Ogre::SceneNode* boundingBoxNode = nullptr;
  Ogre::ColourValue boundingBoxColour = Ogre::ColourValue::White;
  // Vertex edits.
  std::vector<CustomVertex> customVertices;
  int autoNormals = 1;
  std::string level;
  std::vector<std::shared_ptr<ZrvBase3D>> children;
  ZrvElementRef xmlNode;
  EntityMaskEnum mask = SceneObject;
  std::string guid;
  std::string originalGuid;
  std::string playerGuid;
  std::string playerName;
  std::string effectedByPlayerGuid;
  int multiPlayerInstance = 0;
  int multiPlayerSend = 0;
  int multiPlayerReceive = 0;
  // Mouse listeners: the replace-mode one of each type and the appended
  // ones, in registration order.
  bool precisePicking = true;
  bool mouseOver = false;
  bool leftPressed = false;
  bool rightPressed = false;
  int pressX = 0;
  int pressY = 0;
  // The gizmo's pick mode when the button went down.
  int pressPickMode = 1;
  std::map<ZrvEventEnum, int> mouseListenerIds;
  std::vector<std::pair<ZrvEventEnum, int>> extraMouseListeners;
};

}  // namespace Zorvane3D
