#include "engine/scene/ZrvBase3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

constexpr const char* kWarning = "\xE2\x9A\xA0\xEF\xB8\x8F ";

// Runs `step`, logging a failure as `prefix` + what, or `unknown`.
template <typename Step>
bool logged(const std::string& prefix, const std::string& unknown, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    ZrvLog::message(prefix + error.what());
  } catch (...) {
    ZrvLog::message(unknown);
  }
  return false;
}

}  // namespace

ZrvBase3D::ZrvBase3D(std::string objectName)
    : id(Zorvane3DUtils::getNextIdStr()),
      name(std::move(objectName)),
      meshName(name + id),
      entityName(name + "_entity_" + id),
      engine(Zorvane3DEngine::getEngine()) {
  if (engine) {
    sceneManager = engine->getSceneManager();
    rootSceneNode = engine->getRootSceneNode();
  }
  if (sceneManager) {
    node = sceneManager->createSceneNode();
    node->getUserObjectBindings().setUserAny(kObjectBindingKey, Ogre::Any(this));
  }
}

std::string ZrvBase3D::getNextId() { return Zorvane3DUtils::getNextIdStr(); }

void ZrvBase3D::init() {
  const bool ok = logged(kWarning + std::string("Error initializing object '") + name + "': ",
                         kWarning + std::string("Unknown error initializing object '") + name + "'", [this] {
                           // Throws std::bad_weak_ptr when no shared pointer owns the object.
                           const auto self = shared_from_this();
                           if (engine) engine->add3DObject(self.get());
                         });
  if (ok) initialised = true;
}

void ZrvBase3D::addToScene(Ogre::SceneNode* parent) {
  if (inScene) return;
  inScene = true;
  const bool ok = logged(kWarning + std::string("Error adding object '") + name + "' to scene: ",
                         kWarning + std::string("Unknown error adding object '") + name + "' to scene", [&] {
                           if (engine) engine->addToScene(this, parent);
                           if (parent) parentObject = fromNode(parent);
                         });
  if (!ok) inScene = false;
}

void ZrvBase3D::removeFromScene() {
  if (!inScene) return;
  inScene = false;
  if (!engine) return;
  logged(kWarning + std::string("Error removing object '") + name + "' from scene: ",
         kWarning + std::string("Unknown error removing object '") + name + "' from scene",
         [this] { engine->removeFromScene(this); });
}

void ZrvBase3D::remove() {
  if (removed) return;
  removed = true;
  if (!engine) return;
  removeFromPhysicsWorld();
  // The step keeps the object alive until it has run.
  std::shared_ptr<ZrvBase3D> self = weak_from_this().lock();
  engine->deferAction([self, this] {
    logged("Error removing object '" + name + "': ", "Unknown error removing object '" + name + "'", [this] {
      // Stopping the game clears every object anyway.
      if (engine && engine->isRunning()) removeFromScene();
    });
  });
}

void ZrvBase3D::removeFromPhysicsWorld() {
  if (!engine) return;
  dropRigidBody();
  engine->remove3DObject(this);
  engine->removeObjectLoops(this);
}

void ZrvBase3D::clear() {
  if (cleared) return;
  cleared = true;
  removeFromScene();
  if (engine) engine->remove3DObject(this);
  dropRigidBody();
  if (entity) {
    if (entity->getParentSceneNode()) entity->detachFromParent();
    if (sceneManager) sceneManager->destroyEntity(entity);
    entity = nullptr;
  }
  if (node) {
    if (sceneManager) sceneManager->destroySceneNode(node);
    node = nullptr;
  }
}

void ZrvBase3D::setXmlId(int value) {
  xmlId = value;
  if (!engine) return;
  xmlNode = engine->getXmlNodeById(value);
  engine->addToObjByXmlIdMap(this);
}

void ZrvBase3D::setMask(EntityMaskEnum value) {
  mask = value;
  if (entity) entity->setQueryFlags(value == ChildObject ? 3u : static_cast<Ogre::uint32>(value));
}

void ZrvBase3D::setSelected(bool value) {
  if (value == selected || !entity) return;
  selected = value;
  if (!engine) return;
  if (value) {
    engine->addSelectedObject(this);
  } else {
    engine->removeSelectedObject(this);
  }
}

void ZrvBase3D::addChild(std::shared_ptr<ZrvBase3D> child) {
  if (!child || !child->getNode() || !node) {
    ZrvLog::message("Error while adding child to object: " + name);
    return;
  }
  if (std::find(children.begin(), children.end(), child) != children.end()) return;
  // The scene graph refuses a node that already has a parent; that error
  // goes to the caller before the child is listed.
  node->addChild(child->getNode());
  children.push_back(std::move(child));
}

bool ZrvBase3D::removeChild(std::shared_ptr<ZrvBase3D> child) {
  if (!child || !child->getNode()) {
    ZrvLog::message("Error while removing child from object: " + name);
    return false;
  }
  const auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) return false;
  children.erase(found);
  if (node && child->getNode()->getParent() == node) node->removeChild(child->getNode());
  return true;
}

bool ZrvBase3D::hasChildEntityName(const std::string& wanted) const {
  if (wanted == entityName) return true;
  if (node && sceneManager && sceneManager->hasMovableObject(wanted, "Entity")) {
    for (const Ogre::Node* parent = sceneManager->getMovableObject(wanted, "Entity")->getParentNode(); parent;
         parent = parent->getParent()) {
      if (parent == node) return true;
    }
  }
  return std::any_of(children.begin(), children.end(),
                     [&wanted](const auto& child) { return child && child->hasChildEntityName(wanted); });
}

ZrvBase3D* ZrvBase3D::fromNode(const Ogre::Node* sceneNode) {
  if (!sceneNode) return nullptr;
  const Ogre::Any& bound = sceneNode->getUserObjectBindings().getUserAny(kObjectBindingKey);
  if (!bound.has_value()) return nullptr;
  return Ogre::any_cast<ZrvBase3D*>(bound);
}

ZrvBase3D* ZrvBase3D::getParentObject() const { return node ? fromNode(node->getParent()) : nullptr; }

void ZrvBase3D::enableRigidBody() {
  if (rigidBody && engine && !rigidBody->isInWorld()) engine->addRigidBodyToWorld(rigidBody);
}

void ZrvBase3D::disableRigidBody() {
  if (rigidBody && engine && rigidBody->isInWorld()) engine->removeCollisionObject(rigidBody);
}

void ZrvBase3D::dropRigidBody() {
  if (!rigidBody) return;
  disableRigidBody();
  rigidBody = nullptr;
}

}  // namespace Zorvane3D
