// The texture picker as the panel's registry builds it: the grid of the
// document's Materials and Shaders, "Add" with its material editor, the
// gear button's editor of the named element, and both editors losing
// their element to an undo or a removal.
#include "editor/attributes/DocumentLinkPickerTestFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Exercises the picker row through simulated ImGui frames, without looking at pixels. textureRow
// gives a body that draws one element's row, and open, press, search and escape run frames of that
// body, so the same body has to be passed on throughout an interaction. Effects are then checked
// in the document, in the recorded calls, in the created elements and in the ids that "Goto Block"
// reports to wentTo. Tests of undo call recordHistory after loading and flushHistory between
// actions.
class TexturePickerTest : public DocumentLinkPickerTest {
 protected:
  void SetUp() override {
    DocumentLinkPickerTest::SetUp();
    panel->setGotoBlockCallback([this](int id) { wentTo.push_back(id); });
  }
  std::function<void()> textureRow(const std::string& element) {
    return row(element, "texture", R"(type="string")");
  }
  Names grid() { return rows("##thumbnail"); }
  // "Done" belongs to the element editors and not to the picker's own buttons, so it tells whether
  // an editor is up, be it the gear's or that of "Add".
  bool editorShown() { return drawn("Done") != nullptr; }

  std::vector<int> wentTo;
};

}  // namespace

TEST_F(TexturePickerTest, theGridShowsMaterialsAndShadersByNameButNeverScreenShaders) {
  load(R"(<Material name="stone" color="0x808080"/><Shader name="stone"/><Shader name="blur" target="Screen"/>
          <Shader name="glass" target="Material"/><Material name=""/><Material/><Cube name="box"/>)");
  const auto body = textureRow("box");
  open(body);
  // Of the six candidates three remain: blur is dropped for its target "Screen", and the two
  // Materials with an empty or absent name have nothing to be referenced by. glass stays, as its
  // target is "Material". The Material and the Shader named stone are separate entries, so the
  // name appears twice.
  EXPECT_EQ(grid(), (Names{"glass", "stone", "stone"}));
  const int id = idOf(named("box"));
  // Empties the record, so that the comparison below sees only what the press caused and would
  // catch a second write.
  takeCalls();
  press("stone", body);
  EXPECT_EQ(valueOf("box", "texture"), "stone");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "texture", "string:stone")});
  EXPECT_TRUE(isOpen("texture")) << "a click leaves the picker open";
}

TEST_F(TexturePickerTest, theGearEditsTheMaterialOfTheValuesNameBeforeAShaderOfIt) {
  load(R"(<Shader name="stone"/><Material name="stone"/><Cube name="box" texture="stone"/>)");
  // Found by its tag, because both elements are named stone and the Shader comes first in the
  // document; a lookup by name could return the wrong one.
  const int material = idOf(root().child("Material"));
  const auto body = textureRow("box");
  press("*", body);
  ASSERT_TRUE(editorShown());
  press("Goto Block", body);
  EXPECT_EQ(wentTo, std::vector<int>{material});
  EXPECT_FALSE(editorShown());
}

TEST_F(TexturePickerTest, theGearIsDisabledWithoutAValueAndDoesNothingForANameOfNothing) {
  // The two cubes separate the two conditions: box has no value, so its button is disabled, while
  // odd has one, so its button is enabled although "ghost" names no element and there is nothing
  // to open.
  load(R"(<Material name="stone"/><Cube name="box"/><Cube name="odd" texture="ghost"/>)");
  const auto box = textureRow("box");
  frame(box);
  ASSERT_NE(drawn("*"), nullptr);
  EXPECT_FALSE(drawn("*")->enabled);
  const auto odd = textureRow("odd");
  frame(odd);
  EXPECT_TRUE(drawn("*")->enabled);
  press("*", odd);
  EXPECT_FALSE(editorShown());
}

TEST_F(TexturePickerTest, addGivesTheNextMaterialNameOpensItsEditorAndDoneWritesTheNameAsEdited) {
  // Neither name counts as a numbered material: "materialX" has no number after the word and
  // "mat1" lacks the full word. Numbering therefore starts at material1.
  load(R"(<Material name="materialX"/><Shader name="mat1"/><Cube name="box"/>)");
  const int id = idOf(named("box"));
  const auto body = textureRow("box");
  open(body);
  takeCalls();
  press("Add", body);
  EXPECT_EQ(created, std::vector<std::string>{"Material material1"});
  EXPECT_EQ(valueOf("box", "texture"), "material1");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "texture", "string:material1")});
  ASSERT_TRUE(editorShown());
  press("Done", body);
  EXPECT_FALSE(editorShown());
  EXPECT_TRUE(isOpen("texture")) << "the picker stays";

  press("Add", body);
  EXPECT_EQ(created.back(), "Material material2");
  pugi::xml_node added = named("material2");
  // Stands for a rename made in the open editor. "Done" reads the name from the element itself, so
  // the cube goes from material2 to brick; writing the generated name again would leave a dangling
  // reference.
  store->setAttribute(added, "name", "brick");
  press("Done", body);
  EXPECT_EQ(valueOf("box", "texture"), "brick") << "the material renamed in its editor stays referenced";

  press("Add", body);
  // After the rename only material1 still has a numbered name, so the next one is material2 once
  // more.
  EXPECT_EQ(created.back(), "Material material2") << "the name is free again";
  pugi::xml_node third = named("material2");
  ASSERT_TRUE(third);
  store->setAttribute(third, "name", "tile");
  // Escape closes just the topmost popup. The cube keeps material2 although the element is now
  // called tile, because the edited name is written by "Done" alone.
  escape(body);
  EXPECT_FALSE(editorShown());
  EXPECT_EQ(valueOf("box", "texture"), "material2") << "closed without Done: the generated name";
  EXPECT_TRUE(isOpen("texture"));
}

TEST_F(TexturePickerTest, anAnswerThatIsNoIdIsLoggedAndOpensNothing) {
  load(R"(<Cube name="box" texture="old"/>)");
  // Replaces the reply to the creation request, where the picker expects the new block's id. The
  // line break shows that control characters are logged escaped, here as \x0a.
  answer = "abc\n";
  const auto body = textureRow("box");
  open(body);
  press("Add", body);
  EXPECT_EQ(logCount("TexturePicker: Failed to parse block ID: abc\\x0a"), 1);
  EXPECT_FALSE(editorShown());
  EXPECT_EQ(valueOf("box", "texture"), "old");
  answer = "";
  press("Add", body);
  EXPECT_EQ(valueOf("box", "texture"), "old") << "an empty answer changes nothing";
}

TEST_F(TexturePickerTest, theSearchIsKeptFromOneOpeningToTheNext) {
  load(R"(<Material name="stone"/><Material name="grass"/><Cube name="box"/>)");
  const auto body = textureRow("box");
  open(body);
  // Typed in capitals on purpose: the search ignores case, so "STO" keeps stone and drops grass.
  search("STO", body);
  EXPECT_EQ(grid(), Names{"stone"});
  pressKey(ImGuiKey_Enter, body);  // leaves the field; Escape there would undo the typing
  escape(body);
  EXPECT_FALSE(isOpen("texture"));
  open(body);
  EXPECT_EQ(grid(), Names{"stone"});
}

TEST_F(TexturePickerTest, clearAndCancelOfTheTexture) {
  load(R"(<Material name="stone"/><Material name="grass"/><Cube name="box" texture="stone"/><Cube name="bare"/>)");
  const auto box = textureRow("box");
  open(box);
  // "Clear" writes an empty value and leaves the attribute in place, which is why presence and
  // value are checked apart.
  press("Clear", box);
  EXPECT_TRUE(hasAttribute("box", "texture"));
  EXPECT_EQ(valueOf("box", "texture"), "");
  press("grass", box);
  press("Cancel", box);
  // "Cancel" goes back to the value at opening, not to the one before the last click: stone was
  // followed by an empty value and then by grass, and stone returns.
  EXPECT_EQ(valueOf("box", "texture"), "stone");
  const auto bare = textureRow("bare");
  open(bare);
  press("grass", bare);
  press("Cancel", bare);
  EXPECT_EQ(valueOf("bare", "texture"), "") << "absent at opening: removed, then written empty";
}

TEST_F(TexturePickerTest, aGridChoiceAndAnAddAreEachOneUndoStep) {
  load(R"(<Material name="stone"/><Cube name="box" texture="old"/>)");
  recordHistory();
  const auto body = textureRow("box");
  open(body);
  press("stone", body);
  // Ends the current history step. Without it the grid choice and the "Add" that follows could be
  // recorded together, and one undo would take back both.
  store->flushHistory();
  press("Add", body);
  press("Done", body);
  store->flushHistory();
  EXPECT_EQ(valueOf("box", "texture"), "material1");
  // The values went old, stone, material1, so the first undo must give stone and the second old.
  // Creating the Material and naming it in the cube form one step; split in two, an undo could
  // leave one without the other.
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(valueOf("box", "texture"), "stone");
  EXPECT_FALSE(named("material1")) << "the new material went with the same step";
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(valueOf("box", "texture"), "old");
}

TEST_F(TexturePickerTest, anUndoThatTakesTheNewMaterialAwayClosesItsEditor) {
  load(R"(<Cube name="box"/>)");
  recordHistory();
  const auto body = textureRow("box");
  open(body);
  // Closes whatever was recorded so far, so that the single undo below takes back the "Add" and
  // nothing else.
  store->flushHistory();
  press("Add", body);
  ASSERT_TRUE(editorShown());
  store->flushHistory();
  ASSERT_TRUE(store->undo());
  ASSERT_FALSE(named("material1"));
  // Two frames are run: one in which the editor can find its element gone, and one drawn after it
  // has closed.
  frame(body);
  frame(body);
  EXPECT_FALSE(editorShown());
  EXPECT_TRUE(isOpen("texture"));
}

TEST_F(TexturePickerTest, theGearEditorFollowsItsElementThroughAReloadAndClosesWhenItIsGone) {
  load(R"(<Material name="stone"/><Cube name="box" texture="stone"/>)");
  const auto body = textureRow("box");
  press("*", body);
  ASSERT_TRUE(editorShown());
  // Read again with other ids, as undo or the Source tab do.
  const int before = idOf(named("stone"));
  const std::string guid = named("stone").attribute("guidId").value();
  ASSERT_FALSE(guid.empty());
  // The two Groups placed ahead shift the numbering, so stone gets another id while its guidId is
  // carried over. An editor that held the id or the old node would now point at the wrong element
  // or at none.
  ASSERT_TRUE(store->updateSourceFile(R"(<Quillmoor3D><Group/><Group/><Material name="stone" guidId=")" + guid +
                                      R"("/><Cube name="box" texture="stone"/></Quillmoor3D>)"));
  // Guards the premise: had the id stayed the same, the rest would pass even for an editor that
  // follows ids.
  ASSERT_NE(idOf(named("stone")), before);
  frame(body);
  ASSERT_TRUE(editorShown());
  press("Goto Block", body);
  EXPECT_EQ(wentTo, std::vector<int>{idOf(named("stone"))});

  press("*", body);
  ASSERT_TRUE(editorShown());
  pugi::xml_node parent = root();
  pugi::xml_node material = named("stone");
  // This time no element with that GUID is left, so the editor has nothing to follow and must
  // close.
  store->removeChild(parent, material);
  frame(body);
  frame(body);
  EXPECT_FALSE(editorShown());
}
