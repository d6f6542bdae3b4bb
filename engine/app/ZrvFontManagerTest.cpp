/*
 * Runs the font manager against real font files and reads the outcome back from OGRE's log, the
 * family list and the glyphs in ImGui's atlas. A test first copies the fonts it wants into a
 * temporary folder and registers that folder with OGRE, then calls a load method, then looks fonts
 * up with getFont. Which files are left out is what separates most cases: a missing script or
 * symbol font costs only its glyphs, while a missing base font leaves ImGui's own.
 */
#include "engine/app/ZrvFontManager.h"

#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"

#include <OgreImGuiOverlay.h>
#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// These are absolute paths to fonts installed on the machine that runs the tests. copy_file throws
// when its source does not exist, so a font that is not installed fails the tests that use it
// instead of passing for an optional one.
const std::filesystem::path kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";
const std::filesystem::path kHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
const std::filesystem::path kArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
const std::filesystem::path kSymbols = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::filesystem::path kMoreSymbols = "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf";

// A folder of font files in the resource group "General", and the ImGui
// context that OGRE's overlay owns.
class FontManagerTest : public ::testing::Test {
 protected:
  // The files are copied before the location is added because OGRE indexes a folder's contents at
  // that moment. Each keeps its bare file name, which is the name the log lines quote.
  void useFonts(std::initializer_list<std::filesystem::path> files) {
    for (const auto& file : files) std::filesystem::copy_file(file, folder / file.filename());
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General");
  }

  ZrvFontManager& fonts = ZrvFontManager::getInstance();
  // Members are built in this order and destroyed in reverse: OGRE must be running before the
  // overlay is made and must still be there when the overlay goes. The manager above is only a
  // reference to the process's one, so it outlives each test.
  HeadlessOgre ogre;
  Ogre::ImGuiOverlay overlay;
  TempDir folder;
};

}  // namespace

TEST_F(FontManagerTest, robotoComesInFourSizesWithHebrewArabicAndSymbolsMerged) {
  useFonts({kRoboto, kHebrew, kArabic, kSymbols});
  fonts.loadFontsFromResources();
  EXPECT_TRUE(ogre.log().contains("Loaded base font: Roboto-Medium.ttf ("));
  EXPECT_TRUE(ogre.log().contains("Loading 4 font sizes..."));
  EXPECT_TRUE(ogre.log().contains("Font loading complete: 4 sizes loaded (with Hebrew, Arabic support)"));
  // The merged Hebrew, Arabic and symbol files add glyphs to Roboto and do not appear as families
  // of their own.
  EXPECT_EQ(fonts.getAvailableFonts(), std::vector<std::string>{"Roboto"});

  // Pairs of size asked for and size returned. The lookup takes the smallest loaded size that is
  // not below the request, so 20 gives 32 although 16 is nearer; above the largest, 100 and 200
  // both give 64.
  const std::pair<float, float> lookups[] = {{16, 16}, {20, 32}, {24, 32}, {100, 64}, {200, 64}, {4, 8}, {8, 8}};
  for (const auto& [asked, size] : lookups) {
    ImFont* font = fonts.getFont("Roboto", asked);
    ASSERT_NE(font, nullptr) << asked;
    EXPECT_FLOAT_EQ(font->FontSize, size) << asked;
  }
  EXPECT_EQ(ImGui::GetIO().FontDefault, fonts.getFont("Roboto", 16));
  // For an unknown family the requested 64 is ignored and the 16 pixel default comes back.
  EXPECT_EQ(fonts.getFont("NoSuchFamily", 64), fonts.getFont("Roboto", 16)) << "the default font";

  ImFont* font = fonts.getFont("Roboto", 32);
  // One sample for each merged source: a Latin letter, Hebrew alef, Arabic alef, then symbols and
  // an arrow. FindGlyphNoFallback returns null for a missing glyph, where FindGlyph would hand
  // back the fallback and hide the gap.
  for (ImWchar glyph : {ImWchar('A'), ImWchar(0x05D0), ImWchar(0x0627), ImWchar(0x25B6), ImWchar(0x25A0),
                        ImWchar(0x2630), ImWchar(0x2192)}) {
    EXPECT_NE(font->FindGlyphNoFallback(glyph), nullptr) << std::hex << glyph;
  }
  EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
}

TEST_F(FontManagerTest, theRewindSignAloneComesFromNotoSansSymbols2) {
  useFonts({kRoboto, kSymbols, kMoreSymbols});
  fonts.loadFontsFromResources();
  EXPECT_TRUE(ogre.log().contains("Loaded symbol font: NotoSansSymbols2-Regular.ttf ("));
  // Glyphs are merged into each size separately, so each one is checked.
  for (float size : ZrvFontManager::getStandardSizes()) {
    ImFont* font = fonts.getFont("Roboto", size);
    for (ImWchar glyph : {ImWchar(0x23EA), ImWchar(0x25B6), ImWchar(0x25A0), ImWchar(0x275A), ImWchar(0x2630)}) {
      EXPECT_NE(font->FindGlyphNoFallback(glyph), nullptr) << size << " " << std::hex << glyph;
    }
    // Its neighbour, in that file too, is left out: the atlas stays small.
    EXPECT_EQ(font->FindGlyphNoFallback(0x23E9), nullptr) << size;
  }
}

TEST_F(FontManagerTest, withoutNotoSansSymbols2TheRewindSignIsMissingAndThatIsLogged) {
  useFonts({kRoboto, kSymbols});
  fonts.loadFontsFromResources();
  EXPECT_TRUE(ogre.log().contains("symbol font not found (optional): NotoSansSymbols2-Regular.ttf"));
  EXPECT_TRUE(ogre.log().contains("Font loading complete: 4 sizes loaded"));
  ImFont* font = fonts.getFont("Roboto", 16);
  // Only the sign that needs the absent file is lost; the triangle below still comes from DejaVu
  // Sans.
  EXPECT_EQ(font->FindGlyphNoFallback(0x23EA), nullptr);
  EXPECT_NE(font->FindGlyphNoFallback(0x25B6), nullptr);
}

TEST_F(FontManagerTest, missingScriptsAreOptional) {
  useFonts({kRoboto});
  fonts.loadFontsFromResources();
  EXPECT_TRUE(ogre.log().contains("Hebrew font not found (optional): NotoSansHebrew-Regular.ttf"));
  EXPECT_TRUE(ogre.log().contains("Arabic font not found (optional): NotoSansArabic-Regular.ttf"));
  EXPECT_TRUE(ogre.log().contains("Font loading complete: 4 sizes loaded"));
  // The closing words of the script list must be absent altogether, since no script was merged.
  EXPECT_FALSE(ogre.log().contains("support)"));
  EXPECT_EQ(fonts.getFont("Roboto", 24)->FontSize, 32.0f);
}

TEST_F(FontManagerTest, onlyArabicBesideTheBaseSaysSo) {
  useFonts({kRoboto, kArabic});
  fonts.loadFontsFromResources();
  EXPECT_TRUE(ogre.log().contains("Font loading complete: 4 sizes loaded (with Arabic support)"));
}

// No folder is registered here, so the base font cannot be found.
TEST_F(FontManagerTest, withoutTheBaseFontImGuisOwnFontStandsIn) {
  fonts.loadFontsFromResources();
  EXPECT_TRUE(ogre.log().contains("Base font not found: Roboto-Medium.ttf - "));
  EXPECT_TRUE(ogre.log().contains("WARNING: Could not load base TTF font - using default ImGui font"));
  fonts.configureDefaultFont();
  // The built-in font is not listed as a family, yet getFont below still returns it, at 16
  // although 32 is asked for.
  EXPECT_TRUE(fonts.getAvailableFonts().empty());
  ImFont* font = fonts.getFont("Roboto", 32);
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(font->FontSize, 16.0f);
  // Loading and configureDefaultFont have both run by now, and the atlas must still hold a single
  // font.
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1);
}

TEST_F(FontManagerTest, furtherFamiliesComeFromTheirFilesAndMissingOnesAreSkipped) {
  std::filesystem::create_directories(folder / "fonts");
  std::filesystem::copy_file(kRoboto, folder / "fonts" / "Roboto-Medium.ttf");
  std::filesystem::copy_file(kHebrew, folder / "fonts" / "NotoSansHebrew-Regular.ttf");
  // The last argument makes the location recursive; without it OGRE would not index the files in
  // the "fonts" subfolder.
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General",
                                                                 true);
  // The default is set before the further families load, which lets the last check show that they
  // do not replace it.
  fonts.configureDefaultFont();
  fonts.loadCustomFonts("");
  EXPECT_TRUE(ogre.log().contains("Font file not found: fonts/NotoSans-Regular.ttf"));
  EXPECT_TRUE(ogre.log().contains("Font file not found: fonts/Arial.ttf"));
  EXPECT_TRUE(ogre.log().contains("Loaded font: Roboto from "));
  EXPECT_TRUE(ogre.log().contains("Custom fonts loaded from: fonts/"));
  // Vectors compare in order, so NotoSansHebrew has to be listed before Roboto.
  EXPECT_EQ(fonts.getAvailableFonts(), (std::vector<std::string>{"NotoSansHebrew", "Roboto"}));
  EXPECT_FLOAT_EQ(fonts.getFont("Roboto", 24)->FontSize, 32.0f);
  EXPECT_FLOAT_EQ(fonts.getFont("Verdana", 24)->FontSize, 16.0f) << "the default stays the built-in font";
}

TEST_F(FontManagerTest, mobileLayoutsGetOneEnlargedFont) {
  useFonts({kRoboto});
  fonts.loadFontsFromResources();
  // Called after a normal load to show that the families loaded before are dropped: the list is
  // empty afterwards, and asking for Roboto gives the enlarged default.
  fonts.configureMobileFonts();
  EXPECT_TRUE(ogre.log().contains("Mobile fonts: Configured default font at 19.500000px"));
  EXPECT_TRUE(fonts.getAvailableFonts().empty());
  // Scale is ImGui's drawing factor, kept apart from FontSize.
  EXPECT_FLOAT_EQ(fonts.getFont("Roboto", 16)->Scale, 1.5f);
}
