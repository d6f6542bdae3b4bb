// The command palette and the right-click menu on the editor's UI root
// under Xvfb: palette drops into the tree and onto the 3D view, the
// palette's width, listing and search, and the menu's entries and actions.
#include "editor/blocks/Block.h"
#include "editor/blocks/BlockDefaultsTemplate.h"
#include "editor/blocks/BlockTemplate.h"
#include "editor/blocks/BlocksPalette.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/aichat/AIChatPanel.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/BottomBar.h"
#include "editor/chrome/PanelVisibility.h"
#include "editor/chrome/Workflow.h"
#include "engine/assets/AssetLoader.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/TouchTracker.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/ScriptParser.h"
#include "testing/TempDir.h"
#include "testing/GlTestWindow.h"

#include <OgreImage.h>
#include <OgreInput.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreVector.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Holds every element's asset load until the test ends it.
class HeldAssetLoader : public AssetLoader {
 public:
  // Keeps the completion instead of running it, so an element stays in its loading state until the
  // test calls the entry in held itself.
  void LoadNodeAssets(const pugi::xml_node&, int, Completion completion, int retries) override {
    held.push_back(std::move(completion));
    retriesAsked = retries;
  }
  // In the order the loads were asked for, so held[0] belongs to the first element that requested
  // its assets.
  std::vector<Completion> held;
  int retriesAsked = 0;
};

// Drives the real UI with synthetic mouse input and steps frames in between. Helpers that use
// ASSERT leave only themselves on failure, not the calling test, so tests check again whatever
// they depend on.
class PaletteGlTest : public AllUIGlTest {
 protected:
  // Block templates from a media folder of the test's own.
  // The test's templates take the place of the shipped ones.
  void useTemplate(const std::string& command, const std::string& xml) {
    const std::filesystem::path folder = media.path() / "templates";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the resource group below looks at the folder.
    std::ofstream(folder / (command + ".xml")) << xml;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // Destroying the group drops its old locations. Only adding the folder would leave the shipped
    // templates reachable beside the test's own.
    if (groups.resourceGroupExists("BlockTemplates")) groups.destroyResourceGroup("BlockTemplates");
    groups.createResourceGroup("BlockTemplates", false);
    groups.addResourceLocation(folder.string(), "FileSystem", "BlockTemplates");
    groups.initialiseResourceGroup("BlockTemplates");
    // Must come after the group is rebuilt: templates already read would otherwise still be served
    // from the cache.
    BlockDefaultsTemplate::dropCache();
  }
  void TearDown() override {
    // Templates read from this test's folder must not reach the next test. The folder still exists
    // here, since the media member goes only with the fixture.
    BlockDefaultsTemplate::dropCache();
    AllUIGlTest::TearDown();
  }
  void load(const std::string& xml) {
    ASSERT_TRUE(store->updateSourceFile(xml));
    pugi::xml_node top = root();
    ui->workflow->loadXml(top);
    // Tests read block positions right after loading, so the new tree gets a few frames to be laid
    // out and drawn.
    frames(3);
  }
  // Fetched anew on each call, because an update or an undo can put another document in place and
  // leave an older node handle stale.
  pugi::xml_node root() { return store->getMainSourceFile()->document_element(); }
  // Each input helper steps a frame after its event, so the UI sees moves and presses one by one.
  // The position is cut to whole pixels.
  void moveTo(ImVec2 at) {
    engine->dispatchSyntheticMouseMove(static_cast<int>(at.x), static_cast<int>(at.y), 0, 0);
    frames(1);
  }
  void button(ImVec2 at, bool down, OgreBites::ButtonType which = OgreBites::BUTTON_LEFT) {
    engine->dispatchSyntheticMouseButton(static_cast<int>(at.x), static_cast<int>(at.y), which, down);
    frames(1);
  }
  // The move gets a frame of its own first, so the press meets a UI that already knows what lies
  // under the pointer.
  void rightClick(ImVec2 at) {
    moveTo(at);
    button(at, true, OgreBites::BUTTON_RIGHT);
    button(at, false, OgreBites::BUTTON_RIGHT);
  }
  // Searches only the entries the palette shows at present; one that is filtered out gives null,
  // like one that does not exist.
  std::shared_ptr<BlockTemplate> paletteEntry(const std::string& command) {
    for (const auto& entry : ui->blocksPalette->getVisibleTemplates()) {
      if (entry->getCommandName() == command) return entry;
    }
    return nullptr;
  }
  // Grabs the palette's entry for `command` and lets go at `to`.
  void dropFromPalette(const std::string& command, ImVec2 to) {
    const auto entry = paletteEntry(command);
    ASSERT_TRUE(entry) << command;
    // A point a little inside the tile's upper-left corner, so that the press lands on the tile
    // and not on its edge.
    const ImVec2 at(entry->getPreviewBlock()->getScreenPos().x + 20, entry->getPreviewBlock()->getScreenPos().y + 12);
    moveTo(at);
    button(at, true);
    ASSERT_EQ(BlockTemplate::draggedTemplate, entry.get()) << "a palette drag starts at the click";
    // A stop halfway makes this a drag with movement in between rather than a jump from the tile
    // to the target.
    moveTo(ImVec2((at.x + to.x) / 2, (at.y + to.y) / 2));
    moveTo(to);
    // One more frame at the target lets the hover state settle before the button goes up and
    // decides where the drop lands.
    frames(1);
    button(to, false);
    // The release is handled while frames are drawn, so callers find the document already changed
    // when this returns.
    frames(2);
  }
  // A node without an id, an empty node included, is looked up as -1.
  Block::Ptr blockOf(const pugi::xml_node& node) { return Block::getBlockById(node.attribute("id").as_int(-1)); }
  Ogre::ColourValue pixel(ImVec2 at) {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  }
  // The point nearest the window's lower-right corner, stepping up, that
  // no drawn window covers.
  static ImVec2 freeCorner() {
    // Walks up a column five pixels from the right edge of the 1280 by 720 window, starting five
    // pixels above its bottom.
    for (float y = 715; y > 0; y -= 5) {
      const ImVec2 at(1275, y);
      bool covered = false;
      for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        // Windows that are not active keep their last rectangle in ImGui's list, so only active
        // ones count as cover.
        covered = covered || (window->Active && at.x >= window->Pos.x && at.y >= window->Pos.y &&
                              at.x <= window->Pos.x + window->Size.x && at.y <= window->Pos.y + window->Size.y);
      }
      if (!covered) return at;
    }
    // Reached when the whole column is covered. Callers have to check the result, as the corner
    // test does by asking for a y above 500.
    return ImVec2(0, 0);
  }
  // A point 250 pixels to the right of the Workflow window. That window must have been drawn
  // before, because the lookup returns null for a name ImGui has not met. Once drawn, it keeps its
  // rectangle even while hidden.
  ImVec2 sceneView() const {
    const ImGuiWindow* workflow = ImGui::FindWindowByName("Workflow");
    return ImVec2(workflow->Pos.x + workflow->Size.x + 250, 400);
  }
  // Menu entries drawn in the last frame under `label`.
  std::vector<ZrvImguiUiTracker::ItemRecord> drawn(const std::string& label) {
    std::vector<ZrvImguiUiTracker::ItemRecord> found;
    for (const auto& record : tracker.getRecords()) {
      // The tracker also holds items from earlier frames, so the frame number is what separates a
      // visible entry from a closed menu's leftovers.
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) found.push_back(record);
    }
    return found;
  }
  void clickEntry(const std::string& label) {
    const auto records = drawn(label);
    ASSERT_FALSE(records.empty()) << label;
    // Several items can share a label, a palette caption and a menu entry for instance; the last
    // record is the one used.
    const auto& record = records.back();
    const ImVec2 centre((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
    moveTo(centre);
    // The entry gets two frames of hover before the click.
    frames(2);
    agentClick(centre);
  }
  ImVec2 centreOfRecord(const std::string& label) {
    const auto records = drawn(label);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
    // void. The explicit return below then keeps back() off an empty vector.
    EXPECT_FALSE(records.empty()) << label;
    if (records.empty()) return ImVec2(0, 0);
    return ImVec2((records.back().rectMin.x + records.back().rectMax.x) / 2,
                  (records.back().rectMin.y + records.back().rectMax.y) / 2);
  }
  void hoverEntry(const std::string& label) {
    const auto records = drawn(label);
    ASSERT_FALSE(records.empty()) << label;
    const auto& record = records.back();
    moveTo(ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2));
    // Gives a submenu time to open under the resting pointer before the caller looks for its
    // entries.
    frames(3);
  }

  // The shared store, not a copy: a clock, callback or history switched on by one test stays on
  // until that test takes it off.
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  TempDir media;
};

}  // namespace

TEST_F(PaletteGlTest, aCubeDroppedOnTheSceneJoinsTheLevelAtTheMousePointAndAppearsLive) {
  load(R"(<Quillmoor3D><Level name="L"/></Quillmoor3D>)");
  buildGameAndTree();
  // Low in the view, where the pointer looks down at the ground near by.
  const ImVec2 drop(sceneView().x, 560.0f);
  // Taken before the drop, as the comparison at the end needs the bare ground at the same pixel.
  const Ogre::ColourValue before = pixel(drop);
  // Empty ground: where the pointer meets y = 0, the cube standing on it.
  Ogre::Vector3 expected;
  ASSERT_TRUE(engine->surfacePointUnder(drop, expected));
  EXPECT_FLOAT_EQ(expected.y, 0.0f);
  // The position in the document is the cube's centre, so standing on y = 0 puts it at 50, half
  // the height of a cube 100 high.
  expected.y = 50.0f;
  // Undo history on, as in the editor; the clock stands still, so only edit
  // groups end steps.
  store->setClock([] { return 100.0; });
  // An undo hands the restored XML to this callback, which puts it back into the store; without it
  // the document would not follow.
  store->setOnSnapshotApplied([this](const std::string& xml) { store->updateSourceFile(xml); });
  store->setHistoryEnabled(true);
  // Starts the history at the loaded level, the state a single undo has to return to.
  store->resetHistory();
  dropFromPalette("Cube", drop);
  EXPECT_EQ(BlockTemplate::draggedTemplate, nullptr);
  const pugi::xml_node cube = root().child("Level").child("Cube");
  ASSERT_TRUE(cube);
  // The level held no cube before, so the generated name carries the number 1.
  EXPECT_STREQ(cube.attribute("name").value(), "cube1");
  EXPECT_NEAR(cube.attribute("x").as_float(), expected.x, 0.01f);
  EXPECT_NEAR(cube.attribute("y").as_float(), expected.y, 0.01f);
  EXPECT_NEAR(cube.attribute("z").as_float(), expected.z, 0.01f);
  const Block::Ptr block = blockOf(cube);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->getParent(), blockOf(root().child("Level")));
  frames(3);
  const Ogre::ColourValue after = pixel(drop);
  // The drop point was bare ground before, so a different colour there means the live scene gained
  // the cube and not only the document.
  EXPECT_NE(before, after) << "the live cube covers the drop point";

  const bool undone = store->undo();
  // Read through root() again, since the undo has replaced the content that the cube handle
  // pointed into.
  const bool cubeLeft = static_cast<bool>(root().child("Level").child("Cube"));
  // The results are kept in locals and the store is put back before they are judged. The snapshot
  // callback captures this test object, so it must not stay in the shared store after the test.
  store->setHistoryEnabled(false);
  store->clearHistoryState();
  store->setOnSnapshotApplied(nullptr);
  store->setClock(nullptr);
  EXPECT_TRUE(undone);
  EXPECT_FALSE(cubeLeft) << "one undo takes the whole drop back";
}

TEST_F(PaletteGlTest, aSphereDroppedOnTheFloorRestsOnItWhereThePointerMeetsItAndShows) {
  // A floor whose top is at y = -90, wide enough to lie under the pointer.
  // Dark, so the ball's default white shows on it.
  load(R"(<Quillmoor3D><Level name="L"><Material name="dark" color="0x202020"/>)"
       R"(<Cube name="floor" y="-100" width="6000" height="20" depth="6000" texture="dark"/></Level></Quillmoor3D>)");
  buildGameAndTree();
  // Low in the view, where the pointer looks down at the floor near by.
  const ImVec2 drop(sceneView().x, 560.0f);
  Ogre::Vector3 surface;
  // The hit must be on the cube and not on the ground plane: the floor's centre is at -100 and
  // half of its height of 20 gives a top at -90.
  ASSERT_TRUE(engine->surfacePointUnder(drop, surface));
  EXPECT_NEAR(surface.y, -90.0f, 0.01f) << "the pointer looks at the floor's top";
  // The ball stands on the point under the pointer: its body shows above
  // it, where the floor showed before (its lit top may match the floor's
  // grey, its shaded side and outline do not).
  std::vector<Ogre::ColourValue> floor;
  // 24 probes in a column from 5 to 120 pixels above the drop point, taken while only the floor is
  // there.
  for (int up = 5; up <= 120; up += 5) floor.push_back(pixel(ImVec2(drop.x, drop.y - static_cast<float>(up))));
  dropFromPalette("Sphere", drop);
  const pugi::xml_node sphere = root().child("Level").child("Sphere");
  ASSERT_TRUE(sphere);
  // Its radius (50) above the floor, where the pointer met the floor.
  EXPECT_NEAR(sphere.attribute("y").as_float(), -90.0f + 50.0f, 0.5f);
  EXPECT_NEAR(sphere.attribute("x").as_float(), surface.x, 0.01f);
  EXPECT_NEAR(sphere.attribute("z").as_float(), surface.z, 0.01f);
  ZrvBase3D* live = engine->getObjByXmlId(sphere.attribute("id").as_int(-1));
  ASSERT_NE(live, nullptr);
  EXPECT_NEAR(live->getY(), sphere.attribute("y").as_float(), 0.01f) << "the scene shows what the document says";
  const auto changedProbes = [&] {
    int changed = 0;
    // Walks the same column as the first reading, with i counting along, so that each pixel is
    // compared with its own earlier colour.
    for (int up = 5, i = 0; up <= 120; up += 5, ++i) {
      const Ogre::ColourValue now = pixel(ImVec2(drop.x, drop.y - static_cast<float>(up)));
      const Ogre::ColourValue& was = floor[static_cast<std::size_t>(i)];
      // Sums the change over the three channels. A shift of 0.02 in each makes 0.06 and counts as
      // changed; 0.01 in each makes 0.03 and is taken as noise.
      if (std::abs(now.r - was.r) + std::abs(now.g - was.g) + std::abs(now.b - was.b) > 0.05f) ++changed;
    }
    return changed;
  };
  // The ball may need some frames to appear, so this waits for it; the check after it then reports
  // the number reached if the wait fails.
  EXPECT_TRUE(framesUntil([&] { return changedProbes() >= 3; }));
  EXPECT_GE(changedProbes(), 3) << "the sphere is seen where it was dropped";
}

TEST_F(PaletteGlTest, aCubeDroppedOnAVariableGoesBesideItNeverInside) {
  load(R"(<Quillmoor3D><Level name="L"><Var name="score" var="score" value="0"/><Cube name="c"/></Level></Quillmoor3D>)");
  const pugi::xml_node var = root().child("Level").child("Var");
  const Block::Ptr varBlock = blockOf(var);
  ASSERT_TRUE(varBlock);
  // The middle of the block, where a drop would go inside if the block could take children.
  const ImVec2 centre(varBlock->getScreenPos().x + varBlock->getSize().x * 0.5f,
                      varBlock->getScreenPos().y + varBlock->getSize().y * 0.5f);
  dropFromPalette("Cube", centre);
  EXPECT_FALSE(var.child("Cube")) << "a variable holds no children";
  std::vector<std::string> names;
  for (const pugi::xml_node child : root().child("Level").children()) names.push_back(child.name());
  // The variable, the cube from the source and the new cube. The order is left open, as either
  // side of the variable counts as beside it.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Cube"), 2);
  // Picks the new cube as the one not named c. The string_view comparison matters: value() returns
  // a char pointer, and comparing pointers would not compare the text.
  const pugi::xml_node dropped = root().child("Level").find_child([](const pugi::xml_node& node) {
    return std::string_view(node.name()) == "Cube" && std::string_view(node.attribute("name").value()) != "c";
  });
  ASSERT_TRUE(dropped);
  const Block::Ptr droppedBlock = blockOf(dropped);
  ASSERT_TRUE(droppedBlock);
  EXPECT_EQ(droppedBlock->getParent(), blockOf(root().child("Level"))) << "beside the variable, in its parent";
}

TEST_F(PaletteGlTest, theCubeTileShowsItsPicture) {
  const auto entry = paletteEntry("Cube");
  ASSERT_TRUE(entry);
  // Below the caption, across the middle of the tile: the white cube on the
  // tile's colour.
  int white = 0;
  int other = 0;
  const auto count = [&] {
    const ImVec2 at = entry->getPreviewBlock()->getScreenPos();
    const ImVec2 size = entry->getPreviewBlock()->getSize();
    Ogre::RenderWindow& window = *engine->getWindow();
    // Copies the window once per attempt and reads the pixels from that image, which is far
    // cheaper than a window read for each pixel.
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    // Reset on each attempt, so the counts describe one frame and do not add up over the frames
    // waited.
    white = 0;
    other = 0;
    // Covers 35 to 85 percent of the tile's height and 30 to 70 percent of its width. On a tile of
    // 100 by 100 pixels that is 50 rows of 40, so 2000 pixels.
    for (int y = static_cast<int>(at.y + 0.35f * size.y); y < static_cast<int>(at.y + 0.85f * size.y); ++y) {
      for (int x = static_cast<int>(at.x + 0.3f * size.x); x < static_cast<int>(at.x + 0.7f * size.x); ++x) {
        const Ogre::ColourValue colour = image.getColourAt(x, y, 0);
        (colour.r > 0.85f && colour.g > 0.85f && colour.b > 0.85f ? white : other) += 1;
      }
    }
    // Both counts are needed: an all-white tile would pass the first and an empty one the second.
    return white > 60 && other > 60;
  };
  EXPECT_TRUE(framesUntil(count));
  EXPECT_GT(white, 60) << "the icon's white";
  EXPECT_GT(other, 60) << "the tile around it";
}

TEST_F(PaletteGlTest, aDropIntoACollapsedBlockOpensItAndADropOnThePaletteAddsNothing) {
  load(R"(<Quillmoor3D><Level name="L" isCollapse="true"><Cube name="x"/></Level></Quillmoor3D>)");
  const Block::Ptr level = blockOf(root().child("Level"));
  ASSERT_TRUE(level && level->isCollapsed());
  // The whole document as text, so any change at all would show up, not just an added sphere.
  const std::string before = store->getMainSourceFileString(false, false);
  const auto entry = paletteEntry("Sphere");
  ASSERT_TRUE(entry);
  // The x is taken from the palette's own tile, which keeps the release inside the palette while
  // the pointer has still moved.
  dropFromPalette("Sphere", ImVec2(entry->getPreviewBlock()->getScreenPos().x + 40, 500));
  EXPECT_EQ(store->getMainSourceFileString(false, false), before) << "released over the palette";

  // The same drag again, now released on the header of the collapsed level.
  dropFromPalette("Sphere", ImVec2(level->getScreenPos().x + 20, level->getScreenPos().y + 12));
  // The document and the block each hold the collapsed state, and both have to change or a reload
  // would show the level closed again.
  EXPECT_STREQ(root().child("Level").attribute("isCollapse").value(), "false");
  EXPECT_FALSE(level->isCollapsed());
  ASSERT_TRUE(root().child("Level").child("Sphere"));
  EXPECT_EQ(level->getChilds().size(), 2u);
}

TEST_F(PaletteGlTest, aTemplatesChildrenGetFreshIdsAndGuidsAndBlocksOfTheirOwn) {
  // The children carry fixed ids and guids on purpose; if they were copied as they stand, a second
  // drop would repeat them in the document.
  useTemplate("Group",
              R"(<Group width="2"><Cube name="t1" id="1" guidId="same"/><Cube name="t2" id="2" guidId="same2"/></Group>)");
  load(R"(<Quillmoor3D><Level name="L"><Cube name="x"/></Level></Quillmoor3D>)");
  std::set<std::string> idsBefore;
  // Collects the ids in use before the drop, so that a fresh id can be told from one taken over
  // from an existing element.
  for (pugi::xpath_node each : root().select_nodes("//*[@id]")) idsBefore.insert(each.node().attribute("id").value());
  const Block::Ptr level = blockOf(root().child("Level"));
  dropFromPalette("Group", ImVec2(level->getScreenPos().x + 20, level->getScreenPos().y + 12));
  const pugi::xml_node group = root().child("Level").child("Group");
  ASSERT_TRUE(group);
  // The attributes of the template's root are kept; only identities are replaced.
  EXPECT_STREQ(group.attribute("width").value(), "2");
  std::set<std::string> ids;
  std::set<std::string> guids;
  for (pugi::xml_node child : group.children("Cube")) {
    ids.insert(child.attribute("id").value());
    guids.insert(child.attribute("guidId").value());
    EXPECT_EQ(idsBefore.count(child.attribute("id").value()), 0u);
    EXPECT_TRUE(blockOf(child)) << child.attribute("name").value();
  }
  // Sets drop duplicates, so a size of two proves that the two children differ from each other as
  // well.
  EXPECT_EQ(ids.size(), 2u);
  // The counts are unsigned, so the sum is zero only when neither of the template's ids was kept.
  EXPECT_EQ(ids.count("1") + ids.count("2"), 0u);
  EXPECT_EQ(guids.size(), 2u);
  EXPECT_EQ(guids.count("same") + guids.count("same2"), 0u);
  const Block::Ptr groupBlock = blockOf(group);
  ASSERT_TRUE(groupBlock);
  EXPECT_EQ(groupBlock->getChilds().size(), 2u);
}

TEST_F(PaletteGlTest, thePaletteWidthFollowsTheRatioTheToggleAndTheMobilePalette) {
  EXPECT_FLOAT_EQ(ui->blocksPalette->getWidth(), 150.0f);
  EXPECT_FLOAT_EQ(ImGui::FindWindowByName("BlocksPalette")->Size.x, 150.0f);
  // The base width of 150 grows with the ratio: 150 times 1.5 is 225.
  setRatio(1.5f);
  frames(2);
  EXPECT_FLOAT_EQ(ui->blocksPalette->getWidth(), 225.0f);
  setRatio(0.8f);
  frames(2);
  EXPECT_FLOAT_EQ(ui->blocksPalette->getWidth(), 150.0f) << "a ratio below 1 leaves it unscaled";
  // Back to 1 before the collapsed state is measured, so the 10 pixels expected below are
  // unscaled.
  setRatio(1.0f);
  ui->blocksPalette->setCollapsed(true);
  frames(2);
  EXPECT_FLOAT_EQ(ui->blocksPalette->getWidth(), 10.0f);
  ui->blocksPalette->setCollapsed(false);
  engine->mobile = true;
  // Read without stepping a frame: the width has to follow the mobile flag directly, not the last
  // layout.
  EXPECT_FLOAT_EQ(ui->blocksPalette->getWidth(), 0.0f) << "closed on a touch device";
  engine->mobile = false;
}

TEST_F(PaletteGlTest, allListsCategoriesInSchemaOrderAndTheSearchIgnoresCase) {
  CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
  std::vector<std::string> order;
  for (const pugi::xml_node& category : schema.getCategories()) order.push_back(category.attribute("name").value());
  std::vector<std::string> listed;
  for (const auto& entry : ui->blocksPalette->getVisibleTemplates()) {
    // Adds a name only where the category changes. A category whose entries are split into two
    // runs is listed twice and so fails the comparison below.
    if (listed.empty() || listed.back() != entry->getCategory()) listed.push_back(entry->getCategory());
    EXPECT_NE(entry->getCommandName(), "VertexList") << "editor=\"false\"";
    EXPECT_NE(entry->getCommandName(), "Vertex");
    EXPECT_FALSE(entry->getCommandNode().attribute("assetLibraryPreset"));
  }
  std::vector<std::string> expected;
  // Leaves out the schema categories that have nothing to show, so an empty category is not
  // reported as an ordering mistake.
  for (const std::string& name : order) {
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) expected.push_back(name);
  }
  EXPECT_EQ(listed, expected) << "each category once, in schema order";

  const auto captions = [this] {
    std::vector<std::string> found;
    for (const auto& entry : ui->blocksPalette->getListedTemplates()) found.push_back(entry->getCaption());
    return found;
  };
  ui->blocksPalette->setSearchText("cube");
  const std::vector<std::string> lower = captions();
  // Without this check two empty results would be equal and the comparison of cases would prove
  // nothing.
  ASSERT_FALSE(lower.empty());
  ui->blocksPalette->setSearchText("CUBE");
  EXPECT_EQ(captions(), lower);
  ui->blocksPalette->setSearchText("no such caption");
  EXPECT_TRUE(captions().empty());

  // The right-click menu is held to the same filter as the palette: editor commands only, and no
  // asset library presets.
  for (const auto& [category, commands] : ui->contextMenu->getCategoryCommands()) {
    for (const pugi::xml_node& command : commands) {
      EXPECT_TRUE(schema.isEditorCommand(command.attribute("name").value())) << category;
      EXPECT_FALSE(command.attribute("assetLibraryPreset")) << category;
    }
  }
}

TEST_F(PaletteGlTest, nothingOfThePaletteIsDrawnWhileAGameRuns) {
  ASSERT_TRUE(ImGui::FindWindowByName("BlocksPalette")->Active);
  engine->setRunning(true);
  frames(2);
  // ImGui still finds a window that is no longer drawn, so the Active flag is what tells, not
  // whether the lookup succeeds.
  EXPECT_FALSE(ImGui::FindWindowByName("BlocksPalette")->Active);
  engine->setRunning(false);
}

TEST_F(PaletteGlTest, aMenuNearTheCornerStaysOnScreenAndReportsTheMovedPosition) {
  load(R"(<Quillmoor3D><Level name="L"><Cube name="a"/></Level></Quillmoor3D>)");
  std::vector<std::pair<std::string, ImVec2>> actions;
  // The callback writes to a local vector through a reference, so it may only fire while this test
  // is running.
  ui->contextMenu->setOnMenuItemClick(
      [&actions](std::string action, ImVec2 at, pugi::xml_node) { actions.emplace_back(action, at); });
  ui->contextMenu->setDeleteEnabled(true);
  const ImVec2 corner = freeCorner();
  // Shows that the free point really is low in the window; higher up the menu might fit without
  // being moved, and the test would not reach its case.
  ASSERT_GT(corner.y, 500.0f);
  rightClick(corner);
  ASSERT_TRUE(ui->contextMenu->getIsOpen());
  EXPECT_EQ(ui->contextMenu->getMode(), 0);
  frames(2);
  const ImGuiWindow* menu = ImGui::FindWindowByName("ContextMenu");
  EXPECT_LE(menu->Pos.x + menu->Size.x, 1280.0f);
  EXPECT_LE(menu->Pos.y + menu->Size.y, 720.0f);
  clickEntry("Delete");
  // The action and the closing can fall in different frames, so the wait covers both before the
  // count is checked.
  ASSERT_TRUE(framesUntil([&] { return !actions.empty() && !ui->contextMenu->getIsOpen(); })) << "Delete";
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].first, "Delete");
  // The reported position is where the menu was moved to, not where the click was. A menu 200
  // pixels wide would report x = 1080 for the click at 1275.
  EXPECT_FLOAT_EQ(actions[0].second.x, 1280.0f - menu->Size.x);
  EXPECT_FLOAT_EQ(actions[0].second.y, 720.0f - menu->Size.y);
  EXPECT_FALSE(ui->contextMenu->getIsOpen());
}

TEST_F(PaletteGlTest, duplicateReportsItsDirectionOrThePlainEntryOfEachMode) {
  load(R"(<Quillmoor3D><Level name="L"><Cube name="a"/><Set name="v"/></Level></Quillmoor3D>)");
  std::vector<std::string> actions;
  ui->contextMenu->setOnMenuItemClick([&actions](std::string action, ImVec2, pugi::xml_node) { actions.push_back(action); });
  const Block::Ptr cube = blockOf(root().child("Level").child("Cube"));
  const Block::Ptr set = blockOf(root().child("Level").child("Set"));

  // A right click on a block in the Workflow opens the block menu, not the
  // scene menu.
  rightClick(ImVec2(cube->getScreenPos().x + 20, cube->getScreenPos().y + 12));
  ASSERT_TRUE(ui->contextMenu->getIsOpen());
  EXPECT_EQ(ui->contextMenu->getMode(), 1);
  EXPECT_EQ(ui->contextMenu->getTargetBlock(), cube);
  frames(2);
  // For a cube, Duplicate opens a list of directions, so it is hovered and not clicked; the click
  // goes to the entry that appears.
  hoverEntry("Duplicate");
  clickEntry("Left");
  ASSERT_TRUE(framesUntil([&] { return actions.size() == 1 && !ui->contextMenu->getIsOpen(); })) << "Left";
  rightClick(ImVec2(set->getScreenPos().x + 20, set->getScreenPos().y + 12));
  frames(2);
  // The Set block has no list of directions. Its plain entry is clicked directly and reports Same.
  clickEntry("Duplicate");
  ASSERT_TRUE(framesUntil([&] { return actions.size() == 2 && !ui->contextMenu->getIsOpen(); })) << "Duplicate";
  ui->contextMenu->setDuplicateEnabled(true);
  rightClick(sceneView());
  EXPECT_EQ(ui->contextMenu->getMode(), 0);
  ui->contextMenu->setDuplicateEnabled(true);
  frames(2);
  clickEntry("Duplicate");
  EXPECT_TRUE(framesUntil([&] { return actions.size() == 3; })) << "the scene menu's Duplicate";
  // In the order of the clicks: the direction for the cube, the plain entry for the Set, then the
  // scene menu, whose plain entry reports Same Position.
  EXPECT_EQ(actions, (std::vector<std::string>{"Duplicate:Left", "Duplicate:Same", "Duplicate:Same Position"}));
}

TEST_F(PaletteGlTest, modelCategoriesOfferFiveOrSevenDirections) {
  struct Case {
    const char* command;
    std::size_t directions;
  };
  load(R"(<Quillmoor3D><Level name="L"><Cube name="a"/><Rectangle name="s"/><PointLight name="p"/></Level></Quillmoor3D>)");
  CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
  // The expected numbers hang on these categories, so a change in the schema fails here and not as
  // a puzzling count further down.
  ASSERT_EQ(schema.getCommandCategory("Rectangle"), "2D Models");
  ASSERT_EQ(schema.getCommandCategory("PointLight"), "Light");
  for (const Case& each : {Case{"Cube", 7}, Case{"Rectangle", 5}, Case{"PointLight", 7}}) {
    const Block::Ptr block = blockOf(root().child("Level").child(each.command));
    ASSERT_TRUE(block) << each.command;
    rightClick(ImVec2(block->getScreenPos().x + 20, block->getScreenPos().y + 12));
    frames(2);
    hoverEntry("Duplicate");
    std::size_t shown = 0;
    // Lists the seven possible entries. Only the number shown is checked, not which of them are
    // missing for the rectangle.
    for (const char* direction : {"Same Position", "Left", "Right", "Up", "Down", "Forward", "Backward"}) {
      shown += drawn(direction).empty() ? 0 : 1;
    }
    EXPECT_EQ(shown, each.directions) << each.command;
    // Closes the submenu and the menu before the next case; entries left open would still be drawn
    // and would be counted again.
    engine->dispatchSyntheticKey(OgreBites::SDLK_ESCAPE, 0, true);
    ui->contextMenu->setIsOpen(false);
    engine->dispatchSyntheticKey(OgreBites::SDLK_ESCAPE, 0, false);
    frames(2);
  }
}

TEST_F(PaletteGlTest, aCategoryColourReadsOneHexNumberAndIsWhiteWithoutOne) {
  pugi::xml_document categories;
  // Four inputs: one with a leading #, none at all, a plain 0x number, and nine digits, which is
  // more than 32 bits can hold.
  categories.load_string(R"(<c><a contextMenuColor="#12"/><b/><c contextMenuColor="0x00FF00"/><d contextMenuColor="FFFFFFFFF"/></c>)");
  const pugi::xml_node root = categories.document_element();
  const auto rgb = [](const ImVec4& c) { return std::vector<float>{c.x, c.y, c.z, c.w}; };
  // The # does not belong to a hex number, so the value is 0 and the colour black. Reading the 12
  // after it would have given a faint blue of 18/255 instead.
  EXPECT_EQ(rgb(ContextMenu::getCategoryColor(root.child("a"))), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(rgb(ContextMenu::getCategoryColor(root.child("b"))), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(rgb(ContextMenu::getCategoryColor(root.child("c"))), (std::vector<float>{0, 1, 0, 1}));
  EXPECT_EQ(rgb(ContextMenu::getCategoryColor(root.child("d"))), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(PaletteGlTest, aModelRemovedBeforeItsAssetsLoadedRunsNothingWhenTheLoadEnds) {
  useTemplate("Model", R"(<Model fileName="box.obj"/>)");
  auto loader = std::make_shared<HeldAssetLoader>();
  const std::shared_ptr<AssetLoader> engineLoader = engine->getAssetLoader();
  // Has to be in place before the drop, as the model asks for its assets when it is created.
  engine->setAssetLoader(loader);
  load(R"(<Quillmoor3D><Level name="L"/></Quillmoor3D>)");
  const Block::Ptr level = blockOf(root().child("Level"));
  dropFromPalette("Model", ImVec2(level->getScreenPos().x + 20, level->getScreenPos().y + 12));
  pugi::xml_node model = root().child("Level").child("Model");
  ASSERT_TRUE(model);
  ASSERT_EQ(loader->held.size(), 1u) << "the model waits for its assets";
  EXPECT_EQ(loader->retriesAsked, 3);
  // Saved now because the node handle cannot be used once the element has been removed.
  const int id = model.attribute("id").as_int(-1);
  // The element goes (a delete or an undo) while its assets still load.
  pugi::xml_node levelNode = root().child("Level");
  store->removeChild(levelNode, model);
  // Clears what the setup logged, so the lines checked below come from the late completion and the
  // frames after it.
  log.recorder().clear();
  // Ends the load after its element is gone. The completion has to notice that for itself, as
  // nothing else stops it from running.
  loader->held[0]();
  frames(2);
  EXPECT_EQ(engine->getObjByXmlId(id), nullptr) << "nothing ran for the removed element";
  // The pattern leaves out the first letter so that it matches both Error and error.
  for (const std::string& line : log.recorder().lines()) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
  // The engine gets its own loader back, so later loads do not end up in the one that only holds
  // them.
  engine->setAssetLoader(engineLoader);
}

// The mouse rests over the tree's Level block, as a touch-screen laptop's
// may: the menus follow the fingers, not the pointer.
TEST_F(PaletteGlTest, aTwoFingerTapOpensTheMenuOfWhatLiesUnderItsFingersWhereverTheMouseRests) {
  load(R"(<Quillmoor3D><Level name="L"><Cube name="a"/></Level></Quillmoor3D>)");
  const Block::Ptr level = blockOf(root().child("Level"));
  const Block::Ptr cube = blockOf(root().child("Level").child("Cube"));
  TouchTracker& touches = *TouchTracker::getInstance();
  const auto tap = [this, &touches](ImVec2 at) {
    const auto finger = [](int id, ImVec2 where) {
      OgreBites::TouchFingerEvent event{};
      event.fingerId = id;
      // Touch events carry positions as a share of the window, so x = 640 on the 1280 wide window
      // becomes 0.5.
      event.x = where.x / 1280.0f;
      event.y = where.y / 720.0f;
      return event;
    };
    // Both fingers go down before either goes up, which makes this one tap of two fingers and not
    // two taps. They lie 10 pixels to each side, so their midpoint is the point asked for.
    touches.handleTouchPressed(finger(1, ImVec2(at.x - 10, at.y)));
    touches.handleTouchPressed(finger(2, ImVec2(at.x + 10, at.y)));
    touches.handleTouchReleased(finger(1, ImVec2(at.x - 10, at.y)));
    touches.handleTouchReleased(finger(2, ImVec2(at.x + 10, at.y)));
    ImVec2 pending;
    // True once the tap is no longer pending, meaning that something in the UI has taken it. It
    // does not say that a menu opened, so the tests check that separately.
    return framesUntil([&] { return !touches.peekTwoFingerTap(pending); });
  };
  moveTo(ImVec2(level->getScreenPos().x + 20, level->getScreenPos().y + 12));
  ASSERT_TRUE(tap(ImVec2(cube->getScreenPos().x + 40, cube->getScreenPos().y + 12))) << "the tree took the tap";
  ASSERT_TRUE(ui->contextMenu->getIsOpen());
  EXPECT_EQ(ui->contextMenu->getMode(), 1);
  EXPECT_EQ(ui->contextMenu->getTargetBlock(), cube);
  ui->contextMenu->setIsOpen(false);
  // The tree, drawn before the menu, leaves a tap on the 3D view alone.
  ASSERT_TRUE(tap(sceneView())) << "the scene menu took the tap";
  EXPECT_TRUE(ui->contextMenu->getIsOpen());
  EXPECT_EQ(ui->contextMenu->getMode(), 0);
  // The menu opens at the fingers' midpoint, although the mouse still rests over the tree.
  EXPECT_NEAR(ui->contextMenu->getPosition().x, sceneView().x, 1.0f);
  ui->contextMenu->setIsOpen(false);
  // With the mouse over the 3D view, a tap on a panel opens no scene menu.
  moveTo(sceneView());
  const ImGuiWindow* chat = ImGui::FindWindowByName("###AIAssistant");
  ASSERT_TRUE(chat && chat->Active);
  // The panel's tap must be used up as well. If it stayed pending, it could open a menu in a later
  // frame.
  ASSERT_TRUE(tap(ImVec2(chat->Pos.x + chat->Size.x / 2, chat->Pos.y + chat->Size.y / 2)));
  EXPECT_FALSE(ui->contextMenu->getIsOpen());
}

TEST_F(PaletteGlTest, aTemplateReleasedWhileTheTreeIsHiddenEndsItsDragAndTheNextOneWorks) {
  load(R"(<Quillmoor3D><Level name="L"/></Quillmoor3D>)");
  const std::string before = store->getMainSourceFileString(false, false);
  agentClick(centreOfRecord("Source"));
  // The tree has to be gone before the drag begins, as the case is about a release that no tree is
  // there to handle.
  ASSERT_TRUE(framesUntil([] { return !ImGui::FindWindowByName("Workflow")->Active; })) << "the Source tab";
  dropFromPalette("Cube", sceneView());
  frames(1);
  // A template left in draggedTemplate would still count as being dragged, and the next drag could
  // not start cleanly.
  EXPECT_EQ(BlockTemplate::draggedTemplate, nullptr);
  EXPECT_EQ(store->getMainSourceFileString(false, false), before);
  agentClick(centreOfRecord("Scene"));
  ASSERT_TRUE(framesUntil([] { return ImGui::FindWindowByName("Workflow")->Active; })) << "the Scene tab";
  const Block::Ptr level = blockOf(root().child("Level"));
  dropFromPalette("Cube", ImVec2(level->getScreenPos().x + 20, level->getScreenPos().y + 12));
  EXPECT_TRUE(root().child("Level").child("Cube")) << "a later drag still drops";
}

TEST_F(PaletteGlTest, aSideHiddenFromTheViewMenuLeavesItsSpaceToThePanelsBesideIt) {
  using PanelVisibility::Side;
  load(R"(<Quillmoor3D><Level name="L"><Cube name="c"/></Level></Quillmoor3D>)");
  const Block::Ptr cube = blockOf(root().child("Level").child("Cube"));
  ASSERT_TRUE(cube);
  ui->attributesEditor->setBlock(cube, false);
  const auto chat = [] { return ImGui::FindWindowByName("###AIAssistant"); };
  // The properties window takes its title from the block's name, so it is looked up by that name.
  // Both lookups run again on each call and can give null until the window has been drawn.
  const auto attributes = [&cube] { return ImGui::FindWindowByName(cube->getName().c_str()); };
  ASSERT_TRUE(framesUntil([&] { return ui->attributesEditor->isVisible() && chat() && chat()->Active; }));
  const float height = static_cast<float>(engine->getWindow()->getHeight());
  const float width = static_cast<float>(engine->getWindow()->getWidth());
  ASSERT_GT(ui->bottomBar->getSize().y, 0.0f);
  // Remembered while all sides are shown; the end of the test expects exactly this width again.
  const float chatWidthBeside = chat()->Size.x;
  EditorSettings& settings = EditorSettings::getInstance();

  // Writes the same flag that the View menu's rows flip, so the panels have to react without any
  // call to them.
  settings.setBool(PanelVisibility::settingKey(Side::Bottom), false);
  EXPECT_TRUE(framesUntil([&] {
    // Only the collapsed chat's title bar is left over the view's bottom.
    return ui->bottomBar->getSize().y == 0.0f && chat()->Collapsed &&
           engine->getViewInsets().bottom == chat()->Size.y && chat()->Pos.y + chat()->Size.y == height &&
           attributes() && attributes()->Pos.y + attributes()->Size.y == height;
  })) << "the chat and the properties reach down to the window's bottom";

  // The sides are hidden one after another and stay hidden, so each step builds on the space
  // gained before it.
  settings.setBool(PanelVisibility::settingKey(Side::Right), false);
  EXPECT_TRUE(framesUntil([&] {
    return !ui->attributesEditor->isVisible() && chat()->Pos.x + chat()->Size.x == width;
  })) << "the chat reaches the window's right edge";
  // The right edge alone could also be reached by moving the chat, so its width is checked to have
  // grown.
  EXPECT_GT(chat()->Size.x, chatWidthBeside);

  settings.setBool(PanelVisibility::settingKey(Side::Left), false);
  EXPECT_TRUE(framesUntil([&] {
    return ui->blocksPalette->getSize().x == 0.0f && ui->workflow->getSize().x == 0.0f &&
           engine->getViewInsets().left == 0.0f && chat()->Pos.x == 0.0f && chat()->Size.x == width;
  })) << "the chat spans the window";

  // Shown again, each side takes its place back, the workflow panel at its width.
  for (const Side side : {Side::Bottom, Side::Right, Side::Left}) settings.setBool(PanelVisibility::settingKey(side), true);
  // Turning the sides on again also leaves the shared settings with all three shown for the tests
  // that follow.
  EXPECT_TRUE(framesUntil([&] {
    return ui->bottomBar->getSize().y > 0.0f && ui->attributesEditor->isVisible() &&
           ui->workflow->getSize().x > 0.0f && chat()->Size.x == chatWidthBeside;
  }));
}
