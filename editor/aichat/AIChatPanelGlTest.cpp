// The chat panel as the user meets it: turns sent with Send, the
// assistant's edits checked, repaired, merged with the user's own and
// applied, and the notices and retries of failed turns.
#include "editor/aichat/AiChatTestFixture.h"

#include "editor/mcp/McpSettingsDialog.h"
#include "editor/shell/AiXmlEdit.h"
#include "utils/ai/AiChatResponse.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The notice is checked as a prefix with rfind(text, 0) == 0, because the list of violations
// follows this sentence and varies with the reply.
const char* const kSchemaValid = "Could not produce schema-valid changes after retries:";

}  // namespace

// Adds to the fixture what the merge tests share: an edit batch for the box, a turn with a user
// edit in the middle, and a count of the turns that recorded changes.
class AIChatPanelGlTest : public AiChatGlTest {
 protected:
  // Builds a batch of one operation: updateBox("x", "55") gives an array holding an update of the
  // box whose attrs object is {"x": "55"}. The id is looked up at the call, so the document
  // holding the box must already be loaded. The value stays a string, as attribute values are in
  // the XML.
  Json updateBox(const char* attribute, const char* value) {
    return Json::array({{{"op", "update"}, {"id", idOf("box")}, {"attrs", {{attribute, value}}}}});
  }
  // The user edits the box while the assistant works: the turn is sent,
  // `userEdit` runs, then the provider answers `answerText`.
  void turnWithUserEdit(const std::string& answerText, const std::function<void()>& userEdit) {
    // The gate has to be closed before Send. Otherwise the answer could arrive before the user's
    // edit, and there would be nothing to merge.
    gated = true;
    released = false;
    answer({answerText});
    send("Move the box");
    ASSERT_TRUE(framesUntil([this] { return panel().isAwaitingReply(); })) << "Send";
    // Runs only once the panel is seen waiting, so the edit falls between the request and its
    // answer.
    userEdit();
    released = true;
    ASSERT_TRUE(turnEnded());
  }
  // Counts the history records that carry at least one change. The contains() test must come
  // first, since reading an absent key of a const Json object is undefined. A record whose
  // "changes" is an empty array, as a plain reply leaves, doesn't count.
  std::size_t historyWithChanges() {
    std::size_t count = 0;
    for (const Json& record : panel().getHistory()) {
      if (record.contains("changes") && !record["changes"].empty()) ++count;
    }
    return count;
  }
};

TEST_F(AIChatPanelGlTest, aReplyWithoutEditsIsShownAndRecorded) {
  answer({reply("Hello there")});
  send("  Hi  ");
  ASSERT_TRUE(turnEnded());
  EXPECT_EQ(roles(), (std::vector<std::string>{"user", "assistant"}));
  // messageText counts back from the newest message, so 0 is the reply and 1 the user's text,
  // while roles() and getMessages() run from the oldest.
  EXPECT_EQ(messageText(1), "Hi") << "the message is trimmed";
  EXPECT_EQ(messageText(0), "Hello there");
  ASSERT_EQ(panel().getHistory().size(), 2u);
  // The "changes" key is present even for a reply without edits, as an empty array rather than
  // left out.
  EXPECT_EQ(panel().getHistory()[1], Json({{"role", "assistant"}, {"text", "Hello there"}, {"changes", Json::array()}}));
  EXPECT_EQ(panel().getInputBuffer()[0], '\0');
}

// Three requests are the first attempt plus two retries, which is why the transcript notes end in
// (1/2) and (2/2). The reply breaks the schema each time, so the turn must end with a notice and
// an untouched document.
TEST_F(AIChatPanelGlTest, aViolationOnEveryAttemptMakesThreeRequestsThenListsTheViolations) {
  const std::string before = persisted();
  const Json bad = Json::array({{{"op", "insert"}, {"parentId", levelId()}, {"xml", "<Nope/>"}}});
  answer({reply("Added it", bad)});
  send("Add a thing");
  // Waits for the request count as well as for the idle state, so a moment between two attempts in
  // which the panel isn't waiting can't end the loop early.
  ASSERT_TRUE(framesUntil([this] { return !panel().isAwaitingReply() && provider.requestCount() >= 3; }));
  EXPECT_EQ(provider.requestCount(), 3u);
  // In order: the user's message, one note for each of the two retries, the assistant's text, and
  // the closing notice that messageText(0) reads below.
  EXPECT_EQ(roles(), (std::vector<std::string>{"user", "system", "system", "assistant", "system"}));
  EXPECT_EQ(panel().getMessages()[1].text, "Tidying up the assistant's response and retrying (1/2)...");
  EXPECT_EQ(panel().getMessages()[2].text, "Tidying up the assistant's response and retrying (2/2)...");
  const std::string notice = panel().getNotice();
  EXPECT_EQ(notice.rfind(kSchemaValid, 0), 0u) << notice;
  // The bytes are a UTF-8 bullet, so this asks for at least one listed violation after the opening
  // sentence.
  EXPECT_NE(notice.find("\n\xE2\x80\xA2 "), std::string::npos) << notice;
  EXPECT_EQ(messageText(0), notice);
  const std::vector<std::string> sent = sentUserMessages();
  ASSERT_EQ(sent.size(), 3u);
  const std::string asked = "USER MESSAGE: Add a thing";
  // The user's message closes the first prompt, so only the tail is compared and whatever context
  // precedes it may change freely.
  EXPECT_EQ(sent[0].substr(sent[0].size() - asked.size()), asked) << sent[0];
  // In both retries the same message is followed by a blank line, a warning sign and a dashed
  // list, so the corrections are added after the request instead of replacing it.
  for (int i = 1; i < 3; ++i) {
    EXPECT_NE(sent[i].find(asked + "\n\n\xE2\x9A\xA0"), std::string::npos)
        << "the user's message is resent unchanged: " << sent[i];
    EXPECT_NE(sent[i].find("\n- "), std::string::npos) << sent[i];
  }
  // A few more frames give a wrongly queued edit the chance to show before the document, the undo
  // stack and the history are compared.
  frames(5);
  EXPECT_EQ(persisted(), before);
  EXPECT_FALSE(editor->store().canUndo());
  EXPECT_EQ(historyWithChanges(), 0u);
}

// The three answers are used in order, so the good one arrives on the last permitted attempt. Text
// that isn't JSON is retried just as a schema violation is.
TEST_F(AIChatPanelGlTest, twoMalformedRepliesThenAGoodOneApplyIt) {
  answer({"this is not json", "still not json", reply("Moved", updateBox("x", "55"))});
  send("Move the box");
  ASSERT_TRUE(framesUntil([this] { return !panel().isAwaitingReply() && provider.requestCount() >= 3; }));
  EXPECT_TRUE(shows("box", "x", "55"));
  EXPECT_EQ(messageText(0), "Moved");
  // The two failed attempts leave no changes behind, so only the applied reply is counted.
  EXPECT_EQ(historyWithChanges(), 1u);
}

// The user sets the box's y while the assistant changes the x of another node, so nothing overlaps
// and the dialog must stay closed.
TEST_F(AIChatPanelGlTest, editsOnDifferentNodesMergeSilentlyIntoOneUndoStep) {
  const Json far = Json::array({{{"op", "update"}, {"id", idOf("far")}, {"attrs", {{"x", "999"}}}}});
  turnWithUserEdit(reply("Moved far", far), [this] {
    pugi::xml_node box = element("box");
    editor->store().setAttribute(box, "y", "7");
  });
  EXPECT_TRUE(shows("far", "x", "999")) << panel().getNotice();
  EXPECT_FALSE(mergeDialog().isShowing());
  EXPECT_STREQ(element("box").attribute("y").value(), "7");
  // The assistant's edit lies on the undo stack as a step of its own above the user's: one undo
  // returns far's x from 999 to 300, while the box's y stays 7.
  ASSERT_TRUE(editor->doUndo());
  EXPECT_TRUE(shows("far", "x", "300")) << "one undo takes back the assistant's edit";
  EXPECT_STREQ(element("box").attribute("y").value(), "7") << "and leaves the user's";
}

// Both sides write the box's x, the user 7 and the assistant 55, which makes exactly one conflict.
// The merge stays pending until choose() is called, and the winner's value is the one left in the
// document.
TEST_F(AIChatPanelGlTest, theSameAttributeAsksAndEachAnswerKeepsItsSide) {
  struct Case {
    XmlMerge::Winner winner;
    const char* x;  // the box's x after the choice
  };
  for (const Case c : {Case{XmlMerge::Winner::Assistant, "55"}, Case{XmlMerge::Winner::User, "7"}}) {
    panel().newConversation();
    turnWithUserEdit(reply("Moved", updateBox("x", "55")), [this] {
      pugi::xml_node box = element("box");
      editor->store().setAttribute(box, "x", "7");
    });
    ASSERT_TRUE(framesUntil([this] { return mergeDialog().isShowing(); }));
    ASSERT_EQ(mergeDialog().getConflicts().size(), 1u);
    EXPECT_FALSE(mergeDialog().getConflicts()[0].empty());
    EXPECT_TRUE(panel().isMergePending());
    mergeDialog().choose(c.winner);
    EXPECT_TRUE(shows("box", "x", c.x)) << static_cast<int>(c.winner);
    EXPECT_FALSE(panel().isMergePending());
  }
}

// Cancel is neither of the two winners: it drops the whole reply. The box keeps the user's 7, the
// transcript says so, and no changes enter the history.
TEST_F(AIChatPanelGlTest, cancelInTheMergeDialogKeepsTheUsersEdit) {
  turnWithUserEdit(reply("Moved", updateBox("x", "55")), [this] {
    pugi::xml_node box = element("box");
    editor->store().setAttribute(box, "x", "7");
  });
  ASSERT_TRUE(framesUntil([this] { return mergeDialog().isShowing(); }));
  frames(3);
  clickWhenDrawn("Cancel");
  ASSERT_TRUE(framesUntil([this] { return !panel().isMergePending(); }));
  EXPECT_EQ(messageText(0), "Discarded the assistant's changes \xE2\x80\x94 your edits were kept.");
  EXPECT_STREQ(element("box").attribute("x").value(), "7");
  EXPECT_EQ(historyWithChanges(), 0u);
}

// Three edits meet here: the user's x, the assistant's conflicting x, and an agent's z on another
// node made after the dialog opened. The choice has to act on the document as it is by then, since
// writing back a result prepared when the dialog opened would lose z = 42.
TEST_F(AIChatPanelGlTest, anAgentsEditMadeWhileTheDialogIsOpenSurvivesTheChoice) {
  turnWithUserEdit(reply("Moved", updateBox("x", "55")), [this] {
    pugi::xml_node box = element("box");
    editor->store().setAttribute(box, "x", "7");
  });
  ASSERT_TRUE(framesUntil([this] { return mergeDialog().isShowing(); }));
  // As the agents' apply_edits does: the edited text through the editor.
  const Json agentOps = Json::array({{{"op", "update"}, {"id", idOf("far")}, {"attrs", {{"z", "42"}}}}});
  std::string error;
  // Starts from the editor's current text, which already holds the user's x of 7, so the agent's
  // edit builds on it.
  const std::string agentXml = AiXmlEdit::buildEditedXml(agentOps, editor->getSourceXmlString(true, false), error);
  ASSERT_TRUE(editor->applyAiEditedXml(agentXml)) << error;
  ASSERT_TRUE(shows("far", "z", "42"));
  mergeDialog().choose(XmlMerge::Winner::Assistant);
  EXPECT_TRUE(shows("box", "x", "55"));
  EXPECT_STREQ(element("far").attribute("z").value(), "42") << "the agent's edit is not replayed away";
}

// A move counts as a user edit just as an attribute does. The reply touches only far, so the merge
// must keep the box under level B without asking.
TEST_F(AIChatPanelGlTest, aBlockTheUserMovedWhileTheReplyWasPendingStaysWhereTheUserPutIt) {
  const Json far = Json::array({{{"op", "update"}, {"id", idOf("far")}, {"attrs", {{"x", "999"}}}}});
  turnWithUserEdit(reply("Moved far", far), [this] {
    // As the block tree moves a block: the box from level A to level B.
    pugi::xml_node levelB = element("B");
    pugi::xml_node box = element("box");
    editor->store().appendMove(levelB, box);
  });
  EXPECT_TRUE(shows("far", "x", "999")) << panel().getNotice();
  EXPECT_FALSE(mergeDialog().isShowing());
  EXPECT_STREQ(element("box").parent().attribute("name").value(), "B") << "the move snapped back";
  // Anything left out would be reported in a system message after the reply, so an assistant
  // message at the end shows that both edits were kept whole.
  EXPECT_EQ(roles().back(), "assistant") << "nothing was left out: " << messageText(0);
}

TEST_F(AIChatPanelGlTest, aReplyDeletingTheLevelTheUserMovedABlockOutOfAsksAndEachAnswerKeepsItsSide) {
  struct Case {
    XmlMerge::Winner winner;
    // Stands for level A as well, since the two share their fate: both stay if the user wins, both
    // go if the assistant does, even though the box was already in level B by then.
    bool boxKept;
  };
  for (const Case c : {Case{XmlMerge::Winner::User, true}, Case{XmlMerge::Winner::Assistant, false}}) {
    SCOPED_TRACE(static_cast<int>(c.winner));
    panel().newConversation();
    // Each pass needs level A with the box inside it again. The load completes over several
    // frames, so the wait must come before A's id is read for the delete operation.
    ASSERT_TRUE(editor->loadScript(kStartupGame, false));
    ASSERT_TRUE(framesUntil([this] { return reloaded(); }));
    const Json removeA = Json::array({{{"op", "delete"}, {"id", element("A").attribute("id").value()}}});
    turnWithUserEdit(reply("Removed level A", removeA), [this] {
      pugi::xml_node levelB = element("B");
      pugi::xml_node box = element("box");
      editor->store().appendMove(levelB, box);
    });
    ASSERT_TRUE(framesUntil([this] { return mergeDialog().isShowing(); })) << "no conflict was shown";
    ASSERT_EQ(mergeDialog().getConflicts().size(), 1u);
    EXPECT_EQ(mergeDialog().getConflicts()[0], "You moved Cube 'box' out of Level 'A', which the assistant deleted.");
    mergeDialog().choose(c.winner);
    // Closing the dialog isn't enough: the merged document may still be reloading, and its
    // elements are looked up next.
    ASSERT_TRUE(framesUntil([this] { return !panel().isMergePending() && !editor->reloading(); }));
    // The merged document, and the transcript's line of what went.
    EXPECT_TRUE(framesUntil([&] {
      return static_cast<bool>(element("A")) == c.boxKept && static_cast<bool>(element("box")) == c.boxKept &&
             (c.boxKept || !panel().getMessages().empty());
    }));
    // The user's side winning, the assistant's deletion is left out.
    EXPECT_EQ(static_cast<bool>(element("A")), c.boxKept) << persisted();
    EXPECT_EQ(static_cast<bool>(element("box")), c.boxKept) << persisted();
    if (c.boxKept) {
      EXPECT_STREQ(element("box").parent().attribute("name").value(), "B");
    } else {
      EXPECT_EQ(messageText(0), "Not kept:\n\xE2\x80\xA2 your move of Cube 'box' (the assistant's change was kept instead)")
          << "the user is told what went";
    }
  }
}

// The reply replaces the whole document. The cube the user added meanwhile must be carried into
// the new one, while the box, which the user didn't touch, disappears with the old document.
TEST_F(AIChatPanelGlTest, aNewDocumentCarriesANodeTheUserAdded) {
  const Json create = Json::array(
      {{{"op", "createDocument"},
        {"xml", "<Quillmoor3D name=\"fresh\"><Level name=\"A\"><Cube name=\"made\"/></Level></Quillmoor3D>"}}});
  turnWithUserEdit(reply("Made a new game", create), [this] {
    pugi::xml_node level = element("box").parent();
    pugi::xml_node added = editor->store().appendChild(level, "Cube");
    editor->store().setAttribute(added, "name", "mine");
  });
  ASSERT_TRUE(framesUntil([this] { return !editor->reloading() && element("made"); })) << panel().getNotice() << persisted();
  EXPECT_TRUE(element("mine")) << persisted();
  EXPECT_FALSE(element("box"));
}

// In all three cases the reply's text is still shown, a notice is raised, and the history records
// an empty list of changes, so no edit is recorded that the document never received.
TEST_F(AIChatPanelGlTest, malformedOrRefusedEditsLeaveTheGameAndRecordNoChanges) {
  const std::string before = persisted();
  struct Case {
    Json changes;
    const char* notice;  // null: the JSON library's message
    // The reply lands while an agent drives the interface: the editor
    // refuses the load.
    bool agentDriving;
  };
  // The first two batches have the wrong JSON types, a number in place of an operation and a
  // numeric id in place of a string. The third is well formed but refused when it is loaded.
  const Case cases[] = {
      {Json::array({5}), nullptr, false},
      {Json::array({{{"op", "update"}, {"id", 12}, {"attrs", {{"x", "1"}}}}}), nullptr, false},
      {Json::array({{{"op", "createDocument"}, {"xml", "<Quillmoor3D name=\"other\"/>"}}}),
       "The assistant's changes could not be applied.", true},
  };
  for (const Case& c : cases) {
    gated = c.agentDriving;
    released = !c.agentDriving;
    answer({reply("Here you go", c.changes)});
    send("Change it");
    if (c.agentDriving) {
      // Set after Send and before the answer is released, so the reply arrives while the input
      // counts as an agent's. It returns to 0 after the turn, so the next checks start without it.
      editor->syntheticInputFrames = 1000;
      released = true;
    }
    ASSERT_TRUE(turnEnded());
    editor->syntheticInputFrames = 0;
    frames(3);
    EXPECT_FALSE(panel().getNotice().empty()) << c.changes;
    if (c.notice) {
      EXPECT_EQ(panel().getNotice(), c.notice) << c.changes;
    }
    EXPECT_EQ(messageText(0), "Here you go") << c.changes;
    ASSERT_FALSE(panel().getHistory().empty());
    EXPECT_EQ(panel().getHistory().back()["changes"], Json::array()) << c.changes;
    EXPECT_EQ(persisted(), before) << c.changes;
  }
}

// Time comes from uiSeconds, which the test moves by hand, so no real waiting is involved.
// drawnChat() gives the text without spaces, hence noSpaces() around the expected strings.
TEST_F(AIChatPanelGlTest, transientFailuresRetryTenTimesOnTheClock) {
  answer({kTooMany});
  send("Build it");
  ASSERT_TRUE(turnEnded());
  EXPECT_EQ(panel().getNotice(), "None of your AI providers could handle the request right now:");
  const std::string first = drawnChat();
  EXPECT_NE(first.find(noSpaces("Retry in 30 seconds...  (10 retries left)")), std::string::npos) << first;
  for (int made = 1; made <= 10; ++made) {
    // The clock runs a second a frame until the retry goes out.
    ASSERT_TRUE(framesUntil([&] {
      // The clock stops as soon as this round's retry has gone out, so waiting for its failure
      // doesn't use up the next countdown.
      if (panel().getAutoRetryCount() < made) uiSeconds += 1.0;
      return panel().getAutoRetryCount() == made && !panel().isAwaitingReply() && !panel().getNotice().empty();
    })) << made;
    // After nine of the ten retries one is left, which also checks the singular "retry".
    if (made == 9) {
      EXPECT_NE(drawnChat().find(noSpaces("Retry in 30 seconds...  (1 retry left)")), std::string::npos)
          << drawnChat();
    }
  }
  const std::string shown = drawnChat();
  EXPECT_EQ(shown.find("Retryin"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Retrynow"), std::string::npos) << shown;
  const std::size_t requests = provider.requestCount();
  // One second more than the 30 second countdown, enough to set off a further retry if one were
  // still scheduled.
  uiSeconds += 31.0;
  frames(5);
  EXPECT_EQ(provider.requestCount(), requests) << "no eleventh automatic retry";
  clickLabel("Retry");
  ASSERT_TRUE(framesUntil([&] { return provider.requestCount() > requests; })) << "the manual retry stays";
}

// Failures are handed straight to onResponse, so each error string is tested without a provider
// round trip.
TEST_F(AIChatPanelGlTest, errorCodesChooseTheirNoticeAndWhetherToRetry) {
  answer({reply("ok")});
  send("Hello");
  ASSERT_TRUE(turnEnded());
  struct Case {
    const char* error;
    const char* noticeStart;
    bool retries;
  };
  // The exact code decides on the retry, not the notice: "rate_limited" and "Rate limit reached"
  // show the same sentence, but only the first offers "Retry now". An empty error falls back to
  // the general message.
  const Case cases[] = {
      {"rate_limited", "You've hit your AI provider's rate limit / quota.", true},
      {"Rate limit reached", "You've hit your AI provider's rate limit / quota.", false},
      {"ai_busy", "The AI is busy right now", true},
      {"server_busy", "The server is busy right now.", true},
      {"No response from server", "Couldn't reach the AI service.", false},
      {"", "Something went wrong. Please try again.", false},
  };
  for (const Case& c : cases) {
    panel().onResponse(false, AiChatResponse(), c.error);
    EXPECT_EQ(panel().getNotice().rfind(c.noticeStart, 0), 0u) << c.error << ": " << panel().getNotice();
    const std::string shown = drawnChat();
    EXPECT_EQ(shown.find("Retrynow") != std::string::npos, c.retries) << c.error << ": " << shown;
  }
  // The last case offers no "Retry now", so the "Retry" found here can only be the manual one.
  EXPECT_NE(drawnChat().find("Retry"), std::string::npos) << "a manual Retry stays";
  EXPECT_FALSE(settings().isShowing());
  // Settings were closed after all the cases above, so this error alone opens them.
  panel().onResponse(false, AiChatResponse(), "api_key_invalid");
  EXPECT_TRUE(settings().isShowing());
}

// Either way of abandoning a turn must make its late answer harmless. The gate holds the reply
// back until the panel has already stopped waiting.
TEST_F(AIChatPanelGlTest, aReplyAfterCancelOrANewConversationChangesNothing) {
  for (const bool viaCancel : {true, false}) {
    panel().newConversation();
    gated = true;
    released = false;
    answer({reply("Too late", updateBox("x", "55"))});
    send("Slow one");
    ASSERT_TRUE(framesUntil([this] { return panel().isAwaitingReply(); })) << "Send";
    if (viaCancel) {
      clickWhenDrawn("Cancel");
      EXPECT_TRUE(framesUntil([this] { return messageText(0) == "Cancelled."; })) << messageText(0);
    } else {
      panel().newConversation();
      EXPECT_TRUE(panel().getMessages().empty());
    }
    EXPECT_FALSE(panel().isAwaitingReply());
    const std::size_t shown = panel().getMessages().size();
    // Only now can the answer arrive. The frames that follow give it time to be delivered and, if
    // it were not ignored, to add a message or move the box from 0 to 55.
    released = true;
    frames(40);
    EXPECT_EQ(panel().getMessages().size(), shown) << viaCancel;
    EXPECT_TRUE(panel().getHistory().empty()) << viaCancel;
    EXPECT_STREQ(element("box").attribute("x").value(), "0") << viaCancel;
  }
}

// In both halves Send is refused before a request is made, and the typed text stays in the input
// so that the user doesn't have to write it again.
TEST_F(AIChatPanelGlTest, blanksSendNothingAndWithoutAKeySendOpensTheSettings) {
  send(" \n\t ");
  frames(3);
  EXPECT_TRUE(panel().getMessages().empty());
  EXPECT_EQ(std::string(panel().getInputBuffer()), " \n\t ") << "the input keeps its text";
  EXPECT_EQ(provider.requestCount(), 0u);

  ai().clearKey("alpha");
  send("Build a maze");
  EXPECT_TRUE(framesUntil([this] { return settings().isShowing(); })) << "Send opened no settings";
  EXPECT_EQ(panel().getNotice(), "Set up your AI API key first (Settings \xE2\x86\x92 AI Settings).");
  EXPECT_TRUE(settings().isShowing());
  EXPECT_TRUE(panel().getMessages().empty());
  EXPECT_EQ(std::string(panel().getInputBuffer()), "Build a maze");
  EXPECT_EQ(provider.requestCount(), 0u);
}

TEST_F(AIChatPanelGlTest, theMcpButtonOpensTheSettingsForTheUserButNotForAnAgent) {
  const std::string label = "Enable the MCP server\xE2\x80\xA6";
  // This local hides the fixture's settings(), which is the AI settings dialog used by the other
  // tests.
  McpSettingsDialog& settings = *editor->allUI->mcpSettingsDialog;
  // This click counts as agent-driven, so the panel logs it as blocked. Waiting for the log line
  // proves that the click arrived, without which a closed dialog would prove nothing.
  // userClickLabel then presses the same button as the user.
  clickWhenDrawn(label);
  ASSERT_TRUE(framesUntil([&] { return logged("Blocked agent-driven UI action: open MCP settings") > 0u; }));
  EXPECT_FALSE(settings.isShowing()) << "an agent's click opens nothing";
  EXPECT_GT(logged("Blocked agent-driven UI action: open MCP settings"), 0u);
  userClickLabel(label);
  EXPECT_TRUE(framesUntil([&] { return settings.isShowing(); }));
}
