// The colour input in the editor's window: its swatch is drawn in the
// value's colour, and a colour an agent types into it reaches the running
// game's material.
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/ColorInput.h"
#include "editor/attributes/PendingAttributeUpdates.h"
#include "editor/attributes/PixelProbe.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/ZrvInputStep.h"

#include <OgreRenderWindow.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kGame = R"(<Quillmoor3D>
    <Material name="paint" color="0xFF0000"/>
    <Cube name="box" x="0" y="100" z="0" width="400" height="400" depth="400" texture="paint"/>
  </Quillmoor3D>)";

class ColorInputGlTest : public HostEngineTestOf<FullHdHostEngine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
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
      engine->hostUi = nullptr;
      engine->stop(nullptr);
      frames(5);
    }
    store->clear();
    HostEngineTestOf::TearDown();
  }
  // Draws the colour input of `element`'s "color" in a panel at the top
  // left, and notes where its swatch and its three numbers are.
  void showInput(const std::function<pugi::xml_node()>& element) {
    engine->hostUi = [this, element] {
      pending.flush(*engine);
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 120));
      ImGui::Begin("Properties", nullptr, ImGuiWindowFlags_NoDecoration);
      const ImVec2 start = ImGui::GetCursorScreenPos();
      const float square = ImGui::GetFrameHeight();
      const ImGuiStyle& style = ImGui::GetStyle();
      const float one = (ImGui::CalcItemWidth() - square - style.ItemInnerSpacing.x * 3) / 3;
      for (int n = 0; n < 3; ++n) {
        components[n] = ImVec2(start.x + n * (one + style.ItemInnerSpacing.x) + one / 2, start.y + square / 2);
      }
      pugi::xml_node shown = element();
      if (shown) input.render("color", shown.attribute("color"), shown, schema.child("attribute"));
      swatch = ImVec2(ImGui::GetItemRectMax().x - square / 2, (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
      ImGui::End();
    };
    frames(3);
  }
  Ogre::ColourValue pixelAt(ImVec2 at) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  }
  // Ctrl+click on a number turns it into a text field; `typed` replaces it.
  void typeComponent(int n, const std::string& typed) {
    const int x = static_cast<int>(components[n].x);
    const int y = static_cast<int>(components[n].y);
    const auto step = [](std::int32_t op, int atX, int atY, const char* key, float seconds) {
      ZrvInputStep made;
      made.op = op;
      made.x = atX;
      made.y = atY;
      made.key = key;
      made.seconds = seconds;
      return made;
    };
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticSequence({step(3, 0, 0, "Ctrl", 0), step(0, x, y, "", 0.05f),
                                                step(1, x, y, "", 0), step(2, x, y, "", 0), step(4, 0, 0, "Ctrl", 0)},
                                               error))
        << error;
    playQueued();
    ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the number took no keyboard";
    agentType(typed);
    ASSERT_TRUE(engine->queueSyntheticKeys({"Enter"}, 0.05f, error)) << error;
    playQueued();
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  AttributeContext context;
  PendingAttributeUpdates pending;
  ColorInput input;
  pugi::xml_document schema;
  ImVec2 swatch;
  ImVec2 components[3];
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
  ASSERT_TRUE(framesUntil([this] { return engine->scriptLoadsInFlight == 0; })) << "the game did not load";
  ASSERT_EQ(engine->getPlayStatus(), Playing);
  const auto material = [this] { return store->getMainSourceFile()->document_element().child("Material"); };
  showInput(material);
  const ImVec2 centre(960, 540);
  Ogre::ColourValue seen = pixelAt(centre);
  ASSERT_TRUE(nearBytes(seen, 255, 0, 0, 8)) << "red first: " << bytesOf(seen);

  typeComponent(0, "0");
  typeComponent(1, "255");
  EXPECT_TRUE(framesUntil([&] { return std::string(material().attribute("color").value()) == "0x00FF00"; }))
      << material().attribute("color").value();
  EXPECT_TRUE(framesUntil([&] {
    seen = pixelAt(centre);
    return nearBytes(seen, 0, 255, 0, 8);
  })) << "green now: " << bytesOf(seen);
}
