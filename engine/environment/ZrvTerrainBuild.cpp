// Building the terrain: global options, the group and its one terrain, the
// layers and the pictures they come from.
#include "engine/environment/ZrvTerrain.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/environment/TerrainLog.h"
#include "engine/environment/TerrainPng.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/script/ZrvImageUtils.h"
#include "engine/script/ZrvScriptErrors.h"
#include "utils/storage/AssetNames.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ImageResampler.h"

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainGroup.h>
#include <Terrain/OgreTerrainMaterialGeneratorA.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Zorvane3D {

namespace {

// Six decimals in the style of printf, so 90 becomes 90.000000. Even the largest float needs fewer
// than the 64 characters.
std::string formatFloat(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

std::string lowerCase(std::string text) {
  // std::tolower is undefined for negative values, which a plain char may hold for bytes outside
  // ASCII; hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The generator's profile as OGRE's own generator makes it, or null.
Ogre::TerrainMaterialGeneratorA::SM2Profile* activeProfile(Ogre::TerrainGlobalOptions* globals) {
  if (!globals) return nullptr;
  const Ogre::TerrainMaterialGeneratorPtr generator = globals->getDefaultMaterialGenerator();
  if (!generator) return nullptr;
  // The cast gives null when another kind of profile is active, and callers then leave the
  // profile's settings alone.
  return dynamic_cast<Ogre::TerrainMaterialGeneratorA::SM2Profile*>(generator->getActiveProfile());
}

}  // namespace

// OGRE wants a side of a power of two plus one vertices. The segments are rounded up: 100 and 128
// both give 129, 3 gives 5, and 2 or fewer, negative counts included, give 3.
int ZrvTerrain::nearestValidTerrainSize(int segments) {
  if (segments <= 2) return 3;
  int power = 4;
  while (power < segments) power *= 2;
  return power + 1;
}

// The terrain is square, so the larger of the two counts decides for both directions.
int ZrvTerrain::effectiveSegments() const {
  const int requested = std::max(segmentsW, segmentsH);
  return std::min(requested, kMaxSegments);
}

// Sets the options and the material profile that OGRE's terrain is generated with. The profile's
// part is skipped, with the light settings after it, when the generator is not OGRE's own.
void ZrvTerrain::configureTerrainDefaults() {
  if (!mTerrainGlobals) return;
  mTerrainGlobals->setMaxPixelError(8);
  // OGRE's boxes of the terrain's pieces stay out of scene queries: the
  // terrain answers picks itself (rayPick).
  mTerrainGlobals->setQueryFlags(NotPickable);
  mTerrainGlobals->setCompositeMapDistance(1000000);
  auto* profile = activeProfile(mTerrainGlobals);
  if (!profile) return;
  profile->setLightmapEnabled(lightMap);
  profile->setLayerParallaxMappingEnabled(false);
  const bool shadows = ZrvLightManager::shadowTypeNeedsShadows(shadowType);
  profile->setReceiveDynamicShadowsEnabled(shadows);
  profile->setReceiveDynamicShadowsLowLod(shadows);
  if (lightMap) {
    Ogre::Vector3 direction(lightMapDirectionX, lightMapDirectionY, lightMapDirectionZ);
    const float length = direction.length();
    // A direction of all zeros is passed on as it is, since dividing by its length would fill it
    // with NaN.
    if (length != 0.0f) direction /= length;
    mTerrainGlobals->setLightMapDirection(direction);
  }
  if (mSceneMgr) mTerrainGlobals->setCompositeMapAmbient(mSceneMgr->getAmbientLight());
  mTerrainGlobals->setCompositeMapDiffuse(Ogre::ColourValue::White);
}

std::string ZrvTerrain::pictureResource(const std::string& picture) {
  // A picture of the user's library is read from the asset cache, under the
  // name the asset loader gave its copy; the game's program names it so
  // already, a script may name it as the document does.
  if (picture.rfind(kLocalPrefix, 0) == 0) return FileManager::resolveAssetCacheName(picture);
  return picture;
}

// Fetches a picture's bytes and checks its size without decoding it, so that a caller can refuse a
// picture cheaply or choose a decoder by its bytes. On false, error holds a message for the user.
bool ZrvTerrain::readPicture(const std::string& name, const std::string& group, std::vector<std::uint8_t>& bytes,
                             std::string& error) {
  Ogre::DataStreamPtr stream;
  const std::string resource = pictureResource(name);
  try {
    // The last argument asks for a null stream instead of an exception when nothing is found. An
    // empty name, a missing picture and an exception from OGRE all end in the same message below.
    if (!resource.empty()) stream = Ogre::ResourceGroupManager::getSingleton().openResource(resource, group, nullptr, false);
  } catch (const Ogre::Exception&) {
  }
  if (!stream) {
    error = "picture not found: " + AssetNames::shownName(name);
    return false;
  }
  bytes.assign(stream->size(), 0);
  // Cut to what was really read, so that no zeros from the assign are left at the end.
  if (!bytes.empty()) bytes.resize(stream->read(bytes.data(), bytes.size()));
  int width = 0;
  int height = 0;
  if (!ImageResampler::readDimensions(bytes, width, height)) {
    error = "not a picture: " + AssetNames::shownName(name);
    return false;
  }
  // Tested before the decoding, whose memory grows with width times height and not with the length
  // of the file.
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    error = "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ", at most " +
            std::to_string(kMaxPictureSide) + " a side): " + AssetNames::shownName(name);
    return false;
  }
  return true;
}

bool ZrvTerrain::decodePicture(const std::string& name, const std::vector<std::uint8_t>& bytes, Ogre::Image& image,
                               std::string& error) {
  // The stream reads the bytes where they are: they outlive the decoding.
  auto* data = const_cast<std::uint8_t*>(bytes.data());
  // The two flags leave the memory with the caller's vector and open the stream read-only, so
  // nothing is written through the pointer whose const was cast away.
  Ogre::DataStreamPtr memory(new Ogre::MemoryDataStream(data, bytes.size(), false, true));
  try {
    // STBI names no format from the bytes: the name's extension does.
    const std::size_t dot = name.find_last_of('.');
    // Rock.PNG is decoded as png. A name without a dot passes a blank type and leaves the choice
    // to OGRE.
    image.load(memory, dot == std::string::npos ? Ogre::BLANKSTRING : lowerCase(name.substr(dot + 1)));
  } catch (const Ogre::Exception& e) {
    error = "picture could not be decoded: " + AssetNames::shownName(name) + " (" + e.getDescription() + ")";
    return false;
  }
  return true;
}

bool ZrvTerrain::loadPicture(const std::string& name, const std::string& group, Ogre::Image& image,
                             std::string& error) {
  std::vector<std::uint8_t> bytes;
  return readPicture(name, group, bytes, error) && decodePicture(name, bytes, image, error);
}

// Brings a picture into the terrain's layout. The height, blend and untiled base pictures all go
// through here, which keeps them lined up with one another.
void ZrvTerrain::orientPicture(Ogre::Image& image) {
  ZrvImageUtils::flipImageVertically(image);
  if (const float turn = getRotationY(); turn != 0.0f) ZrvImageUtils::rotateImage(image, -turn);
}

// Undoes orientPicture in the opposite order, turn first and flip second. A flip and a turn cannot
// be swapped, so a change to one method needs its mirror image in the other.
void ZrvTerrain::unorientPicture(Ogre::Image& image) {
  if (const float turn = getRotationY(); turn != 0.0f) ZrvImageUtils::unrotateImage(image, -turn);
  ZrvImageUtils::flipImageVertically(image);
}

// Only describes the terrain to the group; loadAllTerrains builds it. The group copies its default
// import settings here, so the layers and batch sizes have to be filled in beforehand.
void ZrvTerrain::defineTerrain(long x, long y, bool flat) {
  if (!mTerrainGroup) return;
  if (flat || heightMap.empty()) {
    mTerrainGroup->defineTerrain(x, y, 0.0f);
    return;
  }
  std::vector<std::uint8_t> bytes;
  Ogre::Image image;
  std::string error;
  // OGRE's codec reads 16-bit grey as 8 bits: sculpted heights need all 16.
  const bool loaded = readPicture(heightMap, mTerrainGroup->getResourceGroup(), bytes, error) &&
                      (TerrainPng::isSixteenBitGrey(bytes) ? TerrainPng::decodeSixteenBitGrey(bytes, image, error)
                                                          : decodePicture(heightMap, bytes, image, error));
  if (!loaded) throw std::runtime_error("its height picture (heightMap) cannot be read: " + error);
  std::string problem;
  const TerrainPng::HeightRange range = TerrainPng::readHeightRange(bytes, problem);
  // A problem with the range is logged and does not stop the build: the range that was returned is
  // used all the same.
  if (!problem.empty()) TerrainLog::line("[ZrvTerrain] height map " + AssetNames::shownName(heightMap) + ": " + problem);
  // Black is range.low and white range.high times the height scale.
  Ogre::Terrain::ImportData& settings = mTerrainGroup->getDefaultImportSettings();
  // With terrainHeight 200 and a range of -0.25 to 1 the scale is 250 and the bias -50, so black
  // lies at -50 and white at 200.
  settings.inputScale = terrainHeight * (range.high - range.low);
  settings.inputBias = terrainHeight * range.low;
  // Two finite factors can still overflow a float when multiplied, so the products are tested as
  // well.
  if (!std::isfinite(settings.inputScale) || !std::isfinite(settings.inputBias)) {
    throw std::runtime_error("its height picture (heightMap) " + AssetNames::shownName(heightMap) +
                             " spans a height range that times terrainHeight is too large");
  }
  orientPicture(image);
  mTerrainGroup->defineTerrain(x, y, &image);
  // Tells initTerrain to fill the blend maps once the terrain is loaded.
  mTerrainsImported = true;
}

// All or nothing: one layer without a normal picture turns normal mapping off for the whole
// terrain. The beach counts only if it is built, so mHasBeach must be set before the answer is
// relied on.
bool ZrvTerrain::usesNormalMaps() const {
  const bool base = !normalsPicture.empty() && !grassNormalPicture.empty() && !rockNormalPicture.empty();
  return base && (!mHasBeach || !beachNormalPicture.empty());
}

// A picture laid once over the terrain has to match the ground, so a turned copy is made as a
// texture of its own. One that repeats is used as it is, and so is one whose copy could not be
// made.
std::string ZrvTerrain::prepareBaseTexture() {
  if (textureTile > 1.0f) return texturePicture;
  try {
    Ogre::Image image;
    std::string error;
    if (!loadPicture(texturePicture, Ogre::RGN_DEFAULT, image, error)) throw std::runtime_error(error);
    orientPicture(image);
    std::string name = texturePicture + "_flipped";
    // The turn is part of the name, so each rotation has its own texture: ground.png at 90 degrees
    // becomes ground.png_flipped_rot_90.000000.
    if (const float turn = getRotationY(); turn != 0.0f) name += "_rot_" + formatFloat(turn);
    auto& textures = Ogre::TextureManager::getSingleton();
    // OGRE refuses to create a second texture under a name in use, which would happen when the
    // terrain is built again with the same picture and rotation.
    if (textures.resourceExists(name, Ogre::RGN_DEFAULT)) textures.remove(name, Ogre::RGN_DEFAULT);
    textures.loadImage(name, Ogre::RGN_DEFAULT, image, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f);
    return name;
  } catch (const std::exception& e) {
    TerrainLog::line(std::string("[ZrvTerrain] Base texture flip failed: ") + e.what());
  }
  return texturePicture;
}

void ZrvTerrain::fillLayers(float worldSize) {
  Ogre::Terrain::ImportData& settings = mTerrainGroup->getDefaultImportSettings();
  auto& layers = settings.layerList;
  layers.clear();
  // Base, beach, grass, rock, or the same without the beach. layerMaps counts on this order to
  // find each layer's blend map.
  layers.resize(mHasBeach ? 4 : 3);
  const bool normals = usesNormalMaps();
  // Without a normal map per layer OGRE's generator asks for a texture
  // without a name: normal mapping is on only when every layer has one.
  if (auto* profile = activeProfile(mTerrainGlobals)) profile->setLayerNormalMappingEnabled(normals);
  auto fill = [&](Ogre::Terrain::LayerInstance& layer, float tile, const std::string& texture,
                  const std::string& normal) {
    // The world length of one repeat: a side of 1000 with a tile of 20 repeats the picture every
    // 50 units. A tile of 0 does not get here: missingForBuild refuses it, and a beach with one is
    // not built.
    layer.worldSize = worldSize / tile;
    layer.textureNames.clear();
    layer.textureNames.push_back(pictureResource(texture));
    if (normals) layer.textureNames.push_back(pictureResource(normal));
  };
  const std::string baseTexture = prepareBaseTexture();
  std::size_t index = 0;
  fill(layers[index++], textureTile, baseTexture, normalsPicture);
  if (mHasBeach) fill(layers[index++], beachTile, beachPicture, beachNormalPicture);
  fill(layers[index++], grassTile, grassPicture, grassNormalPicture);
  fill(layers[index], rockTile, rockPicture, rockNormalPicture);
}

// The one list of the pictures a build needs, with the attribute and words used in messages.
// missingForBuild and checkLayerPictures both go through it, so a new layer's picture belongs here
// too.
std::vector<ZrvTerrain::LayerPicture> ZrvTerrain::layerPictures() const {
  std::vector<LayerPicture> pictures = {{texturePicture, "texturePicture", "base", true},
                                        {grassPicture, "grassPicture", "grass", true},
                                        {rockPicture, "rockPicture", "rock", true}};
  // Not marked as required, because missingForBuild runs before initTerrain has worked out
  // mHasBeach for the new build.
  if (mHasBeach) pictures.push_back({beachPicture, "beachPicture", "beach", false});
  if (usesNormalMaps()) {
    pictures.push_back({normalsPicture, "normalsPicture", "base normal", false});
    pictures.push_back({grassNormalPicture, "grassNormalPicture", "grass normal", false});
    pictures.push_back({rockNormalPicture, "rockNormalPicture", "rock normal", false});
    if (mHasBeach) pictures.push_back({beachNormalPicture, "beachNormalPicture", "beach normal", false});
  }
  return pictures;
}

// Returns the first thing that stands in the way of a build, worded for the user, or an empty
// string when there is none.
std::string ZrvTerrain::missingForBuild() const {
  // Without a height picture the terrain is flat; the layers' pictures are
  // what it is drawn with.
  for (const LayerPicture& picture : layerPictures()) {
    if (picture.required && picture.value.empty()) {
      return std::string("it has no ") + picture.what + " picture (" + picture.attribute +
             " is empty): a terrain is drawn with a base, a grass and a rock picture";
    }
  }
  const struct {
    float value;
    const char* attribute;
  } positives[] = {{textureTile, "textureTile"},   {grassTile, "grassTile"},         {rockTile, "rockTile"},
                   {terrainWidth, "terrainWidth"}, {terrainHeight, "terrainHeight"}, {terrainDepth, "terrainDepth"}};
  for (const auto& positive : positives) {
    // Written as a negated comparison so that NaN fails too. Infinity passes here and is refused
    // by initTerrain.
    if (!(positive.value > 0)) return std::string(positive.attribute) + " must be greater than 0";
  }
  if (segmentsW <= 0) return "segmentsW must be greater than 0";
  if (segmentsH <= 0) return "segmentsH must be greater than 0";
  return {};
}

void ZrvTerrain::checkLayerPictures() const {
  // A layer whose picture OGRE cannot load would be drawn in its stand-in
  // white: the build stops and says which picture instead.
  std::vector<std::uint8_t> bytes;
  for (const LayerPicture& picture : layerPictures()) {
    std::string error;
    if (!readPicture(picture.value, Ogre::RGN_DEFAULT, bytes, error)) {
      throw std::runtime_error(std::string("its ") + picture.what + " picture (" + picture.attribute +
                               ") cannot be read: " + error);
    }
  }
}

// Faults are filed under the terrain's id, the same one initTerrain passes to reportMended after a
// good build. Without an engine the message goes to the log.
void ZrvTerrain::reportFault(const std::string& message) const {
  if (Zorvane3DEngine* owner = Zorvane3DEngine::getEngine()) {
    owner->getScriptErrors().reportFailure(getXmlId(), message);
  } else {
    TerrainLog::line("[ZrvTerrain] " + message);
  }
}

// Checks the settings, makes the group, fills the layers, loads the terrain, puts sculpted heights
// back and then derives weights and collision from them. A failure on the way is reported and what
// was made is taken down again.
void ZrvTerrain::initTerrain() {
  if (mInitialized || !*mAlive || !mSceneMgr) return;
  // A headless engine has no render system: OGRE's terrain cannot be made
  // and nothing would show it.
  if (!Ogre::TextureManager::getSingletonPtr()) return;
  if (const std::string missing = missingForBuild(); !missing.empty()) {
    reportFault("the terrain is not built: " + missing);
    // Leaves before mInitialized is set, so a later call can build once the missing value is
    // there.
    return;
  }
  mInitialized = true;
  // Fixed once for the whole build: the number of layers, their order and the mapping of the blend
  // maps all follow from it.
  mHasBeach = !beachPicture.empty() && beachTile > 0;
  const auto start = std::chrono::system_clock::now();
  try {
    TerrainLog::line("[ZrvTerrain::initTerrain] START");
    // Sizes that OGRE cannot hold are refused before anything is made.
    const float values[] = {terrainWidth, terrainHeight, terrainDepth, textureTile, grassTile, rockTile,
                            mTerrainPos.x, mTerrainPos.y, mTerrainPos.z};
    for (float value : values) {
      if (!std::isfinite(value)) throw std::runtime_error("sizes, tiles and position must be finite numbers");
    }
    if (mHasBeach && !std::isfinite(beachTile)) throw std::runtime_error("beachTile must be a finite number");
    // This only logs; the limit itself is applied by effectiveSegments.
    if (std::max(segmentsW, segmentsH) > kMaxSegments) {
      TerrainLog::line("[ZrvTerrain::initTerrain] segments " + std::to_string(std::max(segmentsW, segmentsH)) +
          " clamped to " + std::to_string(kMaxSegments));
    }
    const int size = nearestValidTerrainSize(effectiveSegments());
    // The terrain is a square with the longer side: a width of 1000 and a depth of 600 give 1000
    // by 1000.
    const float worldSize = std::max(terrainDepth, terrainWidth);
    TerrainLog::line("[ZrvTerrain::initTerrain] terrainSize=" + std::to_string(size) + " terrainWorldSize=" + formatFloat(worldSize));

    mTerrainGroup = std::make_unique<Ogre::TerrainGroup>(mSceneMgr, Ogre::Terrain::ALIGN_X_Z,
                                                         static_cast<Ogre::uint16>(size), worldSize);
    mTerrainGroup->setFilenameConvention("testTerrain", "dat");
    mTerrainGroup->setOrigin(mTerrainPos);
    Ogre::Terrain::ImportData& settings = mTerrainGroup->getDefaultImportSettings();
    // OGRE's quad tree aborts on batches larger than the terrain.
    settings.maxBatchSize = static_cast<Ogre::uint16>(std::min(kMaxBatchSize, size));
    settings.minBatchSize = static_cast<Ogre::uint16>(std::min(kMinBatchSize, size));
    // Goes through all the pictures before any layer is filled, so an unreadable one ends the
    // build before the costly steps.
    checkLayerPictures();
    fillLayers(worldSize);

    auto stage = std::chrono::system_clock::now();
    defineTerrain(0, 0, false);
    TerrainLog::line("[ZrvTerrain::initTerrain] defineTerrain: " + std::to_string(TerrainLog::millisecondsSince(stage)) + "ms");
    stage = std::chrono::system_clock::now();
    // True loads in this thread and waits, so the terrain and its heights can be used on the next
    // line.
    mTerrainGroup->loadAllTerrains(true);
    TerrainLog::line("[ZrvTerrain::initTerrain] loadAllTerrains: " + std::to_string(TerrainLog::millisecondsSince(stage)) + "ms");
    // Comes before the blend maps and the collision, which would otherwise be made from the
    // picture's heights instead of the sculpted ones.
    if (Ogre::Terrain* terrain = getTerrain()) restoreSculptedHeights(terrain);
    if (mTerrainsImported) {
      stage = std::chrono::system_clock::now();
      for (const auto& slot : mTerrainGroup->getTerrainIterator()) {
        if (slot.second && slot.second->instance) initBlendMaps(slot.second->instance);
      }
      TerrainLog::line("[ZrvTerrain::initTerrain] initBlendMaps: " + std::to_string(TerrainLog::millisecondsSince(stage)) + "ms");
    }
    if (auto* profile = activeProfile(mTerrainGlobals)) {
      const bool shadows = ZrvLightManager::shadowTypeNeedsShadows(shadowType);
      profile->setReceiveDynamicShadowsEnabled(shadows);
      profile->setReceiveDynamicShadowsLowLod(shadows);
    }
    applyTerrainLightMask();
    ZrvFogManager::getInstance()->updateTerrainFog(*this);
    setTerrainActive(inScene);
    stage = std::chrono::system_clock::now();
    mTerrainGroup->freeTemporaryResources();
    TerrainLog::line("[ZrvTerrain::initTerrain] freeTemporaryResources: " + std::to_string(TerrainLog::millisecondsSince(stage)) + "ms");
    TerrainLog::line("[ZrvTerrain::initTerrain] TOTAL: " + std::to_string(TerrainLog::millisecondsSince(start)) + "ms");
    if (collision) createTerrainCollision();
    if (Zorvane3DEngine* owner = Zorvane3DEngine::getEngine()) owner->getScriptErrors().reportMended(getXmlId());
  } catch (const std::exception& e) {
    reportFault(std::string("the terrain is not built: ") + e.what());
    // Set back so that the terrain can be built again after the cause is put right.
    mInitialized = false;
    // A half-made group is of no use to the next build.
    removeTerrainCollision();
    releaseTerrainGroup();
  }
  // Dropped after success and failure alike: kept heights serve a single build.
  mSculpted = {};
}

// Copies the heights together with the inputs they were built from, for the next initTerrain.
// Without a loaded terrain it leaves what was kept before untouched.
void ZrvTerrain::keepSculptedHeights() {
  Ogre::Terrain* terrain = getTerrain();
  if (!terrain || !terrain->getHeightData()) return;
  const std::size_t size = terrain->getSize();
  mSculpted.inputs = mBuiltFrom;
  const float* heights = terrain->getHeightData();
  mSculpted.heights.assign(heights, heights + size * size);
}

void ZrvTerrain::restoreSculptedHeights(Ogre::Terrain* terrain) {
  // Recorded at every build, whether or not there is anything to restore, because
  // keepSculptedHeights stores it with the heights later.
  mBuiltFrom = {heightMap, getRotationY(), terrainHeight, terrain->getSize()};
  // The heights go back only onto a terrain made from the same picture, rotation, height scale and
  // size. The equal size also makes sure that the copy below fits the height data exactly.
  if (mSculpted.heights.empty() || !(mSculpted.inputs == mBuiltFrom) || !terrain->getHeightData()) return;
  std::copy(mSculpted.heights.begin(), mSculpted.heights.end(), terrain->getHeightData());
  terrain->dirty();
  // True makes OGRE work out what depends on the heights before it returns, so the steps that
  // follow in initTerrain see a finished terrain.
  terrain->update(true);
}

}  // namespace Zorvane3D
