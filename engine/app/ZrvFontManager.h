#pragma once

#include <map>
#include <string>
#include <vector>

struct ImFont;

namespace Zorvane3D {

// The fonts of ImGui's one atlas. Loads the family "Roboto" from OGRE's
// resources at four pixel sizes, with Hebrew, Arabic and symbol glyphs
// merged in when their files are there, and answers lookups by family and
// size with the nearest size at or above the one asked for. One per
// process; main thread only, like ImGui.
class ZrvFontManager {
 public:
  static ZrvFontManager& getInstance();
  // 8, 16, 32 and 64 pixels.
  static const std::vector<float>& getStandardSizes();

  ZrvFontManager(const ZrvFontManager&) = delete;
  ZrvFontManager& operator=(const ZrvFontManager&) = delete;

  // Rebuilds the atlas with "Roboto" from the default resource group;
  // leaves everything as it was when the base font file cannot be read.
  void loadFontsFromResources();
  // Replaces every font with ImGui's built-in font at 16 px.
  void configureDefaultFont();
  // The font of exactly `size`, else the smallest larger one, else the
  // largest; the default font for a family that is not loaded.
  ImFont* getFont(const std::string& name, float size) const;
  // Loaded family names, in ascending order.
  std::vector<std::string> getAvailableFonts() const;
  // Adds a family from a font file in the locations of the resource group
  // "General"; does not build the atlas.
  bool loadFont(const std::string& name, const std::string& file, const std::vector<float>& sizes);
  // Loads six further families from `folder` ("fonts/" when empty).
  void loadCustomFonts(const std::string& folder);
  // Replaces every font with one enlarged built-in font for mobile layouts.
  void configureMobileFonts();

 private:
  ZrvFontManager() = default;

  void resetAtlas();
  void useAsDefault(ImFont* font);

  ImFont* defaultFont = nullptr;
  ImFont* builtinFont = nullptr;
  std::map<std::string, std::map<float, ImFont*>> fonts;
  // The atlas reads the TTF bytes in place: they stay for the manager's life.
  std::vector<char> baseFontData;
  std::vector<char> hebrewFontData;
  std::vector<char> arabicFontData;
  std::vector<char> symbolFontData;
  std::vector<char> moreSymbolsFontData;
};

}  // namespace Zorvane3D
