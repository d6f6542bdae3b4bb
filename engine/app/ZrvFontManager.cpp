/*
 * Fills ImGui's font atlas and keeps a table from family and pixel size to the fonts in it. The
 * configure methods set up ImGui's built-in font without any file; loadFontsFromResources replaces
 * it with Roboto once Ogre::Root and an ImGui context exist. All three go through resetAtlas,
 * which empties atlas and table, so loadFont and loadCustomFonts, which only add, have to run
 * after them. getFont reads the table and loads nothing.
 */
#include "engine/app/ZrvFontManager.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <imgui.h>

#include <cstdio>
#include <fstream>

namespace Zorvane3D {

namespace {

constexpr const char* kBaseFontFile = "Roboto-Medium.ttf";
constexpr const char* kHebrewFontFile = "NotoSansHebrew-Regular.ttf";
constexpr const char* kArabicFontFile = "NotoSansArabic-Regular.ttf";
// The panels draw symbols such as ▶ ■ ☰ that Roboto does not carry.
constexpr const char* kSymbolFontFile = "DejaVuSans.ttf";
// The few symbols DejaVu Sans lacks, such as the rewind sign ⏪.
constexpr const char* kMoreSymbolsFontFile = "NotoSansSymbols2-Regular.ttf";
constexpr const char* kBaseFamily = "Roboto";
constexpr int kFontAtlasWidth = 4096;

// Glyph ranges are pairs of first and last code point, both included, ended by a single 0. ImGui
// keeps the pointer instead of copying the array, so the ranges must stay at namespace scope.
const ImWchar kBaseGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000,
                                    0x206F, 0x20A0, 0x20CF, 0x2100, 0x214F, 0};
const ImWchar kHebrewGlyphRanges[] = {0x0590, 0x05FF, 0};
const ImWchar kArabicGlyphRanges[] = {0x0600, 0x06FF, 0xFE70, 0xFEFF, 0};
// Arrows, technical symbols, geometric shapes, miscellaneous symbols and
// dingbats.
const ImWchar kSymbolGlyphRanges[] = {0x2190, 0x21FF, 0x2300, 0x23FF, 0x25A0, 0x25FF,
                                      0x2600, 0x26FF, 0x2700, 0x27BF, 0};
// Only what is drawn from it, to keep the atlas small.
const ImWchar kMoreSymbolsGlyphRanges[] = {0x23EA, 0x23EA, 0};
// For loadFont, which takes a whole family from one file without merging; code points that the
// file lacks are left out by ImGui.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x024F, 0x0590, 0x05FF, 0x0600, 0x06FF, 0x0370, 0x03FF,
                                0x0400, 0x04FF, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100, 0x214F, 0};

// `family` becomes the key for getFont; `file` is appended to the folder given to loadCustomFonts.
struct CustomFont {
  const char* family;
  const char* file;
};
constexpr CustomFont kCustomFonts[] = {
    {"NotoSans", "NotoSans-Regular.ttf"}, {"NotoSansHebrew", "NotoSansHebrew-Regular.ttf"},
    {"Roboto", "Roboto-Medium.ttf"},      {"Arial", "Arial.ttf"},
    {"Verdana", "Verdana.ttf"},           {"DroidSans", "DroidSans.ttf"},
};

void logFont(const std::string& line) { ZrvLog::message("ZrvFontManager: " + line); }

// Reads a whole file of the default resource group; false when OGRE cannot
// find or open it (the message is left in `problem`).
bool readResource(const std::string& file, std::vector<char>& data, std::string& problem) {
  // `problem` is set only when OGRE throws. A null stream or an empty file also gives false but
  // leaves the text untouched, so callers have to clear it between files.
  try {
    Ogre::DataStreamPtr stream = Ogre::Root::openFileStream(file);
    if (!stream) return false;
    data.resize(stream->size());
    const size_t read = data.empty() ? 0 : stream->read(data.data(), data.size());
    // Cut down to what was really read, so that the size passed on to ImGui never covers bytes the
    // stream did not deliver.
    data.resize(read);
    stream->close();
    return !data.empty();
  } catch (const Ogre::Exception& error) {
    data.clear();
    problem = error.getDescription();
    return false;
  }
}

// With `merge` set, ImGui adds the glyphs to the font added last instead of starting a new one.
// The atlas must not own the data: the bytes belong to the manager's vectors, and ImGui would
// otherwise free them itself.
ImFontConfig ttfConfig(float size, bool merge) {
  ImFontConfig config;
  config.SizePixels = size;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  config.MergeMode = merge;
  config.FontDataOwnedByAtlas = false;
  return config;
}

}  // namespace

ZrvFontManager& ZrvFontManager::getInstance() {
  static ZrvFontManager instance;
  return instance;
}

const std::vector<float>& ZrvFontManager::getStandardSizes() {
  static const std::vector<float> sizes = {8.0f, 16.0f, 32.0f, 64.0f};
  return sizes;
}

// Clearing the atlas destroys its ImFont objects, so the table and both font pointers are emptied
// with it. Pointers that callers got from getFont earlier are invalid afterwards and have to be
// fetched again.
void ZrvFontManager::resetAtlas() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  fonts.clear();
  defaultFont = nullptr;
  builtinFont = nullptr;
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas->TexDesiredWidth = kFontAtlasWidth;
}

// Sets the fallback of getFont and the font ImGui draws with when none is pushed, so that the two
// agree.
void ZrvFontManager::useAsDefault(ImFont* font) {
  defaultFont = font;
  ImGui::GetIO().FontDefault = font;
}

void ZrvFontManager::loadFontsFromResources() {
  baseFontData.clear();
  hebrewFontData.clear();
  arabicFontData.clear();
  symbolFontData.clear();
  moreSymbolsFontData.clear();
  // Reading the files goes through Ogre::Root, and the atlas is reached through the current ImGui
  // context, so both are checked before anything is loaded.
  if (!Ogre::Root::getSingletonPtr()) {
    logFont("WARNING: Ogre::Root not available for font loading");
    return;
  }
  if (!ImGui::GetCurrentContext()) {
    logFont("WARNING: no ImGui context for font loading");
    return;
  }

  std::string problem;
  if (readResource(kBaseFontFile, baseFontData, problem)) {
    logFont(std::string("Loaded base font: ") + kBaseFontFile + " (" + std::to_string(baseFontData.size()) + " bytes)");
  } else if (!problem.empty()) {
    logFont(std::string("Base font not found: ") + kBaseFontFile + " - " + problem);
  }
  // Also catches the cases that left no message, such as an empty file. Without Roboto there is
  // nothing to merge the other scripts into, so they are not even tried.
  if (baseFontData.empty()) {
    logFont("WARNING: Could not load base TTF font - using default ImGui font");
    return;
  }

  // One optional file whose glyphs go into every Roboto size. `data` refers to a member vector,
  // because the atlas still reads the bytes after this method has returned.
  struct Merge {
    const char* script;
    const char* file;
    std::vector<char>& data;
    const ImWchar* ranges;
    bool on = false;
  };
  // The order matters: the log suffix below takes entry 0 as Hebrew and entry 1 as Arabic.
  Merge merges[] = {{"Hebrew", kHebrewFontFile, hebrewFontData, kHebrewGlyphRanges},
                    {"Arabic", kArabicFontFile, arabicFontData, kArabicGlyphRanges},
                    {"symbol", kSymbolFontFile, symbolFontData, kSymbolGlyphRanges},
                    {"symbol", kMoreSymbolsFontFile, moreSymbolsFontData, kMoreSymbolsGlyphRanges}};
  for (Merge& merge : merges) {
    problem.clear();
    merge.on = readResource(merge.file, merge.data, problem);
    if (merge.on) {
      logFont(std::string("Loaded ") + merge.script + " font: " + merge.file + " (" + std::to_string(merge.data.size()) +
          " bytes)");
    } else {
      logFont(std::string(merge.script) + " font not found (optional): " + merge.file);
    }
  }

  resetAtlas();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ImFontConfig builtin;
  builtin.SizePixels = 13.0f;
  builtin.OversampleH = 1;
  builtin.OversampleV = 1;
  builtin.PixelSnapH = false;
  // Added first, so it is entry 0 of the atlas. It is not entered in `fonts`, so no family name
  // leads to it.
  builtinFont = atlas->AddFontDefault(&builtin);

  const auto& sizes = getStandardSizes();
  logFont("Loading " + std::to_string(sizes.size()) + " font sizes...");
  int loaded = 0;
  for (float size : sizes) {
    ImFontConfig base = ttfConfig(size, false);
    ImFont* font = atlas->AddFontFromMemoryTTF(baseFontData.data(), static_cast<int>(baseFontData.size()), size,
                                               &base, kBaseGlyphRanges);
    // Skips the merges too: without a new base font they would end up in the font added before,
    // which has another size.
    if (!font) continue;
    for (Merge& merge : merges) {
      if (!merge.on) continue;
      ImFontConfig config = ttfConfig(size, true);
      // Has to follow its base font directly, since merging always targets the latest font. With
      // all four files present, each size is built from five sources, and still only one ImFont
      // goes into the table.
      atlas->AddFontFromMemoryTTF(merge.data.data(), static_cast<int>(merge.data.size()), size, &config, merge.ranges);
    }
    fonts[kBaseFamily][size] = font;
    ++loaded;
    // An exact comparison works here because 16 is one of the standard sizes, stored as the same
    // float literal.
    if (!defaultFont && size == 16.0f) useAsDefault(font);
  }

  const bool hebrew = merges[0].on;
  const bool arabic = merges[1].on;
  std::string suffix;
  if (hebrew && arabic) {
    suffix = " (with Hebrew, Arabic support)";
  } else if (hebrew) {
    suffix = " (with Hebrew support)";
  } else if (arabic) {
    suffix = " (with Arabic support)";
  }
  logFont("Font loading complete: " + std::to_string(loaded) + " sizes loaded" + suffix);

  // Reached without a default when the 16 px Roboto could not be added, even if other sizes were.
  if (!defaultFont) {
    ImFontConfig fallback;
    fallback.SizePixels = 16.0f;
    if (ImFont* font = atlas->AddFontDefault(&fallback)) {
      useAsDefault(font);
      logFont("Fallback: Using default ImGui font");
    }
  }
  // Rasterizes everything added above into one texture, so it comes after the last font.
  atlas->Build();
}

void ZrvFontManager::configureDefaultFont() {
  resetAtlas();
  ImFontConfig config;
  config.SizePixels = 16.0f;
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  if (ImFont* font = ImGui::GetIO().Fonts->AddFontDefault(&config)) useAsDefault(font);
  ImGui::GetIO().Fonts->Build();
  logFont("Default font configured - TTF fonts will be loaded after resources init");
}

void ZrvFontManager::configureMobileFonts() {
  resetAtlas();
  constexpr float kMobileSize = 19.5f;
  ImFontConfig config;
  config.SizePixels = kMobileSize;
  config.OversampleH = 2;
  config.OversampleV = 2;
  config.PixelSnapH = false;
  if (ImFont* font = ImGui::GetIO().Fonts->AddFontDefault(&config)) {
    // Scale enlarges the finished glyphs when they are drawn: 19.5 px times 1.5 shows as 29.25 px,
    // while the atlas only holds the 19.5 px glyphs.
    font->Scale = 1.5f;
    useAsDefault(font);
    logFont("Mobile fonts: Configured default font at " + Zorvane3DUtils::sixDecimals(kMobileSize) + "px");
  } else {
    logFont("Mobile fonts: Failed to configure font");
  }
}

ImFont* ZrvFontManager::getFont(const std::string& name, float size) const {
  if (auto family = fonts.find(name); family != fonts.end() && !family->second.empty()) {
    const auto& bySize = family->second;
    // With sizes 8, 16, 32 and 64 loaded, 16 gives 16, 20 gives 32, and 100 finds nothing at or
    // above it and gets the largest, 64.
    if (auto atOrAbove = bySize.lower_bound(size); atOrAbove != bySize.end()) return atOrAbove->second;
    return bySize.rbegin()->second;
  }
  if (defaultFont) return defaultFont;
  // Without a default of its own the manager asks ImGui, first for its default font and then for
  // entry 0 of the atlas. GetIO needs a context, so null is returned when there is none or the
  // atlas is empty.
  if (!ImGui::GetCurrentContext()) return nullptr;
  const ImGuiIO& io = ImGui::GetIO();
  if (io.FontDefault) return io.FontDefault;
  return io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
}

std::vector<std::string> ZrvFontManager::getAvailableFonts() const {
  std::vector<std::string> names;
  for (const auto& [name, sizes] : fonts) names.push_back(name);
  return names;
}

bool ZrvFontManager::loadFont(const std::string& name, const std::string& file, const std::vector<float>& sizes) {
  try {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceExists("General", file)) {
      logFont("Font file not found: " + file);
      return false;
    }
    std::string fullPath;
    const Ogre::StringVectorPtr locations = groups.findResourceLocation("General", "*");
    // ImGui opens the file by itself and needs a real path, while OGRE only confirms that the name
    // is known. Each location is therefore tried by opening the file there, and the first that
    // works wins.
    for (const std::string& location : *locations) {
      const std::string candidate = location + "/" + file;
      if (std::ifstream(candidate, std::ios::binary).is_open()) {
        fullPath = candidate;
        break;
      }
    }
    if (fullPath.empty()) {
      logFont("Could not find full path for font: " + file);
      return false;
    }
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (float size : sizes) {
      ImFontConfig config;
      config.SizePixels = size;
      config.OversampleH = 2;
      config.OversampleV = 2;
      config.PixelSnapH = false;
      // Here ImGui reads the file into memory that the atlas owns, so no member vector has to keep
      // the bytes.
      ImFont* font = atlas->AddFontFromFileTTF(fullPath.c_str(), size, &config, kGlyphRanges);
      if (!font) continue;
      // A family and size already in the table is replaced, so getFont returns the newer font from
      // then on.
      fonts[name][size] = font;
      if (!defaultFont) useAsDefault(font);
    }
    logFont("Loaded font: " + name + " from " + fullPath);
    return true;
  } catch (const std::exception& error) {
    logFont("Failed to load font " + name + ": " + error.what());
    return false;
  }
}

void ZrvFontManager::loadCustomFonts(const std::string& folder) {
  // The file name is appended as it is, so `folder` must end with a slash: "fonts/" and
  // "Arial.ttf" give "fonts/Arial.ttf".
  const std::string base = folder.empty() ? "fonts/" : folder;
  // The result is ignored on purpose of the loop: a family whose file is missing is logged by
  // loadFont and the next one is tried. Building waits until all are added, so the texture is made
  // once.
  for (const CustomFont& font : kCustomFonts) loadFont(font.family, base + font.file, getStandardSizes());
  ImGui::GetIO().Fonts->Build();
  logFont("Custom fonts loaded from: " + base);
}

}  // namespace Zorvane3D
