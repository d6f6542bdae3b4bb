#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cimg_library {
template <typename T>
struct CImg;
}

namespace Zorvane3D {

// Interleaves the first four planes of a width x height image (each plane
// width x height bytes) into RGBA bytes, pixel by pixel in row order; empty
// for a size of 0 or less.
std::vector<unsigned char> convert_to_rgba(const unsigned char* planes, int width, int height);

// The bitmap textures behind the block editor's look, and small icon
// textures. The look is one soft, shaded rectangle with rounded corners and a
// thin border, drawn in memory at 256 x 256 for a fill colour, a border
// colour and a brightness; callers cut pieces out of it and each piece
// becomes an engine texture that ImGui draws by its resource handle.
//
// Shaded images are drawn once per colour pair and brightness, textures
// created once per name, colour pair and brightness. The caches belong to
// the engine that made the textures: they are emptied when it closes (the
// generation then moves on, so holders of handles know to ask again).
// Main thread only.
class UIUtils {
 public:
  using Image = cimg_library::CImg<unsigned char>;

  UIUtils() = delete;

  // The texture of the crop (x0, y0)-(x1, y1), corners included, of the
  // shaded image, stretched to power-of-two sides and flipped as asked;
  // `width` and `height` take no part. Errors of encoding or texture
  // creation propagate and cache nothing.
  static void* createRoundRectTexture(const std::string& name, const ImVec4& fillColor, const ImVec4& borderColor,
                                      int x0, int y0, int x1, int y1, int width, int height, bool flipVertical,
                                      bool flipHorizontal, float brightness);
  // A copy of the 256 x 256 shaded image (the cache keeps its own).
  static Image createRoundRectTextureImage(const ImVec4& fillColor, const ImVec4& borderColor, float brightness);
  // Sets every pixel inside the rounded rectangle (outside with `invert`)
  // to (r, g, b, a); with `averageAlpha` an affected pixel keeps its colour
  // and its alpha becomes the mean of its green, blue and alpha.
  static void drawRoundRect(Image& image, int x, int y, int w, int h, int radius, int r, int g, int b, int a,
                            bool invert, bool averageAlpha);
  // A ring of `thickness` along the rounded rectangle, copied where its
  // alpha is above `alphaThreshold`; what falls outside `image` is left out.
  static void drawRoundRectOutline(Image& image, int x, int y, int w, int h, int radius, int thickness, int r, int g,
                                   int b, int a, int alphaThreshold);
  // Copies each source pixel whose alpha is above `alphaThreshold` to
  // (x + column, y + row) of `destination`, inside it only.
  static void copyImageWithAlphaThreshold(const Image& source, Image& destination, int x, int y, int alphaThreshold);
  static unsigned char toUChar(float value);
  static std::uint32_t colorToHash(const ImVec4& color);
  // A texture named `name` in the default group from encoded image bytes.
  static void* generateMaterialFromImage(const std::string& name, std::vector<unsigned char>& encoded,
                                         const std::string& format, int mipmaps);
  // The texture `name` of `group`, loaded once into the caller's slot. A
  // failed load is logged once and remembered in the slot: null at once
  // from then on.
  // Without a render system (headless) nothing is loaded and nothing is
  // remembered.
  static void* loadIconTexture(const std::string& name, void*& slot, const std::string& group, int mipmaps);
  // Whether the media group "BlockIcons" (the media subfolder "blockIcons")
  // exists, registered once per engine: the group goes with the engine's
  // OGRE root, as the caches do.
  static bool blockIconGroupReady();

  // How many shaded images were drawn and textures created since the
  // process began.
  static int getImagesDrawn();
  static int getTexturesCreated();
  // Moves on each time the caches are emptied.
  static std::uint64_t getCacheGeneration();
  // Empties the caches; the engine's close does it.
  static void clearCaches();
};

}  // namespace Zorvane3D
