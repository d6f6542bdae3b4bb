// Keeping what the brush made: when a stroke ends, the heights and layer
// weights go into PNG files of the game's local asset folder and the
// terrain's element points at them, in one undo step.
#include "engine/environment/ZrvTerrain.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/environment/TerrainLog.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/LocalStorage.h"

#include <OgreImage.h>
#include <Terrain/OgreTerrain.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace Zorvane3D {

namespace {

// Where the asset paths look for a terrain's pictures.
constexpr const char* kAssetType = "textures";
constexpr std::size_t kMaxStemLength = 64;

// The terrain's name as the start of a file name: letters, digits, "-" and
// "_" only, so that no name can leave the folder or hide an extension.
std::string fileStem(const std::string& name) {
  std::string stem;
  for (const char c : name.substr(0, kMaxStemLength)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    stem += plain ? c : '_';
  }
  return stem.empty() ? "Terrain" : stem;
}

// 64-bit FNV-1a of the file, in hexadecimal: the same content keeps its
// name, and a file an older undo step names is never overwritten.
std::string contentTag(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

struct KeptFile {
  const char* attribute;
  const char* kind;
  std::vector<std::uint8_t> png;
  std::string name;
};

}  // namespace

void ZrvTerrain::endStroke() {
  const Stroke stroke = std::exchange(mStroke, {});
  if (!stroke.heights && !stroke.layers) return;
  // Layers read from a picture take height bands where the ground changed:
  // the picture is written again.
  const pugi::xml_node element = getXmlNode();
  const bool layerPicture = element && *element.attribute("blendPicture").value() != '\0';
  saveEdits(stroke.heights, stroke.layers || (stroke.heights && layerPicture));
}

bool ZrvTerrain::heightsPicture(Ogre::Terrain* terrain, Ogre::Image& image, TerrainPng::HeightRange& range) {
  const float* heights = terrain->getHeightData();
  const std::size_t size = terrain->getSize();
  if (!heights || size == 0) return false;
  // In multiples of the height scale, so that a new scale scales the
  // sculpted ground as it scales any height map; the range covers 0 to 1
  // and whatever the brush raised above or dug below it.
  range = {};
  for (std::size_t i = 0; i < size * size; ++i) {
    const float value = heights[i] / terrainHeight;
    if (!std::isfinite(value)) return false;
    range.low = std::min(range.low, value);
    range.high = std::max(range.high, value);
  }
  const float span = range.high - range.low;
  if (!std::isfinite(span)) return false;
  image.create(Ogre::PF_L16, static_cast<Ogre::uint32>(size), static_cast<Ogre::uint32>(size));
  auto* pixels = reinterpret_cast<std::uint16_t*>(image.getData());
  // OGRE's import reads the picture's top row as the terrain's last row.
  for (std::size_t row = 0; row < size; ++row) {
    const float* source = heights + (size - 1 - row) * size;
    for (std::size_t column = 0; column < size; ++column) {
      const float level = (source[column] / terrainHeight - range.low) / span * 65535.0f;
      pixels[row * size + column] = static_cast<std::uint16_t>(std::clamp(std::lround(level), 0L, 65535L));
    }
  }
  unorientPicture(image);
  return true;
}

bool ZrvTerrain::saveEdits(bool heights, bool layers) {
  Ogre::Terrain* terrain = getTerrain();
  if (!terrain || (!heights && !layers)) return false;
  if (!getXmlNode()) {
    TerrainLog::line("[ZrvTerrain] the brush's work on " + getName() +
                     " is not kept: the terrain has no element in the game document");
    return false;
  }
  std::vector<KeptFile> files;
  try {
    std::string error;
    if (heights) {
      Ogre::Image image;
      TerrainPng::HeightRange range;
      KeptFile& file = files.emplace_back(KeptFile{"heightMap", "heights", {}, {}});
      if (!heightsPicture(terrain, image, range)) {
        throw std::runtime_error("a height is no finite multiple of terrainHeight");
      }
      if (!TerrainPng::encodeHeights(image, range, file.png, error)) throw std::runtime_error(error);
    }
    if (layers) {
      Ogre::Image image;
      KeptFile& file = files.emplace_back(KeptFile{"blendPicture", "layers", {}, {}});
      if (!layerWeightsPicture(terrain, image)) throw std::runtime_error("the terrain has no layer weights");
      if (!TerrainPng::encodeLayers(image, file.png, error)) throw std::runtime_error(error);
    }
    // Every file is in place before the element names any of them.
    for (KeptFile& file : files) {
      file.name = fileStem(getName()) + "_" + file.kind + "_" + contentTag(file.png) + ".png";
      const std::string path = LocalStorage::getAssetFilePath(kAssetType, file.name);
      if (path.empty()) throw std::runtime_error("no asset folder for " + file.name);
      if (!AtomicFileWriter::write(path, file.png.data(), file.png.size(), error)) {
        throw std::runtime_error(path + ": " + error);
      }
    }
  } catch (const std::exception& e) {
    TerrainLog::line(std::string("Error in ZrvTerrain::saveEdits: ") + e.what() +
                     "; the brush's work is not kept in the game document");
    return false;
  }
  const auto store = ZrvSourceFiles::getInstance();
  // Edits made before the stroke are their own step.
  if (store->getEditGroupDepth() == 0) store->flushHistory();
  store->beginEditGroup();
  for (const KeptFile& file : files) writeXmlAttribute(file.attribute, "local:" + file.name);
  store->endEditGroup();
  return true;
}

}  // namespace Zorvane3D
