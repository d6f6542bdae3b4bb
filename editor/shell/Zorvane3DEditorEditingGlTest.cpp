// Editing in the scene and the block tree: copy and paste, the scene menu's
// items, new command elements, picking and the panels' selection requests.
#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/dialogs/MobilePanel.h"
#include "editor/dialogs/MultiCopyDialog.h"
#include "editor/shell/EditorGlTestFixture.h"
#include "engine/app/ZrvGizmoCopyEvent.h"

#include <SDL.h>

#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Neither cube is given an id or GUID here, yet the tests read both after loading. The knob nested
// in the box gives the box a child to pick and a subtree to copy, while the side has neither. With
// three Cube elements in all, the counts in the gizmo copy tests start at 3.
const char* const kEditGame = R"(<Quillmoor3D name="edit">
  <Level name="A">
    <Cube name="box" x="0" y="0" z="0" width="100" height="100" depth="100">
      <Cube name="knob" x="0" y="80" z="0" width="20" height="20" depth="20"/>
    </Cube>
    <Cube name="side" x="300" y="0" z="0"/>
  </Level>
</Quillmoor3D>)";

// Shared ground for the tests below: it loads a small game, finds elements by name and drives the
// scene menu with synthetic clicks. Most tests call the editor's methods directly and then check
// the document, the scene object and the tree's block against each other.
class EditingGlTest : public EditorChromeGlTest {
 protected:
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the script would be loaded into an editor that may not be there.
    if (HasFatalFailure()) return;
    open(kEditGame);
  }
  // Loading finishes over later frames, so this waits for the reload to end and for the box to
  // exist. Every document opened through here therefore needs an object named "box", or the wait
  // fails.
  void open(const std::string& xml) {
    ASSERT_TRUE(editor->loadScript(xml, false));
    ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && editor->getModelByName("box"); }));
    frames(2);
  }
  // Dereferences the lookup directly, so the name must belong to an object already in the scene.
  ZrvBase3D& model(const char* name) { return *editor->getModelByName(name); }
  // Attaches through the gizmo instead of clicking, so no test depends on where the object is
  // drawn. The attach also selects the object's block and fills the properties panel, as the
  // picking test below checks.
  void select(const char* name) { editor->getGizmo()->attach(editor->getModelByName(name), false); }
  // The nodes come in document order, so front() is the earliest element of that name and back()
  // the latest, which is how tests tell an original from a copy appended to the level. The name is
  // put between single quotes in the query and must not contain one.
  std::vector<pugi::xml_node> named(const char* name) {
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node& hit : editor->getSourceXml()->select_nodes(
             (std::string("//*[@name='") + name + "']").c_str())) {
      found.push_back(hit.node());
    }
    return found;
  }
  // Lists the element's own GUID and then those of its direct children, not of deeper levels. For
  // the box this gives two entries, box then knob, so lists from before and after a paste can be
  // compared index by index.
  static std::vector<std::string> guidsOf(pugi::xml_node top) {
    std::vector<std::string> guids{top.attribute("guidId").value()};
    for (pugi::xml_node child : top.children()) guids.emplace_back(child.attribute("guidId").value());
    return guids;
  }
  // Returns 0 when no element has an id. Taken before a paste, it is the bound that the new ids
  // must exceed.
  int maxId() {
    int most = 0;
    for (const pugi::xpath_node& hit : editor->getSourceXml()->select_nodes("//*[@id]")) {
      most = std::max(most, hit.node().attribute("id").as_int());
    }
    return most;
  }
  // Returns once the synthetic click has been played out and two more frames have run. It does not
  // check that a menu opened, because some callers expect that none does.
  void rightClickScene() {
    std::string error;
    ASSERT_TRUE(editor->queueSyntheticClick(static_cast<int>(scene.x), static_cast<int>(scene.y),
                                            OgreBites::BUTTON_RIGHT, 0.05f, error))
        << error;
    ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
    frames(2);
  }
  // The scene menu's own item of that label drawn last frame (the bottom
  // bar has a "Copy" too).
  const ZrvImguiUiTracker::ItemRecord* item(const std::string& label) {
    const ImGuiWindow* window = ImGui::FindWindowByName("ContextMenu");
    for (const auto& record : tracker.getRecords()) {
      // Records can outlive the frame that drew them, so the frame count rules out an item of a
      // menu closed since. The window id rules out an equal label drawn elsewhere.
      if (window && record.windowId == window->ID && record.label == label &&
          record.lastSeenFrame == ImGui::GetFrameCount()) {
        return &record;
      }
    }
    return nullptr;
  }
  // The centre of the scene menu's item `label` once the menu rests in its
  // place: it opens, and finds its place, in the frames after the click.
  bool settledItem(const std::string& label, ImVec2& centre) {
    // No drawn item has its centre at -1, -1, so the first sighting never counts as settled. An
    // item seen at 640, 210 is accepted only when the next frame finds it at 640, 210 again.
    ImVec2 last(-1, -1);
    return framesUntil([&] {
      const auto* found = item(label);
      if (!found) return false;
      centre = ImVec2((found->rectMin.x + found->rectMax.x) / 2, (found->rectMin.y + found->rectMax.y) / 2);
      const bool still = centre.x == last.x && centre.y == last.y;
      last = centre;
      return still;
    });
  }
  ErrorDialog& errors() { return *editor->allUI->errorDialog; }
  Workflow& tree() { return *editor->allUI->workflow; }
  ContextMenu& menu() { return *editor->allUI->contextMenu; }

  // Between the block tree and the properties panel, over the scene and
  // above its objects.
  const ImVec2 scene{600, 150};
};

TEST_F(EditingGlTest, aPasteIsTheElementAsCopiedWithNewIdsAndGuidsAtThePastePoint) {
  pugi::xml_node box = named("box").front();
  // The ids and GUIDs are copied out as values now, because the node handle is of no use once the
  // box is deleted below.
  const std::set<int> oldIds{box.attribute("id").as_int(), box.first_child().attribute("id").as_int()};
  const std::vector<std::string> oldGuids = guidsOf(box);
  select("box");
  editor->editorCopy(true);
  ASSERT_TRUE(editor->hasCopiedNode());
  EXPECT_FALSE(errors().isShowing());

  // With the original gone, the paste can only come from the editor's own copy of the tree, and
  // the one box found afterwards must be the pasted one.
  editor->deleteObject(box);
  frames(2);
  ASSERT_TRUE(named("box").empty());
  // The same conversion from screen to world that the paste uses for its position, worked out
  // beforehand from the same point.
  const Ogre::Vector3 expected = editor->convert2DTo3D(scene);
  editor->editorPaste(true, false, scene);
  ASSERT_EQ(named("box").size(), 1u);
  pugi::xml_node pasted = named("box").front();
  EXPECT_STREQ(pasted.parent().attribute("name").value(), "A") << "into the current level";
  EXPECT_STREQ(pasted.first_child().attribute("name").value(), "knob") << "the subtree as it was copied";
  EXPECT_STREQ(pasted.attribute("width").value(), "100");
  EXPECT_FALSE(oldIds.count(pasted.attribute("id").as_int()));
  EXPECT_FALSE(oldIds.count(pasted.first_child().attribute("id").as_int()));
  const std::vector<std::string> newGuids = guidsOf(pasted);
  for (std::size_t i = 0; i < newGuids.size(); ++i) {
    EXPECT_FALSE(newGuids[i].empty());
    EXPECT_NE(newGuids[i], oldGuids[i]);
  }
  // A tolerance rather than equality, since the position has been written to the document as text
  // and is parsed back.
  EXPECT_NEAR(pasted.attribute("x").as_float(), expected.x, 0.01f);
  EXPECT_NEAR(pasted.attribute("y").as_float(), expected.y, 0.01f);
  EXPECT_NEAR(pasted.attribute("z").as_float(), expected.z, 0.01f);
  EXPECT_NE(editor->getObjByXmlId(pasted.attribute("id").as_int()), nullptr) << "it runs in the scene";
  EXPECT_NE(tree().getBlockById(pasted.attribute("id").as_int()), nullptr) << "and has its block";
}

// A paste appends the copy, gives it new ids and sets x, y and z, all within one edit group. One
// undo must therefore take back the whole paste, and the count goes from 3 to 2 to 1 with no
// half-made element in between.
TEST_F(EditingGlTest, twoPastesAreTwoElementsEachUndoneByOneUndo) {
  select("side");
  editor->editorCopy(true);
  editor->editorPaste(true, false, scene);
  editor->editorPaste(true, false, ImVec2(scene.x - 100, scene.y));
  const std::vector<pugi::xml_node> sides = named("side");
  ASSERT_EQ(sides.size(), 3u);
  EXPECT_NE(sides[1].attribute("id").as_int(), sides[2].attribute("id").as_int());
  EXPECT_NE(std::string(sides[1].attribute("guidId").value()), sides[2].attribute("guidId").value());
  ASSERT_TRUE(editor->doUndo());
  EXPECT_EQ(named("side").size(), 2u);
  ASSERT_TRUE(editor->doUndo());
  EXPECT_EQ(named("side").size(), 1u);
}

// The position depends on the paste being a child paste and not on whether something is selected.
// Without a selection the parent falls back to the current level, but x, y and z are still zero
// rather than the point under the pointer.
TEST_F(EditingGlTest, pasteChildGoesLastUnderTheSelectionOrIntoTheLevelAtTheOrigin) {
  select("side");
  editor->editorCopy(true);
  select("box");
  editor->editorPaste(true, true, scene);
  pugi::xml_node box = named("box").front();
  pugi::xml_node last = box.last_child();
  EXPECT_STREQ(last.attribute("name").value(), "side");
  for (const char* axis : {"x", "y", "z"}) EXPECT_FLOAT_EQ(last.attribute(axis).as_float(), 0.0f) << axis;

  editor->getGizmo()->detach();
  editor->clearSelectedObjects();
  ASSERT_EQ(editor->getSelectedObject(), nullptr);
  editor->onContextMenuClick("Paste Child", scene, pugi::xml_node());
  // In document order these are the copy inside the box, the original side and the copy just added
  // to the level, so back() is the one to check.
  const std::vector<pugi::xml_node> sides = named("side");
  ASSERT_EQ(sides.size(), 3u);
  EXPECT_STREQ(sides.back().parent().attribute("name").value(), "A");
  EXPECT_FLOAT_EQ(sides.back().attribute("x").as_float(), 0.0f);
}

// The 500 variables push the ids in use far beyond those of the two cubes. An id source that
// started low again would hand the paste an id that some element already has, and lookups by id
// could then reach the wrong object.
TEST_F(EditingGlTest, aPasteAfterADocumentWithHighIdsTakesNoLiveId) {
  std::string xml = R"(<Quillmoor3D name="many"><Level name="A">)"
                    R"(<Cube name="box" x="0" y="0" z="0"/><Cube name="side" x="300" y="0" z="0"/>)";
  for (int i = 0; i < 500; ++i) xml += "<Var name=\"v" + std::to_string(i) + "\" value=\"1\"/>";
  xml += "</Level></Quillmoor3D>";
  open(xml);
  const int highest = maxId();
  ASSERT_GE(highest, 500);
  const int boxId = named("box").front().attribute("id").as_int();
  const int sideId = named("side").front().attribute("id").as_int();
  select("box");
  editor->editorCopy(true);
  editor->editorPaste(true, false, scene);
  EXPECT_GT(named("box").back().attribute("id").as_int(), highest);
  // The originals must still be what their ids lead to once the paste is registered.
  EXPECT_EQ(editor->getObjByXmlId(boxId)->getName(), "box");
  EXPECT_EQ(editor->getObjByXmlId(sideId)->getName(), "side");
  std::set<int> ids;
  for (const pugi::xpath_node& hit : editor->getSourceXml()->select_nodes("//*[@id]")) {
    EXPECT_TRUE(ids.insert(hit.node().attribute("id").as_int()).second) << "no repeated id";
  }
}

TEST_F(EditingGlTest, aFailedCopyReportsEmptiesTheCopyAndTheSceneMenuThenOffersNoPaste) {
  select("box");
  editor->editorCopy(true);
  ASSERT_TRUE(editor->hasCopiedNode());
  editor->getGizmo()->detach();
  editor->clearSelectedObjects();
  // editorCopy drops the earlier copy before it looks at the selection, so a copy that fails
  // leaves nothing to paste rather than the element copied before.
  editor->editorCopy(true);
  EXPECT_TRUE(errors().isShowing());
  EXPECT_EQ(errors().getMessage(), "No object selected");
  EXPECT_FALSE(editor->hasCopiedNode());
  clickLabel("Close");
  ASSERT_TRUE(framesUntil([this] { return !errors().isShowing(); })) << "Close";
  // The click lands on empty space above the objects, so it attaches nothing, and the menu's flags
  // are worked out from no selection and no copy.
  rightClickScene();
  ASSERT_TRUE(framesUntil([this] { return menu().getIsOpen() && item("Paste") && item("Copy"); }));
  EXPECT_FALSE(item("Paste")->enabled);
  EXPECT_FALSE(item("Copy")->enabled) << "nothing is selected";

  // Called directly, past the greyed item, to reach editorPaste's own check for a missing copy.
  editor->editorPaste(true, false, scene);
  EXPECT_EQ(errors().getMessage(), "No copied node");
}

TEST_F(EditingGlTest, withASelectionAndACopyTheSceneMenuOffersEveryItemAndDirectionsForAModel) {
  select("side");
  editor->editorCopy(true);
  // Copying clears the selection made by a right-click, and Paste Child needs both a copy and a
  // selection. The box is therefore attached after the side was copied, and the right-click on
  // empty space leaves it attached.
  select("box");
  rightClickScene();
  ASSERT_TRUE(framesUntil([this] { return menu().getIsOpen() && item("Delete"); }));
  for (const char* label : {"Add Child", "Copy", "Paste", "Paste Child", "Duplicate", "Delete"}) {
    const auto* found = item(label);
    ASSERT_TRUE(found) << label;
    EXPECT_TRUE(found->enabled) << label;
  }
  ImVec2 duplicate;
  ASSERT_TRUE(settledItem("Duplicate", duplicate));
  // The pointer goes to the centre found once the menu had come to rest; a position read while the
  // menu was still moving could miss the item.
  ZrvInputStep hover{0, static_cast<int>(duplicate.x), static_cast<int>(duplicate.y)};
  hover.seconds = 0.1f;
  ZrvInputStep wait{6};
  wait.seconds = 0.2f;
  std::string error;
  ASSERT_TRUE(editor->queueSyntheticSequence({hover, wait}, error)) << error;
  ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
  // The submenu opens once the hover has lasted ImGui's delay.
  EXPECT_TRUE(framesUntil([this] { return tracker.findTarget("Forward", 0, false, false).visible; }))
      << "a 3D model's directions";
  EXPECT_TRUE(tracker.findTarget("Backward", 0, false, false).visible);
}

// While the game runs, opening the menu neither picks an object nor updates the item flags. The
// first opening, with nothing selected, leaves Copy disabled, and it must stay so during play
// although the box is attached by then.
TEST_F(EditingGlTest, duringPlayOpeningTheSceneMenuChangesNoItem) {
  rightClickScene();
  ASSERT_TRUE(framesUntil([this] { return menu().getIsOpen() && item("Copy"); }));
  ASSERT_FALSE(item("Copy")->enabled);
  editor->keyReleased(key(27, 0, false));
  select("box");
  // This sets the playing state alone. A game started with play() keeps the menu from opening at
  // all, as a later test checks, and then there would be no item to look at.
  editor->setPlaying(true);
  rightClickScene();
  ASSERT_TRUE(framesUntil([this] { return menu().getIsOpen() && item("Copy"); }));
  EXPECT_FALSE(item("Copy")->enabled) << "left as it was before play";
  editor->setPlaying(false);
}

TEST_F(EditingGlTest, theSceneMenusDuplicateAndDeleteActOnTheSelectionAndDoNothingWithout) {
  // With nothing attached, Duplicate and Delete find no object to act on, and the unknown command
  // matches no branch. None of the three may report an error or change the document.
  editor->onContextMenuClick("Duplicate:Left", scene, pugi::xml_node());
  editor->onContextMenuClick("Delete", scene, pugi::xml_node());
  editor->onContextMenuClick("Frobnicate", scene, pugi::xml_node());
  EXPECT_EQ(named("side").size(), 1u);
  EXPECT_EQ(named("box").size(), 1u);
  EXPECT_FALSE(errors().isShowing());

  select("side");
  editor->onContextMenuClick("Duplicate:Left", scene, pugi::xml_node());
  ASSERT_EQ(named("side").size(), 2u);
  // The original stands at x = 300, so any smaller x means that the direction after "Duplicate:"
  // was passed on.
  EXPECT_LT(named("side").back().attribute("x").as_float(), 300.0f) << "to the left";
  select("box");
  editor->onContextMenuClick("Delete", scene, pugi::xml_node());
  EXPECT_TRUE(named("box").empty());
}

TEST_F(EditingGlTest, theMenusPasteReplacesTheSourceTextUpToTheViewsCapacity) {
  clickLabel("Source");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  const std::string before = editor->allUI->sourceEditor->getText();
  ASSERT_FALSE(before.empty());
  struct Case {
    std::size_t length;
    bool replaces;
  };
  // The two lengths lie on either side of the limit: 999999 characters are taken and 1000000 are
  // not. The refused one goes first, because its check compares with the length of the original
  // text, which the accepted paste replaces.
  for (const Case& c : {Case{1000000, false}, Case{999999, true}}) {
    ASSERT_EQ(SDL_SetClipboardText(std::string(c.length, 'q').c_str()), 0) << SDL_GetError();
    clickLabel("Edit");
    clickLabel("Paste");
    // A refused paste changes nothing that could be waited for, so only the accepted one waits for
    // the new length.
    if (c.replaces) {
      EXPECT_TRUE(framesUntil([&] { return editor->allUI->sourceEditor->getText().size() == c.length; })) << c.length;
    }
    const std::string now = editor->allUI->sourceEditor->getText();
    EXPECT_EQ(now.size(), c.replaces ? c.length : before.size()) << c.length;
  }
  SDL_SetClipboardText("");
}

// Edit > Paste with an empty clipboard emptied the Source text, Undo was
// greyed and Scene refused the text: a paste of nothing changes nothing,
// one of a text that is no game is undone by Edit > Undo (and redone by
// Redo), and Scene shows the game again.
TEST_F(EditingGlTest, aSourcePasteOfNothingOrOfNoGameLosesNothingAndSceneShowsTheGameAgain) {
  SourceEditor& view = *editor->allUI->sourceEditor;
  userClickLabel("Source");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  const std::string before = view.getText();
  ASSERT_NE(before.find("name=\"box\""), std::string::npos);
  // The empty text ends its round after the first check, since it must leave the view as it was
  // and so gives nothing to undo. The other text goes through undo, redo and undo again.
  for (const char* pasted : {"", "not a game"}) {
    SCOPED_TRACE(*pasted ? pasted : "an empty clipboard");
    ASSERT_EQ(SDL_SetClipboardText(pasted), 0) << SDL_GetError();
    userClickLabel("Edit");
    userClickLabel("Paste");
    EXPECT_EQ(view.getText(), *pasted ? pasted : before);
    if (!*pasted) continue;
    userClickLabel("Edit");
    userClickLabel("Undo");
    EXPECT_EQ(view.getText(), before);
    userClickLabel("Edit");
    userClickLabel("Redo");
    EXPECT_EQ(view.getText(), pasted);
    // This last undo also puts the game's text back in the view, which the switch to the Scene tab
    // below needs in order to be accepted.
    userClickLabel("Edit");
    userClickLabel("Undo");
    EXPECT_EQ(view.getText(), before);
  }
  SDL_SetClipboardText("");
  userClickLabel("Scene");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Scene"; })) << "Scene refused it";
  EXPECT_FALSE(errors().isShowing()) << errors().getMessage();
  EXPECT_TRUE(framesUntil([this] { return !editor->reloading() && editor->getModelByName("box"); }));
}

TEST_F(EditingGlTest, theMenusCopyPutsTheSourceTextOnTheClipboard) {
  // In the Source tab; then behind the Scene tab after an edit made there,
  // which the Source tab, brought forward, would show.
  for (const char* tab : {"Source", "Scene"}) {
    SCOPED_TRACE(tab);
    userClickLabel(tab);
    ASSERT_TRUE(framesUntil([&] { return std::string(tabs().getActiveTab()) == tab; }));
    if (std::string(tab) == "Scene") {
      pugi::xml_node box = element("box");
      // The edit goes to the document while the Source view is behind and still holds the text
      // with "box". Finding "crate" on the clipboard shows that the copy was taken from the
      // document and not from that view.
      editor->store().setAttribute(box, "name", "crate");
    }
    clickLabel("Edit");
    clickLabel("Copy");
    EXPECT_TRUE(framesUntil([this] {
      // SDL hands out a newly allocated string on each call, which the caller must release with
      // SDL_free, so the comparison is made before the release.
      char* now = SDL_GetClipboardText();
      const bool copied = now && editor->getSourceXmlString(false, true) == now;
      SDL_free(now);
      return copied;
    })) << "the copy reached the clipboard";
    char* text = SDL_GetClipboardText();
    const std::string copied = text ? text : "";
    SDL_free(text);
    EXPECT_EQ(copied, editor->getSourceXmlString(false, true));
    EXPECT_NE(copied.find(std::string(tab) == "Scene" ? "name=\"crate\"" : "name=\"box\""), std::string::npos);
  }
}

TEST_F(EditingGlTest, createBlockAppendsToTheLevelOrTheRootWithItsAttributesInNameOrderBeforeTheId) {
  // The map sorts by key, so z, name, x as written here are applied as name, x, z. createBlock
  // sets the id after them, which gives the order checked below.
  const std::map<std::string, std::string> attributes{{"z", "3"}, {"name", "made"}, {"x", "1"}};
  const std::string id = editor->createBlock("Cube", attributes);
  ASSERT_FALSE(id.empty());
  pugi::xml_node made = named("made").front();
  EXPECT_EQ(id, made.attribute("id").value());
  EXPECT_STREQ(made.parent().attribute("name").value(), "A");
  std::vector<std::string> order;
  for (pugi::xml_attribute attribute : made.attributes()) order.emplace_back(attribute.name());
  // Only the first four attributes are compared, as the GUID is added after the id.
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4), (std::vector<std::string>{"name", "x", "z", "id"}));
  EXPECT_FALSE(std::string(made.attribute("guidId").value()).empty());
  EXPECT_NE(tree().getBlockById(std::stoi(id)), nullptr);
  EXPECT_NE(editor->getObjByXmlId(std::stoi(id)), nullptr) << "it runs in the scene";

  // An empty level name and one that no level has both lead to the document's root as the parent.
  // The two elements are named "at" and "atNowhere" so that each can be found alone.
  for (const char* level : {"", "Nowhere"}) {
    editor->setCurrentLevelName(level);
    const std::string other = editor->createBlock("Cube", {{"name", std::string("at") + level}});
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(named((std::string("at") + level).c_str()).front().parent(),
              editor->getSourceXml()->document_element())
        << "level '" << level << "'";
  }
}

TEST_F(EditingGlTest, childObjectsCountOnlyWhenTheyArePickable) {
  EXPECT_TRUE(editor->hasSelectableChildObjects(&model("box")));
  EXPECT_FALSE(editor->hasSelectableChildObjects(&model("side")));
  EXPECT_FALSE(editor->hasSelectableChildObjects(nullptr));
  // Being below the box in the scene graph is not enough: a descendant counts only if its mask is
  // SceneObject or ChildObject, so changing the knob's mask leaves the box with no child to offer.
  model("knob").setMask(EntityMaskEnum::NotPickable);
  EXPECT_FALSE(editor->hasSelectableChildObjects(&model("box")));
}

TEST_F(EditingGlTest, pickingAnObjectWithoutABlockIsLoggedAndChangesNoPanel) {
  ZrvSourceFiles& store = editor->store();
  pugi::xml_node level = named("A").front();
  // These are the steps createBlock takes, except for adding a block to the workflow. The result
  // is an object that runs in the scene and can be attached but has no block in the tree.
  pugi::xml_node loose = store.appendChild(level, "Cube");
  store.setAttribute(loose, "name", "loose");
  store.assignNewIds(loose);
  editor->registerXmlNode(loose);
  editor->runPartialSource(loose, level);
  ASSERT_NE(editor->getModelByName("loose"), nullptr);
  const auto selectedBefore = Block::selectedBlock;

  select("loose");
  EXPECT_EQ(logged("GizmoAttached: No block found for xmlId " + std::string(loose.attribute("id").value())), 1u);
  EXPECT_EQ(Block::selectedBlock, selectedBefore);
  EXPECT_EQ(editor->allUI->attributesEditor->getXmlId(), -1);
}

TEST_F(EditingGlTest, pickingInTheSceneSelectsTheBlockScrollsToItAndShowsItInTheProperties) {
  select("side");
  const int sideId = named("side").front().attribute("id").as_int();
  ASSERT_NE(Block::selectedBlock, nullptr);
  EXPECT_EQ(Block::selectedBlock->getXmlId(), sideId);
  EXPECT_TRUE(tree().hasScrollRequest()) << "the mouse is off the tree";
  EXPECT_EQ(editor->allUI->attributesEditor->getXmlId(), sideId);
}

TEST_F(EditingGlTest, theSubObjectHintShowsForAPickWithPickableChildrenOnTheDesktopWithoutChildPicking) {
  const std::string hint = "Shift+click to select a sub-object";
  struct Case {
    const char* object;
    bool mobile;
    bool pickChildren;
    bool shown;
  };
  for (const Case& c : {Case{"box", false, false, true}, Case{"side", false, false, false},
                        Case{"box", true, false, false}, Case{"box", false, true, false}}) {
    // Detaching makes the next select a new pick even when the same object comes up again, and the
    // "before" message overwrites a hint left by an earlier case. A hint found afterwards can then
    // only come from this pick.
    editor->getGizmo()->detach();
    editor->showToast("before", 1.0f);
    editor->mobile = c.mobile;
    editor->getGizmo()->setPickChildObjectsByDefault(c.pickChildren);
    select(c.object);
    EXPECT_EQ(editor->allUI->toastNotification->getMessage() == hint, c.shown)
        << c.object << " mobile " << c.mobile << " children " << c.pickChildren;
    if (c.shown) EXPECT_FLOAT_EQ(editor->allUI->toastNotification->getTimeLeft(), 3.0f);
  }
  // Puts back the two settings that the last case leaves changed.
  editor->mobile = false;
  editor->getGizmo()->setPickChildObjectsByDefault(false);
}

TEST_F(EditingGlTest, clickingABlockInTheTreeSelectsItAndAttachesWithoutScrolling) {
  const int sideId = named("side").front().attribute("id").as_int();
  const std::shared_ptr<Block> block = tree().getBlockById(sideId);
  ASSERT_NE(block, nullptr);
  // In view first: the blocks with their pictures reach below the window.
  tree().scrollToBlock(block);
  ASSERT_TRUE(framesUntil([this] { return !tree().hasScrollRequest(); }));
  frames(2);
  clickAt(ImVec2(block->getScreenPos().x + 30, block->getScreenPos().y + 10));
  ASSERT_TRUE(framesUntil([&] {
    return Block::selectedBlock && Block::selectedBlock->getXmlId() == sideId &&
           editor->getGizmo()->getAttachedObj() == &model("side");
  })) << "the block selected";
  ASSERT_NE(Block::selectedBlock, nullptr);
  EXPECT_EQ(Block::selectedBlock->getXmlId(), sideId);
  EXPECT_EQ(editor->getGizmo()->getAttachedObj(), &model("side"));
  // A block clicked in the tree is already under the pointer, so unlike a pick in the scene it
  // must not ask the tree to scroll.
  EXPECT_FALSE(tree().hasScrollRequest());
}

TEST_F(EditingGlTest, goToABlockThatIsNotInTheTreeShowsTheTreeSelectsNothingAndDoesNotScroll) {
  clickLabel("Asset Library");
  ASSERT_TRUE(framesUntil([this] { return tracker.findTarget("Materials", 0, false, false).visible; }))
      << "the asset library's tab is in front";
  const auto selectedBefore = Block::selectedBlock;
  // No block has this id, so the selection step gives up early, but the tree's tab is still
  // brought forward. The scroll is requested only when a block is found, as with the side further
  // down.
  editor->allUI->assetLibraryPanel->gotoBlockCallback(987654);
  EXPECT_EQ(Block::selectedBlock, selectedBefore);
  EXPECT_FALSE(tree().hasScrollRequest());
  EXPECT_TRUE(framesUntil([this] { return tracker.findTarget("Workflow", 0, false, true).visible; }))
      << "the tree's tab is in front";

  const int sideId = named("side").front().attribute("id").as_int();
  editor->allUI->assetLibraryPanel->gotoBlockCallback(sideId);
  EXPECT_EQ(Block::selectedBlock->getXmlId(), sideId);
  EXPECT_TRUE(tree().hasScrollRequest());
}

TEST_F(EditingGlTest, onATouchScreenOnlyThePropertiesPanelsSelectionBringsItsTabForward) {
  editor->mobile = true;
  frames(3);
  MobilePanel& panel = *editor->allUI->mobilePanel;
  ASSERT_EQ(panel.getCurrentTab(), MobilePanel::MobileTab::Workflow);
  const int sideId = named("side").front().attribute("id").as_int();
  const int boxId = named("box").front().attribute("id").as_int();
  // Both panels' callbacks select the block, but only the one from the properties panel also asks
  // for the properties tab. From the asset library the current tab has to stay.
  editor->allUI->assetLibraryPanel->selectBlockCallback(sideId);
  EXPECT_EQ(Block::selectedBlock->getXmlId(), sideId);
  EXPECT_EQ(panel.getCurrentTab(), MobilePanel::MobileTab::Workflow) << "from the asset library";
  editor->allUI->attributesEditor->getContext().selectBlockCallback(boxId);
  EXPECT_EQ(Block::selectedBlock->getXmlId(), boxId);
  EXPECT_EQ(panel.getCurrentTab(), MobilePanel::MobileTab::Properties) << "from the properties panel";
  editor->mobile = false;
  frames(2);
}

TEST_F(EditingGlTest, aFullReloadStopsTheFrameWorkUntilTheSceneIsBack) {
  int drawn = 0;
  // This callback stands in for the editor's panels and counts how often they are drawn, so an
  // unchanged count means that a frame passed without any editor UI.
  editor->panels = [&drawn] { ++drawn; };
  pugi::xml_node side = named("side").front();
  // The parent is looked up first, because it cannot be asked of the node once that has been
  // deleted.
  pugi::xml_node level = side.parent();
  editor->allUI->blocksHelper->deleteObjectFullReload(side, level);
  const int atStop = drawn;
  frames(1);
  EXPECT_EQ(drawn, atStop) << "no editor UI while rendering is stopped";
  ASSERT_TRUE(framesUntil([&] { return drawn > atStop; }));
  EXPECT_EQ(editor->getModelByName("side"), nullptr);
  EXPECT_NE(editor->getModelByName("box"), nullptr) << "the scene is back";
  // The callback refers to a local variable of this test, so it must be gone before the test
  // returns and further frames are drawn.
  editor->panels = nullptr;
}

TEST_F(EditingGlTest, aPastedSubtreeTenThousandLevelsDeepGetsFreshIdsAndGoesLive) {
  ZrvSourceFiles& store = editor->store();
  pugi::xml_node box = named("box").front();
  pugi::xml_node inner = box;
  // The chain is built straight on the tree, without the store, so its elements have no ids until
  // assignNewIds runs below. At this depth, a copy or id pass that called itself once per level
  // would risk running out of stack.
  for (int i = 0; i < 10000; ++i) inner = inner.append_child("Var");
  inner.append_attribute("name") = "deepest";
  store.assignNewIds(box);
  select("box");
  editor->editorCopy(true);
  ASSERT_TRUE(editor->hasCopiedNode());
  const int highest = maxId();
  editor->editorPaste(true, false, scene);
  const std::vector<pugi::xml_node> deepest = named("deepest");
  ASSERT_EQ(deepest.size(), 2u);
  EXPECT_GT(deepest.back().attribute("id").as_int(), highest);
  EXPECT_EQ(named("box").size(), 2u);
  EXPECT_NE(editor->getObjByXmlId(named("box").back().attribute("id").as_int()), nullptr);
  frames(2);
}

}  // namespace

namespace {

TEST_F(EditingGlTest, playTheSourceTabALoadAndClearingEachTakeTheBlockOutOfThePropertiesPanel) {
  AttributesEditor& properties = *editor->allUI->attributesEditor;
  const auto shown = [&] {
    frames(2);
    return properties.isVisible();
  };
  // Each entry is one way to leave a selected block, run by the loop below on a side selected
  // anew. The assertion inside the play entry returns only from its lambda, not from the test.
  const std::vector<std::pair<const char*, std::function<void()>>> leaves{
      // Seen after the stop: the panel stays closed when edit mode returns.
      {"play", [&] {
         editor->play();
         frames(3);
         editor->stop(nullptr);
         ASSERT_TRUE(framesUntil([this] { return !editor->reloading(); }));
       }},
      {"Source tab", [&] { clickLabel("Source"); }},
      {"load", [&] { editor->loadScript(kEditGame, false); }},
      {"clear", [&] { editor->clear(); }},
  };
  // The order matters: the Source entry leaves its tab in front, so the next round first goes back
  // to Scene, and clear comes last because no later step loads the game again.
  for (const auto& [name, leave] : leaves) {
    if (std::string(tabs().getActiveTab()) != "Scene") clickLabel("Scene");
    ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && editor->getModelByName("side"); })) << name;
    select("side");
    ASSERT_TRUE(shown()) << name;
    leave();
    EXPECT_TRUE(framesUntil([&] { return !properties.isVisible(); })) << name;
  }
}

}  // namespace

namespace {

class GizmoCopyGlTest : public EditingGlTest {
 protected:
  std::size_t cubes() { return editor->getSourceXml()->select_nodes("//Cube").size(); }
  // Last in document order, which is where the copies of these tests are expected. At least one
  // Cube has to exist, as the index is the count less one.
  pugi::xml_node lastCube() { return editor->getSourceXml()->select_nodes("//Cube")[cubes() - 1].node(); }
  // What the gizmo's copy arrows send.
  void copyArrow(ZrvBase3D* object, bool askCount, bool smart) {
    // Sent as an event, so the tests need no drag on an arrow. The direction is always +X;
    // askCount asks for the dialog instead of an immediate copy, and smart asks for a copy that
    // carries on the last change.
    editor->fireEvents(ZrvEventEnum::GizmoCopy, std::make_shared<ZrvGizmoCopyEvent>(ZrvEventEnum::GizmoCopy, object,
                                                                                    Ogre::Vector3::UNIT_X, askCount,
                                                                                    smart));
  }
  void clickOk() {
    ASSERT_TRUE(framesUntil([this] { return tracker.findTarget("OK", 0, false, false).visible; }));
    clickLabel("OK");
  }
};

TEST_F(GizmoCopyGlTest, anArrowCopiesOnceAndACountRequestCopiesNothingUntilTheDialogsOk) {
  const std::size_t before = cubes();
  copyArrow(&model("side"), false, false);
  EXPECT_EQ(cubes(), before + 1);
  EXPECT_EQ(editor->getGizmo()->getAttachedObj(), editor->getObjByXmlId(lastCube().attribute("id").as_int()))
      << "the copy is selected";

  copyArrow(&model("side"), true, false);
  EXPECT_TRUE(editor->allUI->multiCopyDialog->isShowing());
  frames(3);
  EXPECT_EQ(cubes(), before + 1) << "nothing before a count";
  clickOk();
  // From 3 cubes, the plain arrow makes 4 and the five copies of the dialog make 9, which is
  // before + 6.
  EXPECT_TRUE(framesUntil([&] { return cubes() == before + 6; })) << "the dialog's five";
}

TEST_F(GizmoCopyGlTest, aBlockDeletedWhileTheCountDialogIsOpenIsNotCopied) {
  const std::size_t before = cubes();
  copyArrow(&model("side"), true, false);
  frames(2);
  // The dialog was opened for an object that no longer exists when OK is pressed. OK must still
  // close it, and the count stays at 2, one below the 3 at the start.
  editor->deleteObject(named("side").front());
  frames(2);
  ASSERT_EQ(cubes(), before - 1);
  clickOk();
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->multiCopyDialog->isShowing(); })) << "OK";
  EXPECT_EQ(cubes(), before - 1);
  EXPECT_FALSE(editor->allUI->multiCopyDialog->isShowing());
}

TEST_F(GizmoCopyGlTest, aSmartCopyLearnsFromTheNewestCopyUntilTheGizmoIsDetached) {
  // Changes the object and its element together, as an edit by the user would, so that the scene
  // and the document agree on the angle the next copy starts from.
  const auto turn = [this](pugi::xml_node node, float degrees) {
    ZrvBase3D* object = editor->getObjByXmlId(node.attribute("id").as_int());
    ASSERT_NE(object, nullptr);
    object->setRotationY(object->getRotationY() + degrees);
    editor->store().setAttribute(node, "rotationY", object->getRotationY());
  };
  const auto smartCopyOfTheSelection = [this] { copyArrow(editor->getGizmo()->getAttachedObj(), false, true); };
  select("side");
  smartCopyOfTheSelection();
  turn(lastCube(), 10);
  smartCopyOfTheSelection();
  // The first copy stands at 0 and is turned to 10. The next smart copy repeats that step of 10
  // and arrives at 20.
  EXPECT_NEAR(lastCube().attribute("rotationY").as_float(), 20, 1e-3) << "the turn was learned";
  ZrvBase3D* newest = editor->getGizmo()->getAttachedObj();
  editor->getGizmo()->detach();
  // The same object is attached again, so only the detach can account for the difference: the next
  // copy keeps the 20 of its source, where a session still going would have made it 30.
  editor->getGizmo()->attach(newest, false);
  smartCopyOfTheSelection();
  EXPECT_NEAR(lastCube().attribute("rotationY").as_float(), 20, 1e-3) << "the detach ended the session";
}

}  // namespace

namespace {

TEST_F(EditingGlTest, noSceneMenuOpensWhileTheCameraIsPausedOrTheGameRunsAndEscapeClosesAnOpenOne) {
  rightClickScene();
  ASSERT_TRUE(framesUntil([this] { return menu().getIsOpen(); }));
  editor->keyReleased(key(27, 0, true));
  editor->keyReleased(key(27, 0, false));
  EXPECT_FALSE(menu().getIsOpen()) << "closed on Escape's release";

  // Each entry is switched on, which must keep the menu shut, and then off, after which the menu
  // must open again. The second half shows that the block was the cause and not a click that
  // missed.
  const std::vector<std::pair<const char*, std::function<void(bool)>>> blockers{
      {"camera paused", [this](bool on) { editor->setCameraControllerPaused(on); }},
      {"game running", [this](bool on) {
         if (on) {
           editor->play();
         } else {
           editor->stop(nullptr);
         }
         ASSERT_TRUE(framesUntil([this] { return !editor->reloading(); }));
       }},
  };
  for (const auto& [name, block] : blockers) {
    block(true);
    frames(2);
    rightClickScene();
    EXPECT_FALSE(menu().getIsOpen()) << name;
    block(false);
    frames(2);
    rightClickScene();
    EXPECT_TRUE(framesUntil([this] { return menu().getIsOpen(); })) << "after " << name;
    // Closes the menu so that the next entry starts without one; a menu still open would fail its
    // first check.
    editor->keyReleased(key(27, 0, false));
  }
}

TEST_F(EditingGlTest, anotherKeysReleaseLeavesAnEscapeInATextFieldToTheField) {
  rightClickScene();
  ASSERT_TRUE(framesUntil([this] { return menu().getIsOpen(); }));
  editor->keyPressed(key('x', 0, true));
  // A text field has the keyboard for Escape's press alone (as ImGui says so
  // between frames), so Escape is the field's.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // The flag belongs to ImGui, so its value is kept and put back straight after Escape's press.
  // Only that press is then seen as meant for a text field.
  const int wanted = g.WantTextInputNextFrame;
  g.WantTextInputNextFrame = 1;
  editor->keyPressed(key(27, 0, true));
  g.WantTextInputNextFrame = wanted;
  // The release of x falls between Escape's press and release. It must not make the editor forget
  // that this Escape went to the field, or the next line would close the menu.
  editor->keyReleased(key('x', 0, false));
  editor->keyReleased(key(27, 0, false));
  EXPECT_TRUE(menu().getIsOpen()) << "Escape's release stayed the field's";
  // The earlier release used up the claim of the field, so this one counts as an ordinary Escape.
  editor->keyReleased(key(27, 0, false));
  EXPECT_FALSE(menu().getIsOpen()) << "a later Escape closes it";
}

}  // namespace
