#pragma once

#include "engine/environment/TerrainPng.h"
#include "engine/physics/EntityCollisionListener.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreFrameListener.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class btDefaultMotionState;
class btHeightfieldTerrainShape;
class btRigidBody;
struct lua_State;

namespace Ogre {
class Entity;
class Image;
class Terrain;
class TerrainGlobalOptions;
class TerrainGroup;
}  // namespace Ogre

namespace Zorvane3D {

// A height-mapped landscape on OGRE's terrain component: one terrain group
// holding one terrain in slot (0, 0), imported from a height-map picture,
// textured with a base layer, an optional beach layer, grass and rock mixed
// by blend maps. Property changes rebuild it once, at the end of the frame.
// While Alt is held in edit mode, the mouse sculpts and paints it; while the
// game runs it can carry a static heightfield collider.
class ZrvTerrain : public ZrvBase3D, public Ogre::FrameListener {
 public:
  // OGRE's terrain batches; smaller terrains use their own size.
  static constexpr int kMaxBatchSize = 65;
  static constexpr int kMinBatchSize = 33;
  // TerrainGroup keeps the size in 16 bits.
  static constexpr int kMaxSegments = 2048;
  // Pictures above this side are refused before they are decoded.
  static constexpr int kMaxPictureSide = 8192;

  ZrvTerrain();
  ~ZrvTerrain() override;

  // ---- Scene life cycle ----
  void addToScene(Ogre::SceneNode* parent) override;
  void removeFromScene() override;
  void clear() override;

  // ---- Position: the terrain group's origin ----
  void setX(float value) override;
  void setY(float value) override;
  void setZ(float value) override;
  float getX() override { return mTerrainPos.x; }
  float getY() override { return mTerrainPos.y; }
  float getZ() override { return mTerrainPos.z; }
  Ogre::Vector3 getGizmoWorldPosition() override { return mTerrainPos; }
  bool isRotationSupported() const override { return false; }
  bool isScaleSupported() const override { return false; }
  void onGizmoMoved(const Ogre::Vector3& position) override;

  // ---- Lights, shadows and collision ----
  void setLightPicker(std::string value) override;
  void refreshLightState() override;
  void setShadowType(std::string value) override;
  void setCastShadowsEnable(int value) override;
  void setCollision(int value) override;

  // ---- Fog ----
  // The name is kept until a fog manager binds it.
  void setFog(std::string value);
  const std::string& getFog() const { return mFog; }

  // ---- Properties; every setter schedules a rebuild ----
  float getTerrainWidth() const { return terrainWidth; }
  float getTerrainHeight() const { return terrainHeight; }
  float getTerrainDepth() const { return terrainDepth; }
  int getSegmentsW() const { return segmentsW; }
  int getSegmentsH() const { return segmentsH; }
  void setTerrainWidth(float value);
  void setTerrainHeight(float value);
  void setTerrainDepth(float value);
  void setSegmentsW(int value);
  void setSegmentsH(int value);
  const std::string& getHeightMap() const { return heightMap; }
  const std::string& getNormalsPicture() const { return normalsPicture; }
  const std::string& getBlendPicture() const { return blendPicture; }
  const std::string& getTexturePicture() const { return texturePicture; }
  const std::string& getGrassPicture() const { return grassPicture; }
  const std::string& getGrassNormalPicture() const { return grassNormalPicture; }
  const std::string& getRockPicture() const { return rockPicture; }
  const std::string& getRockNormalPicture() const { return rockNormalPicture; }
  const std::string& getBeachPicture() const { return beachPicture; }
  const std::string& getBeachNormalPicture() const { return beachNormalPicture; }
  void setHeightMap(const std::string& value);
  void setNormalsPicture(const std::string& value);
  void setBlendPicture(const std::string& value);
  void setTexturePicture(const std::string& value);
  void setGrassPicture(const std::string& value);
  void setGrassNormalPicture(const std::string& value);
  void setRockPicture(const std::string& value);
  void setRockNormalPicture(const std::string& value);
  void setBeachPicture(const std::string& value);
  void setBeachNormalPicture(const std::string& value);
  float getTextureTile() const { return textureTile; }
  float getGrassTile() const { return grassTile; }
  float getRockTile() const { return rockTile; }
  float getBeachTile() const { return beachTile; }
  void setTextureTile(float value);
  void setGrassTile(float value);
  void setRockTile(float value);
  void setBeachTile(float value);
  float getGrassBlendHeight() const { return grassBlendHeight; }
  float getGrassBlendFade() const { return grassBlendFade; }
  float getRockBlendHeight() const { return rockBlendHeight; }
  float getRockBlendFade() const { return rockBlendFade; }
  void setGrassBlendHeight(float value);
  void setGrassBlendFade(float value);
  void setRockBlendHeight(float value);
  void setRockBlendFade(float value);
  int getLightMap() const { return lightMap ? 1 : 0; }
  void setLightMap(int value);
  float getLightMapDirectionX() const { return lightMapDirectionX; }
  float getLightMapDirectionY() const { return lightMapDirectionY; }
  float getLightMapDirectionZ() const { return lightMapDirectionZ; }
  void setLightMapDirectionX(float value);
  void setLightMapDirectionY(float value);
  void setLightMapDirectionZ(float value);

  // ---- Build ----
  // Vertices per side for a segment count: 3 up to 2 segments, else the
  // next power of two (at least 4) plus one.
  static int nearestValidTerrainSize(int segments);
  // The segment count a build uses: the larger request, at most
  // kMaxSegments.
  int effectiveSegments() const;
  void configureTerrainDefaults();
  void defineTerrain(long x, long y, bool flat);
  void initTerrain();
  void initBlendMaps(Ogre::Terrain* terrain);
  void updateBlendMapsForRegion(Ogre::Terrain* terrain, int startX, int startY, int endX, int endY);
  void scheduleRebuild();
  void rebuildTerrain();

  // ---- Editing ----
  bool frameStarted(const Ogre::FrameEvent& event) override;
  bool frameRenderingQueued(const Ogre::FrameEvent& event) override;
  void modifyTerrain(Ogre::Terrain* terrain, const Ogre::Vector3& position, float seconds, bool raise);
  void modifyBlendMaps(Ogre::Terrain* terrain, const Ogre::Vector3& position, float seconds, bool paint);
  // Writes the heights as a 16-bit grey PNG, the layer weights as an RGBA
  // PNG, into the game's local asset folder under names made from the
  // terrain's name and their content, and points the element's heightMap
  // and blendPicture at them, as one undo step. False, with the element
  // unchanged, when there is no element or a file could not be written.
  bool saveEdits(bool heights, bool layers);
  float getBrushSize() const { return mBrushSize; }
  void setBrushSize(float value) { mBrushSize = value; }
  bool isEditMode() const { return mEditMode; }
  Ogre::Entity* getEditMarker() const { return mEditMarker; }

  // ---- Collider ----
  void createTerrainCollision();
  void removeTerrainCollision();
  void copyHeightData(Ogre::Terrain* terrain, int size, float* heights, float& minHeight, float& maxHeight);
  void createHeightfieldShape(int size, float minHeight, float maxHeight, float worldSize);
  void createTerrainRigidBody(const Ogre::Vector3& position, float heightOffset);
  void setTerrainActive(bool active);
  btRigidBody* getTerrainBody() const { return mTerrainBody.get(); }

  // ---- Shading ----
  std::uint32_t computeTerrainLightMask() const;
  Ogre::ColourValue computeTerrainEmissiveStrength() const;
  static void applyLightMaskToSceneTree(Ogre::SceneNode* node, unsigned mask);
  // Writes the pass colours and the programs' "ambient" constant, which the
  // terrain's generated shaders read in place of the scene's ambient light.
  void applyShadingToTerrainMaterial(const Ogre::MaterialPtr& material, bool unlit,
                                     const Ogre::ColourValue& emissive);
  void applyTerrainLightMask();
  void applyTerrainShadowSettings();
  // OGRE regenerates the terrain's material when the generator's settings
  // change (shadows, fog); the regenerated passes get the shading again.
  // Returns whether the material was regenerated since the last shading.
  bool reapplyShadingIfRegenerated();

  // ---- What other subsystems reach ----
  Ogre::TerrainGroup* getTerrainGroup() const { return mTerrainGroup.get(); }
  // The terrain in slot (0, 0), or null.
  Ogre::Terrain* getTerrain() const;
  bool isBuilt() const { return mInitialized && getTerrain(); }
  // Whether the ray meets the terrain, built and in the scene, when its
  // mask meets `queryMask`, as an entity of that mask would: where it
  // crosses the height field, or its bounds when not `precise`; the
  // distance along the ray.
  bool rayPick(const Ogre::Ray& ray, Ogre::uint32 queryMask, bool precise, float& distance);

  static void initLua(lua_State* L);

 protected:
  // Hidden, the terrain draws nothing; its collider stays.
  void applyShown(bool drawn) override;

 private:
  // Loads a picture into `image` after probing its header; false with the
  // reason in `error`.
  static bool loadPicture(const std::string& name, const std::string& group, Ogre::Image& image,
                          std::string& error);
  // The bytes of a picture after probing its header; false with the reason
  // in `error`.
  static bool readPicture(const std::string& name, const std::string& group, std::vector<std::uint8_t>& bytes,
                          std::string& error);
  static bool decodePicture(const std::string& name, const std::vector<std::uint8_t>& bytes, Ogre::Image& image,
                            std::string& error);
  // The resource a picture property names: a library picture ("local:")
  // by the name of its copy in the asset cache, any other as it is.
  static std::string pictureResource(const std::string& picture);
  static constexpr const char* kLocalPrefix = "local:";
  // A picture a layer is drawn with, by its property.
  struct LayerPicture {
    const std::string& value;
    const char* attribute;
    const char* what;
    // Every terrain has it: the base, grass and rock, which come first.
    bool required;
  };
  // The base, grass and rock pictures, then the beach and the normal maps
  // when the build uses them.
  std::vector<LayerPicture> layerPictures() const;
  // Why the properties cannot make a terrain (a layer without a picture, a
  // size, tile or segment count not above 0); empty when they can.
  std::string missingForBuild() const;
  // Throws, naming the picture and why, when a layer's picture cannot be
  // read.
  void checkLayerPictures() const;
  // What the terrain could not do, said on its block and in the log at
  // critical level.
  void reportFault(const std::string& message) const;
  // Flips and turns a picture as the terrain lays it out; unorientPicture
  // undoes that for a picture made from the terrain.
  void orientPicture(Ogre::Image& image);
  void unorientPicture(Ogre::Image& image);
  // The terrain's heights as the 16-bit height map a build reads back, and
  // the range it spans; false when a height is not a finite number.
  bool heightsPicture(Ogre::Terrain* terrain, Ogre::Image& image, TerrainPng::HeightRange& range);
  // The layer weights as the blend picture a build reads back: red beach,
  // green grass, blue rock, alpha opaque; false without layer maps.
  bool layerWeightsPicture(Ogre::Terrain* terrain, Ogre::Image& image);
  std::string prepareBaseTexture();
  void fillLayers(float worldSize);
  bool usesNormalMaps() const;
  void releaseTerrainGroup();
  void destroyMarker();
  // Moves the terrain, its node and its collider; refuses a non-finite
  // position.
  void moveTo(const Ogre::Vector3& position);
  void moveCollider();
  void setTerrainNodesVisible(bool visible);
  // Brush heights kept across a rebuild that leaves the height field's
  // inputs as they were.
  struct HeightInputs {
    std::string heightMap;
    float rotationY = 0.0f;
    float terrainHeight = 0.0f;
    int size = 0;
    bool operator==(const HeightInputs&) const = default;
  };
  struct SculptedHeights {
    HeightInputs inputs;
    std::vector<float> heights;
  };
  void keepSculptedHeights();
  void restoreSculptedHeights(Ogre::Terrain* terrain);
  // Ends the stroke under way: what it changed is kept (saveEdits). A
  // stroke ends in the first frame without Alt and a mouse button held.
  void endStroke();
  template <class T>
  void setAndRebuild(T& field, const T& value) {
    field = value;
    scheduleRebuild();
  }

  Ogre::TerrainGlobalOptions* mTerrainGlobals = nullptr;
  std::unique_ptr<Ogre::TerrainGroup> mTerrainGroup;
  Ogre::SceneManager* mSceneMgr = nullptr;
  Ogre::Vector3 mTerrainPos = Ogre::Vector3::ZERO;
  bool mTerrainsImported = false;
  bool mEditMode = false;
  Ogre::SceneNode* mEditNode = nullptr;
  Ogre::Entity* mEditMarker = nullptr;
  float mBrushSize = 0.02f;
  float mHeightUpdateCountDown = 0.0f;
  float mHeightUpdateRate = 0.05f;
  float terrainWidth = 5000.0f;
  float terrainHeight = 255.0f;
  float terrainDepth = 5000.0f;
  int segmentsW = 60;
  int segmentsH = 60;
  std::string heightMap;
  std::string normalsPicture;
  std::string blendPicture;
  std::string texturePicture;
  float textureTile = 1.0f;
  std::string grassPicture;
  std::string grassNormalPicture;
  float grassTile = 150.0f;
  std::string rockPicture;
  std::string rockNormalPicture;
  float rockTile = 100.0f;
  std::string beachPicture;
  std::string beachNormalPicture;
  float beachTile = 50.0f;
  float grassBlendHeight = 0.1f;
  float grassBlendFade = 0.1f;
  float rockBlendHeight = 0.4f;
  float rockBlendFade = 0.1f;
  bool lightMap = false;
  float lightMapDirectionX = 0.55f;
  float lightMapDirectionY = -0.3f;
  float lightMapDirectionZ = 0.75f;
  Bullet::EntityCollisionListener mCollisionUserData{};
  std::unique_ptr<btHeightfieldTerrainShape> mTerrainShape;
  std::unique_ptr<btRigidBody> mTerrainBody;
  std::unique_ptr<btDefaultMotionState> mTerrainMotionState;
  std::vector<float> mHeightData;
  // Bullet centres the heightfield on its height range: the body sits that
  // much above the terrain's origin.
  float mColliderLift = 0.0f;
  bool mInitialized = false;
  bool mHasBeach = false;
  bool mRebuildRequested = false;
  bool mRebuildScheduled = false;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
  std::string mFog;
  bool mFrameListener = false;
  // The first pass of the material last shaded: a different one means OGRE
  // made the material again.
  const Ogre::Pass* mShadedPass = nullptr;
  SculptedHeights mSculpted;
  // What the stroke under way has changed.
  struct Stroke {
    bool heights = false;
    bool layers = false;
  };
  Stroke mStroke;
  // What the current terrain's heights were made from.
  HeightInputs mBuiltFrom;
};

}  // namespace Zorvane3D
