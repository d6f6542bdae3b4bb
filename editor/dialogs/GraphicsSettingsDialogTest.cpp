// The graphics settings dialog in ImGui frames of the test's own, without a
// window: with no OGRE root, and with a root that has no render system.
#include "editor/dialogs/DialogsTestFixture.h"
#include "editor/dialogs/GraphicsSettingsDialog.h"
#include "engine/engineui/DrawnTextTestSupport.h"

#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The three escaped bytes are the UTF-8 form of an em dash, and the space after them ends the last
// hex escape. The test compares this text with the modal's whole name, so the two must match
// exactly.
constexpr const char* kGraphicsTitle = "Zorvane3D \xE2\x80\x94 Rendering Setup";

TEST_F(DialogsTest, graphicsSettingsWithoutOgresRootStayClosed) {
  // The root is a process-wide singleton, so one left alive by another test would send the dialog
  // down a different path.
  ASSERT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
  GraphicsSettingsDialog dialog("graphicsSettingsDialog");
  const auto draw = [&] { dialog.draw(event); };
  dialog.show();
  frames(draw, 3);
  EXPECT_FALSE(dialog.isShowing());
  EXPECT_EQ(topModal(), nullptr);
}

TEST_F(DialogsTest, graphicsSettingsWithoutARenderSystemShowNoneNoOptionsAndOkClosesWithoutSaving) {
  const std::filesystem::path configFile = home / "ogre.cfg";
  // Declared before the dialog, so it is destroyed after it and stays registered as the singleton
  // for every frame drawn here.
  Ogre::Root root("", configFile.string(), "");
  ASSERT_EQ(root.getRenderSystem(), nullptr);
  GraphicsSettingsDialog dialog("graphicsSettingsDialog");
  const auto draw = [&] { dialog.draw(event); };
  dialog.show();
  frames(draw, 3);
  ASSERT_TRUE(dialog.isShowing());
  ASSERT_EQ(topModalName(), kGraphicsTitle);
  const std::string text = drawnText(topModal());
  EXPECT_NE(text.find("(none)"), std::string::npos) << text;
  EXPECT_EQ(text.find("Options"), std::string::npos) << text;
  for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    // The flag is tested as well as the parent, because ImGui also gives popups a parent window.
    EXPECT_FALSE(window->ParentWindow == topModal() && (window->Flags & ImGuiWindowFlags_ChildWindow))
        << "no options region: " << window->Name;
  }
  click(draw, "OK");
  frames(draw, 2);
  EXPECT_FALSE(dialog.isShowing());
  EXPECT_EQ(topModal(), nullptr);
  EXPECT_FALSE(log.recorder().contains("Graphics settings saved."));
  // The root was given this path, so its absence backs up the missing log line: OK wrote no
  // configuration.
  EXPECT_FALSE(std::filesystem::exists(configFile));
}

}  // namespace
