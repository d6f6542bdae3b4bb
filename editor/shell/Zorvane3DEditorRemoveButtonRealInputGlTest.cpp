// The properties panel's checkbox rows in the editor on screens of 1280 x
// 720 and 1600 x 900, under real X input: ticked, each row of the
// Multiplayer group, two of which share a line, shows its remove "x" inside
// the panel, and the "x" of "Send" takes the attribute out of the game the
// user then saves, leaving the others.
#include "editor/shell/EditorOnScreenFixture.h"
#include "editor/shell/WindowPixels.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/dialogs/SaveProjectDialog.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

const char* const kMultiplayerCaptions[] = {"Instance", "Send", "Receive"};
const char* const kMultiplayerAttributes[] = {"multiPlayerInstance", "multiPlayerSend", "multiPlayerReceive"};

class RemoveButtonGlTest : public EditorOnScreenRealInputGlTest {
 protected:
  std::string startupGame() const override {
    return R"(<Quillmoor3D name="start"><Level name="A"><Cube name="box" x="0" y="0" z="0"/></Level></Quillmoor3D>)";
  }
  static RowItemFinder removeButtonOf(const char* caption) {
    return [caption](const ImGuiWindow& region) { return removeButtonBeside(region, {caption}); };
  }
  std::string valueOf(const char* attribute) { return element("box").attribute(attribute).value(); }
  // How many pixels within `record` differ from its top-left one, the
  // panel's background under a button without a fill: the glyph's.
  int glyphPixels(const RowItem& record) {
    const Ogre::Image image = windowShot(*editor);
    const auto left = static_cast<std::uint32_t>(record.rectMin.x + 1);
    const auto top = static_cast<std::uint32_t>(record.rectMin.y + 1);
    const Ogre::ColourValue background = image.getColourAt(left, top, 0);
    int differing = 0;
    for (auto row = top; row + 1 < static_cast<std::uint32_t>(record.rectMax.y); ++row) {
      for (auto column = left; column + 1 < static_cast<std::uint32_t>(record.rectMax.x); ++column) {
        const Ogre::ColourValue colour = image.getColourAt(column, row, 0);
        const float apart = std::fabs(colour.r - background.r) + std::fabs(colour.g - background.g) +
                            std::fabs(colour.b - background.b);
        differing += apart > 0.3f;
      }
    }
    return differing;
  }
};

}  // namespace

TEST_P(RemoveButtonGlTest, eachMultiplayerRowShowsItsXInsideThePanelAndSendsXTakesItOutOfTheSavedGame) {
  editor->selectBlockByXmlId(element("box").attribute("id").as_int(), true);
  AttributesEditor& panel = *editor->allUI->attributesEditor;
  ASSERT_TRUE(framesUntil([&] { return panel.isVisible() && panel.getShownNode() == element("box"); }));
  // The group starts closed, below the groups that start open.
  const std::optional<RowItem> header = rested([](const ImGuiWindow& region) -> const RowItem* {
    for (const RowItem& record : ZrvImguiUiTracker::instance()->getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == region.ID &&
          record.label == "Multiplayer" && (record.statusFlags & ZrvImguiUiTracker::kStatusOpenable)) {
        return &record;
      }
    }
    return nullptr;
  });
  ASSERT_TRUE(header) << "no Multiplayer group";
  userClickAt(recordCentre(*header));
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kMultiplayerCaptions[i]);
    const std::optional<RowItem> box =
        rested([&](const ImGuiWindow& region) { return checkboxOf(region, {kMultiplayerCaptions[i]}); });
    ASSERT_TRUE(box) << "no checkbox";
    userClickAt(recordCentre(*box));
    ASSERT_TRUE(framesUntil([&] { return valueOf(kMultiplayerAttributes[i]) == "1"; })) << "not ticked";
  }
  // The panel's right edge: its rows' visible part, within the window.
  const ImGuiWindow* region = attributesRegion();
  ASSERT_NE(region, nullptr);
  const float edge = std::min(region->InnerClipRect.Max.x, width);
  for (const char* caption : kMultiplayerCaptions) {
    SCOPED_TRACE(caption);
    const std::optional<RowItem> cross = rested(removeButtonOf(caption));
    ASSERT_TRUE(cross) << "no x beside the row";
    EXPECT_LE(cross->rectMax.x, edge) << "the x passes the panel's edge";
    EXPECT_LE(cross->rectMax.x, cross->clipMax.x) << "the x is cut at its column's edge";
    EXPECT_GT(glyphPixels(*cross), 4) << "no x drawn at " << cross->rectMin.x << "," << cross->rectMin.y;
  }

  const std::optional<RowItem> send = rested(removeButtonOf("Send"));
  ASSERT_TRUE(send);
  userClickAt(recordCentre(*send));
  ASSERT_TRUE(framesUntil([&] { return !element("box").attribute("multiPlayerSend"); })) << "Send stays";
  EXPECT_TRUE(framesUntil([&] {
    const ImGuiWindow* shown = attributesRegion();
    return shown && !removeButtonBeside(*shown, {"Send"}) && removeButtonBeside(*shown, {"Instance"}) &&
           removeButtonBeside(*shown, {"Receive"});
  })) << "Send still shows an x, or another row lost its own";

  // Saved as a project of the user's, as File > Save Project As... saves it.
  ImVec2 at;
  ASSERT_TRUE(findSettledLabel("File", true, at));
  userClickAt(at);
  ASSERT_TRUE(findSettledLabel("Save Project As...", true, at));
  userClickAt(at);
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->saveProjectDialog->isShowing(); }));
  x.type("Relay");
  x.tap("Return");
  std::string saved;
  ASSERT_TRUE(framesUntil([&] { return LocalStorage::readProjectXml("Relay", saved); })) << "not saved";
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(saved.c_str()));
  const pugi::xml_node cube = document.find_node([](const pugi::xml_node& node) {
    return std::string_view(node.name()) == "Cube" && std::string_view(node.attribute("name").value()) == "box";
  });
  ASSERT_TRUE(cube) << "no box in the saved game";
  EXPECT_FALSE(cube.attribute("multiPlayerSend"));
  EXPECT_STREQ(cube.attribute("multiPlayerInstance").value(), "1");
  EXPECT_STREQ(cube.attribute("multiPlayerReceive").value(), "1");
}

INSTANTIATE_TEST_SUITE_P(Screens, RemoveButtonGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1600, 900}),
                         screenSizeName);
