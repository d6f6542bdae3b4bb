// The asset library's Materials tab and shader presets as a user meets
// them: the document's materials and shaders as cells, their edit popup,
// "Add Material...", materials dragged onto a cube, and the schema's
// shader presets on the Shaders tab dragged into the scene.
#include "editor/assetlibrary/AssetLibraryPanelGlFixture.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/attributes/PixelProbe.h"
#include "editor/blocks/BlockDefaultsTemplate.h"
#include "editor/blocks/BlocksHelper.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/ZrvInputStep.h"
#include "engine/script/ScriptParser.h"
#include "utils/storage/LocalStorage.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

// Drives the library panel with synthetic mouse input and reads the results back from the
// document, the rendered pixels, the ImGui windows and the lists its callbacks fill. SetUp builds
// a small media folder, patches the schema and wires the panel to a BlocksHelper. A test then
// loads a document, opens a tab and clicks or drags cells. Drops reach the document through the
// shared ZrvSourceFiles store, so SetUp and TearDown both empty it. Frames have to run between an
// action and its check, which is why most checks sit inside framesUntil or follow a helper that
// draws a frame.
class AssetLibraryMaterialsGlTest : public AssetLibraryPanelGlTest {
 protected:
  void SetUp() override {
    AssetLibraryPanelGlTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // lines below would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    std::vector<std::uint8_t> thumbnail;
    ASSERT_TRUE(ImageResampler::encodePng(solid(8, 255, 0, 255), 8, 8, thumbnail));
    // Only GlowPreset gets a picture, 8 x 8 in magenta. BlurPreset has XML but no picture, and
    // LostPreset in useSchema has neither, so the three presets cover the three situations the
    // tests tell apart.
    writeMedia("shaders/thumbnails/GlowPreset.png", std::string(thumbnail.begin(), thumbnail.end()));
    writeMedia("shaders/GlowPreset.xml", R"(<Shader name="glow" target="Material"/>)");
    writeMedia("shaders/BlurPreset.xml", R"(<Shader name="blur" target="Screen"/>)");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(media.string(), "FileSystem", Ogre::RGN_DEFAULT);
    // The template cache outlives a single test. It is dropped here and again in TearDown, so
    // presets read from one test's media folder are not served to another.
    BlockDefaultsTemplate::dropCache();
    useSchema(R"(fillColor2="20C0A0" contextMenuColor="C02060")");
    wire();
    attributes = std::make_unique<AttributesEditor>("attributesEditor");
    panel->attributesEditor = attributes.get();
    store->clear();
  }
  void TearDown() override {
    // The panel holds a plain pointer to the editor owned by this fixture, so the pointer is
    // cleared before the editor is destroyed. The null check covers a SetUp that stopped before
    // there was a panel.
    if (panel) panel->attributesEditor = nullptr;
    attributes.reset();
    helper.reset();
    store->clear();
    BlockDefaultsTemplate::dropCache();
    AssetLibraryPanelGlTest::TearDown();
  }

  // The shipped schema with three shader presets (one without a file) and a
  // "Shader" category of the given colours.
  void useSchema(const std::string& categoryColours) {
    std::string text = FileManager::openFile("codeSchema.xml", Ogre::RGN_DEFAULT);
    // The ASSERT inside the lambda returns from the lambda alone: if a closing tag is not found,
    // the failure is recorded, the text stays as it was and useSchema carries on.
    const auto insertBefore = [&text](const std::string& end, const std::string& added) {
      const std::size_t at = text.find(end);
      ASSERT_NE(at, std::string::npos) << end;
      text.insert(at, added);
    };
    insertBefore("</commands>", R"xml(
      <command name="GlowPreset" en_caption="Glow" assetLibraryPreset="Shader"/>
      <command name="BlurPreset" en_caption="Blur (Screen)" assetLibraryPreset="Shader"/>
      <command name="LostPreset" en_caption="Lost" assetLibraryPreset="Shader"/>
    )xml");
    // categoryColours is pasted in as raw attribute text, so callers pass complete name="value"
    // pairs.
    insertBefore("</categories>", R"(<category name="Shader" )" + categoryColours + "/>\n");
    const std::string path = (home / "fixtureSchema.xml").string();
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before fromFile reads it on the next line.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    engine->getScriptParser()->schema = CodeSchema::fromFile(path);
  }
  // The editor shell's side of the panel.
  void wire() {
    // These callbacks sit on the panel object, so a test that calls remakePanel has to call wire
    // again afterwards. That also replaces the helper with a new one.
    standInShell();
    panel->gotoBlockCallback = [this](int id) { gone.push_back(id); };
    helper = std::make_shared<BlocksHelper>();
    helper->setSourceFiles(store);
    helper->setScriptParser(engine->getScriptParser());
    helper->setGetSourceXmlCallback([this] { return store->getMainSourceFile(); });
    helper->setRegisterXmlNodeCallback([this](pugi::xml_node& node) { engine->registerXmlNode(node); });
    helper->setRunPartialSourceCallback(
        [this](pugi::xml_node& node, pugi::xml_node& parent) { engine->runPartialSource(node, parent); });
    // A refused shader leaves its message in errors, which lets a test compare the exact text
    // instead of only noticing that nothing was inserted.
    helper->setShowErrorCallback([this](const std::string& text) { errors.push_back(text); });
    panel->insertShaderSubtreeCallback = [this](const std::string& xml) { return helper->insertShaderSubtree(xml); };
  }

  void writeMedia(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = media / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Gives side x side opaque pixels of four bytes each, row after row; a side of 8 makes 64
  // pixels, or 256 bytes.
  static std::vector<std::uint8_t> solid(int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < side * side; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    return rgba;
  }

  // The document, run in the editor's scene until its cubes are there.
  void load(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    engine->updateScript(false, nullptr, false);
    // Ready means that no script load is in flight and every Cube element has a running object
    // under its id. A cube that has no id yet is looked up as -1. A document without cubes, such
    // as load(""), only waits for the loads.
    ASSERT_TRUE(framesUntil([this] {
      if (engine->scriptLoadsInFlight > 0) return false;
      for (const pugi::xpath_node& cube : root().select_nodes("//Cube")) {
        if (!engine->getObjByXmlId(cube.node().attribute("id").as_int(-1))) return false;
      }
      return true;
    }));
    frames(2);
  }
  pugi::xml_node root() { return store->getMainSourceFile()->document_element(); }
  // Finds the first element of any tag with this name, or a null node. The name goes into a quoted
  // XPath string, so it must not contain an apostrophe.
  pugi::xml_node named(const std::string& name) {
    return root().select_node(("//*[@name='" + name + "']").c_str()).node();
  }
  // A missing element gives -1, which is also the value of dropTargetId when nothing is targeted.
  // Tests therefore compare against names their document really contains.
  int idOf(const std::string& name) { return named(name).attribute("id").as_int(-1); }
  std::string attribute(const std::string& element, const char* name) {
    return named(element).attribute(name).value();
  }

  void play(const std::vector<ZrvInputStep>& steps) {
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticSequence(steps, error)) << error;
    playQueued();
  }
  // The op numbers used here are 0 for a move, 1 for a press, 2 for a release and 6 for a pause.
  // Press and release steps are made with the default position (0, 0), so the move before them
  // decides where they happen.
  static ZrvInputStep step(int op, float seconds = 0.0f, ImVec2 at = ImVec2(0, 0)) {
    ZrvInputStep made;
    made.op = op;
    made.x = static_cast<int>(at.x);
    made.y = static_cast<int>(at.y);
    made.seconds = seconds;
    return made;
  }
  static ZrvInputStep moveTo(ImVec2 at, float seconds) { return step(0, seconds, at); }
  static ZrvInputStep pause() { return step(6, 0.1f); }
  // Presses on `from`, drags to `to` and holds there, then releases.
  void drag(ImVec2 from, ImVec2 to, const std::function<void()>& whileHeld = {}) {
    play({moveTo(from, 0.05f), step(1), moveTo(to, 0.3f), pause()});
    if (whileHeld) whileHeld();
    play({step(2), pause()});
  }
  // Draws one frame first so that the position belongs to the current layout. An absent or hidden
  // label is a non-fatal failure, and the caller still gets whatever centre the lookup returned.
  ImVec2 centreOf(const std::string& label) {
    frames(1);
    const auto found = target(label);
    EXPECT_TRUE(found.found && found.visible) << label;
    return found.center;
  }
  Ogre::ColourValue pixelAt(ImVec2 at) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  }

  // The root's frame in the other order: the panel's hook, then the tab.
  void drawHookFirst() {
    panel->draw(Ogre::RenderTargetViewportEvent(nullptr));
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(900, 700));
    ImGui::Begin("Library", nullptr, ImGuiWindowFlags_NoDecoration);
    panel->drawContent();
    ImGui::End();
  }
  // The names of the Materials tab's cells, row by row.
  std::vector<std::string> gridCells() {
    frames(1);
    ImGuiWindow* grid = nullptr;
    for (ImGuiWindow* window : GImGui->Windows) {
      const bool isGrid = std::string(window->Name).find("##AssetLibraryMaterials") != std::string::npos;
      if (window->Active && isGrid) grid = window;
    }
    if (!grid) return {};
    std::vector<std::pair<std::pair<float, float>, std::string>> found;
    for (const auto& record : tracker.getRecords()) {
      // The tracker also keeps records of items drawn in earlier frames. Without the frame check,
      // cells filtered out by a search or removed from the document would still be listed.
      if (record.windowId == grid->ID && record.lastSeenFrame == ImGui::GetFrameCount()) {
        found.push_back({{record.rectMin.y, record.rectMin.x}, record.label});
      }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& each : found) names.push_back(each.second);
    return names;
  }
  // ImGui keeps a window object after the window closes, so finding it by name is not enough;
  // Active tells whether it is still being drawn.
  static ImGuiWindow* popup() {
    ImGuiWindow* window = ImGui::FindWindowByName("Edit Material##AssetLibrary");
    return window && window->Active ? window : nullptr;
  }
  // What the edit popup and its child windows drew last frame, without
  // spaces.
  static std::string popupText() {
    std::string text;
    for (ImGuiWindow* window : GImGui->Windows) {
      // A child window has its own draw list but shares the popup's RootWindow, which is how text
      // inside scrolling or nested regions gets included.
      if (window->Active && popup() && window->RootWindow == popup()) text += drawnText(window);
    }
    return text;
  }
  static std::string tooltipText() {
    // This is the name ImGui gives its first tooltip window. Like the popup, the window object
    // remains after the tooltip has gone, hence the Active check.
    ImGuiWindow* window = ImGui::FindWindowByName("##Tooltip_00");
    return window && window->Active ? drawnText(window) : "";
  }
  std::size_t shaderCount() { return root().select_nodes("//Shader").size(); }

  // A process-wide instance, not one made for this fixture: whatever a test leaves in it would be
  // seen by the next.
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  std::filesystem::path media = home / "media";
  std::unique_ptr<AttributesEditor> attributes;
  std::shared_ptr<BlocksHelper> helper;
  // The ids handed to gotoBlockCallback, in call order.
  std::vector<int> gone;
};

// Where the layout puts things in the 3D view (the library window covers
// the top left 900 x 700).
const ImVec2 kBoxCentre(1087, 540);
// Off the trail the cursor's marker leaves from the centre to the sky.
const ImVec2 kBoxProbe(1150, 620);
const ImVec2 kBareCentre(1500, 540);
const ImVec2 kSky(1800, 200);
// Inside the library window, 20 pixels from its lower right corner; used to park the cursor away
// from the cell it last hovered.
const ImVec2 kLibraryCorner(880, 680);
// "box" already names a texture and "bare" has none, which is the difference that decides where a
// dropped shader goes. Both are 120 wide and their x values differ by 220, leaving a gap of 100 so
// that a drop on one cannot hit the other. The ruby material itself is added by the tests that
// need it.
constexpr const char* kTwoCubes =
    R"(<Cube name="box" x="60" y="100" z="0" width="120" height="120" depth="120" texture="ruby"/>
       <Cube name="bare" x="280" y="100" z="0" width="120" height="120" depth="120"/>)";

TEST_F(AssetLibraryMaterialsGlTest, theTabListsNamedMaterialsAndShadersByNameAndItsSearchFoldsOnlyAsciiCase) {
  load(R"(<Material name="beta"/><Material color="0xFF0000"/><Material name="Alpha"/>
          <Shader name="Delta" target="Screen"/><Material name="alpha2"/><Material name="Émile"/><Shader/>)");
  clickLabel("Materials");
  ASSERT_TRUE(framesUntil([this] { return shown("Alpha"); })) << "the Materials tab";
  struct Case {
    const char* search;
    std::vector<std::string> cells;
  };
  // The expected order is byte order: capitals (A, D) come before small letters (a, b), and the
  // UTF-8 bytes of É come after all of ASCII. The two elements without a name get no cell. "ALPHA"
  // matches both spellings of alpha, while "émile" does not match "Émile", because É and é differ
  // outside ASCII.
  const Case cases[] = {
      {"", {"Alpha", "Delta", "alpha2", "beta", "Émile"}},
      {"ALPHA", {"Alpha", "alpha2"}},
      {"ÉMILE", {"Émile"}},
      {"émile", {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.search);
    // The search is written straight into the panel's buffer; gridCells draws a frame before
    // reading, so the filter has been applied by then.
    std::snprintf(panel->searchBuffer, sizeof(panel->searchBuffer), "%s", each.search);
    EXPECT_EQ(gridCells(), each.cells);
  }
}

TEST_F(AssetLibraryMaterialsGlTest, cellsShowANamesTextureElseTheColourAndShadersTheirThumbnailElseTheShaderColour) {
  // The texture is blue while the material of the same name is red, so the colour of the cell
  // shows which of the two was used. "ruby" has no such texture and falls back to its own red.
  const Ogre::TexturePtr moss = Ogre::TextureManager::getSingleton().createManual(
      "moss", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 8, 8, 0, Ogre::PF_BYTE_RGBA);
  std::vector<std::uint8_t> blue = solid(8, 0, 0, 255);
  moss->getBuffer()->blitFromMemory(Ogre::PixelBox(8, 8, 1, Ogre::PF_BYTE_RGBA, blue.data()));
  load(R"(<Material name="moss" color="0xFF0000"/><Material name="ruby" color="0xFF0000"/>
          <Shader name="sparkle" shaderType="GlowPreset"/>
          <Shader name="lens" shaderType="BlurPreset" target="Screen"/>)");
  clickLabel("Materials");
  ASSERT_TRUE(framesUntil([this] { return shown("lens"); })) << "the Materials tab";
  struct Case {
    const char* cell;
    int red, green, blue;
    const char* tooltip;  // without spaces
  };
  // "sparkle" takes GlowPreset's magenta thumbnail. "lens" has no thumbnail and takes the
  // category's fill colour 20C0A0, that is 32, 192, 160. Only the element with target="Screen" is
  // called a screen shader in its tooltip.
  const Case cases[] = {
      {"moss", 0, 0, 255, "moss"},
      {"ruby", 255, 0, 0, "ruby"},
      {"sparkle", 255, 0, 255, "sparkle(shader)"},
      {"lens", 0x20, 0xC0, 0xA0, "lens(screenshader)"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.cell);
    const Ogre::ColourValue seen = pixelAt(centreOf(each.cell));
    EXPECT_TRUE(nearBytes(seen, each.red, each.green, each.blue, 10)) << bytesOf(seen);
  }
  // Hovering has its own loop, after all the pixels have been read, so that a tooltip raised for
  // one cell cannot lie over the next one sampled.
  for (const Case& each : cases) {
    SCOPED_TRACE(each.cell);
    play({moveTo(centreOf(each.cell), 0.05f), pause()});
    EXPECT_TRUE(framesUntil([&] { return tooltipText() == each.tooltip; })) << tooltipText();
  }

  // Without a fill colour the category's menu colour serves.
  useSchema(R"(fillColor2="" contextMenuColor="C02060")");
  remakePanel();
  wire();
  play({moveTo(kLibraryCorner, 0.05f)});
  clickLabel("Materials");
  ASSERT_TRUE(framesUntil([this] { return shown("lens"); })) << "the Materials tab";
  const Ogre::ColourValue seen = pixelAt(centreOf("lens"));
  EXPECT_TRUE(nearBytes(seen, 0xC0, 0x20, 0x60, 10)) << bytesOf(seen);
  // The texture manager is shared by the whole process and would otherwise keep the name "moss"
  // taken after this test.
  Ogre::TextureManager::getSingleton().remove(moss);
}

TEST_F(AssetLibraryMaterialsGlTest, aClickEditsTheElementInAPopupThatDoneOrGotoBlockCloses) {
  load(std::string(R"(<Material name="ruby" color="0xFF0000"/><Shader name="lens" target="Screen"/>)") + kTwoCubes);
  clickLabel("Materials");
  ASSERT_TRUE(framesUntil([this] { return shown("lens"); })) << "the Materials tab";
  struct Case {
    const char* cell;
    const char* closer;
    std::vector<int> gone;
  };
  // Built after load because idOf needs the elements to be in the document. Only "Goto Block"
  // reports an id; "Done" closes the popup and leaves gone empty.
  const Case cases[] = {
      {"ruby", "Done", {}},
      {"ruby", "Goto Block", {idOf("ruby")}},
      {"lens", "Done", {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.cell) + " " + each.closer);
    gone.clear();
    clickLabel(each.cell);
    // Waits for the id as well as the window, so a popup still showing the previous case's element
    // does not count.
    ASSERT_TRUE(framesUntil([&] { return popup() && panel->editMaterialId == idOf(each.cell); })) << "no edit popup";
    EXPECT_EQ(panel->editMaterialId, idOf(each.cell));
    EXPECT_NE(popupText().find(std::string("Name") + each.cell), std::string::npos) << popupText();
    clickIn("Edit Material##AssetLibrary", each.closer);
    EXPECT_TRUE(framesUntil([] { return popup() == nullptr; })) << each.closer;
    EXPECT_EQ(gone, each.gone);
  }

  // A screen shader is edited, not dragged.
  drag(centreOf("lens"), kBoxCentre, [&] { EXPECT_FALSE(panel->dragActive); });
  // The release that ends a drag back on its own cell is no click, whichever
  // the editor draws first, the tab's body or the panel's hook.
  const std::string before = store->getMainSourceFileString(false, false);
  for (const bool hookFirst : {false, true}) {
    SCOPED_TRACE(hookFirst ? "hook first" : "body first");
    engine->hostUi = [this, hookFirst] { hookFirst ? drawHookFirst() : drawHost(); };
    // The drag has to leave the cell and become active before it returns. A press and release that
    // stayed on the cell would be an ordinary click and would open the popup.
    play({moveTo(centreOf("ruby"), 0.05f), step(1), moveTo(kBoxCentre, 0.3f), pause()});
    EXPECT_TRUE(framesUntil([this] { return panel->dragActive; })) << "no drag";
    // The pause before the release lets the panel see the cursor back over the cell. That is the
    // critical moment, since ImGui takes a press and release on the same item as a click.
    play({moveTo(centreOf("ruby"), 0.3f), pause(), step(2), pause()});
    EXPECT_TRUE(framesUntil([this] { return !panel->dragActive; })) << "the drag did not end";
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(panel->editMaterialPopupOpen);
    EXPECT_EQ(store->getMainSourceFileString(false, false), before) << "nothing dropped";
  }
}

TEST_F(AssetLibraryMaterialsGlTest, addMaterialMakesMaterial1AndEditsItUntilTheElementIsDeleted) {
  load(kTwoCubes);
  clickLabel("Materials");
  clickLabel("Add Material...");
  EXPECT_TRUE(framesUntil([this] { return !created.empty() && popup(); })) << "Add Material...";
  EXPECT_THAT(created, ElementsAre("Material"));
  pugi::xml_node made = named("material1");
  ASSERT_TRUE(made);
  EXPECT_STREQ(made.name(), "Material");
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(panel->editMaterialId, idOf("material1"));
  EXPECT_NE(popupText().find("Namematerial1"), std::string::npos) << popupText();
  // The two cubes are in the same document but get no cells in this tab.
  EXPECT_THAT(gridCells(), ElementsAre("material1"));

  pugi::xml_node top = root();
  // The element is removed through the store, behind the panel's back. The panel has to notice
  // within the next frames that the id it was editing is gone, close the popup and clear its flag.
  store->removeChild(top, made);
  frames(3);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_FALSE(panel->editMaterialPopupOpen);
  EXPECT_TRUE(gridCells().empty());
}

TEST_F(AssetLibraryMaterialsGlTest, aMaterialDroppedOnACubeBecomesItsTextureAndOnEmptySpaceDoesNothing) {
  load(std::string(R"(<Material name="ruby" color="0xFF0000"/>)") +
       R"(<Cube name="box" x="60" y="100" z="0" width="120" height="120" depth="120"/>)");
  clickLabel("Materials");
  ASSERT_TRUE(framesUntil([this] { return shown("ruby"); })) << "the Materials tab";
  const std::string before = store->getMainSourceFileString(false, false);
  // Over empty space there is no target while the button is held, and the document's text must be
  // identical afterwards, so even a stray attribute would be caught.
  drag(centreOf("ruby"), kSky, [&] { EXPECT_EQ(panel->dropTargetId, -1); });
  EXPECT_EQ(store->getMainSourceFileString(false, false), before);
  EXPECT_TRUE(selected.empty());

  const Ogre::ColourValue white = pixelAt(kBoxProbe);
  // Confirms that the cube is not red to begin with; otherwise the pixel check at the end would
  // pass without any drop.
  ASSERT_FALSE(nearBytes(white, 255, 0, 0, 10)) << bytesOf(white);
  drag(centreOf("ruby"), kBoxCentre, [&] { EXPECT_TRUE(framesUntil([&] { return panel->dropTargetId == idOf("box"); })); });
  EXPECT_TRUE(framesUntil([this] { return attribute("box", "texture") == "ruby"; })) << "no drop";
  EXPECT_THAT(selected, ElementsAre(idOf("box")));
  // Takes the cursor off the cube so that nothing drawn at the pointer affects the probed pixel.
  play({moveTo(kSky, 0.05f)});
  Ogre::ColourValue seen;
  // The attribute changes in the document first and the running cube follows, so the pixel is
  // sampled again each round until it turns red.
  EXPECT_TRUE(framesUntil([&] {
    seen = pixelAt(kBoxProbe);
    return nearBytes(seen, 255, 0, 0, 10);
  })) << "the running cube: " << bytesOf(seen);
}

TEST_F(AssetLibraryMaterialsGlTest, theShadersTabShowsThePresetsWithTheirThumbnailsAndTriesAMissingOneOncePerRun) {
  // An empty document is enough, since the presets come from the schema and not from the scene.
  load("");
  clickLabel("Shaders");
  ASSERT_TRUE(framesUntil([this] { return shown("Lost"); })) << "the Shaders tab";
  std::vector<std::pair<float, std::string>> order;
  for (const char* caption : {"Lost", "Blur", "Glow"}) order.emplace_back(centreOf(caption).x, caption);
  // Sorting by the horizontal centre recovers the order on screen, which must be the schema's
  // order: Glow, Blur, Lost. The labels were collected in reverse, so the result cannot come from
  // the loop itself.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order[0].second, "Glow");
  EXPECT_EQ(order[1].second, "Blur");
  EXPECT_EQ(order[2].second, "Lost");
  // The cell shows "Blur" only; the "(Screen)" part of the caption is left out of the label.
  EXPECT_FALSE(target("Blur (Screen)").found);
  struct Case {
    const char* cell;
    int red, green, blue;
  };
  const Case cases[] = {{"Glow", 255, 0, 255}, {"Blur", 0x20, 0xC0, 0xA0}, {"Lost", 0x20, 0xC0, 0xA0}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.cell);
    const Ogre::ColourValue seen = pixelAt(centreOf(each.cell));
    EXPECT_TRUE(nearBytes(seen, each.red, each.green, each.blue, 10)) << bytesOf(seen);
  }
  // A failed lookup is remembered as an entry holding null. The key being present means it was
  // tried, and the null means nothing was found, so later frames do not search again.
  ASSERT_EQ(panel->shaderThumbnails.count("BlurPreset"), 1u);
  EXPECT_EQ(panel->shaderThumbnails.at("BlurPreset"), nullptr);

  // The picture turns up: this run keeps its miss, a new one finds it.
  std::vector<std::uint8_t> yellow;
  ASSERT_TRUE(ImageResampler::encodePng(solid(8, 255, 255, 0), 8, 8, yellow));
  writeMedia("shaders/thumbnails/BlurPreset.png", std::string(yellow.begin(), yellow.end()));
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  const std::string thumbnails = (media / "shaders" / "thumbnails").string();
  // Ogre indexes a FileSystem location when it is added, so the new file becomes findable only
  // after the location is removed and added again. Without this, the unchanged colour below would
  // prove nothing about the remembered miss.
  groups.removeResourceLocation(thumbnails, "ShaderThumbnails");
  groups.addResourceLocation(thumbnails, "FileSystem", "ShaderThumbnails");
  frames(5);
  Ogre::ColourValue seen = pixelAt(centreOf("Blur"));
  EXPECT_TRUE(nearBytes(seen, 0x20, 0xC0, 0xA0, 10)) << bytesOf(seen);
  // The new panel starts without the remembered miss, looks for the picture again and shows
  // yellow.
  remakePanel();
  wire();
  clickLabel("Shaders");
  ASSERT_TRUE(framesUntil([this] { return shown("Blur"); })) << "the Shaders tab";
  EXPECT_TRUE(framesUntil([&] {
    seen = pixelAt(centreOf("Blur"));
    return nearBytes(seen, 255, 255, 0, 10);
  })) << bytesOf(seen);
}

TEST_F(AssetLibraryMaterialsGlTest, aMaterialShaderPresetJoinsTheCubesMaterialOnceOrBecomesTheTextureOfABareCube) {
  load(std::string(R"(<Material name="ruby" color="0xFF0000"/>)") + kTwoCubes);
  clickLabel("Shaders");
  for (int drop = 0; drop < 2; ++drop) {
    SCOPED_TRACE(drop);
    drag(centreOf("Glow"), kBoxCentre, [&] { EXPECT_TRUE(framesUntil([&] { return panel->dropTargetId == idOf("box"); })); });
    // The selection count is the signal that this drop has been handled. On the second pass the
    // attributes already hold their final values from the first, so waiting for them would succeed
    // at once.
    EXPECT_TRUE(framesUntil([&] { return selected.size() == static_cast<std::size_t>(drop) + 1; })) << "no drop";
    // The box already has the ruby material, so the shader is attached to that material and the
    // cube keeps its texture. Dropping it again must reuse the shader element, leaving the count
    // at 1.
    EXPECT_EQ(attribute("ruby", "shaderPicker"), "glow");
    EXPECT_EQ(attribute("box", "texture"), "ruby");
    EXPECT_EQ(shaderCount(), 1u);
  }
  EXPECT_STREQ(named("glow").attribute("shaderType").value(), "GlowPreset");
  // With no material to attach to, the cube takes the shader itself as its texture, using the
  // element that the first drop inserted.
  drag(centreOf("Glow"), kBareCentre);
  EXPECT_TRUE(framesUntil([this] { return attribute("bare", "texture") == "glow"; })) << "no drop";
  EXPECT_EQ(shaderCount(), 1u) << "the same shader again";
  EXPECT_THAT(selected, ElementsAre(idOf("box"), idOf("box"), idOf("bare")));
  EXPECT_TRUE(errors.empty());
}

// A shader file the user added (dropped on the window) is in the tab after
// the presets and drops like one, with its own XML.
TEST_F(AssetLibraryMaterialsGlTest, aLocalShaderFileIsListedAfterThePresetsAndDropsWithItsOwnXml) {
  std::string xml = BlockDefaultsTemplate::getShaderPresetXml("GlowPreset");
  const std::size_t name = xml.find("name=\"glow\"");
  ASSERT_NE(name, std::string::npos) << xml;
  // Replaces the 11 characters of name="glow". The new name distinguishes this file's XML from the
  // preset it was copied from, so the texture "mine" below can only come from the local file.
  xml.replace(name, 11, "name=\"mine\"");
  ASSERT_FALSE(LocalStorage::writeLocalAsset("shaders", "mine.xml", std::vector<std::uint8_t>(xml.begin(), xml.end()))
                   .empty());
  load(kTwoCubes);
  clickLabel("Shaders");
  ASSERT_TRUE(framesUntil([this] { return target("mine.xml").visible; })) << "the Shaders tab";
  EXPECT_GT(centreOf("mine.xml").y, centreOf("Glow").y);
  drag(centreOf("mine.xml"), kBareCentre);
  EXPECT_TRUE(framesUntil([this] { return attribute("bare", "texture") == "mine"; })) << "no drop";
  EXPECT_EQ(shaderCount(), 1u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(AssetLibraryMaterialsGlTest, aScreenPresetIsInsertedAndSelectedAndAPresetWithoutAFileIsInvalid) {
  struct Case {
    const char* caption;
    bool aimsAtTheCube;
    std::size_t shaders;
    bool selectsTheShader;
    std::vector<std::string> errors;
  };
  // Both are dropped at the centre of the box. The screen shader must not target the cube and is
  // inserted on its own; "Lost" does target it, but has no XML, so the drop ends in the parser's
  // message for an empty document.
  const Case cases[] = {
      {"Blur", false, 1, true, {}},
      {"Lost", true, 0, false, {"Invalid shader XML at line 1, column 1: No document element found"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.caption);
    load(std::string(R"(<Material name="ruby" color="0xFF0000"/>)") + kTwoCubes);
    // Both cases run in one fixture. load replaces the document but does not empty these lists, so
    // the first case's selection would otherwise spoil the second.
    selected.clear();
    errors.clear();
    clickLabel("Shaders");
    ASSERT_TRUE(framesUntil([&] { return shown(each.caption); })) << "the Shaders tab";
    drag(centreOf(each.caption), kBoxCentre, [&] {
      // The result of the wait is ignored on purpose: the comparison that follows fails with both
      // ids shown if the target never came.
      if (each.aimsAtTheCube) framesUntil([&] { return panel->dropTargetId == idOf("box"); });
      EXPECT_EQ(panel->dropTargetId, each.aimsAtTheCube ? idOf("box") : -1);
    });
    // Both conditions are needed. For "Lost" the count is 0 even before the drop, so the error
    // marks the end; for "Blur" the error list is empty from the start, so the count does.
    EXPECT_TRUE(framesUntil([&] { return shaderCount() == each.shaders && errors == each.errors; })) << "no drop";
    EXPECT_EQ(shaderCount(), each.shaders);
    EXPECT_EQ(errors, each.errors);
    // Whatever the outcome, neither the cube nor its material may change, although the drop landed
    // on the cube.
    EXPECT_EQ(attribute("box", "texture"), "ruby");
    EXPECT_EQ(attribute("ruby", "shaderPicker"), "");
    if (each.selectsTheShader) {
      EXPECT_STREQ(named("blur").attribute("target").value(), "Screen");
      EXPECT_THAT(selected, ElementsAre(idOf("blur")));
    } else {
      EXPECT_TRUE(selected.empty());
    }
  }
}

}  // namespace
