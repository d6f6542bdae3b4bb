// The layer weights: from height bands or a blend picture at a build, from
// height bands again where the brush changed the ground, and painted by the
// layer brush.
#include "engine/environment/ZrvTerrain.h"

#include <OgreImage.h>
#include <OgreLogManager.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainLayerBlendMap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Zorvane3D {

namespace {

// Borrowed pointers: the terrain owns the maps. A null beach is a normal state and means the
// terrain has no beach layer, so each user tests it; grass and rock are set whenever layerMaps
// returned true.
struct LayerMaps {
  Ogre::TerrainLayerBlendMap* beach = nullptr;
  Ogre::TerrainLayerBlendMap* grass = nullptr;
  Ogre::TerrainLayerBlendMap* rock = nullptr;
};

// The beach, grass and rock maps of a terrain built with or without a beach;
// false when grass or rock (or their weights) is missing.
bool layerMaps(Ogre::Terrain* terrain, bool beach, LayerMaps& maps) {
  // Layer 0, the base, has no blend map, so the maps start at layer 1. With a beach the order is
  // beach 1, grass 2, rock 3; without one grass is 1 and rock 2. This must stay the order in which
  // fillLayers fills the layer list.
  const Ogre::uint8 layers = terrain->getLayerCount();
  // OGRE throws for a layer index out of range, so the count is tested first and a missing layer
  // becomes null.
  auto map = [&](Ogre::uint8 layer) { return layer < layers ? terrain->getLayerBlendMap(layer) : nullptr; };
  maps.beach = beach ? map(1) : nullptr;
  maps.grass = map(beach ? 2 : 1);
  maps.rock = map(beach ? 3 : 2);
  return maps.grass && maps.rock && maps.grass->getBlendPointer() && maps.rock->getBlendPointer() &&
         (!maps.beach || maps.beach->getBlendPointer());
}

// The layer's weight at `height`: 0 below the band's start, rising to 1 over
// the fade. A fade of 0 is a hard step at the start; a weight that is no
// number (a start or fade that is not finite) is 0, never NaN in the map.
float band(float height, float start, float fade, float scale) {
  // Start and fade are fractions of the scale. With start 0.2, fade 0.1 and scale 100 the band
  // begins at 20 and is full at 30: a height of 25 gives 5 / 10 = 0.5.
  const float above = height - start * scale;
  const float width = fade * scale;
  const float weight = width == 0.0f ? (above > 0.0f ? 1.0f : 0.0f) : above / width;
  // The NaN test has to come before the clamp, as std::clamp hands a NaN back unchanged.
  return std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f);
}

}  // namespace

// Writes the weights into the maps' memory first and uploads them at the end. The bands read the
// terrain's current heights, so initTerrain calls this after restoreSculptedHeights. A blend
// picture that cannot be read is reported and leaves the weights as they were.
void ZrvTerrain::initBlendMaps(Ogre::Terrain* terrain) {
  LayerMaps maps;
  if (!terrain || !layerMaps(terrain, mHasBeach, maps)) return;
  const std::size_t size = terrain->getLayerBlendMapSize();
  float* beach = maps.beach ? maps.beach->getBlendPointer() : nullptr;
  float* grass = maps.grass->getBlendPointer();
  float* rock = maps.rock->getBlendPointer();
  if (!blendPicture.empty()) {
    Ogre::Image image;
    std::string error;
    if (!loadPicture(blendPicture, Ogre::RGN_DEFAULT, image, error)) {
      reportFault("its blend picture (blendPicture) cannot be read: " + error + "; the terrain is drawn without it");
      return;
    }
    // The loop below uses one x and y for both picture and map, so the picture is brought to the
    // map's size: one of 1024 a side is halved for a map of 512.
    if (image.getWidth() != size || image.getHeight() != size) {
      image.resize(static_cast<Ogre::ushort>(size), static_cast<Ogre::ushort>(size), Ogre::Image::FILTER_BILINEAR);
    }
    orientPicture(image);
    for (std::size_t y = 0; y < size; ++y) {
      for (std::size_t x = 0; x < size; ++x) {
        const Ogre::ColourValue colour = image.getColourAt(x, y, 0);
        const std::size_t index = y * size + x;
        // Red is the beach, green the grass and blue the rock. Without a beach layer red is
        // ignored. The base has no channel: it shows where the layers over it weigh little.
        if (beach) beach[index] = colour.r;
        grass[index] = colour.g;
        rock[index] = colour.b;
      }
    }
  } else {
    const float scale = terrainHeight;
    for (std::size_t y = 0; y < size; ++y) {
      for (std::size_t x = 0; x < size; ++x) {
        Ogre::Real tx = 0;
        Ogre::Real ty = 0;
        // Image rows run from the top and terrain Y from the bottom; the conversion turns the row
        // round. The grass map can answer for all of them because the blend maps of a terrain
        // share one size.
        maps.grass->convertImageToTerrainSpace(x, y, &tx, &ty);
        const float height = terrain->getHeightAtTerrainPosition(tx, ty);
        const std::size_t index = y * size + x;
        // There is no height band for the beach: its weight comes from a blend picture or the
        // layer brush.
        if (beach) beach[index] = 0.0f;
        grass[index] = band(height, grassBlendHeight, grassBlendFade, scale);
        rock[index] = band(height, rockBlendHeight, rockBlendFade, scale);
      }
    }
  }
  // The loops wrote to main memory only. update() uploads nothing unless the map was marked dirty
  // before it.
  if (maps.beach) {
    maps.beach->dirty();
    maps.beach->update();
  }
  maps.grass->dirty();
  maps.rock->dirty();
  maps.grass->update();
  maps.rock->update();
}

// The reverse of the picture branch of initBlendMaps: the current weights become a picture that
// can serve as blendPicture. When the maps are missing it returns false before touching the image.
bool ZrvTerrain::layerWeightsPicture(Ogre::Terrain* terrain, Ogre::Image& image) {
  LayerMaps maps;
  if (!terrain || !layerMaps(terrain, mHasBeach, maps)) return false;
  const std::size_t size = terrain->getLayerBlendMapSize();
  const float* beach = maps.beach ? maps.beach->getBlendPointer() : nullptr;
  const float* grass = maps.grass->getBlendPointer();
  const float* rock = maps.rock->getBlendPointer();
  image.create(Ogre::PF_BYTE_RGBA, static_cast<Ogre::uint32>(size), static_cast<Ogre::uint32>(size));
  // Rounds to the nearest byte instead of cutting off: 0.5 * 255 = 127.5 becomes 128. The clamp
  // keeps a weight outside 0 to 1 from wrapping round in the byte.
  auto byte = [](float weight) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(weight, 0.0f, 1.0f) * 255.0f));
  };
  std::uint8_t* pixel = image.getData();
  // The channels initBlendMaps reads from a blend picture.
  for (std::size_t index = 0; index < size * size; ++index, pixel += 4) {
    pixel[0] = beach ? byte(beach[index]) : 0;
    pixel[1] = byte(grass[index]);
    pixel[2] = byte(rock[index]);
    pixel[3] = 255;
  }
  // A build orients the pictures it loads, so the opposite is done here; otherwise the weights
  // would come back flipped and turned.
  unorientPicture(image);
  return true;
}

// Takes an inclusive rectangle of height vertices and works the bands out again for the texels
// under it. Weights that were painted or read from a picture inside that rectangle are replaced.
void ZrvTerrain::updateBlendMapsForRegion(Ogre::Terrain* terrain, int startX, int startY, int endX, int endY) {
  LayerMaps maps;
  if (!terrain || !layerMaps(terrain, mHasBeach, maps)) return;
  const int size = terrain->getLayerBlendMapSize();
  const int last = size - 1;
  const int vertices = terrain->getSize();
  // With a single vertex the ratio below would divide by zero.
  if (vertices < 2 || last < 0) return;
  // Vertices and texels are matched end to end. For 513 vertices and a map of 1024 the ratio is
  // 1023 / 512, about 1.998, so vertex 100 falls on texel 200 after rounding.
  const float ratio = static_cast<float>(last) / static_cast<float>(vertices - 1);
  const int firstColumn = std::max(0, static_cast<int>(startX * ratio + 0.5f));
  const int lastColumn = std::min(last, static_cast<int>(endX * ratio + 0.5f));
  const int a = std::max(0, static_cast<int>(startY * ratio + 0.5f));
  const int b = std::min(last, static_cast<int>(endY * ratio + 0.5f));
  // Blend-map rows run opposite to terrain Y.
  const int firstRow = last - std::max(a, b);
  // The flip also swaps the ends: with last = 1023, rows 200 to 210 counted from the bottom become
  // 813 to 823 from the top.
  const int lastRow = last - std::min(a, b);
  if (firstColumn > lastColumn || firstRow > lastRow) return;
  float* beach = maps.beach ? maps.beach->getBlendPointer() : nullptr;
  float* grass = maps.grass->getBlendPointer();
  float* rock = maps.rock->getBlendPointer();
  const float scale = terrainHeight;
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = firstColumn; x <= lastColumn; ++x) {
      Ogre::Real tx = 0;
      Ogre::Real ty = 0;
      maps.grass->convertImageToTerrainSpace(x, y, &tx, &ty);
      const float height = terrain->getHeightAtTerrainPosition(tx, ty);
      const std::size_t index = static_cast<std::size_t>(y) * size + x;
      if (beach) beach[index] = 0.0f;
      grass[index] = band(height, grassBlendHeight, grassBlendFade, scale);
      rock[index] = band(height, rockBlendHeight, rockBlendFade, scale);
    }
  }
  // OGRE's rectangles end before their right and bottom edges: one that
  // ended at the last texel written would leave it out, and a one-texel
  // one would be empty.
  const Ogre::Rect rect(firstColumn, firstRow, lastColumn + 1, lastRow + 1);
  if (maps.beach) {
    maps.beach->dirtyRect(rect);
    maps.beach->update();
  }
  maps.grass->dirtyRect(rect);
  maps.rock->dirtyRect(rect);
  maps.grass->update();
  maps.rock->update();
}

// Works texel by texel inside the brush's circle and moves weight between a layer and the layers
// below it. Painting raises the layers from the last to the first, erasing lowers them in the same
// order.
void ZrvTerrain::modifyBlendMaps(Ogre::Terrain* terrain, const Ogre::Vector3& position, float seconds, bool paint) {
  if (!terrain) return;
  const int layers = terrain->getLayerCount();
  if (layers < 2) return;
  std::vector<Ogre::TerrainLayerBlendMap*> maps;
  std::vector<float*> weights;
  for (int layer = 1; layer < layers; ++layer) {
    Ogre::TerrainLayerBlendMap* map = terrain->getLayerBlendMap(static_cast<Ogre::uint8>(layer));
    // Stops before any weight is changed, so a terrain lacking one map is not painted in part.
    if (!map || !map->getBlendPointer()) return;
    maps.push_back(map);
    weights.push_back(map->getBlendPointer());
  }
  const int count = static_cast<int>(maps.size());
  const std::size_t size = terrain->getLayerBlendMapSize();
  if (size == 0) return;
  Ogre::Vector3 local;
  // Terrain space runs from 0 to 1 across the terrain, and mBrushSize is a radius in the same
  // measure: 0.05 is a twentieth of the side.
  terrain->getTerrainPosition(position, &local);
  const float px = local.x;
  const float py = local.y;
  const float b = mBrushSize;
  std::size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The corners are clamped first because the results are unsigned. The Y flip can swap the two
  // rows, hence the min and max below, and a coordinate of 1 can land one past the last texel,
  // hence size - 1.
  maps[0]->convertTerrainToImageSpace(std::max(0.0f, px - b), std::max(0.0f, py - b), &x0, &y0);
  maps[0]->convertTerrainToImageSpace(std::min(1.0f, px + b), std::min(1.0f, py + b), &x1, &y1);
  const std::size_t startX = std::min(std::min(x0, x1), size - 1);
  const std::size_t endX = std::min(std::max(x0, x1), size - 1);
  const std::size_t startY = std::min(std::min(y0, y1), size - 1);
  const std::size_t endY = std::min(std::max(y0, y1), size - 1);
  std::vector<float> w(count);
  for (std::size_t y = startY; y <= endY; ++y) {
    for (std::size_t x = startX; x <= endX; ++x) {
      Ogre::Real tx = 0;
      Ogre::Real ty = 0;
      maps[0]->convertImageToTerrainSpace(x, y, &tx, &ty);
      const float dx = (tx - px) / b;
      const float dy = (ty - py) / b;
      const float d2 = dx * dx + dy * dy;
      if (d2 > 1.0f) continue;
      // Full at the centre and 0 at the rim. Half a radius out d2 is 0.25, so a frame of 0.02 s
      // gives 0.75 * 0.02 * 3 = 0.045.
      const float strength = (1.0f - d2) * seconds * 3.0f;
      const std::size_t index = y * size + x;
      float sum = 0.0f;
      for (int k = 0; k < count; ++k) {
        w[k] = weights[k][index];
        sum += w[k];
      }
      for (int k = count - 1; k >= 0; --k) {
        if (paint) {
          const float add = std::min(1.0f - w[k], strength);
          if (add > 0.0f) {
            w[k] += add;
            sum += add;
          }
          if (sum > 1.0f && k > 0) {
            // The excess comes from the layers below, in proportion to
            // their weights.
            const float excess = sum - 1.0f;
            float total = 0.0f;
            for (int i = 0; i < k; ++i) total += w[i];
            if (total > 0.0f) {
              for (int i = 0; i < k && sum > 1.0f; ++i) {
                // With weights 0.5, 0.3 and a last layer just raised from 0.2 to 0.3, the excess
                // is 0.1 and total 0.8: the first gives up 0.0625, the second 0.0375, and the sum
                // is 1 again.
                const float take = std::min(w[i], w[i] / total * excess);
                w[i] -= take;
                sum -= take;
              }
            }
          }
        } else {
          const float take = std::min(w[k], strength);
          if (take > 0.0f) w[k] -= take;
          if (k > 0 && take > 0.0f) {
            // What the layer loses goes to the layers below, in proportion
            // to their room.
            float total = 0.0f;
            for (int i = 0; i < k; ++i) total += 1.0f - w[i];
            if (total > 0.0f) {
              float rest = take;
              for (int i = 0; i < k && rest > 0.0f; ++i) {
                const float give = std::min(1.0f - w[i], (1.0f - w[i]) / total * rest);
                w[i] += give;
                rest -= give;
              }
            }
          }
        }
      }
      for (int k = 0; k < count; ++k) weights[k][index] = w[k];
    }
  }
  for (Ogre::TerrainLayerBlendMap* map : maps) {
    map->dirty();
    map->update();
  }
}

}  // namespace Zorvane3D
