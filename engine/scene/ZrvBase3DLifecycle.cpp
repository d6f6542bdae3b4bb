// Lifecycle of scene objects: registration, entering and leaving the scene,
// removal during play, the one-time clear and destruction.
#include "engine/scene/ZrvBase3D.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/SceneObjectGuard.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Zorvane3D {

ZrvBase3D::~ZrvBase3D() {
  if (!guid.empty()) {
    ZrvMultiplayer* session = ZrvMultiplayer::getInstance();
    // A later object may have taken the guid over; its registration stays.
    if (session->getModelByGuid(guid) == this) session->unregisterObject(guid);
  }
  // The bus is the process's: a listener left on it would call a freed
  // object.
  stopListeningForMaterial();
  removeAllMouseListeners();
  if (cleared) return;
  cleared = true;
  // An object nobody cleared (a Lua object never initialised, then
  // collected) would leave its node in the scene still naming it. While the
  // engine shuts down, OGRE takes the whole scene down itself, perhaps
  // before this object goes.
  if (engine && engine == Zorvane3DEngine::getEngine() && !Zorvane3DEngine::isShuttingDown()) {
    releaseSceneResources();
  }
}

void ZrvBase3D::init() {
  const bool ok = guardedStep(kSceneWarning + std::string("Error initializing object '") + name + "': ",
                              kSceneWarning + std::string("Unknown error initializing object '") + name + "'", [this] {
                                // Throws std::bad_weak_ptr when no shared pointer owns the object.
                                const auto self = shared_from_this();
                                if (gizmoEnabled) {
                                  registerMouseEvent(ZrvEventEnum::MousePressed, editorPressHandler(), false);
                                  onMouseReleased([this](std::shared_ptr<ZrvMouseEvent> event) {
                                    onEditorMouseReleased(*event);
                                  }, false, 1, false, false, false);
                                }
                                if (engine) engine->add3DObject(self.get());
                              });
  if (ok) initialised = true;
}

void ZrvBase3D::addToScene(Ogre::SceneNode* parent) {
  if (inScene) return;
  inScene = true;
  const bool ok = guardedStep(kSceneWarning + std::string("Error adding object '") + name + "' to scene: ",
                              kSceneWarning + std::string("Unknown error adding object '") + name + "' to scene",
                              [&] {
                                if (engine) engine->addToScene(this, parent);
                                // Under a parent the object stops colliding on its own.
                                if (parent) setCollision(0);
                                followHolders();
                                updateShadowCasterFlag();
                                if (rigidBody) applyAxisPivotToRigidBody(computeAxisPivotWorldOffset());
                              });
  if (!ok) inScene = false;
}

void ZrvBase3D::removeFromScene() {
  if (!inScene) return;
  inScene = false;
  if (!engine) return;
  guardedStep(kSceneWarning + std::string("Error removing object '") + name + "' from scene: ",
              kSceneWarning + std::string("Unknown error removing object '") + name + "' from scene",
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
    guardedStep("Error removing object '" + name + "': ", "Unknown error removing object '" + name + "'", [this] {
      // Stopping the game clears every object anyway.
      if (engine && engine->isRunning()) removeFromScene();
    });
  });
}

void ZrvBase3D::removeFromPhysicsWorld() {
  if (!engine) return;
  releaseRigidBody();
  engine->remove3DObject(this);
  engine->removeObjectLoops(this);
}

void ZrvBase3D::clear() {
  if (cleared) return;
  cleared = true;
  removeAllMouseListeners();
  removeFromScene();
  if (engine) engine->remove3DObject(this);
  releaseSceneResources();
}

void ZrvBase3D::releaseLookResources() {
  toggleBoundingBox(false, boundingBoxColour);
  removeWireframePass();
  stopListeningForMaterial();
}

void ZrvBase3D::releaseSceneResources() {
  releaseLookResources();
  releaseRigidBody();
  // The entity points into the mesh's submeshes: it goes first.
  destroyEntity();
  releaseMesh();
  destroyAxisNode();
  if (node) {
    // Destroying the node also detaches it from its parent and lets its
    // child nodes go.
    if (sceneManager) sceneManager->destroySceneNode(node);
    node = nullptr;
  }
  if (manualObject) {
    manualObject->clear();
    manualObject.reset();
  }
  removeClonedMaterial();
}

void ZrvBase3D::releaseMesh() {
  if (!mesh) return;
  if (engine) engine->evictMeshGeometry(mesh.get());
  if (meshManager) meshManager->remove(mesh);
  mesh->unload();
  mesh.reset();
}

void ZrvBase3D::destroyEntity() {
  if (!entity) return;
  if (entity->getParentSceneNode()) entity->detachFromParent();
  if (sceneManager) sceneManager->destroyEntity(entity);
  entity = nullptr;
}

}  // namespace Zorvane3D
