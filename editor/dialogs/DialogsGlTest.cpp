// The small dialogs in the editor's UI root on a whole engine at 1280 x 720
// under Xvfb, pressed through the UI item recorder and read back from the
// window's pixels.
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/Menu.h"
#include "editor/dialogs/AboutDialog.h"
#include "editor/dialogs/AddLevelDialog.h"
#include "editor/dialogs/ClearCacheDialog.h"
#include "editor/dialogs/CodeEditorPopup.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ErrorDialog.h"
#include "editor/shell/EditorSettings.h"
#include "engine/app/Common.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/AppVersion.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The dialogs over a white display, so that dimming shows in its pixels.
class DialogsGlTest : public AllUIGlTest {
 protected:
  void SetUp() override {
    AllUIGlTest::SetUp();
    if (HasFatalFailure()) return;
    engine->whiteBackdrop = true;
    frames(1);
  }
  // Once drawn in its place: a menu or a dialog opens in the frames after
  // the click that asks for it.
  void clickLabel(const std::string& label) {
    ImVec2 centre;
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  // The brightness of one pixel now, 0 to 3.
  float brightness(unsigned x, unsigned y) {
    const Ogre::ColourValue colour = GlTestWindow::pixelOf(*engine->getWindow(), x, y);
    return colour.r + colour.g + colour.b;
  }
  Ogre::ColourValue pixel(unsigned x, unsigned y) { return GlTestWindow::pixelOf(*engine->getWindow(), x, y); }
};

TEST_F(DialogsGlTest, everyDialogIsInTheTreeUnderItsKey) {
  EXPECT_EQ(BaseUI::getElementByName("confirmDialog"), ui->confirmDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("errorDialog"), ui->errorDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("aboutDialog"), ui->aboutDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("addLevelDialog"), ui->addLevelDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("clearCacheDialog"), ui->clearCacheDialog.get());
  EXPECT_EQ(BaseUI::getElementByName("codeEditorPopup"), ui->codeEditorPopup.get());
}

TEST_F(DialogsGlTest, anOpenConfirmDimsTheWholeDisplay) {
  frames(2);
  // A pixel of the open scene, clear of the bars, the palette, the Workflow
  // panel and the dialog.
  const float before = brightness(700, 150);
  ASSERT_GT(before, 2.5f);
  ui->confirmDialog->show("Close project", "Close it?", [] {}, "Close");
  frames(3);
  EXPECT_LE(brightness(700, 150), 0.6f * before);
  clickLabel("Cancel");
  EXPECT_TRUE(framesUntil([this] { return brightness(700, 150) > 2.5f; })) << brightness(700, 150);
}

TEST_F(DialogsGlTest, addLevelFromTheMenuAddsTheTypedLevelAndRunsTheFollowUpOnce) {
  int followUps = 0;
  ui->addLevelDialog->setOnAddLevel([&] { ++followUps; });
  const std::size_t levels = engine->getLevelNames().size();
  clickLabel("Project");
  clickLabel("Level");
  clickLabel("Add Level...");
  ASSERT_TRUE(framesUntil([this] { return ui->addLevelDialog->isShowing(); })) << "Add Level...";
  ImVec2 field(-1, -1);
  // Once the dialog has found its place with its name field.
  ImVec2 last(-2, -2);
  framesUntil([&] {
    for (const auto& record : tracker.getRecords()) {
      if (record.label.empty() && record.lastSeenFrame == ImGui::GetFrameCount()) {
        field = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    const bool still = field.x >= 0.0f && field.x == last.x && field.y == last.y;
    last = field;
    return still;
  });
  ASSERT_GE(field.x, 0.0f) << "the name field is drawn";
  agentClick(field);
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the name field took no keyboard";
  agentType("Level 2");
  clickLabel("OK");
  EXPECT_TRUE(framesUntil([&] { return followUps > 0; })) << "OK";
  EXPECT_EQ(followUps, 1);
  EXPECT_FALSE(ui->addLevelDialog->isShowing());
  const auto& names = engine->getLevelNames();
  ASSERT_EQ(names.size(), levels + 1);
  EXPECT_EQ(names.back(), "Level 2");

  ui->addLevelDialog->show();
  frames(2);
  clickLabel("OK");
  EXPECT_TRUE(framesUntil([&] { return followUps > 1; })) << "an empty name still runs the follow-up";
  EXPECT_EQ(followUps, 2) << "an empty name still runs the follow-up";
  EXPECT_EQ(engine->getLevelNames().size(), levels + 1);
}

TEST_F(DialogsGlTest, aboutShowsTheProjectLogo) {
  ui->aboutDialog->show();
  frames(4);
  ASSERT_NE(ui->aboutDialog->getLogoTexture(), nullptr);
  ImGuiWindow* logo = nullptr;
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (std::string(window->Name).find("AboutLogo") != std::string::npos && window->Active) logo = window;
  }
  ASSERT_NE(logo, nullptr);
  // The mark's blue, away from its white "Z" and orange corner.
  const Ogre::ColourValue colour = pixel(static_cast<unsigned>(logo->Pos.x + 15), static_cast<unsigned>(logo->Pos.y + 64));
  EXPECT_GT(colour.b, colour.r + 0.3f);
}

TEST_F(DialogsGlTest, aboutShowsTheProductAndItsVersion) {
  ui->aboutDialog->show();
  frames(4);
  ImGuiWindow* about = ImGui::FindWindowByName("About");
  ASSERT_NE(about, nullptr);
  const std::string text = drawnText(about);
  EXPECT_NE(text.find("Zorvane3D"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("Version") + kAppVersion), std::string::npos) << text;
}

TEST_F(DialogsGlTest, aboutWithoutItsLogoDrawsNoPictureAndTriesOnce) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  // The logo's folder is left out of the group for this test.
  std::string mediaFolder;
  for (const auto& location : groups.getResourceLocationList("General")) {
    if (location.archive->exists("zorvane_logo.png")) mediaFolder = location.archive->getName();
  }
  ASSERT_FALSE(mediaFolder.empty());
  groups.removeResourceLocation(mediaFolder, "General");
  const auto tried = [&] {
    const std::vector<std::string> lines = log.recorder().lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("UIUtils: failed to load texture zorvane_logo.png") != std::string::npos;
    });
  };
  ui->aboutDialog->show();
  frames(10);
  groups.addResourceLocation(mediaFolder, "FileSystem", "General");
  EXPECT_EQ(ui->aboutDialog->getLogoTexture(), nullptr);
  EXPECT_EQ(tried(), 1);
  EXPECT_TRUE(ui->aboutDialog->isShowing());
}

}  // namespace
