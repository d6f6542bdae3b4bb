/*
 * Takes a terrain through its life: the constructor fetches what it needs from the engine,
 * entering the scene builds the landscape, and clearing tears it down. Most setters store a value
 * and request a rebuild; requests made before the deferred action runs collapse into one, tracked
 * by two flags and a shared alive flag. Position changes need no rebuild and go straight to the
 * group's origin, the collider and the node.
 */
#include "engine/environment/ZrvTerrain.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/environment/TerrainLog.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvFogManager.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <chrono>
#include <cmath>

namespace Zorvane3D {

// Without an engine the scene manager and terrain options stay null, and there is no marker and no
// frame listener. The setters still store their values.
ZrvTerrain::ZrvTerrain() : ZrvBase3D("Terrain") {
  Zorvane3DEngine* owner = Zorvane3DEngine::getEngine();
  if (owner) mSceneMgr = owner->getSceneManager();
  mTerrainPos = Ogre::Vector3::ZERO;
  if (owner) mTerrainGlobals = owner->getTerrainGlobalOptions();
  configureTerrainDefaults();
  if (mSceneMgr) {
    // Entity names must be unique within a scene manager, hence the generated id.
    mEditMarker = mSceneMgr->createEntity("editMarker_" + Zorvane3DUtils::getNextIdStr(), "sphere.mesh",
                                          Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    mEditNode = mSceneMgr->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    mEditNode->attachObject(mEditMarker);
    mEditMarker->setVisible(false);
    // The brush's marker is no object: picks pass through it.
    mEditMarker->setQueryFlags(NotPickable);
    if (const auto materials = owner->getMaterialManager()) {
      const std::string material =
          materials->generateColorMaterial(Ogre::ColourValue(1, 1, 1, 0.1f), false, true, false, false);
      mEditMarker->setMaterialName(material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    }
  }
  if (owner && owner->getRoot()) {
    owner->getRoot()->addFrameListener(this);
    // Remembers the registration so that clear() undoes it once, and only if it took place.
    mFrameListener = true;
  }
}

// With the root still alive, clear() does the full teardown. Otherwise release() gives up the
// group without deleting it, so the unique_ptr cannot run its destructor afterwards.
ZrvTerrain::~ZrvTerrain() {
  if (isCleared()) return;
  if (Ogre::Root::getSingletonPtr()) {
    // A terrain nobody cleared must not stay a frame listener of the root
    // or leave its group behind.
    try {
      clear();
    } catch (...) {
      // Teardown never throws.
    }
  } else {
    // OGRE has gone, and the group's scene with it: nothing of it may be
    // touched now.
    static_cast<void>(mTerrainGroup.release());
  }
}

// ---- Scene life cycle ----

void ZrvTerrain::addToScene(Ogre::SceneNode* parent) {
  ZrvBase3D::addToScene(parent);
  initTerrain();
  setTerrainActive(true);
  if (Zorvane3DEngine* owner = Zorvane3DEngine::getEngine()) owner->addPickableTerrain(this);
  ZrvFogManager* fogs = ZrvFogManager::getInstance();
  fogs->registerTerrain(this);
  fogs->updateFogState();
}

// Undoes addToScene in reverse order. The terrain group is not released here; clear() and
// rebuildTerrain do that.
void ZrvTerrain::removeFromScene() {
  ZrvFogManager::getInstance()->unregisterTerrain(this);
  if (Zorvane3DEngine* owner = Zorvane3DEngine::getEngine()) owner->removePickableTerrain(this);
  setTerrainActive(false);
  ZrvBase3D::removeFromScene();
}

void ZrvTerrain::clear() {
  if (isCleared()) return;
  const auto start = std::chrono::system_clock::now();
  TerrainLog::line("[ZrvTerrain::clear] START");
  // A rebuild may still be queued with the engine. The shared flag set to false below makes that
  // action return before it touches the terrain, and scheduleRebuild queues nothing while it is
  // false.
  mRebuildRequested = false;
  mRebuildScheduled = false;
  *mAlive = false;
  if (Zorvane3DEngine* owner = Zorvane3DEngine::getEngine()) owner->removePickableTerrain(this);
  removeTerrainCollision();
  ZrvBase3D::clear();
  TerrainLog::line("[ZrvTerrain::clear] ZrvBase3D::clear: " + std::to_string(TerrainLog::millisecondsSince(start)) + "ms");
  if (mFrameListener) {
    // The root is looked up again because it may be gone by now; if it is, only the flag needs
    // resetting.
    if (Ogre::Root* root = Ogre::Root::getSingletonPtr()) root->removeFrameListener(this);
    mFrameListener = false;
  }
  if (mTerrainGroup) {
    releaseTerrainGroup();
    TerrainLog::line("[ZrvTerrain::clear] delete mTerrainGroup: " + std::to_string(TerrainLog::millisecondsSince(start)) + "ms");
  }
  mInitialized = false;
  // A null pointer here also tells the deferred rebuild and the light map setters that there is
  // nothing to build with.
  mTerrainGlobals = nullptr;
  destroyMarker();
  mSculpted = {};
  mStroke = {};
  TerrainLog::line("[ZrvTerrain::clear] TOTAL: " + std::to_string(TerrainLog::millisecondsSince(start)) + "ms");
}

void ZrvTerrain::releaseTerrainGroup() {
  if (!mTerrainGroup) return;
  mTerrainGroup->removeAllTerrains();
  mTerrainGroup.reset();
  // The pass belonged to the terrain just removed. If the pointer were kept, a new pass at the
  // same address could be taken for one already shaded.
  mShadedPass = nullptr;
}

// Each pointer is nulled after use, so a second call finds nothing to destroy.
void ZrvTerrain::destroyMarker() {
  if (mSceneMgr && mEditMarker) mSceneMgr->destroyEntity(mEditMarker);
  mEditMarker = nullptr;
  if (mSceneMgr && mEditNode) mSceneMgr->destroySceneNode(mEditNode);
  mEditNode = nullptr;
}

// ---- Deferred rebuild ----

void ZrvTerrain::scheduleRebuild() {
  // Three setters called in a row give one rebuild: the first queues the action, the other two
  // only set this flag again and return at the next check.
  mRebuildRequested = true;
  if (mRebuildScheduled || !*mAlive) return;
  Zorvane3DEngine* owner = Zorvane3DEngine::getEngine();
  // The scheduled flag is still false here, so a later call can queue the action once there is an
  // engine.
  if (!owner) return;
  mRebuildScheduled = true;
  // The action holds the flag weakly, so it can tell a destroyed terrain (lock fails) from a
  // cleared one (flag is false). The shared pointer beside it keeps the terrain alive until the
  // action has run; it is null, without throwing, when no shared_ptr owns the terrain.
  std::weak_ptr<bool> alive = mAlive;
  std::shared_ptr<ZrvBase3D> self = weak_from_this().lock();
  owner->deferAction([this, self, alive] {
    const auto flag = alive.lock();
    if (!flag || !*flag) return;
    // Reset before rebuilding, so that a setter called during the rebuild queues a new action
    // instead of being lost.
    mRebuildScheduled = false;
    if (mRebuildRequested && mTerrainGlobals) {
      mRebuildRequested = false;
      rebuildTerrain();
    }
  });
}

void ZrvTerrain::rebuildTerrain() {
  configureTerrainDefaults();
  if (mInitialized) {
    const auto start = std::chrono::system_clock::now();
    TerrainLog::line("[ZrvTerrain::rebuildTerrain] START (destroying existing terrain)");
    if (mTerrainGroup) {
      // Must run before the terrains are removed, while the sculpted heights can still be read
      // from them.
      keepSculptedHeights();
      mTerrainGroup->removeAllTerrains();
      TerrainLog::line("[ZrvTerrain::rebuildTerrain] removeAllTerrains: " + std::to_string(TerrainLog::millisecondsSince(start)) + "ms");
      mTerrainGroup.reset();
      mShadedPass = nullptr;
      TerrainLog::line("[ZrvTerrain::rebuildTerrain] delete mTerrainGroup: " + std::to_string(TerrainLog::millisecondsSince(start)) + "ms");
    }
    mTerrainsImported = false;
    mInitialized = false;
  }
  initTerrain();
}

// ---- Properties ----

void ZrvTerrain::setTerrainWidth(float value) { setAndRebuild(terrainWidth, value); }
// These setters neither compare nor check: assigning the current value again still schedules a
// rebuild, and the number is stored as given.
void ZrvTerrain::setTerrainHeight(float value) { setAndRebuild(terrainHeight, value); }
void ZrvTerrain::setTerrainDepth(float value) { setAndRebuild(terrainDepth, value); }
void ZrvTerrain::setSegmentsW(int value) { setAndRebuild(segmentsW, value); }
void ZrvTerrain::setSegmentsH(int value) { setAndRebuild(segmentsH, value); }
void ZrvTerrain::setHeightMap(const std::string& value) { setAndRebuild(heightMap, value); }
void ZrvTerrain::setNormalsPicture(const std::string& value) { setAndRebuild(normalsPicture, value); }
void ZrvTerrain::setBlendPicture(const std::string& value) { setAndRebuild(blendPicture, value); }
void ZrvTerrain::setTexturePicture(const std::string& value) { setAndRebuild(texturePicture, value); }
void ZrvTerrain::setGrassPicture(const std::string& value) { setAndRebuild(grassPicture, value); }
void ZrvTerrain::setGrassNormalPicture(const std::string& value) { setAndRebuild(grassNormalPicture, value); }
void ZrvTerrain::setRockPicture(const std::string& value) { setAndRebuild(rockPicture, value); }
void ZrvTerrain::setRockNormalPicture(const std::string& value) { setAndRebuild(rockNormalPicture, value); }
void ZrvTerrain::setBeachPicture(const std::string& value) { setAndRebuild(beachPicture, value); }
void ZrvTerrain::setBeachNormalPicture(const std::string& value) { setAndRebuild(beachNormalPicture, value); }
void ZrvTerrain::setTextureTile(float value) { setAndRebuild(textureTile, value); }
void ZrvTerrain::setGrassTile(float value) { setAndRebuild(grassTile, value); }
void ZrvTerrain::setRockTile(float value) { setAndRebuild(rockTile, value); }
void ZrvTerrain::setBeachTile(float value) { setAndRebuild(beachTile, value); }
void ZrvTerrain::setGrassBlendHeight(float value) { setAndRebuild(grassBlendHeight, value); }
void ZrvTerrain::setGrassBlendFade(float value) { setAndRebuild(grassBlendFade, value); }
void ZrvTerrain::setRockBlendHeight(float value) { setAndRebuild(rockBlendHeight, value); }
void ZrvTerrain::setRockBlendFade(float value) { setAndRebuild(rockBlendFade, value); }
// Any non-zero value turns the light map on, so 2 reads back as 1.
void ZrvTerrain::setLightMap(int value) { setAndRebuild(lightMap, value != 0); }

// With the light map off, the direction is only stored and costs no rebuild. Turning the light map
// on schedules one, and that calls configureTerrainDefaults again. The Y and Z setters work the
// same way.
void ZrvTerrain::setLightMapDirectionX(float value) {
  lightMapDirectionX = value;
  if (lightMap && mTerrainGlobals) {
    configureTerrainDefaults();
    scheduleRebuild();
  }
}

void ZrvTerrain::setLightMapDirectionY(float value) {
  lightMapDirectionY = value;
  if (lightMap && mTerrainGlobals) {
    configureTerrainDefaults();
    scheduleRebuild();
  }
}

void ZrvTerrain::setLightMapDirectionZ(float value) {
  lightMapDirectionZ = value;
  if (lightMap && mTerrainGlobals) {
    configureTerrainDefaults();
    scheduleRebuild();
  }
}

// ---- Fog ----

void ZrvTerrain::setFog(std::string value) {
  mFog = std::move(value);
  // The binding is keyed by the terrain's name, so an unnamed terrain only keeps the value.
  if (!getName().empty()) ZrvFogManager::getInstance()->bindTerrainToFog(getName(), mFog);
}

// ---- Position ----

void ZrvTerrain::setX(float value) { moveTo({value, mTerrainPos.y, mTerrainPos.z}); }

// The other two axes come from the stored position: from (1, 2, 3), setY(10) moves the terrain to
// (1, 10, 3).
void ZrvTerrain::setY(float value) { moveTo({mTerrainPos.x, value, mTerrainPos.z}); }

void ZrvTerrain::setZ(float value) { moveTo({mTerrainPos.x, mTerrainPos.y, value}); }

void ZrvTerrain::moveTo(const Ogre::Vector3& position) {
  if (position.isNaN() || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    TerrainLog::line("[ZrvTerrain] position refused: it must be finite");
    return;
  }
  // This stores the position and moves the group and collider; the node then follows from the
  // stored value.
  onGizmoMoved(position);
  if (node) node->setPosition(mTerrainPos);
}

// Can be called without going through moveTo, so it repeats the finite check, this time without a
// log line. The position is stored even when no group exists yet.
void ZrvTerrain::onGizmoMoved(const Ogre::Vector3& position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
  mTerrainPos = position;
  if (mTerrainGroup) mTerrainGroup->setOrigin(mTerrainPos);
  moveCollider();
}

void ZrvTerrain::applyShown(bool drawn) {
  ZrvBase3D::applyShown(drawn);
  // Outside the scene the terrain's nodes are left as they are.
  if (inScene) setTerrainNodesVisible(drawn);
}

// ---- What other subsystems reach ----

Ogre::Terrain* ZrvTerrain::getTerrain() const { return mTerrainGroup ? mTerrainGroup->getTerrain(0, 0) : nullptr; }

}  // namespace Zorvane3D
