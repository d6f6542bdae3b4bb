// The graphics settings dialog in the editor on screens of 1280 x 720 and
// 1920 x 1080, under real X input: FSAA 0 chosen and saved is what the
// dialog shows and what the window is made with after a restart, where the
// first start took the default of 4; Escape with one of its lists open
// closes that list alone, and a second Escape the dialog.
#include "editor/dialogs/GraphicsSettingsDialog.h"
#include "editor/shell/EditorOnScreenFixture.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "testing/FileText.h"
#include "testing/GlTestWindow.h"

#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kSettingsTitle = "Zorvane3D \xE2\x80\x94 Rendering Setup";

class GraphicsSettingsRealInputGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  // OGRE's configuration in the test's own home; the first start makes its
  // window with the program's default of 4 samples.
  void beforeStart() override {
    cacheHome.emplace("XDG_CACHE_HOME", (home / "cache").string());
    samples.emplace("ZRV_ANTI_ALIASING", "4");
  }
  std::filesystem::path configFile() const { return home / "cache" / "Zorvane3D" / "ogre.cfg"; }

  GraphicsSettingsDialog& dialog() { return *editor->allUI->graphicsSettingsDialog; }
  static ImGuiWindow* dialogWindow() { return ImGui::FindWindowByName(kSettingsTitle); }
  static bool shown() {
    const ImGuiWindow* window = dialogWindow();
    return window && window->WasActive;
  }
  static ImGuiWindow* optionsRegion() { return childRegion(kSettingsTitle, "##options"); }
  static bool listOpen() {
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->WasActive && std::string(window->Name).rfind("##Combo_", 0) == 0) return true;
    }
    return false;
  }
  // The centre of the item `label` drawn last frame inside the dialog, or
  // inside an open list, once it rests there two frames running.
  std::optional<ImVec2> settled(const std::string& label, bool inList) {
    std::optional<ImVec2> last;
    std::optional<ImVec2> now;
    const bool found = framesUntil([&] {
      last = now;
      now.reset();
      for (const auto& record : tracker.getRecords()) {
        if (record.label != label || record.lastSeenFrame != ImGui::GetFrameCount()) continue;
        const ImGuiWindow* window = ImGui::FindWindowByID(record.windowId);
        if (!window) continue;
        const bool list = std::string(window->Name).rfind("##Combo_", 0) == 0;
        if (inList ? list : window->RootWindow == dialogWindow()) {
          now = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
        }
      }
      return now && last && now->x == last->x && now->y == last->y;
    });
    return found ? now : std::nullopt;
  }
  void click(const std::string& label, bool inList = false) {
    const std::optional<ImVec2> centre = settled(label, inList);
    ASSERT_TRUE(centre) << label;
    userClickAt(*centre);
  }
  // Settings > Graphics Settings..., with the real mouse.
  void openDialog() {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel("Settings", true, centre));
    userClickAt(centre);
    ASSERT_TRUE(findSettledLabel("Graphics Settings...", true, centre));
    userClickAt(centre);
    ASSERT_TRUE(framesUntil([this] { return dialog().isShowing() && shown() && optionsRegion(); })) << "the dialog";
  }
  // The combo of an option, once the wheel has rolled it into sight.
  ZrvImguiUiTracker::UiTarget optionCombo(const std::string& name) {
    ZrvImguiUiTracker::UiTarget found;
    EXPECT_TRUE(framesUntil([&] {
      ImGuiWindow* region = optionsRegion();
      if (!region) return false;
      found = tracker.findTarget("", ImHashStr(("##" + name).c_str(), 0, region->ID), true, false);
      if (found.found && found.visible) return true;
      const ImVec2 centre = region->InnerClipRect.GetCenter();
      x.moveTo(static_cast<int>(centre.x), static_cast<int>(centre.y));
      x.click(5);
      return false;
    })) << name;
    return found;
  }
  // The options as the dialog drew them: each name followed by its value.
  static std::string optionsText() { return drawnText(optionsRegion()); }
  static float difference(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  std::optional<ScopedEnv> cacheHome;
  std::optional<ScopedEnv> samples;
};

}  // namespace

TEST_P(GraphicsSettingsRealInputGlTest, fsaaZeroChosenAndSavedGovernsTheDialogAndTheWindowAfterARestart) {
  Ogre::RenderSystem* renderSystem = editor->getRoot()->getRenderSystem();
  ASSERT_NE(renderSystem, nullptr);
  ASSERT_EQ(editor->getWindow()->getFSAA(), 4u) << "nothing saved yet: the default";
  openDialog();
  EXPECT_TRUE(framesUntil([] { return optionsText().find("FSAA4") != std::string::npos; })) << optionsText();

  const ZrvImguiUiTracker::UiTarget combo = optionCombo("FSAA");
  ASSERT_TRUE(combo.found && combo.visible);
  userClickAt(combo.center);
  ASSERT_TRUE(framesUntil([] { return listOpen(); })) << "the FSAA list";
  click("0", true);
  ASSERT_TRUE(framesUntil([renderSystem] { return renderSystem->getConfigOptions().at("FSAA").currentValue == "0"; }));
  click("OK");
  ASSERT_TRUE(framesUntil([this] { return !dialog().isShowing() && !shown(); })) << "OK";
  EXPECT_NE(readFileText(configFile()).find("\nFSAA=0\n"), std::string::npos) << readFileText(configFile());

  restart();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(editor->getWindow()->getFSAA(), 0u) << "the window is made with the saved choice";
  EXPECT_EQ(editor->getRoot()->getRenderSystem()->getConfigOptions().at("FSAA").currentValue, "0");
  EXPECT_EQ(ZrvAppContext::getInstance()->getAntiAliasing(), 0) << "the Antialiasing menu's check";
  openDialog();
  EXPECT_TRUE(framesUntil([] { return optionsText().find("FSAA0") != std::string::npos; })) << optionsText();
  EXPECT_EQ(optionsText().find("FSAA4"), std::string::npos) << optionsText();
}

TEST_P(GraphicsSettingsRealInputGlTest, escapeClosesAnOpenListFirstAndTheDialogWithASecondEscape) {
  openDialog();
  ImGuiWindow* window = dialogWindow();
  ASSERT_NE(window, nullptr);
  // The dialog's title bar, clear of its title and close button, and its
  // lower left corner, clear of every list.
  const std::vector<std::pair<unsigned, unsigned>> points{
      {static_cast<unsigned>(window->Pos.x + window->Size.x - 60), static_cast<unsigned>(window->Pos.y + 3)},
      {static_cast<unsigned>(window->Pos.x + 6), static_cast<unsigned>(window->Pos.y + window->Size.y - 6)}};
  Ogre::RenderWindow& drawn = *editor->getWindow();
  const auto pixels = [&] {
    std::vector<Ogre::ColourValue> colours;
    for (const auto& [px, py] : points) colours.push_back(GlTestWindow::pixelOf(drawn, px, py));
    return colours;
  };
  const std::vector<Ogre::ColourValue> dialogDrawn = pixels();
  const std::string before = optionsText();

  for (const char* list : {"##rs", "##FSAA"}) {
    SCOPED_TRACE(list);
    const ZrvImguiUiTracker::UiTarget combo =
        std::string(list) == "##rs" ? tracker.findTarget("", ImHashStr(list, 0, dialogWindow()->ID), true, false)
                                    : optionCombo("FSAA");
    ASSERT_TRUE(combo.found && combo.visible);
    userClickAt(combo.center);
    ASSERT_TRUE(framesUntil([] { return listOpen(); })) << "the list opens";
    x.tap("Escape");
    ASSERT_TRUE(framesUntil([this] { return inputTaken() && !listOpen(); })) << "Escape closes the list";
    frames(2);
    EXPECT_TRUE(dialog().isShowing());
    EXPECT_TRUE(shown()) << "the dialog is still drawn";
    EXPECT_EQ(optionsText(), before) << "nothing chosen";
    const std::vector<Ogre::ColourValue> now = pixels();
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_LT(difference(now[i], dialogDrawn[i]), 0.05f) << "the dialog is drawn at point " << i;
    }
  }

  x.tap("Escape");
  ASSERT_TRUE(framesUntil([this] { return !dialog().isShowing() && !shown(); })) << "the second Escape";
  frames(2);
  EXPECT_GT(difference(pixels()[0], dialogDrawn[0]), 0.1f) << "the title bar is gone with the dialog";
}

INSTANTIATE_TEST_SUITE_P(Screens, GraphicsSettingsRealInputGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);
