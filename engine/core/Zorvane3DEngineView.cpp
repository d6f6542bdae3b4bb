// View settings of the engine's window: background colour, vertical sync,
// full screen, the Z-axis flip, the scripted camera placement and the
// editor's view options.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/camera/ZrvGameCameraController.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/models/ZrvModel.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Zorvane3D {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

Ogre::Radian radians(float degrees) { return Ogre::Radian(degrees * kRadiansPerDegree); }

}  // namespace

void Zorvane3DEngine::setBackgroundColor(const Ogre::ColourValue& colour) {
  if (!renderWindow) return;
  for (unsigned short index = 0; index < renderWindow->getNumViewports(); ++index) {
    renderWindow->getViewport(index)->setBackgroundColour(colour);
  }
}

void Zorvane3DEngine::setVSync(bool enabled) {
  if (renderWindow) renderWindow->setVSyncEnabled(enabled);
}

void Zorvane3DEngine::setFullScreen(bool fullScreen) {
  if (renderWindow) renderWindow->setFullscreen(fullScreen, 1920, 1080);
}

bool Zorvane3DEngine::isFullScreen() const { return renderWindow && renderWindow->isFullScreen(); }

unsigned Zorvane3DEngine::getWindowWidth() const { return renderWindow ? renderWindow->getWidth() : 0; }

unsigned Zorvane3DEngine::getWindowHeight() const { return renderWindow ? renderWindow->getHeight() : 0; }

Ogre::Vector2 Zorvane3DEngine::getWindowSize() const {
  return Ogre::Vector2(static_cast<float>(getWindowWidth()), static_cast<float>(getWindowHeight()));
}

void Zorvane3DEngine::setEnableZAxisFlip(int enable) {
  enableZAxisFlip = enable != 0;
  if (!camera) return;
  if (enableZAxisFlip) {
    camera->enableReflection(Ogre::Plane(Ogre::Vector3::UNIT_Z, 0));
  } else {
    // The mirror goes with the flip: scripts place the camera unmirrored now.
    camera->disableReflection();
    camera->setCustomViewMatrix(false);
  }
}

void Zorvane3DEngine::setCamera(float x, float y, float z, float rotationX, float rotationY, float rotationZ,
                                std::optional<float> pitch, std::optional<float> yaw, std::optional<float> roll) {
  if (!camNode) return;
  // A camera at infinity or turned by no angle shows nothing and spoils
  // every later frame's maths (the grid under it, the character on it).
  const float given[] = {x, y, z, rotationX, rotationY, rotationZ,
                         pitch.value_or(0.0f), yaw.value_or(0.0f), roll.value_or(0.0f)};
  if (!std::all_of(std::begin(given), std::end(given), [](float value) { return std::isfinite(value); })) return;
  camNode->setPosition(x, y, enableZAxisFlip ? -z : z);
  camNode->resetOrientation();
  float yawDegrees = enableZAxisFlip ? -rotationY : rotationY;
  float pitchDegrees = rotationX;
  float rollDegrees = rotationZ;
  if (pitch) {
    pitchDegrees = *pitch;
    yawDegrees = yaw.value_or(0.0f);
    rollDegrees = roll.value_or(0.0f);
  }
  camNode->yaw(radians(yawDegrees), Ogre::Node::TS_LOCAL);
  camNode->pitch(radians(pitchDegrees), Ogre::Node::TS_LOCAL);
  camNode->roll(radians(rollDegrees), Ogre::Node::TS_LOCAL);
  // A first-person character stands where the camera was put (z as given).
  if (ZrvModel* character = gameCameraController ? gameCameraController->getCharacterMesh() : nullptr) {
    character->setX(x);
    character->setY(y);
    character->setZ(z);
    if (Ogre::SceneNode* node = character->getNode()) node->setOrientation(camNode->getOrientation());
  }
}

void Zorvane3DEngine::resetCamera() {
  if (!camNode) return;
  camNode->resetOrientation();
  camNode->setPosition(0, 100, 500);
}

void Zorvane3DEngine::setShowLights(bool show) {
  if (show == showLights) return;
  showLights = show;
  ZrvLightManager::getInstance()->updateLightingState();
  ZrvFogManager::getInstance()->updateFogState();
}

void Zorvane3DEngine::setShowGridInEditMode(bool show) {
  if (show == showGridInEditMode) return;
  showGridInEditMode = show;
  ZrvShaderManager::getInstance()->refreshScreenShaderActivation();
  refreshEditModeGrid();
}

void Zorvane3DEngine::setShowShadersInEditMode(bool show) {
  if (show == showShadersInEditMode) return;
  showShadersInEditMode = show;
  ZrvShaderManager::getInstance()->refreshScreenShaderActivation();
  refreshEditModeGrid();
}

void Zorvane3DEngine::updateEditModeOverlays() {
  ZrvShaderManager::getInstance()->refreshScreenShaderActivation();
  refreshEditModeGrid();
}

void Zorvane3DEngine::refreshEditModeGrid() {
  // A running, paused or loading game keeps the grid as game mode left it.
  if (playStatus != Stopped) return;
  // A screen shader shown in edit mode would draw over the grid anyway.
  gridVisible = showGridInEditMode && !ZrvShaderManager::getInstance()->anyScreenCompositorActive();
  if (gridNode) gridNode->setVisible(gridVisible, true);
}

}  // namespace Zorvane3D
