// Looking is not editing: selecting blocks (a click in the scene, an
// agent's select_object) and looking through their properties leaves the game document, its revision and the
// unsaved state alone; an undo or redo keeps the selection and the tree's
// scroll; a level added with "Add Level..." shows in the tree at once.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/attributes/PanelWalk.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "engine/core/ScreenMapping.h"
#include "testing/FileText.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

std::string sampleGame() { return readFileText(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml"); }

class SelectionGlTest : public EditorAgentGlTest {
 protected:
  std::string startupGame() const override { return sampleGame(); }
  // Where the window shows the object's middle.
  ImVec2 onScreen(const char* name) {
    ZrvBase3D* object = editor->getModelByName(name);
    EXPECT_TRUE(object && object->getNode()) << name;
    if (!object || !object->getNode()) return ImVec2(0, 0);
    Ogre::Vector2 pixel;
    EXPECT_TRUE(ScreenMapping::projectToWindow(*editor->getCamera(), object->getNode()->_getWorldAABB().getCenter(),
                                               pixel))
        << name;
    return ImVec2(pixel.x, pixel.y);
  }
  bool shownInPanel(const char* name) {
    const pugi::xml_node shown = editor->allUI->attributesEditor->getShownNode();
    return editor->allUI->attributesEditor->isVisible() && shown && std::strcmp(shown.attribute("name").value(), name) == 0;
  }
  // Looks through the whole panel as a user does; the groups opened.
  int lookThroughPanel() {
    return walkAttributesPanel([this] { frames(1); }, [this](ImVec2 at) { userClickAt(at); }, [] {});
  }
};

}  // namespace

TEST_F(SelectionGlTest, selectingTheBallThenTheBoxLeavesTheGameAsItWasAndExitAsksNothing) {
  const std::string before = textOf(agentCall("get_game_xml", json::object()));
  ASSERT_NE(before.find("name=\"ball\""), std::string::npos) << before.substr(0, 300);

  // The ball by a click in the scene, as the user picks it.
  // The ball hangs in a group: with sub-objects picked by default (a
  // setting of the user's) the click takes the ball itself.
  editor->getGizmo()->setPickChildObjectsByDefault(true);
  userClickAt(onScreen("ball"));
  ASSERT_TRUE(framesUntil([this] { return shownInPanel("ball"); })) << "the click did not select the ball";
  // Every field of the ball drawn: its closed groups opened, the panel
  // scrolled to its end.
  EXPECT_GT(lookThroughPanel(), 0) << "the ball's panel has groups that start closed";
  EXPECT_EQ(textOf(agentCall("get_game_xml", json::object())), before) << "selecting the ball wrote the game";

  // The box by an agent's select_object.
  const std::string boxId = element("box").attribute("id").value();
  agentCall("select_object", {{"id", "n" + boxId}});
  ASSERT_TRUE(framesUntil([this] { return shownInPanel("box"); })) << "select_object did not select the box";
  lookThroughPanel();
  EXPECT_EQ(textOf(agentCall("get_game_xml", json::object())), before) << "selecting the box wrote the game";

  EXPECT_FALSE(editor->store().isPendingEdit());
  EXPECT_FALSE(editor->store().canUndo()) << "no undo step";
  EXPECT_FALSE(editor->isProjectDirty());
  EXPECT_TRUE(editor->confirmAndExit()) << "Exit would ask about unsaved changes";
  EXPECT_FALSE(editor->allUI->confirmDialog->isShowing());
}

namespace {

// A level long enough for the tree to scroll, the box near its end.
std::string longGame() {
  std::string game = "<Quillmoor3D name=\"long\"><Level name=\"A\">";
  for (int i = 0; i < 40; ++i) game += "<Cube name=\"c" + std::to_string(i) + "\" x=\"" + std::to_string(i * 5) + "\"/>";
  return game + "<Cube name=\"box\" x=\"0\" y=\"0\" z=\"0\"/><Cube name=\"last\"/></Level></Quillmoor3D>";
}

class UndoViewGlTest : public EditorChromeGlTest {
 protected:
  std::string startupGame() const override { return longGame(); }
  static float treeScroll() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && std::strstr(window->Name, "WorkflowBlocks")) return window->Scroll.y;
    }
    return -1.0f;
  }
  std::string selectedName() {
    if (!Block::selectedBlock || Block::getBlockById(Block::selectedBlock->getXmlId()) != Block::selectedBlock) {
      return {};
    }
    return Block::selectedBlock->getXmlNode().attribute("name").value();
  }
  bool settled() { return !editor->reloading() && editor->getPlayStatus() == Stopped; }
};

}  // namespace

TEST_F(UndoViewGlTest, undoAndRedoKeepTheSelectedBlockAndTheTreesScroll) {
  editor->gotoBlock(element("box").attribute("id").as_int());
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->workflow->hasScrollRequest(); }));
  // Until the tree has come down to the box and rests there.
  float last = -1.0f;
  ASSERT_TRUE(framesUntil([&] {
    const float now = treeScroll();
    const bool resting = now > 100.0f && now == last;
    last = now;
    return resting;
  })) << "the tree did not scroll down to the box";
  const float scrolled = treeScroll();
  ASSERT_GT(scrolled, 100.0f) << "the box is far down the tree";
  ASSERT_EQ(selectedName(), "box");
  const float shownAt = Block::selectedBlock->getScreenPos().y;

  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "x", "77");
  editor->store().flushHistory();
  // Between frames (the shortcuts), and from the Edit menu inside a frame
  // that has not drawn the tree yet.
  const struct {
    const char* step;
    const char* x;
  } steps[] = {{"undo", "0"}, {"redo", "77"}, {"menu", "0"}};
  for (const auto& c : steps) {
    SCOPED_TRACE(c.step);
    if (std::strcmp(c.step, "menu") == 0) {
      userClickLabel("Edit");
      userClickLabel("Undo");
    } else {
      ASSERT_TRUE(std::strcmp(c.step, "undo") == 0 ? editor->doUndo() : editor->doRedo());
    }
    ASSERT_TRUE(framesUntil([&] { return settled() && selectedName() == "box" && element("box").attribute("x").value() == std::string(c.x); }))
        << "the box is no longer selected";
    frames(3);
    // What the user sees stays: the box where it was in the tree's region.
    EXPECT_GT(treeScroll(), 100.0f) << "the tree went back to its top";
    EXPECT_NEAR(Block::selectedBlock->getScreenPos().y, shownAt, 1.0f) << "the tree scrolled away";
    EXPECT_TRUE(editor->allUI->attributesEditor->isVisible());
    EXPECT_STREQ(editor->allUI->attributesEditor->getShownNode().attribute("name").value(), "box");
    EXPECT_EQ(editor->getGizmo()->getAttachedObj(), editor->getModelByName("box")) << "the gizmo holds the box";
  }
}

TEST_F(UndoViewGlTest, anUndoThatTakesTheSelectedElementAwaySelectsNothing) {
  pugi::xml_node level = element("box").parent();
  pugi::xml_node added = editor->store().appendChild(level, "Cube");
  editor->store().setAttribute(added, "name", "fresh");
  editor->store().assignNewIds(added);
  editor->store().flushHistory();
  editor->refresh();
  editor->selectBlockByXmlId(element("fresh").attribute("id").as_int(), false);
  frames(2);
  ASSERT_EQ(selectedName(), "fresh");
  ASSERT_TRUE(editor->doUndo());
  ASSERT_TRUE(framesUntil([this] { return settled(); }));
  frames(3);
  EXPECT_FALSE(element("fresh"));
  EXPECT_EQ(selectedName(), "");
  EXPECT_FALSE(editor->allUI->attributesEditor->isVisible());
}

TEST_F(EditorChromeGlTest, aLevelAddedWithTheDialogShowsInTheTreeAtOnceSelected) {
  clickLabel("Project");
  clickLabel("Level");
  clickLabel("Add Level...");
  ImVec2 field(-1, -1);
  // Until the dialog is up with its name field drawn.
  EXPECT_TRUE(framesUntil([&] {
    if (!editor->allUI->addLevelDialog->isShowing()) return false;
    for (const auto& record : tracker.getRecords()) {
      if (record.label.empty() && record.lastSeenFrame == ImGui::GetFrameCount() &&
          (record.statusFlags & ZrvImguiUiTracker::kStatusInputable)) {
        field = ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
      }
    }
    return field.x >= 0.0f;
  }));
  ASSERT_TRUE(editor->allUI->addLevelDialog->isShowing());
  ASSERT_GE(field.x, 0.0f) << "the name field is drawn";
  clickAt(field);
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the name field took no keyboard";
  std::string error;
  ASSERT_TRUE(editor->queueSyntheticText("Lv2", false, error)) << error;
  ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
  clickLabel("OK");
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->addLevelDialog->isShowing(); })) << "OK";

  const pugi::xml_node level = element("Lv2");
  ASSERT_TRUE(level) << persisted();
  const std::shared_ptr<Block> block = editor->allUI->workflow->getBlockById(level.attribute("id").as_int());
  ASSERT_NE(block, nullptr) << "the tree has no block of the new level";
  EXPECT_EQ(Block::selectedBlock, block);
  // Drawn in the tree, without a rebuild of another kind.
  EXPECT_TRUE(framesUntil([&] { return block->wasDrawnThisFrame(); })) << "the new level's block is not drawn";
}
