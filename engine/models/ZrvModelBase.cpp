/*
 * Turns a stored model file name into a scene entity and keeps its look and rotation in step with
 * the object. A changed file, skeleton or material name is stored and then sent through
 * setupEntity, which drops the old entity, loads the mesh, attaches the new entity and ends with
 * texture or visibility. Steps after loading work on the shared members entity and mesh, so they
 * depend on that order. The object only borrows the mesh, and therefore gives up its reference
 * before the base class cleans up.
 */
#include "engine/models/ZrvModelBase.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/lighting/MaterialManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>

namespace Zorvane3D {

namespace {

constexpr const char* kGroup = "General";

}  // namespace

ZrvModelBase::ZrvModelBase() : ZrvBase3D("") {}

ZrvModelBase::~ZrvModelBase() {
  // The base's clean-up would remove the mesh from OGRE's mesh manager,
  // under the other objects of the file.
  releaseSharedMesh(false);
}

std::string ZrvModelBase::baseName() const {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

void ZrvModelBase::setFileName(std::string file) {
  if (file == fileName) return;
  fileName = std::move(file);
  try {
    setupEntity();
  } catch (const std::exception& error) {
    ZrvLog::message("[ZrvModelBase] setFileName error for '" + fileName + "': " + error.what());
    dropEntityAfterFailure();
  } catch (...) {
    ZrvLog::message("[ZrvModelBase] setFileName unknown error for '" + fileName + "'");
    dropEntityAfterFailure();
  }
}

// Runs inside the catch blocks of setFileName, so it must not throw itself. The pointer is nulled
// whatever happens, which keeps later calls that test entity from reaching a half-built one.
void ZrvModelBase::dropEntityAfterFailure() noexcept {
  // An entity made before the failure would stay in the scene, drawn but
  // no longer the object's.
  try {
    if (entity && sceneManager) {
      if (entity->getParentSceneNode()) entity->detachFromParent();
      sceneManager->destroyEntity(entity);
    }
  } catch (...) {
    // Left to the scene manager, which destroys it with the scene.
  }
  entity = nullptr;
}

void ZrvModelBase::setSkeletonFileName(std::string name) {
  if (name == skeletonFileName) return;
  skeletonFileName = std::move(name);
  setupEntity();
}

void ZrvModelBase::setMaterialFileName(std::string name) {
  if (name == materialFileName) return;
  materialFileName = std::move(name);
  setupEntity();
}

void ZrvModelBase::setupEntity() {
  if (fileName.empty()) return;
  cleanupPreviousEntity();
  // The old entity's clean-up has already run here, so a name found in no resource group ends the
  // set-up without building a replacement.
  if (!Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(fileName)) return;
  loadMaterialFileIfNeeded(kGroup);
  if (!loadMeshAndCreateEntity(kGroup)) return;
  mesh = entity->getMesh();
  meshName = mesh->getName();
  applyAwayHandednessMirror();
  attachEntityIfNeeded();
  applyDefaultLightingIfNeeded();
  reattachGizmoIfSelected();
  applyMd5HandednessFix();
  applyDeferredVisualState();
}

void ZrvModelBase::attachEntityIfNeeded() {
  // An entity that already hangs on a node stays there, since OGRE refuses to attach an object
  // twice.
  if (entity->getParentNode()) return;
  Ogre::SceneNode* target = axisNode ? axisNode : node;
  if (target) target->attachObject(entity);
}

void ZrvModelBase::applyDefaultLightingIfNeeded() {
  // Unlit is the fallback for a model with neither a texture nor a light picker; either one leaves
  // the material's lighting alone.
  if (!texture.empty() || !lightPicker.empty() || !engine) return;
  if (auto materials = engine->getMaterialManager()) materials->setEntityUnlit(entity);
}

void ZrvModelBase::reattachGizmoIfSelected() {
  if (!gizmoSelected || !engine) return;
  engine->clearSelectedObjects();
  if (const auto gizmo = engine->getGizmo()) gizmo->attach(this, false);
}

void ZrvModelBase::applyDeferredVisualState() {
  if (!texture.empty()) {
    updateMaterialProperties();
  } else {
    updateEntityVisibility();
  }
}

void ZrvModelBase::setTexture(std::string name) {
  keepTextureV = true;
  // Stored even without an entity: applyDeferredVisualState checks it when a later set-up
  // succeeds.
  texture = name;
  if (entity) setMaterial(std::move(name));
}

bool ZrvModelBase::materialHasTexture(const Ogre::MaterialPtr& material) {
  if (!material) return false;
  for (const Ogre::Technique* technique : material->getTechniques()) {
    if (!technique) continue;
    for (const Ogre::Pass* pass : technique->getPasses()) {
      if (pass && pass->getNumTextureUnitStates() > 0) return true;
    }
  }
  return false;
}

float ZrvModelBase::calculateAutoScale() const {
  if (!entity || !mesh) return 0.0f;
  const Ogre::AxisAlignedBox& bounds = mesh->getBounds();
  if (!bounds.isFinite()) return 0.0f;
  const Ogre::Vector3 size = bounds.getSize();
  const float largest = std::max({size.x, size.y, size.z});
  // The negated test refuses NaN as well as zero, so the division below has a positive divisor.
  if (!(largest > 0.0f)) return 0.0f;
  // A largest extent of 3 gives 133.3333. One of 10,000,000 gives 0.00004, which rounds to 0 and
  // is then raised to 0.0001.
  const double rounded = std::round(400.0 / largest * 10000.0) / 10000.0;
  return static_cast<float>(std::max(0.0001, rounded));
}

void ZrvModelBase::updateRotationFromEulers() {
  refreshEulerMembersQuaternion();
  if (!node) return;
  if (modelYawOffset == 0.0f) {
    node->setOrientation(eulerQuaternion);
  } else {
    // Multiplying on the right turns the model about its own Y axis before the object's rotation
    // applies.
    node->setOrientation(eulerQuaternion * Ogre::Quaternion(Ogre::Radian(modelYawOffset), Ogre::Vector3::UNIT_Y));
  }
  setRigidBodyRotation();
}

void ZrvModelBase::clearModelYawOffset() {
  if (modelYawOffset == 0.0f) return;
  modelYawOffset = 0.0f;
  updateRotationFromEulers();
}

void ZrvModelBase::clear() {
  if (currentAnimationState) currentAnimationState->setEnabled(false);
  currentAnimationState = nullptr;
  playAnimation.clear();
  fileName.clear();
  skeletonFileName.clear();
  materialFileName.clear();
  // Must come before the base's clear, whose clean-up would otherwise take the mesh from the other
  // objects of the file.
  releaseSharedMesh(false);
  ZrvBase3D::clear();
}

}  // namespace Zorvane3D
