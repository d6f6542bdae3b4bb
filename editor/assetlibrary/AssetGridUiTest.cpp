// The grid helpers in ImGui frames of the test's own, with what they draw
// read back from ImGui's text log and the window's draw list.
#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/shell/EditorSettings.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/ui2d/ImGuiFrames.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/account/AccountTestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Gives each test its own OGRE, ImGui context and home folder. A test draws through frame(),
// compares the text it returns, and can then ask drewColour() about the same window.
class AssetGridUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings and session are singletons that outlive a test, so both are dropped before and
    // after it; otherwise one test's sign-in or "showStorageUsage" would reach the next.
    EditorSettings::getInstance().dropCache();
    AuthenticationManager::getInstance().dropSession();
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the environment still points into the
    // temporary home.
    AuthenticationManager::getInstance().dropSession();
    EditorSettings::getInstance().dropCache();
  }

  // One frame with `body` drawn in a window of the given width; the text
  // the frame drew, one line per item.
  std::string frame(const std::function<void()>& body, float width = 400) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, 300));
    ImGui::Begin("Grid", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::LogToBuffer();
    body();
    // Copied before LogFinish, which clears the buffer.
    std::string text = ImGui::GetCurrentContext()->LogBuffer.c_str();
    ImGui::LogFinish();
    // Taken before End, while this is still the current window. ImGui keeps the window between
    // frames, so its draw list can be read after Render until the next frame rebuilds it.
    window = ImGui::GetCurrentWindow();
    ImGui::End();
    ImGui::Render();
    return text;
  }
  // Whether any vertex of the window's last draw list has the colour.
  bool drewColour(ImU32 colour) const {
    // Compares the packed colour exactly. At least one frame() must have run, since the window
    // pointer is null until then.
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
      if (vertex.col == colour) return true;
    }
    return false;
  }
  static std::shared_ptr<AssetCatalog> catalogUsing(float used, float quota, bool unlimited = false) {
    auto catalog = std::make_shared<AssetCatalog>(AssetCatalog::texturesConfig());
    // The storage fields are written directly, so a case chooses its usage and quota without a
    // reply from the service.
    catalog->hasStorageInfo = true;
    catalog->storageUsedMb = used;
    catalog->storageQuotaMb = quota;
    catalog->storageUnlimited = unlimited;
    return catalog;
  }

  // Members are built in this order: the folder has to exist before the variables that point into
  // it, and those are set before OGRE and ImGui start.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  HeadlessOgre ogre;
  ImGuiContextScope imgui{ImVec2(800, 600)};
  ImGuiWindow* window = nullptr;
};

// These repeat the colours in drawStorageBar, packed as ImGui stores them in vertices; a change
// there has to be made here too.
const ImU32 kOrange = ImGui::ColorConvertFloat4ToU32(ImVec4(0.9f, 0.6f, 0.1f, 1.0f));
const ImU32 kRed = ImGui::ColorConvertFloat4ToU32(ImVec4(0.85f, 0.2f, 0.2f, 1.0f));
const ImU32 kGreen = ImGui::ColorConvertFloat4ToU32(ImVec4(0.2f, 0.7f, 0.3f, 1.0f));

TEST_F(AssetGridUiTest, aRegionNarrowerThanACellHasOneColumn) {
  struct Case {
    float width;
    int columns;
  };
  // The default style: 14 px scroll bar, 4 px frame padding; a cell of 96
  // with padding 2 and spacing 5 takes 96 + 2 * (2 + 4 + 5) = 118 px.
  const Case cases[] = {{50, 1}, {150, 1}, {400, 3}, {800, 6}};
  // The window's default padding of 8 px a side comes off as well: 400 - 16 - 14 = 370, and 370 /
  // 118 leaves 3 whole columns. At 50 px not even one fits, so the minimum applies.
  for (const Case& entry : cases) {
    int columns = 0;
    frame([&] { columns = AssetGridUi::computeColumns(96, 2, 5); }, entry.width);
    EXPECT_EQ(columns, entry.columns) << entry.width;
  }
}

TEST_F(AssetGridUiTest, shortLabelsNeverSplitACharacter) {
  // One character of two bytes, so that byte limits can fall in its middle.
  const std::string e = "\xC3\xA9";
  struct Case {
    std::string label;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"abcdefghijklmno", 12, "abcdefghij.."},
      {"abcdefghijkl", 12, "abcdefghijkl"},
      {"a" + e + e + e + e + e + e + e, 12, "a" + e + e + e + e + ".."},
      {e + e + e + e + e + e + e, 12, e + e + e + e + e + ".."},
      {"abc", 2, ".."},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(AssetGridUi::truncatedLabel(entry.label, entry.limit), entry.expected) << entry.label;
  }
  // The label has 15 bytes and 10 may stay, but byte 10 is the second half of a character. The cut
  // moves back to 9, and the dots make 11.
  EXPECT_EQ(AssetGridUi::truncatedLabel("a" + e + e + e + e + e + e + e, 12).size(), 11u);
}

TEST_F(AssetGridUiTest, theSearchFilterIgnoresAsciiCase) {
  const std::vector<std::string> items{"Tree.png", "street.PNG", "rock.png", "", "TR"};
  // "street.PNG" matches from its second letter; "TR" is shorter than the query and is passed
  // over.
  EXPECT_THAT(AssetGridUi::filterBySearch(items, "TREE"), ElementsAre("Tree.png", "street.PNG"));
  EXPECT_THAT(AssetGridUi::filterBySearch(items, ""), ElementsAre("Tree.png", "street.PNG", "rock.png", "", "TR"));
  EXPECT_THAT(AssetGridUi::filterBySearch(items, "zzz"), IsEmpty());
  EXPECT_THAT(AssetGridUi::filterBySearch({"\xC3\x89t\xC3\xA9"}, "\xC3\xA9"), ElementsAre("\xC3\x89t\xC3\xA9"))
      << "other bytes compare as they are";
}

TEST_F(AssetGridUiTest, wrappedLabelsKeepWordsWholeAndShortenTheLastLine) {
  // The default font is 7 px a character.
  struct Case {
    std::string label;
    float width;
    int lines;
    std::string drawn;
  };
  const Case cases[] = {
      {"big red tree", 56, 2, "big red\ntree"},
      {"  big   red  ", 56, 2, "big red"},
      {"enormouslylongword", 56, 2, "enormouslylongword"},
      {"a enormouslylongword", 56, 2, "a\nenormouslylongword"},
      {"one two three four five", 56, 2, "one two\nthree.."},
      {"aa bbbbbbbbbbbbbbbbbbbbbb cc", 56, 2, "aa\nbbbbbb.."},
      {"one two three", 10, 1, ".."},
      {"   ", 56, 2, ""},
  };
  // At 56 px a line holds 8 characters, so the long row of b's keeps 6 and the dots. At 10 px even
  // the dots are too wide: the line is emptied and they are drawn anyway.
  for (const Case& entry : cases) {
    const std::string drawn = frame([&] { AssetGridUi::drawWrappedLabel(entry.label, entry.width, entry.lines); });
    EXPECT_EQ(drawn, entry.drawn) << entry.label;
  }
}

TEST_F(AssetGridUiTest, wrappedLinesAreCentredWhenNarrower) {
  float firstX = -1;
  float secondX = -1;
  frame([&] {
    const float startX = ImGui::GetCursorScreenPos().x;
    AssetGridUi::drawWrappedLabel("ab enormouslylongword", 70, 2);
    // Each glyph has four vertices, and the label draws 2 + 18 glyphs. Counting back from the end,
    // "ab" starts 20 glyphs and the long word 18 glyphs before it. This is read inside the body,
    // while the label is the last thing drawn.
    const ImDrawList& list = *ImGui::GetWindowDrawList();
    // Glyph quads in drawing order: the first line's, then the second's.
    firstX = list.VtxBuffer[list.VtxBuffer.Size - 4 * 20].pos.x - startX;
    secondX = list.VtxBuffer[list.VtxBuffer.Size - 4 * 18].pos.x - startX;
  });
  EXPECT_NEAR(firstX, (70 - 14) * 0.5f, 1.5f) << "'ab' is 14 px wide";
  EXPECT_NEAR(secondX, 0.0f, 1.5f) << "a line wider than the cell gets no offset";
}

TEST_F(AssetGridUiTest, theStorageLineShowsFromEightyPercentWithTheSettingOff) {
  // Without a session nothing is drawn, and the cases that expect empty text would pass for the
  // wrong reason.
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "u1");
  struct Case {
    float used, quota;
    std::string drawn;
    ImU32 colour;
  };
  const Case cases[] = {
      {8.5f, 10, "Total storage used: 8.5 MB of 10 MB\n85%", kOrange},
      {5, 10, "", 0},
      {12, 10, "Total storage used: 12.0 MB of 10 MB\n100%", kRed},
      {5, 0, "", 0},
  };
  for (const Case& entry : cases) {
    auto catalog = catalogUsing(entry.used, entry.quota);
    const std::string drawn = frame([&] { AssetGridUi::drawStorageBar(*catalog, 14); });
    EXPECT_EQ(drawn, entry.drawn) << entry.used << " of " << entry.quota;
    // Zero marks the cases that draw nothing and so have no colour to look for.
    if (entry.colour != 0) {
      EXPECT_TRUE(drewColour(entry.colour)) << entry.used << " of " << entry.quota;
    }
  }
}

TEST_F(AssetGridUiTest, theSettingShowsEveryStorageLine) {
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "u1");
  auto unlimited = catalogUsing(3, 0, true);
  // The setting is still off here, and an unlimited account has no 80 % mark that could bring the
  // line up without it.
  EXPECT_EQ(frame([&] { AssetGridUi::drawStorageBar(*unlimited, 14); }), "");
  EditorSettings::getInstance().setBool("showStorageUsage", true);
  EXPECT_EQ(frame([&] { AssetGridUi::drawStorageBar(*unlimited, 14); }),
            "Total storage used: 3.0 MB (unlimited)");
  auto half = catalogUsing(5, 10);
  EXPECT_EQ(frame([&] { AssetGridUi::drawStorageBar(*half, 14); }), "Total storage used: 5.0 MB of 10 MB\n50%");
  EXPECT_TRUE(drewColour(kGreen));
  // No usage at all still draws the line and an empty bar, unlike a quota of zero.
  auto none = catalogUsing(0, 10);
  EXPECT_EQ(frame([&] { AssetGridUi::drawStorageBar(*none, 14); }), "Total storage used: 0.0 MB of 10 MB\n0%");

  AuthenticationManager::getInstance().dropSession();
  // At 120 % the line would show whatever the setting, so its absence can only come from the
  // missing session and, further down, from the missing storage information.
  auto full = catalogUsing(12, 10);
  EXPECT_EQ(frame([&] { AssetGridUi::drawStorageBar(*full, 14); }), "") << "signed out";
  full->hasStorageInfo = false;
  signInThroughBrowser(AuthenticationManager::getInstance(), "tok", "u1");
  EXPECT_EQ(frame([&] { AssetGridUi::drawStorageBar(*full, 14); }), "") << "no storage block";
}

TEST_F(AssetGridUiTest, aSwatchShowsOnlyAHexadecimalColourOfAnEngine) {
  Zorvane3DEngine engine("ZrvAssetGridTests");
  const ImU32 black = IM_COL32(0, 0, 0, 255);
  const ImU32 orange = IM_COL32(255, 128, 0, 255);
  struct Case {
    Zorvane3DEngine* engine;
    const char* text;
    ImU32 colour;
  };
  const Case cases[] = {
      {&engine, "0xFF8000", orange},
      {&engine, "0XFF8000", orange},
      {&engine, "#FF8000", black},
      {&engine, "orange", black},
      {nullptr, "0xFF8000", black},
  };
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  // The last case has a valid colour text, so its black comes from the null engine alone.
  for (const Case& entry : cases) {
    tracker.arm();
    frame([&] { AssetGridUi::drawColorSwatch(entry.engine, entry.text, 20); });
    tracker.armed = false;
    EXPECT_TRUE(drewColour(entry.colour)) << entry.text;
    // The opposite colour must be absent too, so a case cannot pass just because some other vertex
    // has the expected one.
    EXPECT_FALSE(drewColour(entry.colour == black ? orange : black)) << entry.text;
    // The button, 20 px and the frame padding on each side.
    const ImGuiID id = window->GetID("##ColorSwatch");
    bool found = false;
    for (const auto& record : tracker.getRecords()) {
      if (record.id != id) continue;
      found = true;
      // The default frame padding is 4 px across and 3 px down: 20 + 2 * 4 = 28 wide and 20 + 2 *
      // 3 = 26 high.
      EXPECT_EQ(record.rectMax.x - record.rectMin.x, 28.0f);
      EXPECT_EQ(record.rectMax.y - record.rectMin.y, 26.0f);
    }
    EXPECT_TRUE(found) << entry.text;
  }
  tracker.arm();
  tracker.armed = false;
}

}  // namespace
