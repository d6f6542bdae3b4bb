// The texture picker in the editor's window: a Material chosen in its grid
// reaches the running cube, the gear shows its picture, and the grid shows
// an element by the texture of its name or by a swatch of its colour.
#include "editor/attributes/AttributeContext.h"
#include "editor/attributes/PixelProbe.h"
#include "editor/attributes/TexturePicker.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderWindow.h>
#include <OgreTextureManager.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <unordered_map>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Drives the picker inside a rendering engine window: the host UI callback draws it each frame,
// clicks are aimed at labels the tracker has located, and results are read from the document or
// from window pixels. SetUp connects the context to the running engine before the picker uses it.
// A test loads a document, calls showPicker and then clicks. What a click causes may take several
// frames to appear, so such outcomes are polled with framesUntil. The store is one shared
// instance, so it is cleared on both sides of a test.
class TexturePickerGlTest : public HostEngineTestOf<FullHdHostEngine> {
 protected:
  void SetUp() override {
    HostEngineTestOf::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would use an engine that may not exist.
    if (HasFatalFailure()) return;
    store->clear();
    tracker.arm();
    context.engine = engine.get();
    context.assetLoader = engine->getAssetLoader();
    context.pickerOpenStates = &openStates;
    picker.setContext(&context);
    schema.load_string(R"(<attribute name="texture" type="string"/>)");
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, hence the test for an engine. The callback captures
    // this fixture, so it is dropped first and the frames that let the engine stop no longer draw
    // the picker.
    if (engine) {
      engine->hostUi = nullptr;
      engine->stop(nullptr);
      frames(5);
    }
    tracker.armed = false;
    store->clear();
    HostEngineTestOf::TearDown();
  }
  // The picker of the cube's "texture" in a panel at the top left.
  void showPicker() {
    engine->hostUi = [this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(500, 120));
      ImGui::Begin("Properties", nullptr, ImGuiWindowFlags_NoDecoration);
      // Looked up again every frame, since a node kept from an earlier frame would be stale once
      // the document is read again.
      pugi::xml_node cube = store->getMainSourceFile()->document_element().child("Cube");
      picker.render("texture", cube.attribute("texture"), cube, schema.child("attribute"));
      ImGui::End();
    };
    frames(3);
  }
  // Once drawn in its place: the popup opens in the frames after the click
  // that asks for it.
  void click(const std::string& label) {
    ImVec2 centre;
    // A failed assertion here ends only click, not the test that called it; the test goes on and
    // fails at its later checks too.
    ASSERT_TRUE(settledAt(label, centre)) << label;
    agentClick(centre);
  }
  Ogre::ColourValue pixelAt(ImVec2 at) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  }
  ImVec2 centreOf(const std::string& label) { return tracker.findTarget(label, 0, false, false).center; }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  std::unordered_map<std::string, bool> openStates;
  AttributeContext context;
  TexturePicker picker;
  pugi::xml_document schema;
};

}  // namespace

TEST_F(TexturePickerGlTest, choosingARedMaterialForAWhiteCubeTurnsItsCentreRed) {
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D>
      <Material name="red" color="0xFF0000"/>
      <Cube name="box" x="0" y="100" z="0" width="400" height="400" depth="400"/>
    </Quillmoor3D>)"));
  engine->play();
  // Playing starts loads that finish over later frames, so pixels mean nothing until none is in
  // flight.
  ASSERT_TRUE(framesUntil([this] { return engine->scriptLoadsInFlight == 0; })) << "the game did not load";
  ASSERT_EQ(engine->getPlayStatus(), Playing);
  showPicker();
  const ImVec2 centre(960, 540);
  Ogre::ColourValue seen = pixelAt(centre);
  // The baseline: a cube that was red from the start would otherwise satisfy the last check
  // without any choice being made.
  ASSERT_FALSE(nearBytes(seen, 255, 0, 0, 10)) << "not red before: " << bytesOf(seen);

  click("...");
  // This click already writes the attribute; "Ok" below has only the popup left to close.
  click("red");
  click("Ok");
  EXPECT_TRUE(framesUntil([this] { return !openStates["texture"]; })) << "Ok";
  EXPECT_STREQ(store->getMainSourceFile()->document_element().child("Cube").attribute("texture").value(), "red");
  EXPECT_FALSE(openStates["texture"]);
  // The document changes at once but the picture follows some frames later. The lambda stores each
  // reading in seen, so a failure prints the last pixel read.
  EXPECT_TRUE(framesUntil([&] {
    seen = pixelAt(centre);
    return nearBytes(seen, 255, 0, 0, 10);
  })) << "red now: " << bytesOf(seen);
}

// Runs after the test above: the gear's picture loads again for a second
// engine of the process.
TEST_F(TexturePickerGlTest, theGridShowsATextureOfAnElementsNameElseASwatchOfItsColour) {
  // Made in memory under the very name of a Material below, and before the grid opens, so that the
  // lookup by name has something to find.
  const Ogre::TexturePtr moss = Ogre::TextureManager::getSingleton().createManual(
      "moss", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 8, 8, 0, Ogre::PF_BYTE_RGBA);
  // The document order is zz, zinc, moss, but the grid sorts to moss, zinc, zz. The textured moss
  // therefore becomes item 0, which is the button awaited below, and zz comes last, so once it is
  // visible the others have been laid out.
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D>
      <Material name="zz" color="not a colour"/><Material name="zinc" color="0x00FF00"/>
      <Material name="moss" color="0xFF0000"/><Cube name="box" texture="zinc"/>
    </Quillmoor3D>)"));
  showPicker();
  EXPECT_FALSE(tracker.findTarget("*", 0, false, false).found) << "the gear's picture, not its stand-in";
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().getByName("gear.png", "BlockIcons"));

  click("...");
  EXPECT_TRUE(framesUntil([this] {
    return tracker.findTarget("TextureButton0", 0, false, false).found && tracker.findTarget("zz", 0, false, false).visible;
  })) << "the first item, by its texture";
  EXPECT_TRUE(tracker.findTarget("TextureButton0", 0, false, false).found) << "the first item, by its texture";
  EXPECT_FALSE(tracker.findTarget("moss", 0, false, false).found) << "no swatch for it";
  // The middle of the swatch is sampled, away from its border: 0x00FF00 has to come out as 0, 255,
  // 0.
  Ogre::ColourValue seen = pixelAt(centreOf("zinc"));
  EXPECT_TRUE(nearBytes(seen, 0, 255, 0, 10)) << "zinc's swatch: " << bytesOf(seen);
  seen = pixelAt(centreOf("zz"));
  EXPECT_TRUE(nearBytes(seen, 0, 0, 0, 10)) << "a colour that does not parse is black: " << bytesOf(seen);
  // The texture manager outlives this test's local pointer, so the texture is taken out by hand;
  // otherwise a later lookup of "moss" in the same process would still find it.
  Ogre::TextureManager::getSingleton().remove(moss);
}
