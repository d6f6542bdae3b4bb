// A click with the real mouse on a screen object in the edit view selects
// it as a click on a cube does: its block, its properties panel and the 2D
// gizmo, in windows of 1600 x 900, 1280 x 720 and 1152 x 648. The nearest object drawn
// takes the click, a screen object before the world behind it, never a
// hidden one. After Escape the tree shows no selection, and a pick in the
// scene then shows exactly one.
#include "editor/shell/SampleGameRealInputFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "engine/core/ScreenMapping.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "utils/storage/FileManager.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <imgui_internal.h>
#include <lodepng.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A cube left of the view's middle, where the properties panel leaves it
// in view, and one screen object of each kind drawn in the edit view, in
// rows at the canvas's left, clear of the cube and the panels; "ghost"
// (hidden) and "cover" are moved over the cube by the tests.
const char* const kPickGame = R"(<Quillmoor3D name="screens">
  <Level name="A">
    <Cube name="box" x="-200" y="0" z="0" width="160" height="160" depth="160"/>
    <Image name="pic" x="40" y="40" picture="red.png"/>
    <Rectangle name="panel" x="300" y="40" rectWidth="140" rectHeight="90" color="0x2060FF"/>
    <Label name="caption" x="40" y="170" text="Hello there" fontSize="32"/>
    <Button name="go" x="300" y="170" label="Go there"/>
    <List name="rows" x="40" y="290" listWidth="140" listHeight="90" addItem="first row"/>
    <TextInput name="field" x="300" y="290" width="140" text="typed"/>
    <Joystick name="stick" x="40" y="410" scaleX="0.5"/>
    <Message name="note" x="40" y="540" text="Note" fontSize="24" timeOut="0"/>
    <RoundButton name="round" x="200" y="90" key="Space"/>
    <Rectangle name="ghost" x="40" y="560" rectWidth="120" rectHeight="120" color="0xFF00FF" visible="0"/>
    <Rectangle name="cover" x="420" y="560" rectWidth="60" rectHeight="60" color="0xFFFFFF"/>
  </Level>
</Quillmoor3D>)";

bool yellow(const Ogre::ColourValue& c) { return c.r * 255 > 140 && c.g * 255 > 140 && c.b * 255 < 90; }
// The 2D gizmo's green y arrow, over whatever lies under it.
bool arrowGreen(const Ogre::ColourValue& c) { return c.g > c.r + 0.2f && c.g > c.b + 0.2f; }

class ScreenPickGlTest : public RealInputEditorGlTest {
 protected:
  std::string startupGame() const override { return kPickGame; }
  void beforeStart() override {
    // A 64 x 64 red picture in the asset cache, as a download leaves it.
    std::vector<unsigned char> red;
    for (int i = 0; i < 64 * 64; ++i) red.insert(red.end(), {255, 0, 0, 255});
    const std::filesystem::path cache = FileManager::getAssetsCachePath("Zorvane3D");
    std::filesystem::create_directories(cache);
    ASSERT_EQ(lodepng::encode((cache / "red.png").string(), red, 64, 64), 0u);
  }
  // Every shown screen object drawn once.
  bool gameShown() override {
    if (!editor->getModelByName("box")) return false;
    for (const char* name : {"pic", "panel", "caption", "go", "rows", "field", "stick", "note", "round", "cover"}) {
      const ZrvBase2D* object = screenObject(name);
      if (!object) return false;
      const ZrvBase2D::Bounds box = boundsOf(*object);
      if (box.right <= box.left || box.bottom <= box.top) return false;
    }
    return true;
  }

  ZrvBase2D* screenObject(const char* name) {
    for (const auto& object : editor->getObjectList2D()) {
      if (object && object->getName() == name) return object.get();
    }
    return nullptr;
  }
  static ZrvBase2D::Bounds boundsOf(const ZrvBase2D& object) {
    ZrvBase2D::Bounds box;
    object.getCachedBounds(box.left, box.top, box.right, box.bottom);
    return box;
  }
  static ImVec2 middleOf(const ZrvBase2D& object) {
    const ZrvBase2D::Bounds box = boundsOf(object);
    return ImVec2((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  int idOf(const char* name) { return element(name).attribute("id").as_int(-1); }
  int shownInPanel() {
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    return panel.isVisible() ? panel.getShownNode().attribute("id").as_int(-1) : -1;
  }
  // Whether the properties panel drawn last frame is the window titled
  // `title`: the recorder saw that window's search field.
  bool panelTitled(const char* title) {
    ImGuiWindow* window = ImGui::FindWindowByName(title);
    if (!window) return false;
    const ImGuiID field = ImHashStr("##attributeSearch", 0, window->ID);
    for (const auto& record : tracker.getRecords()) {
      if (record.id == field && record.lastSeenFrame == ImGui::GetFrameCount()) return true;
    }
    return false;
  }
  Ogre::Vector2 cubeMiddle() {
    Ogre::Vector2 pixel(-1, -1);
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), Ogre::Vector3(-200, 0, 0), pixel));
    return pixel;
  }
  // Black off the window.
  static Ogre::ColourValue pixelAt(const Ogre::Image& image, float px, float py) {
    if (px < 0 || py < 0 || px >= static_cast<float>(image.getWidth()) || py >= static_cast<float>(image.getHeight())) {
      return Ogre::ColourValue::Black;
    }
    return image.getColourAt(static_cast<std::size_t>(px), static_cast<std::size_t>(py), 0);
  }
  // The blocks of the tree that show the selection's yellow frame.
  std::vector<int> framedBlocks() {
    std::vector<int> framed;
    for (const auto& [id, block] : Block::blocksById) {
      if (block && block->getBorderVariant() == 1) framed.push_back(id);
    }
    return framed;
  }
  // The middle of the left edge of the block's frame, as last drawn.
  ImVec2 blockEdge(int id) {
    const std::shared_ptr<Block> block = editor->allUI->workflow->getBlockById(id);
    const ImVec2 at = block->getScreenPos();
    return ImVec2(at.x + 2, at.y + block->getSize().y / 2);
  }
  // The element `name` is selected the way a pick in the scene selects it:
  // its block, the properties panel titled with its command, and `held` by
  // the one gizmo that holds anything ("2D" or "3D").
  void expectSelected(const char* name, const char* command, const std::string& held) {
    const int id = idOf(name);
    EXPECT_TRUE(framesUntil([&] { return shownInPanel() == id && panelTitled(command); }))
        << "the panel shows element " << shownInPanel() << ", not titled " << command;
    EXPECT_EQ(Block::selectedBlock, editor->allUI->workflow->getBlockById(id)) << "the tree's selection";
    const ZrvBase2D* held2D = editor->getGizmo2D()->getAttachedObj();
    const ZrvBase3D* held3D = editor->getGizmo()->getAttachedObj();
    EXPECT_EQ(held2D ? held2D->getXmlId() : -1, held == "2D" ? id : -1) << "the 2D gizmo";
    EXPECT_EQ(held3D ? held3D->getXmlId() : -1, held == "3D" ? id : -1) << "the gizmo";
  }
};

}  // namespace

// Each kind drawn in the edit view, the ones drawn in windows of their own
// (a list, a text input) among them: the gizmo's y arrow runs down from the
// object's anchor over the object, drawn over it.
TEST_P(ScreenPickGlTest, aClickOnEachKindOfScreenObjectSelectsItWithTheGizmoDrawnOnIt) {
  struct Case {
    const char* name;
    const char* command;
  };
  for (const Case& c : {Case{"pic", "Image"}, Case{"panel", "Rectangle"}, Case{"caption", "Label"},
                        Case{"rows", "List"}, Case{"field", "TextInput"}, Case{"note", "Message"},
                        Case{"stick", "Joystick"}, Case{"round", "RoundButton"}, Case{"go", "Button"}}) {
    SCOPED_TRACE(c.name);
    ZrvBase2D* object = screenObject(c.name);
    ASSERT_NE(object, nullptr);
    const ZrvBase2D::Bounds box = boundsOf(*object);
    const ImVec2 place(object->getRealX(), object->getRealY());
    // Below the centre square, within the object where it is tall enough.
    const ImVec2 arrow(place.x, place.y + std::clamp((box.bottom - place.y) / 2, 14.0f, 40.0f));
    EXPECT_FALSE(arrowGreen(pixelAt(shot(), arrow.x, arrow.y))) << "green before the click";
    clickAt(middleOf(*object));
    ASSERT_NO_FATAL_FAILURE(expectSelected(c.name, c.command, "2D"));
    const ImVec2 anchor = editor->getGizmo2D()->getAnchorScreenPosition();
    EXPECT_NEAR(anchor.x, place.x, 1.5f) << "the gizmo stands elsewhere";
    EXPECT_NEAR(anchor.y, place.y, 1.5f) << "the gizmo stands elsewhere";
    EXPECT_TRUE(framesUntil([&] { return arrowGreen(pixelAt(shot(), arrow.x, arrow.y)); }))
        << "no gizmo drawn on " << c.name << ": " << pixelAt(shot(), arrow.x, arrow.y);
  }
  // A press on the y arrow is the gizmo's: a drag down moves the Button
  // held, in the document, and it stays selected.
  const ImVec2 anchor = editor->getGizmo2D()->getAnchorScreenPosition();
  const float before = element("go").attribute("y").as_float();
  x.moveTo(static_cast<int>(anchor.x), static_cast<int>(anchor.y) + 50);
  ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  x.press();
  ASSERT_TRUE(framesUntil([this] { return inputTaken() && editor->getGizmo2D()->isActive(); })) << "the press missed the arrow";
  for (int step = 1; step <= 4; ++step) {
    x.moveTo(static_cast<int>(anchor.x), static_cast<int>(anchor.y) + 50 + 10 * step);
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
  }
  x.release();
  ASSERT_TRUE(framesUntil([this] { return inputTaken() && !editor->getGizmo2D()->isActive(); }));
  EXPECT_GT(element("go").attribute("y").as_float(), before + 20) << "the drag did not move the Button";
  expectSelected("go", "Button", "2D");
}

// The properties panel stays drawn over the view: a selected list moved
// under the panel keeps its gizmo under the panel too, while the part of the
// gizmo left in view still shows over the list.
TEST_P(ScreenPickGlTest, theGizmoOfAListUnderThePropertiesPanelIsDrawnUnderThePanel) {
  ZrvBase2D& list = *screenObject("rows");
  clickAt(middleOf(list));
  ASSERT_NO_FATAL_FAILURE(expectSelected("rows", "List", "2D"));
  ImGuiWindow* panel = ImGui::FindWindowByName("List");
  ASSERT_NE(panel, nullptr);
  // The anchor 30 pixels left of the panel: the x arrow runs on under it.
  const float top = panel->Pos.y + 40;
  list.setRealX(panel->Pos.x - 30);
  list.setRealY(top);
  const ImVec2 inView(panel->Pos.x - 30, top + 40);
  const ImVec2 underPanel(panel->Pos.x + 40, top);
  EXPECT_TRUE(framesUntil([&] {
    const Ogre::Image image = shot();
    return arrowGreen(pixelAt(image, inView.x, inView.y)) &&
           editor->getGizmo2D()->getAnchorScreenPosition().x < panel->Pos.x;
  })) << "no gizmo over the list beside the panel";
  const Ogre::ColourValue under = pixelAt(shot(), underPanel.x, underPanel.y);
  EXPECT_FALSE(under.r > under.g + 0.3f && under.r > under.b + 0.3f) << "the x arrow over the panel: " << under;
}

TEST_P(ScreenPickGlTest, aScreenObjectOverTheCubeTakesTheClickAndAHiddenOneLetsItThrough) {
  const Ogre::Vector2 cube = cubeMiddle();
  // The hidden rectangle over the cube: the cube is picked.
  ZrvBase2D& ghost = *screenObject("ghost");
  ghost.setX(ghost.convertRealXTo1280(cube.x) - 60);
  ghost.setY(ghost.convertRealYTo720(cube.y) - 60);
  clickAt(cube);
  ASSERT_NO_FATAL_FAILURE(expectSelected("box", "Cube", "3D"));

  // A shown one over it, once drawn there: it is picked, before the cube
  // and the gizmo's handles at the cube's middle.
  ZrvBase2D& cover = *screenObject("cover");
  cover.setX(cover.convertRealXTo1280(cube.x) - 30);
  cover.setY(cover.convertRealYTo720(cube.y) - 30);
  ASSERT_TRUE(framesUntil([&] { return cover.isPointInside(cube.x, cube.y); }));
  clickAt(cube);
  ASSERT_NO_FATAL_FAILURE(expectSelected("cover", "Rectangle", "2D"));
}

TEST_P(ScreenPickGlTest, afterEscapeAPickInTheSceneFramesOnlyItsBlock) {
  const int panelId = idOf("panel");
  const int boxId = idOf("box");
  ImVec2 caption;
  ASSERT_TRUE(restingBlockCaption(panelId, caption));
  clickAt(caption);
  ASSERT_NO_FATAL_FAILURE(expectSelected("panel", "Rectangle", "2D"));
  // The pointer leaves the tree for an empty part of the view.
  const Ogre::Vector2 cube = cubeMiddle();
  x.moveTo(static_cast<int>(cube.x), static_cast<int>(cube.y) - 150);
  x.tap("Escape");
  EXPECT_TRUE(framesUntil([&] { return inputTaken() && !editor->getGizmo2D()->getAttachedObj(); }));
  EXPECT_TRUE(framesUntil([&] { return framedBlocks().empty() && !yellow(pixelAt(shot(), blockEdge(panelId).x, blockEdge(panelId).y)); }))
      << "the rectangle's block keeps its frame after Escape";
  EXPECT_EQ(Block::selectedBlock, nullptr);

  clickAt(cube);
  ASSERT_NO_FATAL_FAILURE(expectSelected("box", "Cube", "3D"));
  EXPECT_TRUE(framesUntil([&] {
    const Ogre::Image image = shot();
    return framedBlocks() == std::vector<int>{boxId} && yellow(pixelAt(image, blockEdge(boxId).x, blockEdge(boxId).y)) &&
           !yellow(pixelAt(image, blockEdge(panelId).x, blockEdge(panelId).y));
  })) << "framed: " << framedBlocks().size() << " blocks";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPickGlTest, ::testing::Values(ScreenSize{1600, 900}, ScreenSize{1280, 720},
                                                                         ScreenSize{1152, 648}),
                         screenSizeName);
