// A scene node picker in the editor's window: without a game document its
// popup shows the orange notice that nothing was found.
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/SceneNodePicker.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <unordered_map>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Renders the picker in a real window and judges the popup by its pixels. The edited Button lives
// in a private document, which is not the game's.
class SceneNodePickerGlTest : public HostEngineTestOf<FullHdHostEngine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A fatal failure in the base leaves only the base's SetUp, so the engine may be missing and
    // must not be touched below.
    if (HasFatalFailure()) return;
    // The store is a shared instance; it is emptied so that no document loaded earlier can supply
    // names.
    store->clear();
    tracker.arm();
    context.engine = engine.get();
    context.pickerOpenStates = &openStates;
    picker.setContext(&context);
    schema.load_string(R"(<attribute name="onClick" type="functionPicker"/>)");
    command = own.append_child("Button");
    // Runs as part of the engine's frames. The fixed place and size give the row the same spot
    // each time.
    engine->hostUi = [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 120));
      ImGui::Begin("Properties", nullptr, ImGuiWindowFlags_NoDecoration);
      picker.render("onClick", command.attribute("onClick"), command, schema.child("attribute"));
      ImGui::End();
    };
  }
  void TearDown() override {
    // The function captures this fixture, so it is taken off before the members it uses are
    // destroyed.
    if (engine) engine->hostUi = nullptr;
    tracker.armed = false;
    HostEngineTestOf::TearDown();
  }
  // Pixels of the window that read as the notice's orange.
  int orangePixels() {
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    int count = 0;
    for (std::uint32_t y = 0; y < window.getHeight(); ++y) {
      for (std::uint32_t x = 0; x < window.getWidth(); ++x) {
        const Ogre::ColourValue seen = image.getColourAt(x, y, 0);
        // The notice's colour (1.0, 0.5, 0.0) is about 255, 128, 0 in bytes, inside these bounds.
        // The bands around it allow for some blending at the edges of letters.
        if (seen.r * 255 > 200 && seen.g * 255 >= 100 && seen.g * 255 <= 160 && seen.b * 255 < 60) ++count;
      }
    }
    return count;
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  std::unordered_map<std::string, bool> openStates;
  AttributeContext context;
  SceneNodePicker picker{"//Function[@name]", "Search functions...", "", ""};
  pugi::xml_document schema;
  pugi::xml_document own;
  pugi::xml_node command;
};

}  // namespace

TEST_F(SceneNodePickerGlTest, withoutADocumentThePopupShowsTheOrangeNotice) {
  frames(3);
  // Sets the baseline: with no orange at the start, what is counted later came with the popup.
  EXPECT_EQ(orangePixels(), 0) << "nothing orange before the popup opens";
  const ZrvImguiUiTracker::UiTarget button = tracker.findTarget("...", 0, false, false);
  ASSERT_TRUE(button.found);
  agentClick(button.center);
  // Waits for state and pixels together, as the state is set at the click while the text shows
  // only in a rendered frame.
  EXPECT_TRUE(framesUntil([this] { return openStates["onClick"] && orangePixels() > 20; })) << "the popup";
  EXPECT_TRUE(openStates["onClick"]);
  EXPECT_GT(orangePixels(), 20) << "the notice's text";
}
