// The properties panel's "visible" checkbox, in the editor as it starts
// with the sample game, in windows of 1280 x 720 and 1920 x 1080 under real
// X input: unticked, the box (a 3D object) and the title (a 2D label) leave
// the view at once, the same objects, no reload; ticked, they come back;
// nothing refuses the value.
#include "editor/shell/SampleGameRealInputFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/attributes/PanelWalk.h"
#include "engine/core/ScreenMapping.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <OgreCamera.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The sample's box is lit red; the floor and the sky behind it are grey
// and blue.
bool boxRed(const Ogre::ColourValue& colour) { return colour.r > colour.g + 0.25f && colour.r > colour.b + 0.25f; }
// The title is white letters on the blue sky.
bool titleWhite(const Ogre::ColourValue& colour) { return colour.r > 0.8f && colour.g > 0.8f && colour.b > 0.8f; }

class CheckboxGlTest : public SampleGameRealInputGlTest {
 protected:
  void SetUp() override {
    SampleGameRealInputGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") && title(); }));
  }

  ZrvBase2D* title() {
    for (const std::shared_ptr<ZrvBase2D>& object : editor->getObjectList2D()) {
      if (object && object->getName() == "title") return object.get();
    }
    return nullptr;
  }
  // Three spots of the box's front face away from its middle, where the
  // gizmo stands once it is selected.
  std::vector<Ogre::Vector2> boxSpots() {
    const Ogre::AxisAlignedBox box = editor->getModelByName("box")->getNode()->_getWorldAABB();
    Ogre::Vector2 low(1e9f, 1e9f);
    Ogre::Vector2 high(-1e9f, -1e9f);
    for (const Ogre::Vector3& corner : box.getAllCorners()) {
      Ogre::Vector2 pixel;
      EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), corner, pixel));
      low.makeFloor(pixel);
      high.makeCeil(pixel);
    }
    const auto at = [&](float across, float down) { return low + (high - low) * Ogre::Vector2(across, down); };
    return {at(0.15f, 0.85f), at(0.5f, 0.85f), at(0.15f, 0.2f)};
  }
  // Whether a panel drawn last frame covers the pixel.
  static bool underPanel(float x, float y) {
    const std::vector<ImRect> covers = panels();
    return std::any_of(covers.begin(), covers.end(), [&](const ImRect& r) { return r.Contains(ImVec2(x, y)); });
  }
  // How many of the spots show the box; a spot under a panel fails the test.
  int boxSpotsShown(const std::vector<Ogre::Vector2>& spots) {
    const Ogre::Image image = shot();
    return static_cast<int>(std::count_if(spots.begin(), spots.end(), [&](const Ogre::Vector2& spot) {
      EXPECT_FALSE(underPanel(spot.x, spot.y)) << "a panel covers the box at " << spot.x << ", " << spot.y;
      return boxRed(image.getColourAt(static_cast<std::uint32_t>(spot.x), static_cast<std::uint32_t>(spot.y), 0));
    }));
  }
  // The title's white pixels within where it was drawn, where no panel
  // covers it.
  int titlePixels(const ImRect& where) {
    const Ogre::Image image = shot();
    int white = 0;
    for (auto y = static_cast<std::uint32_t>(where.Min.y); y < static_cast<std::uint32_t>(where.Max.y); ++y) {
      for (auto x = static_cast<std::uint32_t>(where.Min.x); x < static_cast<std::uint32_t>(where.Max.x); ++x) {
        if (!underPanel(static_cast<float>(x), static_cast<float>(y))) white += titleWhite(image.getColourAt(x, y, 0));
      }
    }
    return white;
  }
  std::string documentValue(const char* name, const char* attribute) {
    return element(name).attribute(attribute).value();
  }

  // Selects the element by select_object, types "visible" into the
  // panel's search field and returns where its checkbox rests.
  ImVec2 visibleCheckboxOf(const char* name) {
    const int id = element(name).attribute("id").as_int();
    const std::string target = "n" + std::to_string(id);
    EXPECT_EQ(textOf(agentCall("select_object", {{"id", target}})), "Selection requested for " + target + ".");
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    EXPECT_TRUE(framesUntil([&] { return panel.isVisible() && panel.getShownNode().attribute("id").as_int() == id; }))
        << "the panel does not show the " << name;
    std::optional<ImVec2> search;
    EXPECT_TRUE(framesUntil([&] {
      const ImGuiWindow* region = attributesRegion();
      if (!region || !region->ParentWindow) return false;
      for (const auto& record : tracker.getRecords()) {
        if (record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == region->ParentWindow->ID &&
            (record.statusFlags & ZrvImguiUiTracker::kStatusInputable)) {
          search = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
        }
      }
      return search.has_value();
    })) << "no search field";
    if (!search) return ImVec2(-1, -1);
    clickAt(*search);
    x.type("visible");
    EXPECT_TRUE(framesUntil([&] { return inputTaken() && std::string(panel.getSearchText()) == "visible"; }));
    // Until the row rests where the search put it.
    std::optional<ImVec2> last;
    std::optional<ImVec2> now;
    EXPECT_TRUE(framesUntil([&] {
      last = now;
      const ImGuiWindow* region = attributesRegion();
      now = region ? checkboxBeside(*region, {"visible"}) : std::nullopt;
      return now && last && now->x == last->x && now->y == last->y;
    })) << "no visible checkbox";
    return now.value_or(ImVec2(-1, -1));
  }
};

}  // namespace

TEST_P(CheckboxGlTest, untickingVisibleHidesTheBoxAndTheTitleAtOnceAndTickingShowsThemAgain) {
  // The scene gets the room of the palette and the tree (View, Left Bar),
  // so that the properties panel covers neither the box nor the title.
  ImVec2 at;
  ASSERT_TRUE(findLabel("View", true, at));
  clickAt(at);
  ASSERT_TRUE(framesUntil([&] { return findLabel("Left Bar", true, at); }));
  clickAt(at);
  ASSERT_TRUE(framesUntil([&] { return editor->getViewInsets().left == 0.0f && !editor->reloading(); }));
  const std::uint64_t reloads = editor->reloadsAsked();

  const ImVec2 boxCheckbox = visibleCheckboxOf("box");
  const std::vector<Ogre::Vector2> spots = boxSpots();
  ASSERT_TRUE(framesUntil([&] { return boxSpotsShown(spots) == 3; })) << "the box is not in view";
  clickAt(boxCheckbox);
  EXPECT_EQ(documentValue("box", "visible"), "0");
  EXPECT_TRUE(framesUntil([&] { return boxSpotsShown(spots) == 0; })) << "the unticked box stays in view";
  clickAt(boxCheckbox);
  EXPECT_EQ(documentValue("box", "visible"), "1");
  EXPECT_TRUE(framesUntil([&] { return boxSpotsShown(spots) == 3; })) << "the ticked box does not come back";

  const ImVec2 titleCheckbox = visibleCheckboxOf("title");
  float left = 0, top = 0, right = 0, bottom = 0;
  title()->getCachedBounds(left, top, right, bottom);
  const ImRect titleArea(left, top, right, bottom);
  ASSERT_TRUE(framesUntil([&] { return titlePixels(titleArea) > 50; })) << "the title is not in view";
  clickAt(titleCheckbox);
  EXPECT_EQ(documentValue("title", "visible"), "0");
  EXPECT_TRUE(framesUntil([&] { return titlePixels(titleArea) == 0; })) << "the unticked title stays in view";
  clickAt(titleCheckbox);
  EXPECT_EQ(documentValue("title", "visible"), "1");
  EXPECT_TRUE(framesUntil([&] { return titlePixels(titleArea) > 50; })) << "the ticked title does not come back";

  // The live objects took the values: the game was not loaded again.
  EXPECT_EQ(editor->reloadsAsked(), reloads);
  EXPECT_EQ(logged("Lua error updating attribute"), 0u);
  EXPECT_EQ(logged("updating Lua attribute"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, CheckboxGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
