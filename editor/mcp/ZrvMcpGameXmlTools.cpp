// The game XML tools: reading the document with a revision, checked edits
// and whole documents, and the project tools' unsaved-changes guard.
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/shell/AiXmlEdit.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/app/ZrvEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/storage/XmlParseFailure.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace Zorvane3D {

using nlohmann::json;

// Reads and replaces the open game's XML for an agent, using a hash of the text with its node ids
// as the revision. Edits and whole documents both end in applyFullXml, which checks the schema,
// then that the text parses, and only then hands it to the editor. Both are refused while a script
// load is in flight. Applying reassigns node ids, so an agent has to read the document again
// before its next edit. The unsaved-changes guard stands apart from this path and looks only at
// the project's dirty state.
std::string ZrvMcpTools::currentXmlWithIds() const { return engine->getSourceXmlString(true, false); }

// 64-bit FNV-1a over the bytes, wrapping on overflow as unsigned arithmetic does. Empty text gives
// cbf29ce484222325, the starting value.
std::string ZrvMcpTools::revisionOf(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Unsigned matters for non-ASCII text: where char is signed, the byte 0xE2 would widen to
  // 0xFFFFFFFFFFFFFFE2 and change the upper bits of the hash too.
  for (const unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  // Sixteen zero-padded hex digits and the terminator, so revisions all have one length.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
  return digits;
}

namespace {

// Said when the step an apply recorded pushed older ones out of the undo
// history: the agent cannot take the user back past them.
std::string historyCutNote(std::uint64_t dropped, std::uint64_t reach) {
  // An empty note adds nothing to the reply, so the caller can append it unconditionally.
  if (dropped == 0) return {};
  return "The undo history was cut \xe2\x80\x94 its " + std::to_string(dropped) +
         " oldest step(s) were dropped to keep it within " + std::to_string(ZrvXmlHistory::kMaxSteps) +
         " steps and " + std::to_string(ZrvXmlHistory::kByteBudget / (1024 * 1024)) +
         " MiB, so undo now goes back at most " + std::to_string(reach) + " step(s).\n";
}

}  // namespace

bool ZrvMcpTools::loadInFlight() const { return engine->scriptLoadsInFlight > 0; }

json ZrvMcpTools::loadInFlightRefusal() const {
  return errorResult(
      "A game load is already in progress \xe2\x80\x94 loading XML now would run two script pipelines into the same "
      "scene. Poll get_status until loadInFlight is false, then retry.");
}

json ZrvMcpTools::getGameXml(const json&) {
  const std::string text = currentXmlWithIds();
  if (text.empty()) return errorResult("No game is open in the editor.");
  return textResult("revision: " + revisionOf(text) +
                    "  (pass as baseRevision to apply_edits; node ids are ephemeral)\n\n" + text);
}

json ZrvMcpTools::applyEdits(const json& arguments) {
  if (!arguments.is_object() || !arguments.contains("ops") || !arguments["ops"].is_array() ||
      arguments["ops"].empty()) {
    return errorResult("apply_edits requires a non-empty 'ops' array.");
  }
  if (loadInFlight()) return loadInFlightRefusal();
  const std::string current = currentXmlWithIds();
  // Optional: without a baseRevision the stale check is skipped and the ops are applied to
  // whatever document is current.
  const std::string baseRevision = arguments.value("baseRevision", std::string());
  if (!baseRevision.empty() && baseRevision != revisionOf(current)) {
    return errorResult(
        "Stale revision: the document changed since you read it. Call get_game_xml and re-derive your edits.");
  }
  const json& ops = arguments["ops"];
  std::string failures;
  const std::string edited = AiXmlEdit::buildEditedXml(ops, current, failures);
  // Empty output means nothing can be applied. With output and failures both present, the edit
  // still goes ahead and the failures lead the reply as a warning.
  if (edited.empty()) return errorResult("No changes could be applied: " + failures);
  const std::string prefix =
      failures.empty() ? std::string()
                       : "Warning: some operations failed (" + failures + ") \xe2\x80\x94 verify with get_game_xml.\n";
  // A single createDocument among the ops is enough to pass an empty base, which makes
  // applyFullXml validate the whole result instead of comparing it with the old document.
  bool replacesDocument = false;
  for (const json& op : ops) {
    replacesDocument = replacesDocument || (op.is_object() && op.value("op", std::string()) == "createDocument");
  }
  return applyFullXml(replacesDocument ? std::string() : current, edited, prefix, false);
}

json ZrvMcpTools::setGameXml(const json& arguments) {
  const std::string xml = arguments.value("xml", std::string());
  if (xml.empty()) return errorResult("set_game_xml requires a non-empty 'xml' string.");
  if (loadInFlight()) return loadInFlightRefusal();
  // Takes no baseRevision, so it replaces the current document whatever the agent last read.
  // skipValidation turns off the schema check only; text that does not parse is still refused.
  return applyFullXml({}, xml, {}, arguments.value("skipValidation", false));
}

json ZrvMcpTools::applyFullXml(const std::string& baseXml, const std::string& newXml, const std::string& prefix,
                               bool skipValidation) {
  if (!skipValidation) {
    // With a base, only violations the edit introduces count, so a document that already had some
    // can still be edited.
    const std::vector<std::string> violations = baseXml.empty() ? AiXmlEdit::validateAgainstSchema(newXml)
                                                                : AiXmlEdit::introducedViolations(baseXml, newXml);
    if (!violations.empty()) {
      std::string text = "Schema violations \xe2\x80\x94 nothing was applied. Fix these and retry:";
      for (const std::string& violation : violations) text += "\n- " + violation;
      return errorResult(text);
    }
  }
  if (const std::optional<XmlParseFailure> failure = ZrvSourceFiles::findParseFailure(newXml)) {
    return errorResult("The resulting XML is not well-formed \xe2\x80\x94 nothing was applied. " + failure->message() +
                       ".");
  }
  // Read before the apply, which stops a running game; afterwards the status could no longer tell.
  const bool wasRunning = engine->getPlayStatus() == PlayStatus::Playing;
  const ZrvXmlHistory& history = ZrvSourceFiles::getInstance()->getHistory();
  // The count is cumulative, so the reply reports the difference: 5 before and 7 after means this
  // apply dropped 2 steps.
  const std::uint64_t droppedBefore = history.getDroppedSteps();
  // Open dialogs close before the document they show goes away.
  engine->fireEvents(ZrvEventEnum::GameXmlApplied, std::make_shared<ZrvEvent>(ZrvEventEnum::GameXmlApplied));
  if (!editor->applyAiEditedXml(newXml)) return errorResult("The edit was refused \xe2\x80\x94 nothing was applied.");
  // The revision is taken from the document as it now stands, not from newXml: the reassigned ids
  // change the text, and a hash of newXml could be rejected as stale on the next apply_edits.
  return textResult(prefix + (wasRunning ? "The game was running \xe2\x80\x94 it was stopped first.\n" : "") +
                    historyCutNote(history.getDroppedSteps() - droppedBefore, history.getCursor()) +
                    "Applied. New revision: " + revisionOf(currentXmlWithIds()) +
                    "\nNode ids were reassigned \xe2\x80\x94 call get_game_xml before further edits. The new XML is "
                    "loading in edit mode (asynchronous) \xe2\x80\x94 poll get_status until loadInFlight is false, "
                    "then run_game to play; check get_logs for script errors.");
}

// No value means the caller may go on; otherwise the value is the finished error reply. With force
// set, the dirty state is not even looked at.
std::optional<json> ZrvMcpTools::checkUnsavedChanges(const json& arguments) {
  if (arguments.value("force", false)) return std::nullopt;
  if (!editor->isProjectDirty()) return std::nullopt;
  return errorResult(
      "The current project has unsaved changes. Save it first (save_project / save_project_as) or pass force:true "
      "to discard them.");
}

}  // namespace Zorvane3D
