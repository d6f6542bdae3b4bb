// A finished chat turn: its notice and retry, and its edits built, checked
// against the code schema, repaired, merged with the user's edits made
// meanwhile and applied as one undo step.
#include "editor/aichat/AIChatPanel.h"

#include "editor/aichat/AISettingsDialog.h"
#include "editor/dialogs/MergeConflictDialog.h"
#include "editor/shell/AiXmlEdit.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "utils/ai/AiChatResponse.h"
#include "utils/core/ZrvLog.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <exception>

namespace Zorvane3D {

namespace {

// Read once, on the first call. Setting the variable to anything, even an empty value, turns the
// log line on.
bool aiMergeDebugEnabled() {
  static const bool enabled = std::getenv("ZRV_AIMERGE_DEBUG") != nullptr;
  return enabled;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Goes out through requestRepair in the place of schema violations, so it is worded for the model
// and not for the user.
const char* const kMalformedViolation =
    "Your previous reply was not valid JSON for this protocol. Respond with ONLY a single JSON object \xE2\x80\x94 a "
    "top-level \"reply\" string and a \"changes\" array \xE2\x80\x94 with no prose, explanations, or markdown fences "
    "before or after it.";
const char* const kNotApplied = "The assistant's changes could not be applied.";

// The first match decides, so the order matters: an error with "429" in it is reported as a rate
// limit whatever else it says. `failures` and `openSettings` are written in their own cases and
// otherwise left as the caller set them.
std::string noticeFor(const std::string& error, bool malformed, const AiChatResponse& response,
                      nlohmann::json& failures, bool& openSettings) {
  if (error == "rate_limited" || contains(error, "429") || contains(error, "Rate limit")) {
    return "You've hit your AI provider's rate limit / quota. Wait about a minute before trying again \xE2\x80\x94 "
           "retrying too quickly only extends the limit. (A paid API key has much higher limits.)";
  }
  if (error == "ai_busy" || contains(error, "503")) {
    return "The AI is busy right now (high demand on Google's side). Please try again in a few minutes.";
  }
  if (error == "server_busy") return "The server is busy right now. Retrying automatically\xE2\x80\xA6";
  if (malformed) {
    return "The assistant's response couldn't be read this time. Please try again \xE2\x80\x94 if it keeps "
           "happening, try rephrasing or building in smaller steps.";
  }
  if (error == "all_providers_failed") {
    // drawNotice lists these under the sentence returned here, which is why it ends in a colon.
    failures = response.failures;
    return "None of your AI providers could handle the request right now:";
  }
  if (error == "provider_error") {
    return (response.detail.empty() ? std::string("The AI provider rejected the request.") : response.detail) +
           "\n(Open AI Settings to fix the key or pick another provider.)";
  }
  if (error == "api_key_required" || error == "api_key_invalid") {
    openSettings = true;
    return "Your AI API key needs to be set up. Opening AI Settings\xE2\x80\xA6";
  }
  if (contains(error, "No response") || contains(error, "Invalid JSON") || contains(error, "HTTP client")) {
    return "Couldn't reach the AI service. Check your connection and try again.";
  }
  // An unknown error is shown in its own words.
  return error.empty() ? "Something went wrong. Please try again." : error;
}

// Failures that the same request may get past later. A missing key or a rejected request needs the
// user first, so those are not repeated automatically.
bool isRetryable(const std::string& error) {
  return error == "ai_busy" || error == "rate_limited" || error == "all_providers_failed" ||
         error == "server_busy" || contains(error, "503") || contains(error, "429");
}

// The user's operations from `baseXml` to `currentXml`, moves and
// reorders included; false when either does not parse.
bool userDiff(const std::string& baseXml, const std::string& currentXml, pugi::xml_document& base,
              std::vector<XmlMerge::UserOp>& ops) {
  pugi::xml_document current;
  // Returns before `ops` is touched, so a caller can fill it with a fallback beforehand, as
  // onMergeWinnerChosen does.
  if (!base.load_string(baseXml.c_str()) || !current.load_string(currentXml.c_str())) return false;
  // `base` belongs to the caller because its nodes are needed after the diff, and pugixml nodes
  // are valid only as long as their document.
  ops = XmlMerge::computeUserDiff(base.document_element(), current.document_element(), true);
  return true;
}

// One user edit in the user's words, its element named as the base has it.
std::string userEditText(const XmlMerge::UserOp& op, const pugi::xml_node& base) {
  const auto named = [&base](const std::string& guid) {
    return XmlMerge::elementLabel(guid.empty() ? pugi::xml_node() : XmlMerge::findByGuid(base, guid), "an element");
  };
  switch (op.type) {
    case XmlMerge::UserOp::Add: {
      // An added element is not in the base, so its label comes from the XML carried by the
      // operation itself.
      pugi::xml_document added;
      return "your new " + XmlMerge::elementLabel(
                               added.load_string(op.xml.c_str()) ? added.document_element() : pugi::xml_node(),
                               "an element");
    }
    case XmlMerge::UserOp::Delete:
      return "your deletion of " + named(op.guid);
    case XmlMerge::UserOp::SetAttr:
      return "your change of '" + op.attr + "' on " + named(op.guid);
    case XmlMerge::UserOp::RemoveAttr:
      return "your removal of '" + op.attr + "' from " + named(op.guid);
    case XmlMerge::UserOp::Move:
      return "your move of " + named(op.guid);
  }
  return "an edit of yours";
}

// "Not kept: ..." for the user's edits a merge left out, why each; empty
// when every one is in.
std::string notKeptText(const std::vector<XmlMerge::DroppedUserOp>& dropped,
                        const std::vector<XmlMerge::UserOp>& userOps, const std::string& baseXml) {
  if (dropped.empty()) return {};
  // Parsed again here because the callers hold the base as text, and the labels need its nodes.
  pugi::xml_document base;
  base.load_string(baseXml.c_str());
  std::string text = "Not kept:";
  for (const XmlMerge::DroppedUserOp& op : dropped) {
    // The dropped entries point into userOps by position; one outside the list has no edit to
    // describe.
    if (op.index >= userOps.size()) continue;
    text += "\n\xE2\x80\xA2 " + userEditText(userOps[op.index], base.document_element()) +
            (op.conflicted ? " (the assistant's change was kept instead)" : " (what it changed is gone)");
  }
  return text;
}

// A new document from the assistant keeps only what the user added; the
// rest of the user's edits are reported.
std::vector<XmlMerge::DroppedUserOp> editsOtherThanAdds(const std::vector<XmlMerge::UserOp>& userOps) {
  std::vector<XmlMerge::DroppedUserOp> dropped;
  for (std::size_t u = 0; u < userOps.size(); ++u) {
    // Marked as conflicted so that notKeptText says the assistant's change was kept instead.
    if (userOps[u].type != XmlMerge::UserOp::Add) dropped.push_back({u, true, "the assistant made a new document"});
  }
  return dropped;
}

}  // namespace

// Settles one request in one of four ways: edits go to applyChanges, a plain reply is shown and
// recorded, an unreadable reply is sent back for repair, and other failures become a notice. A
// failed turn is not added to the history, so a retry can send the same history again.
void AIChatPanel::onResponse(bool ok, const AiChatResponse& response, const std::string& error) {
  awaitingReply = false;
  scrollToLatest = true;
  providerFailures = nlohmann::json::array();
  if (ok) {
    autoRetryArmed = false;
    autoRetryCount = 0;
    if (!response.conversationId.empty()) conversationId = response.conversationId;
    conversationFull = response.conversationFull;
    lastReply = response.reply;
    // applyChanges shows the reply itself, and only once it is known that no repair is needed.
    if (response.changes.is_array() && !response.changes.empty()) {
      applyChanges(response.changes);
      return;
    }
    displayAssistantReply();
    // Has to come before pendingUserMessage is cleared, because it records that text.
    recordHistory(response.changes);
    pendingUserMessage.clear();
    repairAttempts = 0;
    return;
  }
  const bool malformed = error == "model_malformed";
  // With 0 or 1 attempts behind it the reply is sent back, so the third unreadable one in a turn
  // ends in the notice. Schema repairs use up the same counter.
  if (malformed && repairAttempts <= 1) {
    requestRepair({kMalformedViolation});
    return;
  }
  bool openSettings = false;
  notice = noticeFor(error, malformed, response, providerFailures, openSettings);
  if (openSettings && aiSettingsDialog) aiSettingsDialog->show();
  // An automatic retry needs a passing failure, a message to resend and a count below ten.
  autoRetryArmed = isRetryable(error) && !lastSentMessage.empty() && autoRetryCount < kAutoRetryLimit;
  // Zero lets drawNotice start the full delay when it first shows the notice.
  autoRetryAt = 0.0;
  repairAttempts = 0;
}

void AIChatPanel::endTurnUnapplied(const std::string& text) {
  notice = text;
  // Records no changes, so that later requests do not tell the model about edits the game never
  // got. Must precede the clearing, which empties the user's message.
  recordHistory(nlohmann::json::array());
  clearPendingMergeState();
}

// Builds the assistant's version on the snapshot from the send, checks it, and then compares that
// snapshot with the document as it is now. What differs is the user's work during the wait, and it
// decides between applying directly, merging, and asking about conflicts.
void AIChatPanel::applyChanges(const nlohmann::json& changes) {
  const std::string base = baseSnapshotXml.empty() ? getCurrentXml() : baseSnapshotXml;
  bool shown = false;
  // A malformed operation (not an object, an id that is not text) makes
  // the builder and the merge throw the JSON library's type error.
  try {
    std::string error;
    const std::string edited = AiXmlEdit::buildEditedXml(changes, base, error);
    // An empty result means the edits could not be built, and `error` says why. The reply is still
    // shown, and the game stays as it was.
    if (edited.empty()) {
      notice = error;
      displayAssistantReply();
      recordHistory(nlohmann::json::array());
      pendingUserMessage.clear();
      repairAttempts = 0;
      return;
    }
    const std::vector<std::string> violations = AiXmlEdit::introducedViolations(base, edited);
    if (!violations.empty()) {
      if (repairAttempts <= 1) {
        // The rejected reply is not shown; the user sees requestRepair's note and then the reply
        // to the repair.
        requestRepair(violations);
        return;
      }
      std::string text = "Could not produce schema-valid changes after retries:";
      for (const std::string& violation : violations) text += "\n\xE2\x80\xA2 " + violation;
      notice = text;
      displayAssistantReply();
      // The notice is cleared by the next send, while this entry stays in the transcript.
      appendSystem(text);
      recordHistory(nlohmann::json::array());
      pendingUserMessage.clear();
      repairAttempts = 0;
      return;
    }
    displayAssistantReply();
    // Tells the handler below that the reply is already in the transcript, so a later failure does
    // not add it twice.
    shown = true;
    // Taken after the wait, so it contains what was edited while the request ran.
    const std::string current = captureBaseSnapshotXml();
    pugi::xml_document baseDoc;
    std::vector<XmlMerge::UserOp> userOps;
    const bool parsed = userDiff(base, current, baseDoc, userOps);
    bool createDocument = false;
    for (const nlohmann::json& change : changes) {
      // One such operation anywhere in the list makes the whole turn a new document. The type is
      // tested first because value() throws on something that is not an object.
      if (change.is_object() && change.value("op", std::string()) == "createDocument") createDocument = true;
    }
    if (aiMergeDebugEnabled()) {
      ZrvLog::message("[AIMerge] changes=" + std::to_string(changes.size()) +
                      " createDoc=" + (createDocument ? "yes" : "no") +
                      " userConcurrentOps=" + std::to_string(userOps.size()));
    }
    if (createDocument) {
      if (userOps.empty()) {
        applyMergedResult(changes, edited);
        return;
      }
      // The new document alone would drop what the user added meanwhile.
      applyMergedOrReport(changes, XmlMerge::appendUserAdds(edited, userOps, error), error,
                          notKeptText(editsOtherThanAdds(userOps), userOps, base));
      return;
    }
    // Without edits from the user there is nothing to merge, and the version already built and
    // checked is applied.
    if (!parsed || userOps.empty()) {
      applyMergedResult(changes, edited);
      return;
    }
    std::vector<std::string> conflicts;
    const bool conflicting = XmlMerge::detectConflicts(userOps, changes, baseDoc.document_element(), conflicts);
    if (conflicting && mergeConflictDialog) {
      // The answer comes after this function has returned, so the changes and edits are kept in
      // members. From here isMergePending is true and sendCurrentMessage refuses new messages;
      // baseSnapshotXml stays as the merge base.
      pendingAiChanges = changes;
      pendingUserOps = userOps;
      mergeConflictDialog->show(conflicts, [this, token = alive](XmlMerge::Winner winner) {
        if (*token) onMergeWinnerChosen(winner);
      });
      return;
    }
    // Without a dialog to ask, the assistant's side wins the conflicts, and notKeptText reports
    // what the user lost.
    mergeAndApply(base, changes, userOps, conflicting ? XmlMerge::Winner::Assistant : XmlMerge::Winner::None);
  } catch (const std::exception& failure) {
    if (!shown) displayAssistantReply();
    // Whatever was pending is dropped too, so the panel accepts messages again.
    endTurnUnapplied(failure.what());
  }
}

void AIChatPanel::applyMergedResult(const nlohmann::json& changes, const std::string& xml,
                                    const std::string& notKept) {
  // Nothing is recorded as changed unless the editor took the document.
  if (!editor || !editor->applyAiEditedXml(xml)) {
    endTurnUnapplied(kNotApplied);
    return;
  }
  // Nothing of the user's goes unmentioned.
  if (!notKept.empty()) appendSystem(notKept);
  // Reads pendingUserMessage and lastReply, so it has to run before the clearing below.
  recordHistory(changes);
  clearPendingMergeState();
}

void AIChatPanel::applyMergedOrReport(const nlohmann::json& changes, const std::string& merged,
                                      const std::string& error, const std::string& notKept) {
  // With the user's edits in play, applying the assistant's document alone
  // would drop them: nothing is applied.
  if (merged.empty()) {
    endTurnUnapplied(error.empty() ? "Merge failed." : error);
    return;
  }
  applyMergedResult(changes, merged, notKept);
}

// Used both for a merge without questions and after the dialog's answer. An empty result goes to
// applyMergedOrReport as a failure together with its error.
void AIChatPanel::mergeAndApply(const std::string& baseXml, const nlohmann::json& changes,
                                const std::vector<XmlMerge::UserOp>& userOps, XmlMerge::Winner winner) {
  std::string error;
  std::vector<XmlMerge::DroppedUserOp> dropped;
  const std::string merged = XmlMerge::merge(baseXml, changes, userOps, winner, error, dropped);
  // The note is built before the call begins. That matters because baseXml may be baseSnapshotXml
  // itself, which is emptied when the turn ends.
  applyMergedOrReport(changes, merged, error, notKeptText(dropped, userOps, baseXml));
}

// Sends the same user message again with the list of violations. The turn stays open:
// pendingUserMessage is kept, and neither the failed reply nor the message enters the history yet.
void AIChatPanel::requestRepair(const std::vector<std::string>& violations) {
  ++repairAttempts;
  std::string errors;
  // One line per violation: two of them, "a" and "b", give "- a\n- b\n".
  for (const std::string& violation : violations) errors += "- " + violation + "\n";
  appendSystem("Tidying up the assistant's response and retrying (" + std::to_string(repairAttempts) + "/" +
               std::to_string(kRepairLimit) + ")...");
  awaitingReply = true;
  scrollToLatest = true;
  // The new reply will build on the document as it is sent now. Edits the user made before this
  // point become part of the base and no longer count as concurrent.
  baseSnapshotXml = captureBaseSnapshotXml();
  startAiJob(projectResourceId(), conversationId, pendingUserMessage, getCurrentXml(), buildHistoryJson(), "",
             errors);
}

// Adds the two sides of a turn together, so user and assistant entries alternate in what
// buildHistoryJson sends.
void AIChatPanel::recordHistory(const nlohmann::json& changes) {
  history.push_back({{"role", "user"}, {"text", pendingUserMessage}});
  history.push_back({{"role", "assistant"},
                     {"text", lastReply},
                     {"changes", changes.is_array() ? changes : nlohmann::json::array()}});
}

void AIChatPanel::onMergeWinnerChosen(XmlMerge::Winner winner) {
  // Nothing was applied while the dialog was open, so keeping the user's edits takes no work on
  // the document.
  if (winner == XmlMerge::Winner::Cancel) {
    appendSystem("Discarded the assistant's changes \xE2\x80\x94 your edits were kept.");
    recordHistory(nlohmann::json::array());
    clearPendingMergeState();
    scrollToLatest = true;
    return;
  }
  try {
    // The user's edits as the document stands now: an agent's edit or an
    // undo made while the dialog was open must not be replayed away.
    pugi::xml_document base;
    // The edits known when the dialog opened serve as the fallback: userDiff leaves them in place
    // if either document does not parse.
    std::vector<XmlMerge::UserOp> userOps = pendingUserOps;
    userDiff(baseSnapshotXml, captureBaseSnapshotXml(), base, userOps);
    // A copy, because clearPendingMergeState resets pendingAiChanges at the end of the turn.
    const nlohmann::json changes = pendingAiChanges;
    mergeAndApply(baseSnapshotXml, changes, userOps, winner);
  } catch (const std::exception& failure) {
    endTurnUnapplied(failure.what());
  }
}

// Closes a turn once it has been recorded. The empty array makes isMergePending false, which lets
// sendCurrentMessage work again. The transcript, the history and the notice are kept.
void AIChatPanel::clearPendingMergeState() {
  pendingUserMessage.clear();
  repairAttempts = 0;
  baseSnapshotXml.clear();
  pendingAiChanges = nlohmann::json::array();
  pendingUserOps.clear();
}

}  // namespace Zorvane3D
