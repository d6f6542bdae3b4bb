#include "engine/models/ZrvModel.h"

#include "engine/app/ZrvFrameEvent.h"
#include "engine/app/ZrvListenerMode.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/physics/EntityCollisionListener.h"
#include "engine/script/binding/LuaStack.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

namespace Zorvane3D {

ZrvModel::ZrvModel() {
  if (!engine) return;
  // Every frame, in the editor too: animations play there, and the handler
  // itself leaves them alone while a game is paused.
  frameListenerId = engine->addEventListener(
      ZrvEventEnum::FrameRenderingQueued,
      [this](std::shared_ptr<ZrvEvent> event) {
        if (const auto* frame = dynamic_cast<const ZrvFrameEvent*>(event.get())) {
          frameRenderingQueued(frame->getFrameEvent());
        }
      },
      ZrvListenerMode::Always);
}

ZrvModel::~ZrvModel() {
  if (Zorvane3DEngine::getEngine() && !Zorvane3DEngine::isShuttingDown()) {
    removeFrameListener();
    removePhysicsListener();
  }
  // A model dropped without clear (a Lua object collected in character
  // mode) must not leave its ghost and controller in the world.
  releaseCharacter();
}

void ZrvModel::removeFrameListener() {
  if (frameListenerId > 0 && engine) engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
  frameListenerId = 0;
}

void ZrvModel::frameRenderingQueued(const Ogre::FrameEvent& event) {
  try {
    if (characterController && node && engine && engine->isRunning()) {
      const btVector3& at = ghostObject->getWorldTransform().getOrigin();
      node->setPosition(at.x(), at.y() - verticalOffset, at.z());
      pushOverlappingBodies();
    }
    if (!engine || !engine->isPaused()) updateAnimation(event.timeSinceLastFrame);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error in ZrvModel::frameRenderingQueued: ") + error.what());
  } catch (...) {
    ZrvLog::message("Unknown error in ZrvModel::frameRenderingQueued");
  }
}

void ZrvModel::init() {
  ZrvModelBase::init();
  if (autoNormals != 0 && entity) generateSmoothNormals();
}

void ZrvModel::addToScene(Ogre::SceneNode* parent) {
  ZrvModelBase::addToScene(parent);
  if (entity && isVehicleSubmodel()) applyAutoCenter();
}

void ZrvModel::clear() {
  removeFrameListener();
  removePhysicsListener();
  releaseCharacter();
  subModelNumber.reset();
  ZrvModelBase::clear();
}

void ZrvModel::setupEntity() {
  ZrvModelBase::setupEntity();
  if (autoNormals != 0 && initialised && entity) generateSmoothNormals();
  if (subModelNumber && entity) setupSubModelVisibility();
  if (entity && (autoCenter != 0 || isVehicleSubmodel())) applyAutoCenter();
  if (collision && !rigidBody && !characterController && entity && entity->getMesh()) {
    if (charictar == 1) {
      setupCharacterController();
    } else {
      buildRequestedCollider();
    }
  } else if (entity && characterController) {
    // A new entity: the controller is built again, its record naming it.
    setupCharacterController();
  }
}

void ZrvModel::setSubModelNumber(std::optional<int> number) {
  if (number == subModelNumber) return;
  subModelNumber = number;
  setupEntity();
}

void ZrvModel::setSubModelNumberLua(const LuaValue& value) {
  // Only a Lua integer names a part: 2.0 shows the whole model as nil does.
  setSubModelNumber(value.type() == LuaType::Integer ? std::optional<int>(value.as<int>()) : std::nullopt);
}

bool ZrvModel::isVehicleSubmodel() const {
  if (!subModelNumber) return false;
  const ZrvBase3D* parent = getParentObject();
  return parent && parent->isVehicle();
}

void ZrvModel::setupSubModelVisibility() {
  if (!entity || !subModelNumber) return;
  const int number = *subModelNumber;
  const Ogre::MeshPtr& shown = entity->getMesh();
  if (isSingleSubmeshMeshName(shown->getName())) {
    subModelBounds = shown->getBounds();
    return;
  }
  const unsigned count = entity->getNumSubEntities();
  if (number >= 0 && static_cast<unsigned>(number) >= count) {
    for (unsigned i = 0; i < count; ++i) entity->getSubEntity(i)->setVisible(true);
    return;
  }
  for (unsigned i = 0; i < count; ++i) entity->getSubEntity(i)->setVisible(static_cast<int>(i) == number);
  if (number < 0 || static_cast<unsigned>(number) >= shown->getNumSubMeshes()) return;
  if (Ogre::SubMesh* submesh = shown->getSubMesh(static_cast<unsigned short>(number))) {
    const Ogre::AxisAlignedBox bounds = computeSubmeshVertexBounds(shown.get(), submesh);
    if (bounds.isFinite()) subModelBounds = bounds;
  }
}

void ZrvModel::setAutoCenter(int mode) {
  autoCenter = mode;
  if (entity) applyAutoCenter();
}

void ZrvModel::applyAutoCenter() {
  if (!entity || !entity->getMesh()) return;
  const Ogre::AxisAlignedBox& bounds =
      subModelNumber && !subModelBounds.isNull() ? subModelBounds : entity->getMesh()->getBounds();
  if (!bounds.isFinite()) return;
  Ogre::Vector3 centre = bounds.getCenter();
  // A mirrored axis node shows the centre mirrored too.
  if (axisNode) centre *= axisNode->getScale();
  // Skinned meshes too carry the shift on the axis node: their vertices are
  // shared by every model of the file, and skinning would turn a shift
  // baked into them with each bone.
  pivotOffset = autoCenter != 0 || isVehicleSubmodel() ? -centre : Ogre::Vector3::ZERO;
  if (pivotOffset != Ogre::Vector3::ZERO || axisNode) {
    ensureAxisNode();
    updatePivotOffset();
  }
}

}  // namespace Zorvane3D
