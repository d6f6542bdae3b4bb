#pragma once

#include "engine/scene/EntityMaskEnum.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

class btRigidBody;

namespace Ogre {
class Entity;
class Node;
class SceneManager;
class SceneNode;
}  // namespace Ogre

namespace Zorvane3D {

class Zorvane3DEngine;

// The base of every 3D scene object: one scene node (and, once a mesh
// exists, one entity) tied to a name, a process-unique id, a level, the
// game-document element that made it and a picking mask. Objects are made
// with std::make_shared and always held by shared pointers; they register
// with the engine in init() and are torn down once by clear().
class ZrvBase3D : public std::enable_shared_from_this<ZrvBase3D> {
 public:
  // The key under which a scene node's user bindings hold its object.
  static constexpr const char* kObjectBindingKey = "zrvObject";

  explicit ZrvBase3D(std::string name);
  virtual ~ZrvBase3D() = default;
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

  // Physics hooks of the frame step and of collision reports.
  virtual void syncSceneNodesFromPhysics() {}
  virtual void onCollision(ZrvBase3D* /*other*/) {}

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
  virtual Ogre::Entity* getEntity() const { return entity; }
  bool isInScene() const { return inScene; }
  virtual void setMask(EntityMaskEnum value);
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
  // Whether the entity name is this object's, an entity hanging below its
  // node, or a child object's.
  virtual bool hasChildEntityName(const std::string& name) const;
  // The object bound to the parent node of this object's node, or null.
  ZrvBase3D* getParentObject() const;
  static ZrvBase3D* fromNode(const Ogre::Node* node);

  // Rigid body (null when the object has none). enableRigidBody puts it
  // back into the dynamics world, disableRigidBody takes it out.
  btRigidBody* getRigidBody() const { return rigidBody; }
  void setRigidBody(btRigidBody* body) { rigidBody = body; }
  void enableRigidBody();
  void disableRigidBody();

  bool isInitialised() const { return initialised; }
  bool isCleared() const { return cleared; }
  bool isRemoved() const { return removed; }

 protected:
  // Takes the rigid body out of the world and forgets it.
  void dropRigidBody();

  std::string id;
  int xmlId = -1;
  std::string name;
  std::string meshName;
  std::string entityName;
  Zorvane3DEngine* engine = nullptr;
  Ogre::SceneManager* sceneManager = nullptr;
  Ogre::SceneNode* rootSceneNode = nullptr;
  Ogre::Entity* entity = nullptr;
  Ogre::SceneNode* node = nullptr;
  ZrvBase3D* parentObject = nullptr;
  btRigidBody* rigidBody = nullptr;
  bool inScene = false;
  bool initialised = false;
  bool cleared = false;
  bool removed = false;
  bool gizmoEnabled = false;
  bool selected = false;
  std::string level;
  std::vector<std::shared_ptr<ZrvBase3D>> children;
  pugi::xml_node xmlNode;
  EntityMaskEnum mask = SceneObject;
};

}  // namespace Zorvane3D
