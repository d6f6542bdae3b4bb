// Saving shader blocks as reusable shaders from the properties panel and
// the block menu, to the loopback service or to the local "shaders" folder.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/ToastNotification.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "testing/FileSizeLimit.h"
#include "testing/MultipartParts.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Two shader blocks: water has a parameter whose value the tests can change, lava has no children.
// The Cube is there for SetUp, which takes its model as the sign that the scene is built.
const char* const kShaderGame = R"(<Quillmoor3D name="shaders">
  <Level name="A"><Cube name="box" x="0" y="0" z="0"/></Level>
  <Shader name="water" target="Material"><ShaderParam name="speed" type="float" value="1"/></Shader>
  <Shader name="lava" target="Material"/>
</Quillmoor3D>)";

// Answers the second request of a cloud save; the shader list is asked for first and needs a reply
// of its own, queued before this one.
StubReply shaderSaved() { return StubReply::text(200, R"({"success":true,"resource_id":"70"})"); }

}  // namespace

class EditorShaderSaveGlTest : public EditorChromeGlTest {
 protected:
  // A fatal assertion in the base SetUp only leaves that function, so its failure is checked here
  // before editor is used. The wait covers the rebuild after loadScript: tests that took a block
  // earlier could meet a scene still reloading.
  void SetUp() override {
    EditorChromeGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(editor->loadScript(kShaderGame, false));
    ASSERT_TRUE(framesUntil([this] { return editor->getModelByName("box") && !editor->reloading(); }));
  }
  SaveProjectDialog& dialog() { return *editor->allUI->saveShaderDialog; }
  std::string toast() { return editor->allUI->toastNotification->getMessage(); }
  // Gives -1 when the element or its id is missing, since a null pugixml node yields an empty
  // attribute.
  int idOf(const char* name) { return element(name).attribute("id").as_int(-1); }
  // The dialog for the block, then Save with the chosen target.
  void saveThroughDialog(const char* block, const char* target) {
    // The target is clicked before Save because Save acts on the choice made by then. It returns
    // without waiting for the outcome, so callers wait for a toast or a status message.
    editor->showSaveShaderDialogForNode(element(block));
    ASSERT_TRUE(dialog().isShowing());
    clickWhenDrawn(target);
    clickWhenDrawn("Save");
  }
  std::filesystem::path shaderFile(const std::string& name) {
    return std::filesystem::path(LocalStorage::getAssetsPath("shaders")) / (name + ".xml");
  }
  // Replaces the name field's text as the user types it.
  void typeName(const std::string& text) {
    // The popup has to be drawn once before ImGui knows a window of that name.
    frames(1);
    const ImGuiWindow* window = ImGui::FindWindowByName(dialog().popupId().c_str());
    ASSERT_NE(window, nullptr);
    const ZrvImguiUiTracker::ItemRecord* field = nullptr;
    for (const auto& record : tracker.getRecords()) {
      // Records can be left from earlier frames, so just those of the dialog's window seen in the
      // current frame count. With several matches the last one is kept.
      if (record.windowId == window->ID && (record.statusFlags & ZrvImguiUiTracker::kStatusInputable) &&
          record.lastSeenFrame == ImGui::GetFrameCount()) {
        field = &record;
      }
    }
    ASSERT_NE(field, nullptr);
    clickAt(ImVec2((field->rectMin.x + field->rectMax.x) / 2, (field->rectMin.y + field->rectMax.y) / 2));
    // ImGui's active ID is 0 while no item is active. Text queued before the click has activated
    // the field would not reach it.
    ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the name field took no keyboard";
    std::string error;
    ASSERT_TRUE(editor->queueSyntheticText(text, true, error)) << error;
    ASSERT_TRUE(framesUntil([this] { return !editor->isSyntheticInputActive(); }));
    frames(2);
  }
  // Read as binary so that two saves compare byte for byte. A missing file gives an empty string,
  // which the content checks then reject.
  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Text that does not parse, an empty file included, counts as carrying ids, so an EXPECT_FALSE
  // on the result also proves that the file is readable XML.
  static bool carriesEditorIds(const std::string& text) {
    pugi::xml_document saved;
    if (!saved.load_string(text.c_str())) return true;
    return saved.find_node([](pugi::xml_node node) { return node.attribute("id") || node.attribute("guidId"); });
  }
};

TEST_F(EditorShaderSaveGlTest, thePropertiesButtonAndTheBlockMenuOpenTheDialogWithTheBlocksNameOrShader) {
  signIn();
  editor->selectBlockByXmlId(idOf("water"), true);
  clickWhenDrawn("Save as shader");
  ASSERT_TRUE(framesUntil([this] { return dialog().isShowing(); }));
  EXPECT_EQ(dialog().getName(), "water");
  EXPECT_EQ(dialog().getTarget(), SaveProjectDialog::Target::Server);
  // ImGui takes the window's ID from the part after "###", so the visible title can change without
  // making another window.
  EXPECT_EQ(dialog().popupId(), "Save Shader As###saveShaderDialog");
  EXPECT_FALSE(editor->allUI->saveProjectDialog->isShowing());
  // Local is chosen before cancelling so that the last check of this test shows the target back at
  // Server on reopening, not merely left there.
  clickWhenDrawn("Local");
  clickWhenDrawn("Cancel");
  ASSERT_TRUE(framesUntil([this] { return !dialog().isShowing(); }));

  // The id is read while the block can still be found by its name; the next lines take that name
  // away, and the dialog must then fall back to "shader".
  const int lava = idOf("lava");
  pugi::xml_node lavaShader = element("lava");
  editor->store().removeAttribute(lavaShader, "name");
  const std::shared_ptr<Block> block = editor->allUI->workflow->getBlockById(lava);
  ASSERT_TRUE(block);
  editor->allUI->contextMenu->openForBlock(block, ImVec2(300, 300));
  editor->onContextMenuClick("SaveAsShader", ImVec2(300, 300), pugi::xml_node());
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_EQ(dialog().getName(), "shader");
  EXPECT_EQ(dialog().getTarget(), SaveProjectDialog::Target::Server);
}

TEST_F(EditorShaderSaveGlTest, aCloudSaveUpdatesTheFirstShaderNamedAlikeCreatesOtherwiseAndRefusesABadList) {
  signIn();
  struct Case {
    const char* name;
    StubReply list;
    bool ok;
    const char* message;
    // Also decides how many requests a row expects: the list alone when empty, the list and the
    // save otherwise.
    std::vector<std::string> savedParts;  // empty: nothing saved
    const char* savedId;
  };
  // An update names the stored shader by id, a creation by resource_name; the other parts are the
  // same.
  const std::vector<std::string> update = {"action", "id", "xml_content", "resource_type", "token"};
  const std::vector<std::string> create = {"action", "resource_name", "xml_content", "resource_type", "token"};
  // Row one: both entries match water regardless of case, and the first, id 7, is updated. Row
  // two: a name that is a number is passed over and nothing matches, so a shader is created. Row
  // three: a reply without resources counts as an empty list. Row four: the name matches but its
  // id is a number, so nothing is saved. Row five: an HTTP error ends the save after the list.
  const Case cases[] = {
      {"water", StubReply::text(200, R"({"resources":[{"name":"Water","id":"7"},{"name":"WATER","id":"8"}]})"), true,
       "", update, "7"},
      {"water", StubReply::text(200, R"({"resources":[{"name":5,"id":"3"},{"name":"fire","id":"4"}]})"), true, "",
       create, ""},
      {"water", StubReply::text(200, R"({"count":0})"), true, "", create, ""},
      {"water", StubReply::text(200, R"({"resources":[{"name":"water","id":17}]})"), false,
       "Bad shader list reply from the server.", {}, ""},
      {"water", StubReply::text(403, "refused"), false, "Server returned status 403", {}, ""},
  };
  const std::string xml = Zorvane3DEditor::serializeShaderForSave(element("water"), "water");
  for (const Case& c : cases) {
    // Requests add up over the rows, 2, 4, 6, 7 and 8 in total, so each row looks only at those
    // from this index on.
    const std::size_t before = posts().size();
    // Both requests go to the same address, so the order of the replies matters: the list, then
    // the save. Replacing also drops the save reply that a refused row left unused.
    service.replaceReplies("POST", "/api/resources.php", c.list);
    service.reply("POST", "/api/resources.php", shaderSaved());
    std::optional<std::pair<bool, std::string>> answer;
    int answers = 0;
    editor->saveShaderToCloud(xml, c.name, [&](bool ok, const std::string& message) {
      answer = std::make_pair(ok, message);
      ++answers;
    });
    // The answer must come from a later frame, never from inside the call itself.
    EXPECT_FALSE(answer);
    ASSERT_TRUE(framesUntil([&] { return answer.has_value(); })) << c.list.body;
    // Extra frames give a wrongly repeated callback time to show up in the count.
    frames(10);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(*answer, std::make_pair(c.ok, std::string(c.message))) << c.list.body;
    const std::vector<StubRequest> sent = posts();
    ASSERT_EQ(sent.size(), before + (c.savedParts.empty() ? 1 : 2)) << c.list.body;
    EXPECT_EQ(sent[before].body, "action=list&resource_type=shader&token=tok");
    if (c.savedParts.empty()) continue;
    const std::vector<MultipartPart> parts = multipartPartsOf(sent[before + 1]);
    EXPECT_EQ(multipartNamesOf(parts), c.savedParts) << c.list.body;
    for (const MultipartPart& part : parts) {
      if (part.name == "id") EXPECT_EQ(part.value, c.savedId);
      if (part.name == "resource_name") EXPECT_EQ(part.value, c.name);
      if (part.name == "resource_type") EXPECT_EQ(part.value, "shader");
      if (part.name == "xml_content") EXPECT_EQ(part.value, xml);
    }
  }
  EXPECT_TRUE(log.recorder().contains("createOrUpdateCloudShader: list parse error: "));
}

TEST_F(EditorShaderSaveGlTest, theDialogSavesToTheCloudOrShowsWhyNotAndNothingInTheDocumentChanges) {
  signIn();
  const std::string before = persisted();
  service.replaceReplies("POST", "/api/resources.php", StubReply::text(200, R"({"resources":[{"name":"water","id":9}]})"));
  // The three attempts share one open dialog: a failure must clear saving and keep the dialog up,
  // or the next click on Save could not start another attempt.
  saveThroughDialog("water", "Server");
  ASSERT_TRUE(framesUntil([this] { return dialog().getStatusMessage() == "Bad shader list reply from the server."; }));
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_FALSE(dialog().saving);

  service.replaceReplies("POST", "/api/resources.php", StubReply::text(200, R"({"resources":[{"name":"Water","id":"9"}]})"));
  // The status is 200 here, so the failure is known only from the body, whose error text the
  // dialog shows as it is.
  service.reply("POST", "/api/resources.php", StubReply::text(200, R"({"success":false,"error":"Quota reached"})"));
  clickWhenDrawn("Save");
  ASSERT_TRUE(framesUntil([this] { return dialog().getStatusMessage() == "Quota reached"; }));
  EXPECT_FALSE(dialog().saving);

  service.replaceReplies("POST", "/api/resources.php", StubReply::text(200, R"({"resources":[{"name":"Water","id":"9"}]})"));
  service.reply("POST", "/api/resources.php", shaderSaved());
  clickWhenDrawn("Save");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Shader \"water\" saved to the cloud!"; }));
  EXPECT_FALSE(dialog().isShowing());
  // One request for the refused list, then two for each of the other attempts: 1 + 2 + 2.
  EXPECT_EQ(posts().size(), 5u);
  EXPECT_EQ(persisted(), before);
}

TEST_F(EditorShaderSaveGlTest, aBlockDeletedWhileItsDialogIsOpenIsReportedAndNothingIsSent) {
  signIn();
  editor->showSaveShaderDialogForNode(element("water"));
  editor->onBlockDelete(editor->allUI->workflow->getBlockById(idOf("water")));
  // Makes sure the block has left the document before Save looks for it.
  ASSERT_FALSE(element("water"));
  clickWhenDrawn("Save");
  ASSERT_TRUE(framesUntil([this] { return dialog().getStatusMessage() == "Shader block no longer exists."; }));
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_FALSE(dialog().saving);
  // Not even the list is asked for: the block is looked up before the first request.
  EXPECT_TRUE(posts().empty());
}

TEST_F(EditorShaderSaveGlTest, aTypedNameIsTheSavedShadersNameAndTheBlockKeepsItsOwn) {
  // There is no signIn here: a local save works without an account.
  editor->showSaveShaderDialogForNode(element("water"));
  clickWhenDrawn("Local");
  typeName("Ocean");
  // The typed text has to reach the dialog before Save is clicked, or the old name would be used.
  EXPECT_TRUE(framesUntil([this] { return dialog().getName() == "Ocean"; })) << dialog().getName();
  clickWhenDrawn("Save");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Shader \"Ocean\" saved locally!"; }));
  const std::string saved = readFile(shaderFile("Ocean"));
  EXPECT_NE(saved.find("name=\"Ocean\""), std::string::npos) << saved;
  EXPECT_TRUE(element("water"));
  EXPECT_FALSE(std::filesystem::exists(shaderFile("water")));
}

TEST_F(EditorShaderSaveGlTest, localSavesReplaceTheOneFileAndAFailedWriteKeepsTheLastOne) {
  saveThroughDialog("water", "Local");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Shader \"water\" saved locally!"; }));
  EXPECT_FALSE(dialog().isShowing());
  const std::string first = readFile(shaderFile("water"));
  EXPECT_NE(first.find("name=\"water\""), std::string::npos) << first;
  EXPECT_FALSE(carriesEditorIds(first)) << first;

  pugi::xml_node param = element("speed");
  editor->store().setAttribute(param, "value", "2");
  // Both saves end in the same toast text. Without clearing it, the next wait would pass at once
  // on the first save's message and the file might be read too early.
  editor->allUI->toastNotification->show("", 1.0f);
  saveThroughDialog("water", "Local");
  ASSERT_TRUE(framesUntil([this] { return toast() == "Shader \"water\" saved locally!"; }));
  const std::string second = readFile(shaderFile("water"));
  EXPECT_NE(second, first);
  EXPECT_NE(second.find("value=\"2\""), std::string::npos) << second;
  EXPECT_FALSE(carriesEditorIds(second)) << second;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(shaderFile("water").parent_path())) {
    files.push_back(entry.path().filename().string());
  }
  // The whole folder is compared, so a numbered copy or a leftover temporary file would fail too.
  EXPECT_EQ(files, std::vector<std::string>{"water.xml"});

  // A text longer than the disk takes: the write fails, the last file stays.
  editor->store().setAttribute(param, "value", std::string(1 << 16, '3'));
  // Opened first because the direct call below reports its failure in this dialog.
  editor->showSaveShaderDialogForNode(element("water"));
  const std::string waterId = std::to_string(idOf("water"));
  {
    // Only this call writes while the limit holds.
    const ScopedFileSizeLimit limit(4096);
    editor->saveShaderFromDialog(waterId, "water", true);
  }
  EXPECT_EQ(dialog().getStatusMessage(), "Local save failed: cannot write " + shaderFile("water").string() +
                                             ": File too large");
  EXPECT_TRUE(dialog().isShowing());
  EXPECT_FALSE(dialog().saving);
  EXPECT_EQ(readFile(shaderFile("water")), second);

  // Names with a slash or a colon are refused before any write, and the message gives the name
  // instead of a full path. The direct call must refuse them as well, not just the dialog's route.
  for (const std::string name : {"a/b", "c:d"}) {
    editor->saveShaderFromDialog(waterId, name, true);
    EXPECT_EQ(dialog().getStatusMessage(),
              "Local save failed: cannot write " + name + ".xml: an asset cannot be stored under that name");
    EXPECT_FALSE(editor->saveShaderToLocalFile("<Shader/>", name).written) << name;
  }
  // An empty name has no file to point at, so the message stops after its first words.
  editor->saveShaderFromDialog(waterId, "", true);
  EXPECT_EQ(dialog().getStatusMessage(), "Local save failed.");
  EXPECT_FALSE(editor->saveShaderToLocalFile("<Shader/>", "").written);
  EXPECT_EQ(readFile(shaderFile("water")), second);
}
