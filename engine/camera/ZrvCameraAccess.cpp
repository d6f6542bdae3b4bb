/*
 * Answers questions about the live engine's camera and offers the flip and movement helpers built
 * on them. The engine is looked up afresh in each query, and without one the pointers are null and
 * the flags false, so callers must test what they get.
 */
#include "engine/camera/ZrvCameraAccess.h"

#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/camera/ZrvGameCameraController.h"
#include "engine/core/Zorvane3DEngine.h"

#include <OgreSceneNode.h>

#include <cmath>

namespace Zorvane3D::CameraAccess {

namespace {

constexpr const char* kFirstPerson = "firstPerson";

}  // namespace

Ogre::SceneNode* camNode() {
  const auto* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getCamNode() : nullptr;
}

Ogre::Camera* camera() {
  const auto* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getCamera() : nullptr;
}

bool zAxisFlip() {
  const auto* engine = Zorvane3DEngine::getEngine();
  return engine && engine->getEnableZAxisFlip();
}

// Its own inverse, so the same call converts from script to node and back.
float adjustZForFlip(float z) { return zAxisFlip() ? -z : z; }

bool isFirstPersonController() {
  const auto* engine = Zorvane3DEngine::getEngine();
  if (!engine) return false;
  if (engine->isRunning()) {
    const auto game = engine->getGameCameraController();
    return game && game->getControllerType() == kFirstPerson;
  }
  const auto editor = engine->getCameraController();
  return editor && editor->getControllerType() == kFirstPerson;
}

// The flip matrix is its own inverse, so mirroring twice gives the rotation back. Multiplying on
// both sides keeps the determinant at 1; one side alone would give a reflection, which no
// quaternion can hold.
Ogre::Matrix3 mirrored(const Ogre::Matrix3& rotation) {
  static const Ogre::Matrix3 flip(1, 0, 0, 0, 1, 0, 0, 0, -1);
  return flip * rotation * flip;
}

void translateWithin(Ogre::SceneNode& node, const Ogre::Vector3& move, Ogre::Node::TransformSpace space) {
  // A copy, not a reference, because translate changes the position it would refer to. The result
  // is tested and not the move, since two finite values can add up to infinity.
  const Ogre::Vector3 before = node.getPosition();
  node.translate(move, space);
  const Ogre::Vector3& after = node.getPosition();
  if (!std::isfinite(after.x) || !std::isfinite(after.y) || !std::isfinite(after.z)) node.setPosition(before);
}

}  // namespace Zorvane3D::CameraAccess
