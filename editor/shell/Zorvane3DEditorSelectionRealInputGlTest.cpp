// Every way of selecting, in the editor as it starts with the sample game,
// in windows of 1280 x 720 and 1920 x 1080 under real X input: a click or
// a Shift+click in the scene, a click on a block in the tree and an
// agent's select_object all leave the gizmo and the yellow outline on the
// object the properties panel shows, and nowhere else, and a drag then
// moves that object.
#include "editor/shell/GizmoOnScreen.h"
#include "editor/shell/OutlineOnScreen.h"
#include "editor/shell/SampleGameRealInputFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/PanelVisibility.h"
#include "engine/core/ScreenMapping.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class SelectionWaysGlTest : public SampleGameRealInputGlTest {
 protected:
  ZrvBase3D& model(const char* name) { return *editor->getModelByName(name); }
  // The element of that name, or else the first of that command (the
  // sample's comment has no name).
  int idOf(const char* key) {
    pugi::xml_node found = element(key);
    if (!found) found = editor->getSourceXml()->find_node([key](pugi::xml_node node) { return std::string(node.name()) == key; });
    return found.attribute("id").as_int(-1);
  }
  // The id of the element the properties panel shows, -1 when it is closed.
  int shownInPanel() {
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    return panel.isVisible() ? panel.getShownNode().attribute("id").as_int(-1) : -1;
  }
  // The id of the element whose object a gizmo holds, -1 when neither
  // holds anything.
  int held() {
    if (const ZrvBase3D* object = editor->getGizmo()->getAttachedObj()) return object->getXmlId();
    if (const ZrvBase2D* object = editor->getGizmo2D()->getAttachedObj()) return object->getXmlId();
    return -1;
  }
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel(-1, -1);
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel));
    return pixel;
  }
  Ogre::Vector2 middleOf(const char* name) { return onScreen(model(name).getNode()->_getWorldAABB().getCenter()); }

  // The ways of selecting, as user and agent make them.
  void agentSelects(const char* name) {
    const std::string id = "n" + std::to_string(idOf(name));
    EXPECT_EQ(textOf(agentCall("select_object", {{"id", id}})), "Selection requested for " + id + ".");
  }
  void clicksBlock(const char* name) {
    ImVec2 caption;
    ASSERT_TRUE(restingBlockCaption(idOf(name), caption)) << name;
    clickAt(caption);
  }
  void clicksInScene(const char* name) { clickAt(middleOf(name)); }
  // Shift held over the click, as a hand holds it: the window hands the
  // key over before the click comes, and the click before the key goes up.
  void shiftClicksInScene(const char* name) {
    x.keyDown("Shift_L");
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    clickAt(middleOf(name));
    x.keyUp("Shift_L");
    EXPECT_TRUE(framesUntil([this] { return inputTaken(); }));
  }

  OutlineSeen outlineOf(const Ogre::Image& image, ZrvBase3D& object, ZrvBase3D* apartFrom) {
    return OutlineOnScreen(*editor).of(image, object, apartFrom);
  }

  // The panel shows the element `name`; a gizmo holds its object, the 3D
  // one outlined in yellow in the engine and on screen (where it is in
  // view); no other object has an outline, and `before` (the object
  // selected before) none on screen. `holder` is "3D" for the gizmo, "2D"
  // for the 2D gizmo, "" for none.
  void expectSelected(const char* name, const std::string& holder, const char* before) {
    const int id = idOf(name);
    EXPECT_TRUE(framesUntil([&] { return shownInPanel() == id; })) << "the panel shows element " << shownInPanel();
    ASSERT_EQ(Block::selectedBlock, editor->allUI->workflow->getBlockById(id)) << "the tree's selection";
    EXPECT_EQ(held(), holder.empty() ? -1 : id) << "a gizmo holds another object than the panel shows";
    if (holder == "2D") {
      EXPECT_EQ(editor->getGizmo()->getAttachedObj(), nullptr);
    }
    ZrvBase3D* chosen = holder == "3D" ? &model(name) : nullptr;
    if (chosen) {
      EXPECT_EQ(editor->getSelectedObject(), chosen) << "what the scene menu acts on";
    }
    for (const char* other : {"box", "ball", "toys", "floor"}) {
      const bool outlined = model(other).getBoundingBoxObject() != nullptr;
      EXPECT_EQ(outlined, &model(other) == chosen) << other << (outlined ? " has" : " has no") << " outline";
    }
    // Until a frame drawn since shows it.
    OutlineSeen seen;
    if (chosen) {
      EXPECT_TRUE(framesUntil([&] {
        seen = outlineOf(shot(), *chosen, nullptr);
        return seen.edgesYellow >= std::min(2, seen.edgesInView);
      })) << name << ": " << seen.edgesYellow << " of " << seen.edgesInView << " edges in view are yellow";
    }
    if (before && &model(before) != chosen) {
      EXPECT_TRUE(framesUntil([&] {
        seen = outlineOf(shot(), model(before), chosen);
        return seen.edgesYellow == 0;
      })) << "the outline stayed on " << before << " (" << seen.edgesYellow << " edges)";
    }
  }

  // The saved document's `attribute` of the element `name`.
  std::string saved(const char* name, const char* attribute) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(persisted().c_str()));
    return document.find_node([name](pugi::xml_node node) { return std::string(node.attribute("name").value()) == name; })
        .attribute(attribute)
        .value();
  }
  // A drag of the gizmo's Y arrow (the one the properties panel leaves in
  // view) with the real mouse, 60 pixels along it.
  void dragYArrow() {
    const ZrvGizmo& gizmo = *editor->getGizmo();
    Ogre::Vector2 from;
    Ogre::Vector2 along;
    // Once the gizmo stands where the view shows its arrow.
    ASSERT_TRUE(framesUntil([&] {
      const Ogre::Matrix4 placed = gizmo.getNode()->_getFullTransform();
      from = gizmo.projectWorldPositionToScreen(placed * Ogre::Vector3(0, 70, 0));
      along = gizmo.projectWorldPositionToScreen(placed * Ogre::Vector3(0, 100, 0)) - from;
      return gizmo.isGizmoMaskUnderScreenPoint(GizmoMoveAxis, static_cast<int>(from.x), static_cast<int>(from.y));
    })) << "no arrow to press";
    along.normalise();
    x.moveTo(static_cast<int>(from.x), static_cast<int>(from.y));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    x.press();
    ASSERT_TRUE(framesUntil([&] { return gizmo.isActive(); })) << "the press did not take the arrow";
    for (int step = 1; step <= 6; ++step) {
      const Ogre::Vector2 at = from + along * (10.0f * static_cast<float>(step));
      x.moveTo(static_cast<int>(at.x), static_cast<int>(at.y));
      ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    }
    x.release();
    ASSERT_TRUE(framesUntil([&] { return !gizmo.isActive(); }));
  }

};

}  // namespace

TEST_P(SelectionWaysGlTest, selectObjectOfTheBallThenOfTheBoxMovesTheOutlineAndTheGizmoAndADragMovesWhatThePanelShows) {
  // The scene gets the room of the palette and the tree (View, Left Bar),
  // so that the properties panel covers neither object.
  ImVec2 at;
  ASSERT_TRUE(findLabel("View", true, at));
  clickAt(Ogre::Vector2(at.x, at.y));
  ASSERT_TRUE(framesUntil([&] { return findLabel("Left Bar", true, at); }));
  clickAt(Ogre::Vector2(at.x, at.y));
  // Until the view has taken the room, which reaches the camera a frame
  // after the panels left it: the box rests where it shows.
  bool freeBefore = false;
  Ogre::Vector2 last(-1, -1);
  ASSERT_TRUE(framesUntil([&] {
    const Ogre::Vector2 now = middleOf("box");
    const bool resting = freeBefore && now == last;
    freeBefore = editor->getViewInsets().left == 0.0f;
    last = now;
    return resting;
  }));
  // The ball held first, as the user met the box held.
  shiftClicksInScene("ball");
  ASSERT_NO_FATAL_FAILURE(expectSelected("ball", "3D", nullptr));
  for (const char* name : {"box", "ball", "box"}) {
    SCOPED_TRACE(std::string("select_object of the ") + name);
    const char* other = std::string(name) == "box" ? "ball" : "box";
    agentSelects(name);
    ASSERT_NO_FATAL_FAILURE(expectSelected(name, "3D", other));
    // Both in view: the outline is seen around the one and not the other.
    const Ogre::Image image = shot();
    EXPECT_GE(outlineOf(image, model(name), nullptr).edgesYellow, 2) << "the outline is not seen";
    EXPECT_GE(outlineOf(image, model(other), &model(name)).edgesInView, 2) << "the other is not in view";
    // The gizmo is drawn at the chosen object, its arrows long enough to grab.
    GizmoOnScreen gizmo(*editor, [this](int count) { frames(count); });
    EXPECT_TRUE(framesUntil([&] {
      return gizmo.at(Ogre::Vector3::ZERO).distance(onScreen(model(name).getGizmoWorldPosition())) < 2.0f;
    })) << "the gizmo is not at the " << name;
    EXPECT_GE(gizmo.drawnLength(Ogre::Vector3(0, 100, 0)), 80.0f) << "the gizmo is not drawn at the " << name;
  }
  const std::string ballY = saved("ball", "y");
  const std::string boxY = saved("box", "y");
  ASSERT_NO_FATAL_FAILURE(dragYArrow());
  EXPECT_TRUE(framesUntil([&] { return saved("box", "y") != boxY; })) << "the drag did not move the box the panel shows";
  EXPECT_EQ(saved("ball", "y"), ballY) << "the drag moved the ball";
  EXPECT_EQ(saved("toys", "y"), "50") << "the drag moved the group";
}

TEST_P(SelectionWaysGlTest, everyWayOfSelectingEndsWithTheGizmoAndTheOutlineOnWhatThePanelShows) {
  struct Step {
    const char* way;
    std::function<void()> select;
    // The element selected, and what holds its object: the gizmo ("3D"),
    // the 2D gizmo ("2D") or nothing ("").
    const char* name;
    const char* holder;
  };
  const auto scene = [this](const char* name) { return [this, name] { clicksInScene(name); }; };
  const auto shiftScene = [this](const char* name) { return [this, name] { shiftClicksInScene(name); }; };
  const auto tree = [this](const char* name) { return [this, name] { clicksBlock(name); }; };
  const auto agent = [this](const char* name) { return [this, name] { agentSelects(name); }; };
  // The ball stands right of the box, the two in a group: a click on the
  // box picks the group, a Shift+click the box itself.
  const Step steps[] = {
      {"a Shift+click on the box", shiftScene("box"), "box", "3D"},
      {"the ball's block", tree("ball"), "ball", "3D"},
      {"a click on the box", scene("box"), "toys", "3D"},
      {"select_object of the ball", agent("ball"), "ball", "3D"},
      {"the box's block", tree("box"), "box", "3D"},
      {"the group's block", tree("toys"), "toys", "3D"},
      {"a Shift+click on the box, in the group", shiftScene("box"), "box", "3D"},
      {"the comment's block (nothing on screen)", tree("Comment"), "Comment", ""},
      {"select_object of the title (2D)", agent("title"), "title", "2D"},
      {"select_object of the box", agent("box"), "box", "3D"},
      {"the box's block again, after Escape", tree("box"), "box", "3D"},
  };
  const char* before = nullptr;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.way);
    if (std::string(step.way).find("Escape") != std::string::npos) {
      x.tap("Escape");
      ASSERT_TRUE(framesUntil([this] { return held() == -1; })) << "Escape let go of nothing";
    }
    step.select();
    ASSERT_NO_FATAL_FAILURE(expectSelected(step.name, step.holder, before));
    before = std::string(step.holder) == "3D" ? step.name : nullptr;
  }
}

// A lit floor and a green gem standing on it, by itself (in the sample a
// click on the box picks its group).
const char* const kGemGame = R"(<Quillmoor3D name="gems">
  <Level name="A">
    <Material name="gemGreen" color="0x30C040"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <Plane name="floor" width="1400" height="1400"/>
    <Cube name="box" x="-180" y="35" z="0" width="70" height="70" depth="70" texture="gemGreen"/>
  </Level>
</Quillmoor3D>)";

class SceneMenuGlTest : public RealInputEditorGlTest {
 protected:
  std::string startupGame() const override { return kGemGame; }
  bool gameShown() override { return editor->getModelByName("box") && editor->getModelByName("floor"); }

  std::vector<pugi::xml_node> named(const char* name) {
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node& hit :
         editor->getSourceXml()->select_nodes((std::string("//*[@name='") + name + "']").c_str())) {
      found.push_back(hit.node());
    }
    return found;
  }
  int shownInPanel() {
    AttributesEditor& panel = *editor->allUI->attributesEditor;
    return panel.isVisible() ? panel.getShownNode().attribute("id").as_int(-1) : -1;
  }
  Ogre::Vector2 onScreen(const Ogre::Vector3& world) {
    Ogre::Vector2 pixel(-1, -1);
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), world, pixel));
    return pixel;
  }
  // The scene menu's item drawn this frame, in the menu or its submenu.
  bool menuItem(const std::string& label, ImVec2& centre) {
    for (const auto& record : tracker.getRecords()) {
      const ImGuiWindow* window = ImGui::FindWindowByID(record.windowId);
      const bool inMenu = window && (std::string(window->Name) == "ContextMenu" ||
                                     std::string(window->Name).rfind("##Menu_", 0) == 0);
      if (inMenu && record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) {
        centre = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
        return true;
      }
    }
    return false;
  }
  // Until the item stands at one place in two frames running.
  ImVec2 settledItem(const std::string& label) {
    ImVec2 centre(-1, -1);
    ImVec2 last(-2, -2);
    EXPECT_TRUE(framesUntil([&] {
      const bool still = menuItem(label, centre) && centre.x == last.x && centre.y == last.y;
      last = centre;
      return still;
    })) << label << " is not drawn";
    return centre;
  }
  // A right-click with the real mouse at `at`, then a click on `label` of
  // the menu it opens.
  void rightClickAndChoose(const Ogre::Vector2& at, const std::string& label) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y), 3);
    ASSERT_TRUE(framesUntil([this] { return inputTaken() && editor->allUI->contextMenu->getIsOpen(); }))
        << "no scene menu";
    clickAt(settledItem(label));
    ASSERT_TRUE(framesUntil([this] { return !editor->allUI->contextMenu->getIsOpen(); })) << label;
  }
  // The same for a direction of the Duplicate submenu, opened by resting
  // the pointer on Duplicate, then reached along its row.
  void rightClickAndDuplicate(const Ogre::Vector2& at, const std::string& direction) {
    x.clickAt(static_cast<int>(at.x), static_cast<int>(at.y), 3);
    ASSERT_TRUE(framesUntil([this] { return inputTaken() && editor->allUI->contextMenu->getIsOpen(); }))
        << "no scene menu";
    const ImVec2 duplicate = settledItem("Duplicate");
    x.moveTo(static_cast<int>(duplicate.x), static_cast<int>(duplicate.y));
    const ImVec2 item = settledItem(direction);
    x.moveTo(static_cast<int>(item.x), static_cast<int>(duplicate.y));
    ASSERT_TRUE(framesUntil([this] { return inputTaken(); }));
    clickAt(item);
    ASSERT_TRUE(framesUntil([this] { return !editor->allUI->contextMenu->getIsOpen(); })) << direction;
  }
  // A point where `object` is the nearest thing drawn and no handle of the
  // gizmo lies over it (a right-click on a handle keeps the object shown).
  Ogre::Vector2 clearPointOf(ZrvBase3D* object) {
    const Ogre::Vector3 centre = object->getNode()->_getDerivedPosition();
    for (const float dy : {25.0f, 0.0f, -25.0f}) {
      for (const float dx : {-25.0f, 0.0f, 25.0f}) {
        const Ogre::Vector2 at = onScreen(centre + Ogre::Vector3(dx, dy, 0));
        const int px = static_cast<int>(at.x);
        const int py = static_cast<int>(at.y);
        if (!editor->getGizmo()->isAnyGizmoUnderScreenPoint(px, py) &&
            editor->isEntityUnderScreenPoint(px, py, object, SceneObject, true, 1, true)) {
          return at;
        }
      }
    }
    ADD_FAILURE() << "the gizmo lies over all of the object";
    return Ogre::Vector2(-1, -1);
  }
  // Whether the pixel where `world` shows is the gem's green (its lit
  // faces lean to blue).
  bool greenAt(const Ogre::Vector3& world) {
    const Ogre::Vector2 at = onScreen(world);
    const Ogre::ColourValue c =
        GlTestWindow::pixelOf(*editor->getWindow(), static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
    return c.g > c.r + 0.1f && c.g >= c.b;
  }
};

// What the issue's user met: after a Copy of the gem and a Paste on the
// floor, a right-click on the gem (where its gizmo stands) and Duplicate >
// Right copied the floor. The menu acts on what the panel shows, and a
// right-click on an object makes it so; after an undo it is the object
// shown again, also for a right-click on empty sky.
TEST_P(SceneMenuGlTest, afterAPasteAndAnUndoDuplicateCopiesTheObjectShownOneSizeAlong) {
  const int gemId = named("box").front().attribute("id").as_int();
  const Ogre::Vector2 gem = onScreen(Ogre::Vector3(-180, 35, 35));
  clickAt(gem);
  ASSERT_TRUE(framesUntil([&] { return shownInPanel() == gemId; })) << "the click did not select the gem";
  rightClickAndChoose(gem, "Copy");
  ASSERT_TRUE(editor->hasCopiedNode());
  rightClickAndChoose(onScreen(Ogre::Vector3(-300, 0, 60)), "Paste");
  ASSERT_EQ(named("box").size(), 2u) << "the paste";
  ASSERT_TRUE(framesUntil([&] { return shownInPanel() == named("floor").front().attribute("id").as_int(); }))
      << "the floor right-clicked is not what the panel shows";

  rightClickAndDuplicate(gem, "Right");
  EXPECT_EQ(named("floor").size(), 1u) << "the floor was copied";
  std::vector<pugi::xml_node> gems = named("box");
  ASSERT_EQ(gems.size(), 3u);
  // Inserted after the gem it copies, its width to the right.
  EXPECT_FLOAT_EQ(gems[1].attribute("x").as_float(), -110.0f);
  EXPECT_FLOAT_EQ(gems[1].attribute("y").as_float(), 35.0f);
  EXPECT_EQ(shownInPanel(), gemId) << "the panel shows another object than the menu acted on";
  EXPECT_EQ(editor->getSelectedObject(), editor->getObjByXmlId(gemId));
  EXPECT_TRUE(framesUntil([&] { return greenAt(Ogre::Vector3(-110, 15, 35)); })) << "the copy is not drawn";

  // Edit > Undo takes the copy back; the gem is shown again, and a
  // right-click on empty sky keeps it.
  for (const char* row : {"Edit", "Undo"}) {
    ImVec2 centre;
    ASSERT_TRUE(findSettledLabel(row, true, centre)) << row;
    clickAt(centre);
  }
  ASSERT_TRUE(framesUntil([&] { return named("box").size() == 2u && !editor->reloading(); })) << "the undo";
  ASSERT_TRUE(framesUntil([&] { return shownInPanel() == named("box").front().attribute("id").as_int(); }));
  rightClickAndDuplicate(Ogre::Vector2(static_cast<float>(GetParam().width) / 2, 110), "Up");
  gems = named("box");
  ASSERT_EQ(gems.size(), 3u);
  EXPECT_EQ(named("floor").size(), 1u);
  EXPECT_FLOAT_EQ(gems[1].attribute("x").as_float(), -180.0f);
  EXPECT_FLOAT_EQ(gems[1].attribute("y").as_float(), 105.0f);

  // The pasted gem, last in the level, right-clicked and copied to the
  // right, then, shown, from empty sky to the left: its width along, each
  // copy right after it.
  const pugi::xml_node pasted = gems.back();
  const Ogre::Vector3 place(pasted.attribute("x").as_float(), pasted.attribute("y").as_float(),
                            pasted.attribute("z").as_float());
  ZrvBase3D* const pastedObject = editor->getObjByXmlId(pasted.attribute("id").as_int());
  ASSERT_NE(pastedObject, nullptr);
  const Ogre::Vector2 sky(static_cast<float>(GetParam().width) / 2, 110);
  for (const auto& [direction, along] : {std::pair{"Right", 70.0f}, std::pair{"Left", -70.0f}}) {
    SCOPED_TRACE(direction);
    const std::size_t before = named("box").size();
    rightClickAndDuplicate(along > 0 ? clearPointOf(pastedObject) : sky, direction);
    gems = named("box");
    ASSERT_EQ(gems.size(), before + 1);
    EXPECT_EQ(named("floor").size(), 1u);
    EXPECT_FLOAT_EQ(gems[3].attribute("x").as_float(), place.x + along);
    EXPECT_FLOAT_EQ(gems[3].attribute("y").as_float(), place.y);
    EXPECT_FLOAT_EQ(gems[3].attribute("z").as_float(), place.z);
  }
}

// A right-click on the shown object's own handle keeps it shown and opens
// the menu; the menu closes in the frame an entry is chosen, and the same
// handle right-clicked right after used to open no menu.
TEST_P(SceneMenuGlTest, aSecondRightClickOnTheShownObjectsHandleOpensTheMenuAgain) {
  const int gemId = named("box").front().attribute("id").as_int();
  clickAt(onScreen(Ogre::Vector3(-180, 35, 35)));
  ASSERT_TRUE(framesUntil([&] { return shownInPanel() == gemId; })) << "the click did not select the gem";
  const ZrvGizmo& gizmo = *editor->getGizmo();
  Ogre::Vector2 arrow;
  ASSERT_TRUE(framesUntil([&] {
    arrow = gizmo.projectWorldPositionToScreen(gizmo.getNode()->_getFullTransform() * Ogre::Vector3(0, 70, 0));
    return gizmo.isGizmoMaskUnderScreenPoint(GizmoMoveAxis, static_cast<int>(arrow.x), static_cast<int>(arrow.y));
  })) << "no arrow to right-click";
  for (const char* round : {"first", "second"}) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(rightClickAndChoose(arrow, "Copy"));
    EXPECT_TRUE(editor->hasCopiedNode());
    EXPECT_EQ(shownInPanel(), gemId);
    EXPECT_EQ(gizmo.getAttachedObj(), editor->getObjByXmlId(gemId));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SceneMenuGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
INSTANTIATE_TEST_SUITE_P(Screens, SelectionWaysGlTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}),
                         screenSizeName);
