// The colour input in the editor's window: its swatch is drawn in the
// value's colour, and a colour an agent types into it reaches the running
// game's material.
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/ColorInput.h"
#include "editor/attributes/PendingAttributeUpdates.h"
#include "editor/attributes/PixelProbe.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"

#include <OgreRenderWindow.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The cube has no colour of its own and names the material in texture, so the pixel at the
// window's centre can turn green only if the edit reaches the material.
constexpr const char* kGame = R"(<Quillmoor3D>
    <Material name="paint" color="0xFF0000"/>
    <Cube name="box" x="0" y="100" z="0" width="400" height="400" depth="400" texture="paint"/>
  </Quillmoor3D>)";

// Joins one context to the running engine, its asset loader and the pending updates. showInput
// installs a callback that draws the input in each frame, typeChannel plays an agent's click and
// keys into it, and pixelAt reads back what the window shows.
class ColorInputGlTest : public HostEngineTestOf<FullHdHostEngine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so the engine may not
    // exist here.
    if (HasFatalFailure()) return;
    store->clear();
    context.engine = engine.get();
    context.assetLoader = engine->getAssetLoader();
    context.pendingUpdates = &pending;
    input.setContext(&context);
    schema.load_string(R"(<attribute name="color" type="color"/>)");
  }
  void TearDown() override {
    if (engine) {
      // The callback holds a bare pointer to this fixture, so it goes before the last frames are
      // run.
      engine->hostUi = nullptr;
      engine->stop(nullptr);
      frames(5);
    }
    store->clear();
    HostEngineTestOf::TearDown();
  }
  // Draws the colour input of `element`'s "color" in a panel at the top
  // left, and notes where its swatch is.
  void showInput(const std::function<pugi::xml_node()>& element) {
    // `element` is captured by copy because the callback runs long after showInput has returned.
    engine->hostUi = [this, element] {
      // What was queued since the last frame goes to the engine before the input is drawn again.
      pending.flush(*engine);
      // At 500 by 120 in the corner, the panel stays clear of the window's centre, where the
      // game's pixel is read.
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 120));
      ImGui::Begin("Properties", nullptr, ImGuiWindowFlags_NoDecoration);
      // Taken before the input is drawn, so it is the corner of its first item; half a frame
      // height further in both directions lies inside the swatch.
      const ImVec2 start = ImGui::GetCursorScreenPos();
      const float square = ImGui::GetFrameHeight();
      swatch = ImVec2(start.x + square / 2, start.y + square / 2);
      // The node is looked up in each frame, so no handle is kept across a change of the document.
      pugi::xml_node shown = element();
      if (shown) input.render("color", shown.attribute("color"), shown, schema.child("attribute"));
      ImGui::End();
    };
    frames(3);
  }
  // The centre of the field captioned `caption` ("R", "G" or "B"), as the
  // UI item recorder last saw it.
  ImVec2 fieldOf(const char* caption) {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == caption && (record.statusFlags & ZrvImguiUiTracker::kStatusInputable)) {
        return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    ADD_FAILURE() << "no field " << caption;
    // ADD_FAILURE does not end the function, so it still returns a point, one outside the window
    // that a click cannot land on.
    return ImVec2(-100, -100);
  }
  Ogre::ColourValue pixelAt(ImVec2 at) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  }
  // A click an agent makes into the field of `caption` selects its number;
  // `typed` replaces it.
  void typeChannel(const char* caption, const std::string& typed) {
    agentClick(fieldOf(caption));
    // Keys sent before an item is active would miss the field. A failed assertion here ends
    // typeChannel but not the test that called it.
    ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the field took no keyboard";
    agentType(typed);
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticKeys({"Enter"}, 0.05f, error)) << error;
    playQueued();
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  AttributeContext context;
  PendingAttributeUpdates pending;
  ColorInput input;
  pugi::xml_document schema;
  ImVec2 swatch;
};

}  // namespace

TEST_F(ColorInputGlTest, theSwatchIsDrawnInTheValuesColour) {
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Material name="paint" color="0xFF8000"/></Quillmoor3D>)"));
  showInput([this] { return store->getMainSourceFile()->document_element().child("Material"); });
  const Ogre::ColourValue seen = pixelAt(swatch);
  EXPECT_TRUE(nearBytes(seen, 255, 128, 0, 2)) << bytesOf(seen);
}

TEST_F(ColorInputGlTest, aColourTypedIntoTheInputReachesTheRunningMaterial) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  engine->play();
  // Scripts load over several frames, so play alone does not mean that the cube is there.
  ASSERT_TRUE(framesUntil([this] { return engine->scriptLoadsInFlight == 0; })) << "the game did not load";
  ASSERT_EQ(engine->getPlayStatus(), Playing);
  const auto material = [this] { return store->getMainSourceFile()->document_element().child("Material"); };
  showInput(material);
  const ImVec2 centre(960, 540);
  Ogre::ColourValue seen = pixelAt(centre);
  // Red first shows that the pixel lies on the cube, so green later is a real change.
  ASSERT_TRUE(nearBytes(seen, 255, 0, 0, 8)) << "red first: " << bytesOf(seen);

  // From 0xFF0000, red 0 gives 0x000000 and green 255 then gives 0x00FF00; blue is already 0.
  typeChannel("R", "0");
  typeChannel("G", "255");
  EXPECT_TRUE(framesUntil([&] { return std::string(material().attribute("color").value()) == "0x00FF00"; }))
      << material().attribute("color").value();
  EXPECT_TRUE(framesUntil([&] {
    seen = pixelAt(centre);
    return nearBytes(seen, 0, 255, 0, 8);
  })) << "green now: " << bytesOf(seen);
}
