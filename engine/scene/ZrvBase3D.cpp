// Construction, identity, children and scene-graph lookups of scene objects.
#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/MergedPiecesNode.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace Zorvane3D {

// The initialisers build on the members, not on objectName, which has been moved from; id and name
// must therefore stay declared before the names made from them. Name "Box" with id "7" gives mesh
// name "Box7" and entity name "Box_entity_7".
ZrvBase3D::ZrvBase3D(std::string objectName)
    : id(Zorvane3DUtils::getNextIdStr()),
      name(std::move(objectName)),
      meshName(name + id),
      entityName(name + "_entity_" + id),
      engine(Zorvane3DEngine::getEngine()),
      meshManager(Ogre::MeshManager::getSingletonPtr()),
      manualObject(std::make_unique<Ogre::ManualObject>("manual_" + name + id)) {
  if (engine) {
    sceneManager = engine->getSceneManager();
    rootSceneNode = engine->getRootSceneNode();
  }
  if (sceneManager) {
    node = sceneManager->createSceneNode();
    // Stored as a plain ZrvBase3D pointer, the exact type that fromNode casts back to; it does not
    // keep the object alive.
    node->getUserObjectBindings().setUserAny(kObjectBindingKey, Ogre::Any(this));
    const Ogre::Quaternion& start = node->getOrientation();
    orientationX = start.x;
    orientationY = start.y;
    orientationZ = start.z;
    orientationW = start.w;
  }
}

std::string ZrvBase3D::getNextId() { return Zorvane3DUtils::getNextIdStr(); }

void ZrvBase3D::setXmlId(int value) {
  xmlId = value;
  // Without an engine only the number is kept.
  if (!engine) return;
  pugi::xml_node element = engine->getXmlNodeById(value);
  setXmlNode(element);
  engine->addToObjByXmlIdMap(this);
}

void ZrvBase3D::setXmlNode(pugi::xml_node& value) { xmlNode = ZrvElementRef(ZrvSourceFiles::getInstance(), value); }

bool ZrvBase3D::writeXmlAttribute(const char* attributeName, const std::string& value) {
  pugi::xml_node element = xmlNode.resolve();
  if (!element) return false;
  ZrvSourceFiles::getInstance()->setAttribute(element, attributeName, value);
  return true;
}

Ogre::SceneNode* ZrvBase3D::getVisualNode() const { return axisNode ? axisNode : node; }

void ZrvBase3D::setMask(EntityMaskEnum value) {
  mask = value;
  // A child object gets the two lowest bits instead of its own mask value. Without an entity the
  // mask is only stored.
  if (entity) entity->setQueryFlags(value == ChildObject ? 3u : static_cast<Ogre::uint32>(value));
}

void ZrvBase3D::setSelected(bool value) {
  // Leaving early on an unchanged value keeps the object from entering or leaving the engine's
  // selection twice.
  if (value == selected || !entity) return;
  selected = value;
  if (engine) {
    if (value) {
      engine->addSelectedObject(this);
    } else {
      engine->removeSelectedObject(this);
    }
  }
  updateBoundingBox();
}

void ZrvBase3D::addChild(std::shared_ptr<ZrvBase3D> child) {
  if (!child || !child->getNode() || !node) {
    ZrvLog::message("Error while adding child to object: " + name);
    return;
  }
  // Adding a child again is silently accepted and changes nothing.
  if (std::find(children.begin(), children.end(), child) != children.end()) return;
  // The scene graph refuses a node that already has a parent; that error
  // goes to the caller before the child is listed.
  node->addChild(child->getNode());
  children.push_back(child);
  // Comes after the node is attached, because whether the child is shown depends on the holder it
  // now hangs under.
  child->followHolders();
}

bool ZrvBase3D::removeChild(std::shared_ptr<ZrvBase3D> child) {
  if (!child || !child->getNode()) {
    ZrvLog::message("Error while removing child from object: " + name);
    return false;
  }
  const auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) return false;
  // The child was passed by value, so it outlives its removal from the list. If its node hangs
  // under some other object by now, it is only unlisted and the node stays where it is.
  children.erase(found);
  // Through the node a merge may have put between them.
  if (node && child->getParentObject() == this) child->getNode()->getParent()->removeChild(child->getNode());
  child->followHolders();
  return true;
}

bool ZrvBase3D::hasChildEntityName(const std::string& wanted) const {
  if (wanted == entityName) return true;
  // The name is tested first because OGRE throws when asked for a movable object it does not have.
  // The walk then climbs from the entity's node, so entities on nested helper nodes count too.
  if (node && sceneManager && sceneManager->hasMovableObject(wanted, "Entity")) {
    for (const Ogre::Node* parent = sceneManager->getMovableObject(wanted, "Entity")->getParentNode(); parent;
         parent = parent->getParent()) {
      if (parent == node) return true;
    }
  }
  // Children repeat the same test on themselves, which covers the whole tree below.
  return std::any_of(children.begin(), children.end(),
                     [&wanted](const auto& child) { return child && child->hasChildEntityName(wanted); });
}

ZrvBase3D* ZrvBase3D::fromNode(const Ogre::Node* sceneNode) {
  if (!sceneNode) return nullptr;
  const Ogre::Any& bound = sceneNode->getUserObjectBindings().getUserAny(kObjectBindingKey);
  // The cast needs the exact type stored by the constructor; a node with nothing bound falls
  // through to the merge case.
  if (bound.has_value()) return Ogre::any_cast<ZrvBase3D*>(bound);
  // A merge hangs its hidden pieces on a node of its own between them and
  // their parent; that node stands for the parent.
  if (dynamic_cast<const MergedPiecesNode*>(sceneNode)) return fromNode(sceneNode->getParent());
  return nullptr;
}

// Looks at the direct parent only: under the scene root or a plain unbound node the answer is
// null, even if an object stands higher up.
ZrvBase3D* ZrvBase3D::getParentObject() const { return node ? fromNode(node->getParent()) : nullptr; }

bool ZrvBase3D::parentModelIsMesh() const {
  const ZrvBase3D* parent = getParentObject();
  return parent && parent->isMesh();
}


}  // namespace Zorvane3D
