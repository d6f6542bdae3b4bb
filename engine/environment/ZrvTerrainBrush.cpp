// The Alt brush of the editor: a marker that follows the mouse over the
// terrain, the height brush and the per-frame update of the group.
#include "engine/environment/ZrvTerrain.h"

#include "engine/core/ScreenMapping.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <OgreSphere.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

// Height units a second at the brush's centre: a frame of 0.01 s moves the ground there by 10.
constexpr float kHeightRate = 1000.0f;
constexpr float kWheelStep = 0.0001f;
// Both brushes divide by the radius, so it must stay above 0. The limits are fractions of the
// terrain's side.
constexpr float kMinBrush = 0.001f;
constexpr float kMaxBrush = 0.1f;
constexpr float kNoTerrainWorldSize = 5000.0f;

}  // namespace

// An exception is logged here so that it does not leave through OGRE's frame loop. The return
// value stays true, as false would end continuous rendering.
bool ZrvTerrain::frameStarted(const Ogre::FrameEvent& /*event*/) {
  try {
    reapplyShadingIfRegenerated();
  } catch (const std::exception& e) {
    Ogre::LogManager::getSingleton().logMessage(std::string("Error in ZrvTerrain::frameStarted: ") + e.what());
  }
  return true;
}

// Runs the brush once a frame: it settles whether edit mode is on, casts a ray through the mouse,
// then moves the marker and shapes the ground under it. mEditMode remembers the last frame, so
// marker and camera control are switched at the change only.
bool ZrvTerrain::frameRenderingQueued(const Ogre::FrameEvent& event) {
  if (!mTerrainGroup || !getTerrain()) return true;
  try {
    mTerrainGroup->update(false);
    Zorvane3DEngine* owner = Zorvane3DEngine::getEngine();
    if (!owner) return true;
    const auto keyboard = owner->getKeyboard();
    const auto mouse = ZrvMouseManager::getInstance();
    // The brush reshapes the ground in the editor only.
    const bool altDown = keyboard && keyboard->isAltKeyDown() && !owner->isRunning();
    const bool left = mouse && mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT);
    const bool right = mouse && mouse->isMouseButtonDown(OgreBites::BUTTON_RIGHT);
    // Reached on each frame in which the brush is not pressed, idle ones included, and not just at
    // the moment of release.
    if (!altDown || !(left || right)) endStroke();
    if (!altDown) {
      if (mEditMode) {
        mEditMode = false;
        if (mEditMarker) mEditMarker->setVisible(false);
        owner->setCameraControllerPaused(false);
      }
      return true;
    }
    if (!mEditMode) {
      mEditMode = true;
      if (mEditMarker) mEditMarker->setVisible(true);
      owner->setCameraControllerPaused(true);
    }
    Ogre::Camera* camera = owner->getCamera();
    Ogre::RenderWindow* window = owner->getRenderWindow();
    if (!camera || !window || !mouse) return true;
    // Through the viewport where it is drawn, which need not fill the window.
    Ogre::Ray ray;
    if (!ScreenMapping::windowRay(*camera, static_cast<float>(mouse->getMouseX()),
                                  static_cast<float>(mouse->getMouseY()), ray)) {
      return true;
    }
    const Ogre::TerrainGroup::RayResult hit = mTerrainGroup->rayIntersects(ray);
    // The wheel counts even when the ray misses the terrain. The delta is cleared once used, or
    // the next frame would add it again: a delta of 120 changes the radius by 0.012.
    if (mouse->getMouseWheelDelta() != 0.0f) {
      mBrushSize = std::clamp(mBrushSize + mouse->getMouseWheelDelta() * kWheelStep, kMinBrush, kMaxBrush);
      mouse->resetMouseWheelDelta();
    }
    const float seconds = event.timeSinceLastFrame;
    if (hit.hit) {
      if (mEditNode) {
        mEditNode->setPosition(hit.position);
        mEditNode->setVisible(true, true);
        const float worldSize = hit.terrain ? hit.terrain->getWorldSize() : kNoTerrainWorldSize;
        // The same radius as the sphere below, divided by 100: a side of 5000 and a brush of 0.05
        // make 250 units and a scale of 2.5.
        mEditNode->setScale(Ogre::Vector3(worldSize * mBrushSize / 100.0f));
      }
      const float worldSize = hit.terrain ? hit.terrain->getWorldSize() : kNoTerrainWorldSize;
      if (left || right) {
        Ogre::TerrainGroup::TerrainList terrains;
        mTerrainGroup->sphereIntersects(Ogre::Sphere(hit.position, worldSize * mBrushSize), &terrains);
        for (Ogre::Terrain* terrain : terrains) {
          // Shift chooses the layers over the heights. The left button adds and the right one
          // takes away; with both held the left one wins, since only its state is passed on.
          if (keyboard->isShiftKeyDown()) {
            modifyBlendMaps(terrain, hit.position, seconds, left);
            mStroke.layers = true;
          } else {
            modifyTerrain(terrain, hit.position, seconds, left);
            mStroke.heights = true;
          }
        }
      }
    } else if (mEditNode) {
      mEditNode->setVisible(false, true);
    }
    if (mHeightUpdateCountDown > 0.0f) {
      mHeightUpdateCountDown -= seconds;
      if (mHeightUpdateCountDown <= 0.0f) {
        mTerrainGroup->update();
        // Back to exactly 0, because modifyTerrain starts a new countdown only from that value; a
        // remainder below 0 would keep it from ever starting again.
        mHeightUpdateCountDown = 0.0f;
      }
    }
  } catch (const std::exception& e) {
    Ogre::LogManager::getSingleton().logMessage(std::string("Error in ZrvTerrain::frameRenderingQueued: ") +
                                                e.what());
  } catch (...) {
    Ogre::LogManager::getSingleton().logMessage("Unknown error in ZrvTerrain::frameRenderingQueued");
  }
  return true;
}

// Changes the heights inside the brush's circle, then marks the rectangle round it dirty and
// refreshes the layer weights there. The position is in world space.
void ZrvTerrain::modifyTerrain(Ogre::Terrain* terrain, const Ogre::Vector3& position, float seconds, bool raise) {
  if (!terrain || !terrain->getHeightData()) return;
  Ogre::Vector3 local;
  terrain->getTerrainPosition(position, &local);
  const float px = local.x;
  const float py = local.y;
  const int vertices = terrain->getSize();
  // The index of the last vertex, which turns terrain space into vertices. With 513 vertices, a
  // centre of 0.5 and a brush of 0.05, the columns run from 230 to 281.
  const float f = static_cast<float>(vertices - 1);
  const float b = mBrushSize;
  // Bounds are clamped in float first so that a far position cannot
  // overflow the conversion.
  const int startX = static_cast<int>(std::clamp((px - b) * f, 0.0f, f));
  const int endX = static_cast<int>(std::clamp((px + b) * f, 0.0f, f));
  const int startY = static_cast<int>(std::clamp((py - b) * f, 0.0f, f));
  const int endY = static_cast<int>(std::clamp((py + b) * f, 0.0f, f));
  const float direction = raise ? 1.0f : -1.0f;
  for (int y = startY; y <= endY; ++y) {
    float* row = terrain->getHeightData(0, y);
    for (int x = startX; x <= endX; ++x) {
      const float dx = (static_cast<float>(x) / f - px) / b;
      const float dy = (static_cast<float>(y) / f - py) / b;
      const float d2 = dx * dx + dy * dy;
      // The change falls off with the square of the distance: half a radius out it is 0.75 of that
      // at the centre.
      if (d2 <= 1.0f) row[x] += direction * (1.0f - d2) * kHeightRate * seconds;
    }
  }
  if (startX <= endX && startY <= endY) {
    // Rect bounds are exclusive at the right and bottom.
    terrain->dirtyRect(Ogre::Rect(startX, startY, endX + 1, endY + 1));
  }
  // A running countdown is left alone; restarting it on each frame would put the update off until
  // the stroke ended.
  if (mHeightUpdateCountDown == 0.0f) mHeightUpdateCountDown = mHeightUpdateRate;
  // Has to follow the loop above, because the bands are worked out from the new heights.
  updateBlendMapsForRegion(terrain, startX, startY, endX, endY);
}

}  // namespace Zorvane3D
