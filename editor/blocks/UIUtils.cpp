/*
 * Paints the rounded, shaded block pictures in memory, turns pieces of them into OGRE textures and
 * loads icon textures, handing out texture handles cast to pointers. A request for a block texture
 * tries the texture cache, then OGRE's resources by name, then the image cache, and only then
 * paints. The caches, counters and generation number are plain globals without a lock, so calls
 * have to come from one thread. Closing the engine empties the caches and raises the generation,
 * by which holders of old handles can notice.
 */
#include "editor/blocks/UIUtils.h"

#include "editor/blocks/BlockImage.h"
#include "engine/core/EngineCloseActions.h"
#include "utils/storage/FileManager.h"

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreLogManager.h>
#include <OgreTextureManager.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

namespace Zorvane3D {

namespace {

// Holds bare handles, not references: the textures themselves stay with OGRE's texture manager.
std::unordered_map<std::string, void*> textureCache;
std::unordered_map<std::string, BlockImage> textureImageCache;
int imagesDrawn = 0;
int texturesCreated = 0;
std::uint64_t cacheGeneration = 1;
// Whether the living engine empties the caches when it closes.
bool closeActionRegistered = false;

// An icon slot's value after a failed load: never null, never a handle
// (handles count up from 1).
void* const kIconFailed = reinterpret_cast<void*>(~std::uintptr_t{0});

void* handleOf(const Ogre::TexturePtr& texture) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture->getHandle()));
}

// Textures belong to the engine that made them: the caches go when it
// closes, before its OGRE root.
void watchEngineClose() {
  if (closeActionRegistered) return;
  EngineCloseActions::add([] { UIUtils::clearCaches(); });
  closeActionRegistered = true;
}

std::string brightnessText(float brightness) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(brightness));
  return text;
}

// Separated, so that two colour pairs whose digits run together differently
// cannot share a key.
std::string imageKey(const ImVec4& fillColor, const ImVec4& borderColor, float brightness) {
  return std::to_string(UIUtils::colorToHash(fillColor)) + "_" + std::to_string(UIUtils::colorToHash(borderColor)) +
         "_" + brightnessText(brightness);
}

// Tests the four corner discs first, then the full-width middle band and the full-height middle
// columns. The far edges are inclusive: with x 0 and w 249 the band covers columns 0 to 249, which
// is 250 columns. drawRoundRectOutline counts on this.
bool insideRoundRect(int i, int j, int x, int y, int w, int h, int radius) {
  const int cxL = x + radius;
  const int cxR = x + w - radius - 1;
  const int cyT = y + radius;
  const int cyB = y + h - radius - 1;
  const int r2 = radius * radius;
  const auto within = [r2](int dx, int dy) { return dx * dx + dy * dy < r2; };
  if (j < cyT && i < cxL && within(i - cxL, j - cyT)) return true;
  if (j < cyT && i > cxR && within(i - cxR, j - cyT)) return true;
  if (j > cyB && i < cxL && within(i - cxL, j - cyB)) return true;
  if (j > cyB && i > cxR && within(i - cxR, j - cyB)) return true;
  if (cyT <= j && j <= cyB && x <= i && i <= x + w) return true;
  return cxL <= i && i <= cxR && y <= j && j <= y + h;
}

int nextPowerOfTwo(int side) {
  int power = 1;
  while (power < side) power *= 2;
  return power;
}

}  // namespace

// Turns separate colour planes into interleaved pixels; planes has to hold four times width by
// height bytes. For two pixels the input is R0 R1 G0 G1 B0 B1 A0 A1, and pixel 1's blue goes from
// index 2 * 2 + 1 = 5 to 4 * 1 + 2 = 6.
std::vector<unsigned char> convert_to_rgba(const unsigned char* planes, int width, int height) {
  if (width <= 0 || height <= 0 || !planes) return {};
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<unsigned char> rgba(count * 4);
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t channel = 0; channel < 4; ++channel) rgba[4 * k + channel] = planes[channel * count + k];
  }
  return rgba;
}

unsigned char UIUtils::toUChar(float value) {
  // Written as a negation so that NaN, which fails every ordered comparison, gives 0 too.
  if (!(value >= 0.0f)) return 0;
  if (value > 255.0f) return 255;
  return static_cast<unsigned char>(value);
}

// Packs red into the lowest byte and alpha into the highest, cutting fractions: (1, 0.5, 0, 1)
// gives the bytes 255, 127, 0, 255, so 0xFF007FFF.
std::uint32_t UIUtils::colorToHash(const ImVec4& color) {
  // Clamped before the conversion: a NaN or huge component has no integer
  // value. Out of range (negative ones included) counts as 255.
  const auto byte = [](float component) -> std::uint32_t {
    const float scaled = component * 255.0f;
    if (!(scaled > -1.0f && scaled < 256.0f)) return 255;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 255u;
  };
  return byte(color.x) | (byte(color.y) << 8) | (byte(color.z) << 16) | (byte(color.w) << 24);
}

void UIUtils::drawRoundRect(Image& image, int x, int y, int w, int h, int radius, int r, int g, int b, int a,
                            bool invert, bool averageAlpha) {
  const int width = image.width();
  const int height = image.height();
  if (image.spectrum() < 4) return;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      if (insideRoundRect(i, j, x, y, w, h, radius) == invert) continue;
      if (averageAlpha) {
        image(i, j, 0, 3) = static_cast<unsigned char>((image(i, j, 0, 1) + image(i, j, 0, 2) + image(i, j, 0, 3)) / 3);
        continue;
      }
      image(i, j, 0, 0) = static_cast<unsigned char>(r);
      image(i, j, 0, 1) = static_cast<unsigned char>(g);
      image(i, j, 0, 2) = static_cast<unsigned char>(b);
      image(i, j, 0, 3) = static_cast<unsigned char>(a);
    }
  }
}

void UIUtils::drawRoundRectOutline(Image& image, int x, int y, int w, int h, int radius, int thickness, int r, int g,
                                   int b, int a, int alphaThreshold) {
  if (w <= 0 || h <= 0) return;
  // Drawn on its own clear canvas, because cutting the hole writes zeros that would otherwise wipe
  // the fill already in the image.
  Image ring(w, h, 1, 4, 0);
  drawRoundRect(ring, 0, 0, w, h, radius, r, g, b, a, false, false);
  // The 1 taken off allows for the inclusive far edge: for w 254 and thickness 2 the hole runs
  // from column 2 to 2 + 249 = 251, leaving columns 0, 1 and 252, 253 as the ring.
  drawRoundRect(ring, thickness, thickness, w - 2 * thickness - 1, h - 2 * thickness - 1, radius - thickness + 1, 0,
                0, 0, 0, false, false);
  copyImageWithAlphaThreshold(ring, image, x, y, alphaThreshold);
}

void UIUtils::copyImageWithAlphaThreshold(const Image& source, Image& destination, int x, int y, int alphaThreshold) {
  if (source.spectrum() < 4 || destination.spectrum() < 4) return;
  // Only the part of the source that lands inside the destination.
  const int firstColumn = std::max(0, -x);
  const int firstRow = std::max(0, -y);
  const int lastColumn = std::min(source.width(), destination.width() - x);
  const int lastRow = std::min(source.height(), destination.height() - y);
  for (int row = firstRow; row < lastRow; ++row) {
    for (int column = firstColumn; column < lastColumn; ++column) {
      if (source(column, row, 0, 3) <= alphaThreshold) continue;
      for (int channel = 0; channel < 4; ++channel) {
        destination(x + column, y + row, 0, channel) = source(column, row, 0, channel);
      }
    }
  }
}

// Returns a copy, so the caller may crop or flip it without spoiling the cached picture.
UIUtils::Image UIUtils::createRoundRectTextureImage(const ImVec4& fillColor, const ImVec4& borderColor,
                                                    float brightness) {
  const std::string key = imageKey(fillColor, borderColor, brightness);
  if (const auto found = textureImageCache.find(key); found != textureImageCache.end() && !found->second.is_empty()) {
    return found->second;
  }
  BlockImage image(256, 256, 1, 4, 0);
  const unsigned char inner[4] = {toUChar(fillColor.x * 255.0f * brightness),
                                  toUChar(fillColor.y * 255.0f * brightness),
                                  toUChar(fillColor.z * 255.0f * brightness), 255};
  // The rim is 60 percent of the fill. Each product is clamped on its own, so with fill 1.0 and
  // brightness 1.2 the centre stays at 255 while the rim still rises to 183.
  const unsigned char outer[4] = {toUChar(fillColor.x * 255.0f * 0.6f * brightness),
                                  toUChar(fillColor.y * 255.0f * 0.6f * brightness),
                                  toUChar(fillColor.z * 255.0f * 0.6f * brightness), 255};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Squared distance from the centre over 123 squared: 0 at (128, 128), 1 from 123 pixels
      // outward. At 61 pixels t is 3721 / 15129, about 0.25, so 100 in the centre and 60 at the
      // rim blend to 90.
      float t = static_cast<float>((x - 128) * (x - 128) + (y - 128) * (y - 128)) / 15129.0f;
      if (t > 1.0f) t = 1.0f;
      if (!(t > 0.0f)) t = 0.0f;
      for (int channel = 0; channel < 4; ++channel) {
        image(x, y, 0, channel) = static_cast<unsigned char>(t * outer[channel] + (1.0f - t) * inner[channel]);
      }
    }
  }
  // Clears all outside the shape. This has to come after the gradient, which is opaque everywhere,
  // and before the outline, whose outer pixels at column and row 1 lie in the cleared margin.
  drawRoundRect(image, 2, 2, 252, 252, 5, 0, 0, 0, 0, true, false);
  const auto borderByte = [](float component) { return static_cast<int>(toUChar(component * 255.0f)); };
  drawRoundRectOutline(image, 1, 1, 254, 254, 5, 2, borderByte(borderColor.x), borderByte(borderColor.y),
                       borderByte(borderColor.z), borderByte(borderColor.w), 1);
  image.vanvliet(0.8f, 0, 'x', 1).vanvliet(0.8f, 0, 'y', 1);
  ++imagesDrawn;
  textureImageCache[key] = image;
  watchEngineClose();
  return image;
}

void* UIUtils::createRoundRectTexture(const std::string& name, const ImVec4& fillColor, const ImVec4& borderColor,
                                      int x0, int y0, int x1, int y1, int width, int height, bool flipVertical,
                                      bool flipHorizontal, float brightness) {
  // The crop rectangle and the flips are not in the key, so the name has to differ for each piece
  // cut from the same picture.
  const std::string key = name + imageKey(fillColor, borderColor, brightness);
  if (const auto found = textureCache.find(key); found != textureCache.end() && found->second) return found->second;
  // Made under this key before the cache was emptied, in the same engine.
  if (const Ogre::TexturePtr existing = Ogre::TextureManager::getSingleton().getByName(
          key, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME)) {
    textureCache[key] = handleOf(existing);
    watchEngineClose();
    return textureCache[key];
  }
  BlockImage piece = createRoundRectTextureImage(fillColor, borderColor, brightness);
  piece.crop(x0, y0, x1, y1);
  const int side = nextPowerOfTwo(piece.width());
  const int rows = nextPowerOfTwo(piece.height());
  if (side != piece.width() || rows != piece.height()) piece.resize(side, rows, -100, -100, 1);
  if (flipVertical) piece.mirror('y');
  if (flipHorizontal) piece.mirror('x');
  const std::vector<unsigned char> rgba = convert_to_rgba(piece.data(), piece.width(), piece.height());
  std::vector<unsigned char> png;
  if (const unsigned error = lodepng::encode(png, rgba, piece.width(), piece.height(), LCT_RGBA, 8)) {
    throw std::runtime_error("lodepng::encode error " + std::to_string(error) + ": " + lodepng_error_text(error));
  }
  void* handle = generateMaterialFromImage(key, png, "png", 0);
  textureCache[key] = handle;
  watchEngineClose();
  return handle;
}

// OGRE refuses a second resource of the same name in a group, so a caller has to look the name up
// first, as createRoundRectTexture does.
void* UIUtils::generateMaterialFromImage(const std::string& name, std::vector<unsigned char>& encoded,
                                         const std::string& format, int mipmaps) {
  // The stream reads the caller's buffer in place and does not free it, so the buffer must outlive
  // the load.
  Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(encoded.data(), encoded.size(), false, true));
  Ogre::Image image;
  image.load(stream, format);
  const FileManager::ScopedQuietOgreLog quiet(true);
  const Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().loadImage(
      name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, image, Ogre::TEX_TYPE_2D, mipmaps, 1.0f, false,
      Ogre::PF_UNKNOWN, false);
  ++texturesCreated;
  return handleOf(texture);
}

// The slot is the caller's memory of the attempt: null means not tried, kIconFailed tried in vain,
// any other value is the handle. clearCaches does not reset slots, so a holder has to null them
// when getCacheGeneration changes, or it keeps handles of a closed engine.
void* UIUtils::loadIconTexture(const std::string& name, void*& slot, const std::string& group, int mipmaps) {
  // Checked before the next line, which would hand the failure marker out as a handle.
  if (slot == kIconFailed) return nullptr;
  if (slot) return slot;
  // Before OGRE is up the slot stays null, so a later call tries again.
  if (!Ogre::TextureManager::getSingletonPtr()) return nullptr;
  try {
    Ogre::TexturePtr texture;
    {
      const FileManager::ScopedQuietOgreLog quiet(true);
      texture = Ogre::TextureManager::getSingleton().load(name, group, Ogre::TEX_TYPE_2D, mipmaps, 1.0f,
                                                          Ogre::PF_UNKNOWN, false);
      texture->load();
    }
    slot = handleOf(texture);
    return slot;
  } catch (const std::exception& error) {
    const std::string line = "UIUtils: failed to load texture " + name + ": " + error.what();
    if (auto* log = Ogre::LogManager::getSingletonPtr()) {
      log->logMessage(line, Ogre::LML_NORMAL);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Marks the slot, so that a missing icon is tried and logged once and not on each call.
    slot = kIconFailed;
    return nullptr;
  }
}

int UIUtils::getImagesDrawn() { return imagesDrawn; }

int UIUtils::getTexturesCreated() { return texturesCreated; }

std::uint64_t UIUtils::getCacheGeneration() { return cacheGeneration; }

bool UIUtils::blockIconGroupReady() {
  // Generations start at 1.
  static std::uint64_t registeredIn = 0;
  static bool ready = false;
  // Registers once per generation and remembers the answer, a failure included, until the caches
  // are next cleared.
  if (registeredIn != cacheGeneration) {
    registeredIn = cacheGeneration;
    ready = FileManager::registerMediaSubfolderGroup("blockIcons", "BlockIcons", false);
    // The group, and icons loaded from it, go with this engine's OGRE root.
    watchEngineClose();
  }
  return ready;
}

// Forgets handles and pictures but destroys no texture. A call while the engine still lives
// therefore leaves the textures in OGRE, where createRoundRectTexture finds them again by name.
void UIUtils::clearCaches() {
  textureCache.clear();
  textureImageCache.clear();
  closeActionRegistered = false;
  ++cacheGeneration;
}

}  // namespace Zorvane3D
