// The Source tab's text is part of the project: it counts as a change,
// Exit, Save and the project actions take it in first (text that does not
// parse is never saved: leaving asks and may throw it away), the autosave
// keeps it, and a document replaced while Source is in front is shown
// there, after a question when typed text would go.
#include "editor/shell/EditorGlTestFixture.h"

#include "editor/dialogs/ConfirmDialog.h"
#include "editor/shell/AiXmlEdit.h"
#include "editor/shell/EditorSettings.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <utility>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kTyped = "<Var var=\"typedInSource\" value=\"1\"/>";
constexpr const char* kBroken = "<Quillmoor3D><Level name=\"A\">";

class SourceTabGlTest : public EditorChromeGlTest {
 protected:
  // The settings singleton outlives each test's home (another test may have
  // switched autosave off): read afresh, autosave on by default.
  void beforeStart() override { EditorSettings::getInstance().dropCache(); }
  SourceEditor& view() { return *editor->allUI->sourceEditor; }
  // The user's own click: the loads that follow are not an agent's.
  void openSource() {
    userClickLabel("Source");
    ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Source"; }));
  }
  // The user's text put in the view (as typing or a paste does): the Var
  // just inside the root element.
  void typeVar() {
    std::string text = view().getText();
    const std::size_t end = text.rfind("</Quillmoor3D>");
    ASSERT_NE(end, std::string::npos) << text;
    text.insert(end, std::string(kTyped) + "\n");
    view().setText(text);
  }
  bool documentHasVar() { return persisted().find("typedInSource") != std::string::npos; }
  std::string autosaved() {
    const auto snapshot = editor->store().loadAutoBackup();
    return snapshot ? snapshot->xml : std::string();
  }
  // A local project of that name holding `game`.
  static void localProject(const std::string& folder, const std::string& game) {
    ASSERT_TRUE(LocalStorage::writeProjectXml(folder, game));
  }
  ConfirmDialog& question() { return *editor->allUI->sourceQuestionDialog; }
  // The local project "Mine" open, with Source in front.
  void openMineInSource() {
    localProject("Mine", kStartupGame);
    std::string error;
    ASSERT_TRUE(editor->openLocalProjectHeadless("Mine", error)) << error;
    ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
    openSource();
  }
};

}  // namespace

TEST_F(SourceTabGlTest, typedTextCountsAsAChangeAndExitAsksBeforeTakingItInAndKeepsItForTheNextStart) {
  ASSERT_FALSE(editor->isProjectDirty());
  openSource();
  EXPECT_FALSE(editor->isProjectDirty()) << "showing the document is no change";
  typeVar();
  EXPECT_TRUE(editor->isProjectDirty()) << "typed text is a change";
  const std::string typed = view().getText();

  for (const char* answer : {"Cancel", "Exit"}) {
    SCOPED_TRACE(answer);
    userClickLabel("File");
    userClickLabel("Exit");
    ASSERT_TRUE(framesUntil([this] { return editor->allUI->confirmDialog->isShowing(); })) << "Exit asked nothing";
    EXPECT_FALSE(documentHasVar()) << "the question comes before the text is taken in";
    userClickLabel(answer);
    ASSERT_TRUE(framesUntil([this] { return !editor->allUI->confirmDialog->isShowing(); }));
    EXPECT_STREQ(tabs().getActiveTab(), "Source");
    EXPECT_EQ(view().getText(), typed);
    EXPECT_TRUE(editor->hasUnappliedSourceText()) << "the text still counts";
  }
  EXPECT_TRUE(framesUntil([this] { return editor->getRoot()->endRenderingQueued(); })) << "Exit did not end the editor";
  EXPECT_NE(autosaved().find("typedInSource"), std::string::npos) << "the next start offers the text";
}

// Exit asks, naming the error with its line in view behind the question;
// the question's Save, like every save, writes nothing and shows the error.
TEST_F(SourceTabGlTest, textThatDoesNotParseMakesExitAskAndIsNeitherSavedNorLost) {
  openMineInSource();
  ASSERT_FALSE(HasFatalFailure());
  view().setText(kBroken);
  EXPECT_FALSE(editor->confirmAndExit());
  EXPECT_TRUE(editor->allUI->confirmDialog->isShowing()) << "Exit asked nothing";
  EXPECT_FALSE(editor->allUI->errorDialog->isShowing());
  EXPECT_EQ(view().getMarkedLine(), std::pair(std::size_t{0}, std::strlen(kBroken))) << "its line is not shown";
  // The user's own click: a save an agent's click asks for is refused first.
  ASSERT_TRUE(framesUntil([this] { ImVec2 at; return findLabel("Save", true, at); }));
  userClickLabel("Save");
  ASSERT_TRUE(framesUntil([this] { return editor->allUI->errorDialog->isShowing(); })) << "no error shown";
  EXPECT_EQ(editor->allUI->errorDialog->getMessage(), "Invalid XML at line 1, column 29: Start-end tags mismatch");
  EXPECT_FALSE(editor->getRoot()->endRenderingQueued()) << "Save ended the editor";
  ASSERT_TRUE(framesUntil([this] { ImVec2 at; return findLabel("Close", true, at); }));
  userClickLabel("Close");
  ASSERT_TRUE(framesUntil([this] { return !editor->allUI->errorDialog->isShowing(); }));

  bool answered = false;
  bool saved = true;
  std::string answer;
  editor->saveProjectHeadless([&](bool ok, const std::string& text) {
    answered = true;
    saved = ok;
    answer = text;
  });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(saved) << "text that does not parse is not saved";
  EXPECT_EQ(answer,
            "The Source tab holds text that does not load (Invalid XML at line 1, column 29: Start-end tags "
            "mismatch): nothing was saved. Ask the user to fix it.");
  std::string file;
  ASSERT_TRUE(LocalStorage::readProjectXml("Mine", file));
  EXPECT_EQ(file, kStartupGame) << "the saved project is untouched";
  EXPECT_EQ(view().getText(), kBroken) << "nothing is lost";
  EXPECT_STREQ(tabs().getActiveTab(), "Source");
}

TEST_F(SourceTabGlTest, saveFromSourceSavesTheTypedText) {
  // From the File menu, and by an agent's save_project.
  for (const bool fromMenu : {true, false}) {
    SCOPED_TRACE(fromMenu ? "File > Save Project" : "save_project");
    openMineInSource();
    ASSERT_FALSE(HasFatalFailure());
    typeVar();
    const std::string typed = view().getText();
    if (fromMenu) {
      userClickLabel("File");
      userClickLabel("Save Project");
      ASSERT_TRUE(framesUntil([this] { return !editor->isProjectDirty(); })) << "not saved";
    } else {
      bool saved = false;
      editor->saveProjectHeadless([&](bool ok, const std::string&) { saved = ok; });
      EXPECT_TRUE(saved);
    }
    std::string file;
    ASSERT_TRUE(LocalStorage::readProjectXml("Mine", file));
    EXPECT_NE(file.find("typedInSource"), std::string::npos) << file;
    EXPECT_FALSE(editor->isProjectDirty());
    EXPECT_EQ(view().getText(), typed) << "the view keeps the text as typed";
    userClickLabel("Scene");
  }
}

TEST_F(SourceTabGlTest, theAutosaveKeepsTheLatestTypedTextThatParses) {
  openSource();
  typeVar();
  // Kept once the typing has settled, as the document's own edits are.
  ASSERT_TRUE(framesUntil([this] { return autosaved().find("typedInSource") != std::string::npos; }))
      << "the typed text is not in the autosave";
  EXPECT_FALSE(documentHasVar()) << "kept, not loaded";
  view().setText(kBroken);
  ASSERT_TRUE(framesUntil([this] { return editor->sourceTextAutoSaveSettled(); }))
      << "the autosave did not come to the broken text";
  EXPECT_NE(autosaved().find("typedInSource"), std::string::npos) << "text that does not parse replaces nothing";
  // Nor does the older document when a stop signal ends the editor.
  editor->exitOnStopSignal();
  EXPECT_NE(autosaved().find("typedInSource"), std::string::npos) << "the stop signal wrote the document over it";
}

TEST_F(SourceTabGlTest, aProjectOpenedWhileSourceIsInFrontIsShownThereAfterAQuestionWhenTextWasTyped) {
  localProject("Other", "<Quillmoor3D name=\"other\"><Level name=\"A\"><Cube name=\"box\"/></Level></Quillmoor3D>");
  localProject("Third", "<Quillmoor3D name=\"third\"><Level name=\"A\"><Cube name=\"box\"/></Level></Quillmoor3D>");
  openSource();
  std::string error;
  ASSERT_TRUE(editor->openLocalProjectHeadless("Other", error)) << error;
  EXPECT_NE(view().getText().find("name=\"other\""), std::string::npos) << "the view shows the project opened";
  EXPECT_FALSE(question().isShowing());
  EXPECT_FALSE(editor->hasUnappliedSourceText());

  typeVar();
  const std::string typed = view().getText();
  ASSERT_TRUE(editor->openLocalProjectHeadless("Third", error)) << error;
  EXPECT_TRUE(question().isShowing()) << "typed text went without a question";
  EXPECT_EQ(view().getText(), typed);
  clickWhenDrawn("Show Document");
  ASSERT_TRUE(framesUntil([this] { return !question().isShowing(); }));
  EXPECT_NE(view().getText().find("name=\"third\""), std::string::npos);
  EXPECT_FALSE(editor->hasUnappliedSourceText());
}

TEST_F(SourceTabGlTest, anEditOfTheGameMadeWhileTextIsTypedAsksAndCancelKeepsTheText) {
  openSource();
  typeVar();
  const std::string typed = view().getText();
  const nlohmann::json ops = nlohmann::json::array(
      {{{"op", "update"}, {"id", element("far").attribute("id").value()}, {"attrs", {{"x", "999"}}}}});
  std::string error;
  const std::string edited = AiXmlEdit::buildEditedXml(ops, editor->getSourceXmlString(true, false), error);
  ASSERT_TRUE(editor->applyAiEditedXml(edited)) << error;
  EXPECT_TRUE(question().isShowing());
  clickWhenDrawn("Cancel");
  ASSERT_TRUE(framesUntil([this] { return !question().isShowing(); }));
  EXPECT_EQ(view().getText(), typed) << "the user's text stays";
  EXPECT_TRUE(editor->isProjectDirty());
  userClickLabel("Scene");
  ASSERT_TRUE(framesUntil([this] { return std::string(tabs().getActiveTab()) == "Scene" && documentHasVar(); }))
      << "the user chose their text";
}

TEST_F(SourceTabGlTest, anUndoWhileSourceIsInFrontShowsTheUndoneGame) {
  pugi::xml_node box = element("box");
  editor->store().setAttribute(box, "y", "7");
  editor->store().flushHistory();
  openSource();
  ASSERT_NE(view().getText().find("y=\"7\""), std::string::npos);
  // The Edit menu's Undo, the text field not being edited.
  userClickLabel("Edit");
  userClickLabel("Undo");
  ASSERT_TRUE(framesUntil([this] { return view().getText().find("y=\"7\"") == std::string::npos; }))
      << "the view still shows the game before the undo";
  EXPECT_FALSE(editor->hasUnappliedSourceText());
  EXPECT_FALSE(question().isShowing());
}
