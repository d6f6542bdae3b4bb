/*
 * Turns key and mouse events into a smoothly flying camera. Key handlers only set direction flags,
 * and once per rendered frame flyStep turns those flags into an acceleration, a capped velocity
 * and a move of the node. Looking around bypasses this: mouse moves rotate the node at once while
 * a button is held. Being disabled or paused stops flying, looking and new key presses, yet
 * releases are still recorded so that no flag stays stuck.
 */
#include "engine/camera/ZrvEditorCameraController.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/TouchTracker.h"
#include "utils/core/ZrvAngles.h"

#include <OgreSceneNode.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

// A drag of 100 pixels turns the view by 15 degrees.
constexpr float kLookDegreesPerPixel = 0.15f;
constexpr float kFastFactor = 20.0f;
// Full speed in about a tenth of a second.
constexpr float kResponse = 10.0f;
// The square of single precision's epsilon.
constexpr float kStopSquared = 1.42109e-14f;

}  // namespace

// Unlike this, pausing keeps the flags and the velocity, so a flight resumes where it paused.
void ZrvEditorCameraController::setEnabled(int value) {
  enabled = value != 0;
  if (enabled) return;
  goingForward = goingBack = goingLeft = goingRight = goingUp = goingDown = fastMove = false;
  velocity = Ogre::Vector3::ZERO;
}

bool ZrvEditorCameraController::setKeyFlag(int code, bool down) {
  switch (code) {
    case 'w':
    case OgreBites::SDLK_UP:
      goingForward = down;
      return true;
    case 's':
    case OgreBites::SDLK_DOWN:
      goingBack = down;
      return true;
    case 'a':
    case OgreBites::SDLK_LEFT:
      goingLeft = down;
      return true;
    case 'd':
    case OgreBites::SDLK_RIGHT:
      goingRight = down;
      return true;
    case OgreBites::SDLK_PAGEUP:
      goingUp = down;
      return true;
    case OgreBites::SDLK_PAGEDOWN:
      goingDown = down;
      return true;
    case OgreBites::SDLK_LSHIFT:
      fastMove = down;
      return true;
    default:
      return false;
  }
}

// Returns false even for a key it used, so other listeners still get the event.
bool ZrvEditorCameraController::keyPressed(const OgreBites::KeyboardEvent& evt) {
  if (enabled && !paused) setKeyFlag(evt.keysym.sym, true);
  return false;
}

bool ZrvEditorCameraController::keyReleased(const OgreBites::KeyboardEvent& evt) {
  // A release always counts: a key let go during a gizmo drag must not
  // keep the camera flying afterwards.
  setKeyFlag(evt.keysym.sym, false);
  return false;
}

bool ZrvEditorCameraController::mousePressed(const OgreBites::MouseButtonEvent&) {
  mouseButtonDown = true;
  return false;
}

bool ZrvEditorCameraController::mouseReleased(const OgreBites::MouseButtonEvent&) {
  mouseButtonDown = false;
  return false;
}

bool ZrvEditorCameraController::mouseWheelRolled(const OgreBites::MouseWheelEvent&) { return false; }

bool ZrvEditorCameraController::mouseMoved(const OgreBites::MouseMotionEvent& evt) {
  if (!enabled || paused || !mouseButtonDown || !cameraNode) return false;
  if (TouchTracker::getInstance()->isPrimaryTouchReserved()) return false;
  // Yaw turns about the parent's vertical axis and pitch about the camera's own sideways axis;
  // with both local, mixed drags would slowly roll the horizon.
  cameraNode->yaw(Ogre::Radian(-evt.xrel * kLookDegreesPerPixel * kDegreesToRadians), Ogre::Node::TS_PARENT);
  cameraNode->pitch(Ogre::Radian(-evt.yrel * kLookDegreesPerPixel * kDegreesToRadians), Ogre::Node::TS_LOCAL);
  return false;
}

void ZrvEditorCameraController::frameRendered(const Ogre::FrameEvent& evt) {
  if (enabled && !paused) flyStep(evt.timeSinceLastFrame);
}

void ZrvEditorCameraController::flyStep(float seconds) {
  if (!cameraNode) return;
  Ogre::Vector3 xAxis, yAxis, zAxis;
  cameraNode->getOrientation().ToAxes(xAxis, yAxis, zAxis);
  Ogre::Vector3 acceleration = Ogre::Vector3::ZERO;
  // An Ogre camera looks down its negative Z axis, so forward subtracts it.
  if (goingForward) acceleration -= zAxis;
  if (goingBack) acceleration += zAxis;
  if (goingRight) acceleration += xAxis;
  if (goingLeft) acceleration -= xAxis;
  if (goingUp) acceleration += yAxis;
  if (goingDown) acceleration -= yAxis;

  float speed = topSpeed;
  // The two factors do not stack: with a top speed of 200, the fast key gives 4000 on a mobile
  // device too, not 8000.
  if (fastMove) {
    speed *= kFastFactor;
  } else if (engine && engine->isMobile()) {
    speed *= 2.0f;
  }

  if (acceleration.squaredLength() != 0.0f) {
    // Normalising keeps diagonals no faster than straight flight. At speed 200, a frame of 0.016 s
    // adds 32 units per second.
    velocity += acceleration.normalisedCopy() * speed * seconds * kResponse;
  } else {
    // Slows by 10 t of the speed per frame; a frame of a tenth of a second
    // or longer stops the camera instead of throwing it backwards.
    velocity *= std::max(0.0f, 1.0f - seconds * kResponse);
  }

  // Also the brake when the fast key is let go: 4000 drops to 200 within one frame.
  if (velocity.squaredLength() > speed * speed) {
    velocity.normalise();
    velocity *= speed;
  } else if (velocity.squaredLength() < kStopSquared) {
    velocity = Ogre::Vector3::ZERO;
  }

  // The velocity was built from axes given in the parent's space, so moving in local space would
  // apply the rotation twice.
  if (velocity != Ogre::Vector3::ZERO) cameraNode->translate(velocity * seconds, Ogre::Node::TS_PARENT);
}

}  // namespace Zorvane3D
