// The new-project, save-as, publish, crash recovery and merge conflict
// dialogs in ImGui frames of the test's own, pressed where the UI item
// recorder saw their controls and read back from what their windows drew.
#include "editor/dialogs/DialogsTestFixture.h"
#include "editor/dialogs/MergeConflictDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/ThumbnailGrid.h"
#include "utils/account/ApiConfig.h"
#include "utils/net/ServiceReach.h"
#include "utils/net/HttpRequestData.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Compared for equality with the dialog's status message, so a change of wording there has to be
// made here as well.
constexpr const char* kInvalidName = "Name cannot contain : * \" < > | / \\ or ..";
constexpr const char* kTemplateTitle = "Welcome to Zorvane3D Editor";

// Shared base for the dialog fixtures below. Each of them keeps one dialog as a member and a draw
// function that draws just that dialog; a test shows the dialog, runs frames with the draw
// function, clicks controls by label, and then reads the dialog's state, the callbacks' records or
// the text drawn. Controls can be found only after a frame has drawn them, which is why frames
// come between show() and a click.
class ProjectDialogsTest : public DialogsTest {
 protected:
  // The characters the window named `title` and its child windows drew
  // last frame, spaces left out.
  static std::string drawn(const char* title) {
    ImGuiWindow* window = ImGui::FindWindowByName(title);
    // ImGui keeps the window object after the window has closed, so WasActive decides whether it
    // was drawn in the last frame. A window not drawn gives an empty string, in which no expected
    // text is found.
    return window && window->WasActive ? Testing::drawnTextWithChildren(window) : "";
  }
  // Brings an expected sentence into the form that drawn() returns, so that a search is not upset
  // by spaces or by where a line wraps: "Project name" becomes "Projectname".
  static std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  }
  static ImGuiWindow* window(const char* title) { return ImGui::FindWindowByName(title); }
  std::size_t logged(const std::string& fragment) {
    const auto lines = log.recorder().lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    }));
  }
};

// ---------------------------------------------------------------- templates

class TemplateDialogTest : public ProjectDialogsTest {
 protected:
  // Leaves the dialog shown and still waiting for its list, so a test begins by handing it a reply
  // or by drawing it in that state.
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    // Without a render window the dialog sizes itself for 1920 x 1080.
    ImGui::GetIO().DisplaySize = ImVec2(1920, 1080);
    dialog.setOnTemplateSelected([this](const ProjectTemplate& chosen) { picked.push_back(chosen); });
    dialog.show();
  }
  // Hands a finished request straight to the dialog's handler, with no network between. A failure
  // carries status 500 and still has a body. The result is a local and is valid just for the
  // length of the call.
  void reply(const std::string& body, bool success = true) {
    HttpRequestData result;
    result.success = success;
    result.statusCode = success ? 200 : 500;
    result.responseBody.assign(body.begin(), body.end());
    dialog.handleTemplatesReply(&result);
  }
  // Keeps the order of the list and any repeated ids, so a comparison checks order and duplicates
  // too.
  std::vector<std::string> ids() const {
    std::vector<std::string> listed;
    for (const ProjectTemplate& entry : dialog.getTemplates()) listed.push_back(entry.id);
    return listed;
  }

  ProjectTemplateDialog dialog{"projectTemplateDialog"};
  std::vector<ProjectTemplate> picked;
  std::function<void()> draw = [this] { dialog.draw(event); };
  // The ids in the order they are listed; entries from the service come after them.
  const std::vector<std::string> builtIns{"empty", "simple", "66812", "66840", "66874", "46779", "66905"};
};

TEST_F(TemplateDialogTest, anEmptyListLeavesTheSevenBuiltInsInOrder) {
  reply("[]");
  EXPECT_EQ(logged("Added 0 server templates"), 1u);
  EXPECT_EQ(ids(), builtIns);
  frames(draw, 2);
  // Checks a few of the names as drawn, since the ids alone would not show that the cells reached
  // the screen.
  for (const char* name : {"Empty Project", "Simple Project", "Volumetric Lighting Example", "Terrain Example"}) {
    EXPECT_TRUE(target(name).visible) << name;
  }
}

TEST_F(TemplateDialogTest, onlyEntriesWithViewSourceOneAndAnIdAndANameAreAdded) {
  // Entries a to c fail on the flag, which must be present and exactly 1; d has an empty name and
  // the next has no id. The number, the text and the null are not objects and are passed over
  // without spoiling the rest. The unknown member x in the last entry does no harm.
  reply(R"([{"id":"a","name":"No flag"},
            {"id":"b","name":"Zero","view_source":0},
            {"id":"c","name":"Two","view_source":2},
            {"id":"d","name":"","view_source":1},
            {"name":"No id","view_source":1},
            7, "text", null,
            {"id":"e","name":"Kept","view_source":1,"description":"D","thumbnailUrl":"http://127.0.0.1:1/e.jpg","x":[1]}])");
  std::vector<std::string> expected = builtIns;
  expected.push_back("e");
  EXPECT_EQ(ids(), expected);
  EXPECT_EQ(dialog.getTemplates().back().description, "D");
  EXPECT_EQ(dialog.getTemplates().back().thumbnailUrl, "http://127.0.0.1:1/e.jpg");
  EXPECT_EQ(logged("Added template: id=e name=Kept"), 1u);
  EXPECT_EQ(logged("Added 1 server templates"), 1u);
}

TEST_F(TemplateDialogTest, anUnreadableReplyAddsNothingAndSaysWhy) {
  // A wrong type in any entry rejects the whole list: in the first case x is well formed, but y
  // has its flag as text, so neither is added. The fourth case is valid JSON of the wrong shape
  // and has a log line of its own. The last one is refused for its deep nesting.
  const struct {
    const char* body;
    const char* line;
  } cases[] = {
      {R"([{"id":"x","name":"X","view_source":1},{"id":"y","name":"Y","view_source":"1"}])",
       "Error parsing templates JSON: "},
      {R"([{"id":5,"name":"X","view_source":1}])", "Error parsing templates JSON: "},
      {"not json", "Error parsing templates JSON: "},
      {R"({"id":"x"})", "Templates response is not an array!"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", "Error parsing templates JSON: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The log grows over the cases and several share a line, so each case is measured against the
    // count before it.
    const std::size_t before = logged(c.line);
    reply(c.body);
    EXPECT_EQ(logged(c.line), before + 1);
    EXPECT_EQ(ids(), builtIns);
  }
  // The summary line is written when a list has been taken, even an empty one, so its absence
  // shows that no case got that far.
  EXPECT_EQ(logged("server templates"), 0u);
}

TEST_F(TemplateDialogTest, aFailedRequestKeepsTheBuiltInsAndLogsItsStatus) {
  reply("oops", false);
  // The size is the length of the body: "oops" has four bytes.
  EXPECT_EQ(logged("Failed to fetch templates. Status: 500 Size: 4"), 1u);
  EXPECT_EQ(ids(), builtIns);
}

TEST_F(TemplateDialogTest, replyTextInTheLogCannotStartALineOfItsOwn) {
  // Line breaks come in two ways: the escaped one in the id turns into a real line break once the
  // JSON is parsed, and the raw ones after the array sit in the body, whose beginning is logged as
  // it came.
  reply("[{\"id\":\"x\\ny\",\"name\":\"n\",\"view_source\":1}]\n\nforged line");
  for (const std::string& line : log.recorder().lines()) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
  EXPECT_EQ(logged("Templates JSON (first 200 chars): "), 1u);
}

// The framed template is the chosen one: the first from the start, so OK
// takes it at once; a click frames and chooses another.
TEST_F(TemplateDialogTest, okTakesTheFramedTemplateTheFirstUntilAnotherIsPicked) {
  reply(R"([{"id":"t9","name":"Server Nine","view_source":1}])");
  ASSERT_EQ(ids().size(), 8u);
  frames(draw, 2);
  EXPECT_EQ(dialog.getSelectedTemplateId(), "empty") << "the server's templates leave the choice as it was";
  EXPECT_EQ(dialog.getGrid().getSelectedItemId(), "empty") << "framed";
  ASSERT_TRUE(target("OK").enabled);
  click(draw, "Server Nine");
  EXPECT_EQ(dialog.getSelectedTemplateId(), "t9");
  EXPECT_EQ(dialog.getGrid().getSelectedItemId(), "t9");
  dialog.show();
  EXPECT_EQ(dialog.getSelectedTemplateId(), "empty") << "a new showing starts from the first again";
  EXPECT_EQ(dialog.getGrid().getSelectedItemId(), "empty");
  // The new showing waits for a list of its own, and OK is disabled until that has arrived.
  reply("[]");
  frames(draw, 2);
  click(draw, "OK");
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].id, "empty");
}

TEST_F(TemplateDialogTest, okHandsOverTheFirstTemplateWithThePickedId) {
  // The id is the same as that of the first built-in, so two cells now stand for "empty".
  reply(R"([{"id":"empty","name":"Server Empty","view_source":1}])");
  ASSERT_EQ(ids().size(), 8u) << "a server template with a built-in's id is listed too";
  frames(draw, 2);
  click(draw, "Server Empty");
  EXPECT_EQ(dialog.getSelectedTemplateId(), "empty");
  ASSERT_TRUE(target("OK").enabled);
  click(draw, "OK");
  ASSERT_EQ(picked.size(), 1u);
  // The choice is kept as an id and looked up from the front of the list, so the built-in wins
  // although the other cell was clicked.
  EXPECT_EQ(picked[0].name, "Empty Project");
  EXPECT_TRUE(dialog.isShowing()) << "open until the shell answers";
  frames(draw, 2);
  EXPECT_NE(drawn(kTemplateTitle).find("Opening\"EmptyProject\"..."), std::string::npos) << drawn(kTemplateTitle);
  // Disabled while the pick is being opened, so that the same template cannot be handed over
  // twice.
  EXPECT_FALSE(target("OK").enabled);
  // This is the answer the dialog was waiting for; it closes the dialog at once, and the frames
  // after it let ImGui's popup go as well.
  dialog.templateOpened();
  EXPECT_FALSE(dialog.isShowing());
  frames(draw, 2);
  EXPECT_EQ(topModal(), nullptr);
}

// A template that could not be opened is said in the dialog, which stays
// for another pick; the answer to a pick it no longer waits for is not taken.
TEST_F(TemplateDialogTest, aFailedPickShowsItsWholeReasonAndLetsTheUserPickAgain) {
  reply("[]");
  frames(draw, 2);
  click(draw, "Terrain Example");
  click(draw, "OK");
  // Each pick gets a number, by which a late answer can be told from the answer to the current
  // pick.
  const unsigned first = dialog.getOpeningNumber();
  ASSERT_TRUE(dialog.awaits(first));
  const std::string reason =
      "Could not reach the service at http://127.0.0.1:40001, so the template \"Terrain Example\" could not be "
      "downloaded.";
  dialog.templateFailed(reason);
  frames(draw, 2);
  EXPECT_TRUE(dialog.isShowing());
  // The failure has settled this pick, so a second answer bearing its number would no longer be
  // expected.
  EXPECT_FALSE(dialog.awaits(first));
  EXPECT_NE(drawn(kTemplateTitle).find(withoutSpaces(reason)), std::string::npos) << drawn(kTemplateTitle);
  EXPECT_TRUE(target("OK").enabled) << "the user may try again";
  const ImGuiWindow* shown = window(kTemplateTitle);
  for (const char* label : {"OK", "Cancel"}) {
    // The fourth bound is the control's lower edge. The reason wraps over several lines, and the
    // buttons below it must still end inside the window.
    EXPECT_LE(target(label).bounds[3], shown->Pos.y + shown->Size.y) << label << " is pushed out of the dialog";
  }

  // No template is clicked again: the choice survives the failure, so OK alone makes a second
  // pick.
  click(draw, "OK");
  EXPECT_EQ(dialog.getFailure(), "") << "a new pick clears the old reason";
  const unsigned second = dialog.getOpeningNumber();
  EXPECT_NE(second, first);
  click(draw, "Cancel");
  EXPECT_FALSE(dialog.awaits(second)) << "a cancelled pick is not waited for";
  // Both picks reached the callback; cancelling takes nothing back and adds nothing.
  EXPECT_EQ(picked.size(), 2u);
}

TEST_F(TemplateDialogTest, aListTheServiceDidNotGiveIsSaidInTheDialog) {
  // Left as constructed, with neither a status nor a body set, to stand for a request that got no
  // answer.
  HttpRequestData unreached;
  const struct {
    const char* name;
    std::function<void()> answer;
    std::string notice;
  } cases[] = {
      {"nothing answered", [&] { dialog.handleTemplatesReply(&unreached); },
       ServiceReach::unreachedSentence(ApiConfig::getApiBaseUrl()) + ". Only the built-in templates are listed."},
      {"an error status", [&] { reply("oops", false); },
       "The service did not list its templates (HTTP 500). Only the built-in templates are listed."},
      {"an unreadable list", [&] { reply("not json"); },
       "The service's template list could not be read. Only the built-in templates are listed."},
      {"a list", [&] { reply("[]"); }, ""},
  };
  // All cases use one dialog, so each also shows that the notice of the case before has been
  // replaced. The last one, a good list, must leave none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.show();
    c.answer();
    EXPECT_EQ(dialog.getListNotice(), c.notice);
    frames(draw, 2);
    // An empty notice is found in any text, so for the last case the comparison with
    // getListNotice() above is the one that counts.
    EXPECT_NE(drawn(kTemplateTitle).find(withoutSpaces(c.notice)), std::string::npos) << drawn(kTemplateTitle);
    EXPECT_EQ(ids(), builtIns);
  }
}

TEST_F(TemplateDialogTest, cancelEscapeAndAnAgentsDocumentCloseWithoutACallback) {
  frames(draw, 2);
  click(draw, "Simple Project");
  click(draw, "Cancel");
  EXPECT_FALSE(dialog.isShowing());

  dialog.show();
  frames(draw, 2);
  click(draw, "Simple Project");
  pressEscape(draw);
  EXPECT_FALSE(dialog.isShowing());

  dialog.show();
  frames(draw, 2);
  click(draw, "Simple Project");
  // The event closes the dialog straight away, outside its drawing, so isShowing() is already
  // false before another frame runs.
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied, nullptr, false);
  EXPECT_FALSE(dialog.isShowing());
  frames(draw, 2);
  // A listener left behind would let a later document reach a dialog that is no longer open.
  EXPECT_FALSE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::GameXmlApplied));
  EXPECT_EQ(topModal(), nullptr);
  EXPECT_TRUE(picked.empty());
}

// ---------------------------------------------------------------- publish

class PublishDialogTest : public ProjectDialogsTest {
 protected:
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    dialog.setOnPublish([this](const std::string& description, const std::string& id, bool viewSource, bool isPublic) {
      calls.emplace_back(description, id, viewSource, isPublic);
    });
  }
  PublishDialog dialog{"publishDialog"};
  std::vector<std::tuple<std::string, std::string, bool, bool>> calls;
  std::function<void()> draw = [this] { dialog.draw(event); };
};

TEST_F(PublishDialogTest, theCategoryIdPreselectsItsEntryAndAnUnknownOneAction) {
  // The ids 99, 13 and the empty one have no entry and fall back to Action, whose own id is 14.
  // The others select the entry they name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"22", "Puzzle"}, {"99", "Action"}, {"13", "Action"}, {"", "Action"}, {"30", "Other"}, {"14", "Action"}};
  for (const auto& [id, name] : cases) {
    SCOPED_TRACE(id);
    dialog.show("Game", "", id, true);
    frames(draw, 2);
    // The selection is an index into the category list, not a category id.
    EXPECT_EQ(PublishDialog::getCategories()[static_cast<std::size_t>(dialog.getSelectedCategory())].name, name);
    EXPECT_NE(drawn("Publish Game").find(withoutSpaces(name)), std::string::npos) << drawn("Publish Game");
  }
  EXPECT_EQ(PublishDialog::getCategories().size(), 17u);
}

TEST_F(PublishDialogTest, anUntouchedPublishSendsTheShownValuesAndUnlistedSendsNotPublic) {
  for (const bool viewSource : {true, false}) {
    dialog.show("Game", "About it", "22", viewSource);
    frames(draw, 2);
    EXPECT_EQ(target("View Source").checked, viewSource);
    EXPECT_FALSE(target("Unlisted").checked);
    click(draw, "Publish");
    ASSERT_FALSE(calls.empty());
    // The last value is the public flag, the opposite of the Unlisted box: left unchecked it sends
    // true.
    EXPECT_EQ(calls.back(), std::make_tuple(std::string("About it"), std::string("22"), viewSource, true));
    EXPECT_TRUE(dialog.isShowing()) << "the owner closes it";
  }
  dialog.show("Game", "", "", true);
  frames(draw, 2);
  click(draw, "Unlisted");
  click(draw, "Publish");
  // With no category given, the fallback entry's id 14 is sent rather than the empty text that
  // came in.
  EXPECT_EQ(calls.back(), std::make_tuple(std::string(""), std::string("14"), true, false));
  dialog.show("Game", "", "", true);
  frames(draw, 2);
  EXPECT_FALSE(target("Unlisted").checked) << "each showing clears it";
}

TEST_F(PublishDialogTest, theFormAndCancelStayDisabledUntilPublishingClears) {
  dialog.show("Game", "", "", true);
  frames(draw, 2);
  click(draw, "Publish");
  // The dialog sets this flag itself when Publish is pressed, and its owner clears it once the
  // outcome is known.
  ASSERT_TRUE(dialog.publishing);
  frames(draw, 2);
  for (const char* label : {"Publish", "Cancel", "Unlisted", "View Source"}) EXPECT_FALSE(target(label).enabled) << label;
  EXPECT_NE(drawn("Publish Game").find("Publishing..."), std::string::npos);
  // Clicks on disabled controls must do nothing: the dialog stays open and no second publish is
  // sent.
  click(draw, "Cancel");
  click(draw, "Publish");
  EXPECT_TRUE(dialog.isShowing());
  EXPECT_EQ(calls.size(), 1u);

  dialog.setStatusMessage("Publish failed: busy");
  // Clearing the flag is enough to bring the controls back; the dialog stays open with the
  // message, so the user can try again or cancel.
  dialog.publishing = false;
  frames(draw, 2);
  for (const char* label : {"Publish", "Cancel", "Unlisted", "View Source"}) EXPECT_TRUE(target(label).enabled) << label;
  EXPECT_NE(drawn("Publish Game").find("Publishfailed:busy"), std::string::npos);
  click(draw, "Cancel");
  EXPECT_FALSE(dialog.isShowing());
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PublishDialogTest, escapeClosesEvenWhilePublishing) {
  dialog.show("Game", "", "", true);
  frames(draw, 2);
  click(draw, "Publish");
  // Cancel is disabled at this point, so Escape is the way left to close the dialog.
  pressEscape(draw);
  EXPECT_FALSE(dialog.isShowing());
  frames(draw, 2);
  EXPECT_EQ(topModal(), nullptr);
}

TEST_F(PublishDialogTest, theWindowFitsTheDisplayCentred) {
  const struct {
    ImVec2 display;
    ImVec2 size;
  } cases[] = {{{800, 600}, {500, 450}}, {{400, 300}, {360, 255}}, {{1280, 720}, {500, 450}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display.x);
    ImGui::GetIO().DisplaySize = c.display;
    dialog.show("Game", "", "", true);
    frames(draw, 3);
    ImGuiWindow* shown = window("Publish Game");
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->Size.x, c.size.x);
    EXPECT_FLOAT_EQ(shown->Size.y, c.size.y);
    // ImGui places windows on whole pixels.
    EXPECT_NEAR(shown->Pos.x, (c.display.x - c.size.x) / 2, 1.0f);
    EXPECT_NEAR(shown->Pos.y, (c.display.y - c.size.y) / 2, 1.0f);
  }
}

TEST_F(PublishDialogTest, aLongDescriptionKeepsWholeCharactersWithin1023Bytes) {
  // The two-byte character in the first case would end at byte 1024, one past the limit, so it is
  // dropped whole and 1022 bytes remain. Plain letters fill the limit exactly. The third text is
  // six bytes and one two-byte character, eight in all, and is kept.
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {std::string(1022, 'a') + "\xC3\xA9", 1022}, {std::string(2000, 'b'), 1023}, {"short \xC3\xA9", 8}};
  for (const auto& [text, kept] : cases) {
    dialog.show("Game", text, "", true);
    EXPECT_EQ(dialog.getDescription().size(), kept);
    EXPECT_EQ(dialog.getDescription(), text.substr(0, kept));
  }
}

TEST_F(PublishDialogTest, aTitleWithFormatCharactersShowsLiterally) {
  // Read as a printf format, %s and %n would ask for arguments that are not there, so the title
  // has to be drawn as plain text.
  dialog.show("100%s%n", "", "", true);
  frames(draw, 2);
  EXPECT_NE(drawn("Publish Game").find("Title:100%s%n"), std::string::npos) << drawn("Publish Game");
}

// ---------------------------------------------------------------- save

class SaveDialogTest : public ProjectDialogsTest {
 protected:
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    dialog.setOnSave([this](const std::string& name, SaveProjectDialog::Target target) {
      saves.emplace_back(name, target);
    });
  }
  // Asks for the cloud unless told otherwise. In these tests nobody is signed in, so with the
  // choice offered the dialog opens on Local.
  void open(const std::string& name, SaveProjectDialog::Target target = SaveProjectDialog::Target::Server,
            bool allowTargetChoice = true) {
    dialog.show(name, target, "Save Project As", allowTargetChoice, "Save", "Project name");
    frames(draw, 2);
  }
  SaveProjectDialog dialog{"saveProjectDialog"};
  std::vector<std::pair<std::string, SaveProjectDialog::Target>> saves;
  std::function<void()> draw = [this] { dialog.draw(event); };
};

TEST_F(SaveDialogTest, theNameKeeps127BytesOfWholeCharacters) {
  // The limit counts bytes, not characters. In the second case 126 letters and a two-byte
  // character make 128 bytes; cutting at 127 would split the character, so it is left out whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(200, 'n'), std::string(127, 'n')},
      {std::string(126, 'a') + "\xC3\xA9", std::string(126, 'a')},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"}};
  for (const auto& [given, kept] : cases) {
    dialog.show(given, SaveProjectDialog::Target::Local, "Save Project As", true, "Save", "Project name");
    EXPECT_EQ(dialog.getName(), kept);
  }
}

TEST_F(SaveDialogTest, validNamesGoToTheOwnerAndRefusedOnesOnlySaySo) {
  // A single dot inside a name is allowed, two in a row are not, and neither is a name that is
  // just a dot. Characters such as ; & and ' pass, although they might look risky.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a b", true}, {"a;b", true}, {"a&b'c", true}, {"v1.2", true}, {"a..b", false}, {"a:b", false},
      {"a*b", false}, {"a/b", false}, {"a\\b", false}, {".", false}, {"a\"b", false}, {"a|b", false}};
  for (const auto& [name, valid] : cases) {
    SCOPED_TRACE(name);
    saves.clear();
    // Showing the dialog again clears the saving flag left by the valid name before it; otherwise
    // the button would still read "Saving..." and there would be no Save to click.
    open(name, SaveProjectDialog::Target::Local);
    click(draw, "Save");
    if (valid) {
      ASSERT_EQ(saves.size(), 1u);
      EXPECT_EQ(saves[0].first, name);
      // The flag is set as soon as the name is handed over, and the button's text and disabled
      // state follow in the next frame.
      EXPECT_TRUE(dialog.saving);
      EXPECT_EQ(dialog.getStatusMessage(), "");
      frames(draw, 1);
      EXPECT_TRUE(target("Saving...").found);
      EXPECT_FALSE(target("Saving...").enabled);
    } else {
      EXPECT_TRUE(saves.empty());
      EXPECT_FALSE(dialog.saving);
      EXPECT_EQ(dialog.getStatusMessage(), kInvalidName);
      frames(draw, 1);
      EXPECT_NE(drawn(dialog.popupId().c_str()).find(withoutSpaces(kInvalidName)), std::string::npos);
    }
    // Holds for both outcomes: a refused name waits to be corrected, and an accepted one waits for
    // the owner to finish.
    EXPECT_TRUE(dialog.isShowing());
  }
}

TEST_F(SaveDialogTest, anEmptyNameDisablesTheConfirmButton) {
  open("");
  EXPECT_FALSE(target("Save").enabled);
  // The click goes to the disabled button and must not reach the owner with an empty name.
  click(draw, "Save");
  EXPECT_TRUE(saves.empty());
}

TEST_F(SaveDialogTest, withoutATargetChoiceTheOwnerGetsServer) {
  // Local is asked for, but with no choice offered the target is Server all the same, even signed
  // out. A rename therefore does not depend on the target passed in.
  dialog.show("Game", SaveProjectDialog::Target::Local, "Rename Project", false, "Rename", "Project name");
  frames(draw, 2);
  EXPECT_FALSE(target("Local").found) << "no target row";
  click(draw, "Rename");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].second, SaveProjectDialog::Target::Server);
}

TEST_F(SaveDialogTest, signedOutTheCloudIsNotPreselectedAndTheDialogSaysWhy) {
  open("Game", SaveProjectDialog::Target::Server);
  EXPECT_EQ(dialog.getTarget(), SaveProjectDialog::Target::Local);
  EXPECT_TRUE(target("Local").checked);
  EXPECT_FALSE(target("Server").checked);
  EXPECT_NE(drawn(dialog.popupId().c_str()).find("Signintosavetothecloud."), std::string::npos);
  click(draw, "Save");
  ASSERT_EQ(saves.size(), 1u);
  // The save goes where the dialog shows it will, not to the target first asked for.
  EXPECT_EQ(saves[0].second, SaveProjectDialog::Target::Local);
}

TEST_F(SaveDialogTest, escapeAndCancelNeverCallBack) {
  open("Game");
  pressEscape(draw);
  EXPECT_FALSE(dialog.isShowing());
  open("Game");
  click(draw, "Cancel");
  EXPECT_FALSE(dialog.isShowing());
  frames(draw, 2);
  EXPECT_EQ(topModal(), nullptr);
  EXPECT_TRUE(saves.empty());
}

TEST_F(SaveDialogTest, hiddenByItsOwnerBetweenFramesLeavesNoModal) {
  open("Game");
  click(draw, "Save");
  // The owner closes the dialog outside its drawing, while ImGui still holds the popup open. The
  // following frames have to close that too, or an empty modal would go on blocking the editor.
  dialog.hide();
  frames(draw, 2);
  EXPECT_EQ(topModal(), nullptr);
}

TEST_F(SaveDialogTest, aFailureWhileDrawingIsLoggedAndTheNextFrameDrawsNormally) {
  // Lets a test make large allocations fail on demand. The same free function stays in place
  // before and after the switch below, so blocks from either allocator are released the same way.
  ImGui::SetAllocatorFunctions(refusingAlloc, plainFree);
  const auto guardedDraw = [&] {
    // Refusal is switched on just around the dialog's own drawing, so that the frame's start and
    // end, which also allocate, are not hit.
    refuseLarge = true;
    dialog.draw(event);
    refuseLarge = false;
  };
  open("Game");
  std::string longStatus;
  // 100,000 bytes of text, so that drawing the message needs a block big enough to be refused.
  for (int i = 0; i < 20000; ++i) longStatus += "word ";
  dialog.setStatusMessage(longStatus);
  frame(guardedDraw);
  // Plain allocation is back before the checks, so that the frames below can draw normally.
  ImGui::SetAllocatorFunctions([](std::size_t size, void*) { return std::malloc(size); }, plainFree);
  EXPECT_EQ(logged("Error in SaveProjectDialog::draw: refused"), 1u);
  dialog.setStatusMessage("");
  frames(draw, 2);
  // A window or popup left unfinished by the failure would upset ImGui's nesting and show up in
  // these frames.
  EXPECT_EQ(topModalName(), dialog.popupId());
  EXPECT_TRUE(target("Save").visible);
  EXPECT_EQ(dialog.getName(), "Game") << "the dialog keeps its state";
}

// ---------------------------------------------------------------- crash recovery

class RecoveryDialogTest : public ProjectDialogsTest {
 protected:
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    RecoverFromCrashDialog::setClock([] { return kNow; });
  }
  void TearDown() override {
    // The clock is set on the class, not on one dialog, so it would carry over into later tests if
    // it were not put back.
    RecoverFromCrashDialog::setClock(nullptr);
    ProjectDialogsTest::TearDown();
  }
  void open(const std::string& name, std::function<void()> onClosedByAgent = {}) {
    // The save time lies 120 seconds before the fixed clock, which the dialog shows as "2 minutes
    // ago".
    dialog.show(
        name, kNow - 120,
        [this] {
          ++loads;
          return loadAccepted;
        },
        [this] { ++discards; }, std::move(onClosedByAgent));
    frames(draw, 3);
  }
  // A static constant, so that the clock function can read it without capturing the fixture.
  static constexpr std::int64_t kNow = 1'800'000'000;
  RecoverFromCrashDialog dialog{"recoverFromCrashDialog"};
  int loads = 0;
  int discards = 0;
  bool loadAccepted = true;
  std::function<void()> draw = [this] { dialog.draw(event); };
};

TEST_F(RecoveryDialogTest, theAgeReadsInWholeUnitsAlwaysPlural) {
  // Units are cut off, not rounded: 3599 seconds is 59 minutes and 86399 is 23 hours. Days are the
  // largest unit, and a time in the future counts as zero seconds.
  const std::vector<std::pair<std::int64_t, std::string>> ages = {
      {59, "59 seconds ago"},      {60, "1 minutes ago"},     {3599, "59 minutes ago"}, {3600, "1 hours ago"},
      {86399, "23 hours ago"},     {86400, "1 days ago"},     {400 * 86400, "400 days ago"}, {-10, "0 seconds ago"}};
  for (const auto& [age, text] : ages) EXPECT_EQ(RecoverFromCrashDialog::formatTimeAgo(kNow - age), text) << age;
  // A save time of zero or less counts as not known, rather than as a very old one.
  EXPECT_EQ(RecoverFromCrashDialog::formatTimeAgo(0), "unknown time");
  EXPECT_EQ(RecoverFromCrashDialog::formatTimeAgo(-5), "unknown time");
}

TEST_F(RecoveryDialogTest, eachAnswerClosesAndRunsOnlyItsCallback) {
  open("Castle");
  EXPECT_NE(drawn("Load auto-saved project?").find("Auto-saved:2minutesago"), std::string::npos);
  click(draw, "Load");
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(dialog.isShowing());
  open("Castle");
  click(draw, "Don't load");
  EXPECT_EQ(discards, 1);
  // Still one from the first answer: discarding must not load as well.
  EXPECT_EQ(loads, 1);
  frames(draw, 2);
  EXPECT_EQ(topModal(), nullptr);
}

// A refused load (the agent-input guard) is no answer: the question stays,
// and an agent's document still closes it.
TEST_F(RecoveryDialogTest, aRefusedLoadKeepsTheQuestionOpen) {
  int agent = 0;
  open("Castle", [&] { ++agent; });
  // The callback reads this member when it runs, so it can be changed after the dialog has been
  // shown.
  loadAccepted = false;
  click(draw, "Load");
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(dialog.isShowing());
  frames(draw, 2);
  EXPECT_EQ(topModalName(), "Load auto-saved project?");
  loadAccepted = true;
  // The same button works again after the refusal, and this time the accepted load closes the
  // question.
  click(draw, "Load");
  EXPECT_EQ(loads, 2);
  EXPECT_FALSE(dialog.isShowing());
  EXPECT_EQ(agent, 0);

  open("Castle", [&] { ++agent; });
  loadAccepted = false;
  click(draw, "Load");
  // The refused load must not have taken the listener away, or this event would leave the question
  // open.
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied, nullptr, false);
  EXPECT_FALSE(dialog.isShowing());
  EXPECT_EQ(agent, 1);
}

TEST_F(RecoveryDialogTest, escapeDoesNothing) {
  open("Castle");
  pressEscape(draw);
  frames(draw, 2);
  EXPECT_TRUE(dialog.isShowing());
  EXPECT_EQ(topModalName(), "Load auto-saved project?");
  // Escape counts as neither answer, so the user has to decide what happens to the saved project.
  EXPECT_EQ(loads + discards, 0);
}

TEST_F(RecoveryDialogTest, projectNamesShowLiterallyAndAnEmptyOneAsUntitled) {
  open("100%s%n");
  EXPECT_NE(drawn("Load auto-saved project?").find("Project:100%s%n"), std::string::npos);
  // Showing the dialog again while it is open replaces its contents, so no answer is needed in
  // between.
  open("");
  EXPECT_NE(drawn("Load auto-saved project?").find("Project:(untitledproject)"), std::string::npos);
}

TEST_F(RecoveryDialogTest, theWindowSizeFollowsTheLayout) {
  const struct {
    bool mobile;
    ImVec2 display;
    ImVec2 size;
  } cases[] = {{false, {1280, 720}, {480, 200}}, {true, {400, 700}, {380, 240}}, {true, {800, 400}, {480, 400}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display.x);
    // Made before the dialog opens and destroyed at the end of each round, so the mobile layout
    // does not leak into the next case.
    std::unique_ptr<MobileContext> mobile = c.mobile ? std::make_unique<MobileContext>() : nullptr;
    ImGui::GetIO().DisplaySize = c.display;
    open("Castle");
    ImGuiWindow* shown = window("Load auto-saved project?");
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->Size.x, c.size.x);
    EXPECT_FLOAT_EQ(shown->Size.y, c.size.y);
    EXPECT_NEAR(shown->Pos.x, (c.display.x - c.size.x) / 2, 1.0f);
  }
}

TEST_F(RecoveryDialogTest, anAgentsDocumentClosesItAndRunsOnlyTheLatestAgentCallbackOnce) {
  int firstAgent = 0;
  int secondAgent = 0;
  open("Castle", [&] { ++firstAgent; });
  // Showing again replaces the first agent callback, which must then never run.
  open("Castle 2", [&] { ++secondAgent; });
  ASSERT_TRUE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::GameXmlApplied));
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied, nullptr, false);
  // A second event before the next frame must find the dialog already closed and not run the
  // callback again.
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied, nullptr, false);
  EXPECT_FALSE(dialog.isShowing());
  frames(draw, 2);
  EXPECT_EQ(topModal(), nullptr);
  EXPECT_FALSE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::GameXmlApplied));
  EXPECT_EQ(firstAgent, 0);
  EXPECT_EQ(secondAgent, 1);
  // A document from an agent is not an answer by the user, so neither loading nor discarding may
  // happen.
  EXPECT_EQ(loads + discards, 0);

  open("Castle");
  EXPECT_TRUE(ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::GameXmlApplied)) << "listens again";
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied, nullptr, false);
  EXPECT_FALSE(dialog.isShowing()) << "without an agent callback it still closes";
}

TEST_F(RecoveryDialogTest, anAnsweredDialogIgnoresADocumentAppliedBeforeTheNextFrame) {
  int agent = 0;
  open("Castle", [&] { ++agent; });
  // The position is looked up beforehand and the click is made by hand: hover, press, release. The
  // frame with the release is then the last one drawn, and the event arrives before the dialog can
  // draw again.
  const auto found = target("Load");
  frame(draw, found.center);
  frame(draw, found.center, true);
  frame(draw, found.center, false);
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied, nullptr, false);
  EXPECT_EQ(loads, 1);
  // Loading was the answer, and the document that came after it must not count as a second one.
  EXPECT_EQ(agent, 0);
}

// ---------------------------------------------------------------- merge conflicts

class MergeDialogTest : public ProjectDialogsTest {
 protected:
  MergeConflictDialog dialog{"mergeConflictDialog"};
  std::vector<XmlMerge::Winner> answers;
  std::function<void()> draw = [this] { dialog.draw(event); };
  std::function<void(XmlMerge::Winner)> record = [this](XmlMerge::Winner winner) { answers.push_back(winner); };
};

TEST_F(MergeDialogTest, conflictsShowAsWrappedBulletsInTheGivenOrder) {
  dialog.show({"Alpha was moved", "Beta was renamed", "Gamma was deleted"}, record);
  frames(draw, 3);
  const std::string text = drawn("Merge conflict");
  const std::size_t alpha = text.find("Alphawasmoved");
  const std::size_t beta = text.find("Betawasrenamed");
  const std::size_t gamma = text.find("Gammawasdeleted");
  // Checked before the order, because a text that is not found gives npos, the largest value, and
  // would still compare as coming later.
  ASSERT_NE(alpha, std::string::npos) << text;
  ASSERT_NE(beta, std::string::npos) << text;
  ASSERT_NE(gamma, std::string::npos) << text;
  EXPECT_LT(alpha, beta);
  EXPECT_LT(beta, gamma);

  std::string longConflict;
  for (int i = 0; i < 60; ++i) longConflict += "Block " + std::to_string(i) + " was moved; ";
  dialog.show({longConflict}, record);
  frames(draw, 3);
  ImGuiWindow* shown = window("Merge conflict");
  ASSERT_NE(shown, nullptr);
  // At a pixel ratio of one the window is at least 420 wide. The upper limit adds the padding on
  // both sides and one pixel for rounding.
  EXPECT_GE(shown->Size.x, 420.0f);
  EXPECT_LE(shown->Size.x, 420.0f + 2.0f * ImGui::GetStyle().WindowPadding.x + 1.0f) << "a long bullet wraps";
}

// However many conflicts there are, the answers show without scrolling
// and the dialog stays inside the window.
TEST_F(MergeDialogTest, aLongListScrollsAboveAnswersThatAlwaysShow) {
  std::vector<std::string> conflicts;
  for (int i = 0; i < 80; ++i) conflicts.push_back("Cube box" + std::to_string(i) + " changed on both sides");
  dialog.show(conflicts, record);
  frames(draw, 3);
  ImGuiWindow* shown = window("Merge conflict");
  ASSERT_NE(shown, nullptr);
  // 720 is the height of the display, so the lower edge must not pass it even with 80 conflicts.
  EXPECT_LE(shown->Pos.y + shown->Size.y, 720.0f);
  EXPECT_GE(shown->Pos.y, 0.0f);
  // The answers lie outside the scrolling list, so all three must be visible without any
  // scrolling.
  for (const char* label : {"Keep the assistant's changes", "Keep my changes", "Cancel"}) {
    EXPECT_TRUE(target(label).visible) << label;
  }
  click(draw, "Cancel");
  EXPECT_EQ(answers, std::vector<XmlMerge::Winner>{XmlMerge::Winner::Cancel});
}

TEST_F(MergeDialogTest, eachButtonClosesEmptiesAndAnswersOnce) {
  const std::vector<std::pair<std::string, XmlMerge::Winner>> buttons = {
      {"Keep the assistant's changes", XmlMerge::Winner::Assistant},
      {"Keep my changes", XmlMerge::Winner::User},
      {"Cancel", XmlMerge::Winner::Cancel}};
  for (const auto& [label, winner] : buttons) {
    SCOPED_TRACE(label);
    answers.clear();
    dialog.show({"100%s%n"}, record);
    frames(draw, 3);
    EXPECT_NE(drawn("Merge conflict").find("100%s%n"), std::string::npos);
    click(draw, label);
    EXPECT_EQ(answers, std::vector<XmlMerge::Winner>{winner});
    EXPECT_FALSE(dialog.isShowing());
    // The list is emptied along with the closing, so old conflicts cannot turn up in a later
    // showing.
    EXPECT_TRUE(dialog.getConflicts().empty());
    frames(draw, 2);
    EXPECT_EQ(topModal(), nullptr);
    // Counted again after more frames, since an answer given while drawing must not be repeated by
    // later frames.
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST_F(MergeDialogTest, aCallbackThatShowsAgainLeavesTheNewListOpen) {
  dialog.show({"first"}, [this](XmlMerge::Winner winner) {
    answers.push_back(winner);
    // Shows the dialog from inside its own callback. The dialog must therefore have closed and
    // emptied itself before calling back; doing so afterwards would wipe out the new list.
    dialog.show({"second"}, record);
  });
  frames(draw, 3);
  click(draw, "Keep my changes");
  frames(draw, 3);
  EXPECT_TRUE(dialog.isShowing());
  EXPECT_EQ(dialog.getConflicts(), std::vector<std::string>{"second"});
  EXPECT_EQ(topModalName(), "Merge conflict");
  EXPECT_NE(drawn("Merge conflict").find("second"), std::string::npos);
  click(draw, "Cancel");
  // The first answer comes from the callback above, and the second through record, which took its
  // place in the second showing.
  EXPECT_EQ(answers, (std::vector<XmlMerge::Winner>{XmlMerge::Winner::User, XmlMerge::Winner::Cancel}));
}

TEST_F(MergeDialogTest, escapeDoesNothing) {
  dialog.show({"first"}, record);
  frames(draw, 3);
  // Escape must not pass for Cancel: the question stays on top and no winner is reported.
  pressEscape(draw);
  frames(draw, 2);
  EXPECT_TRUE(dialog.isShowing());
  EXPECT_EQ(topModalName(), "Merge conflict");
  EXPECT_TRUE(answers.empty());
}

}  // namespace
