// Edits from machine actors: an AI or agent edit loaded as one undo step,
// and the refusal of UI actions that an agent drives with synthetic input.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/aichat/AIChatPanel.h"
#include "editor/aichat/AISettingsDialog.h"
#include "editor/chrome/AllUI.h"
#include "editor/mcp/ZrvMcpPermissions.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/core/ZrvLog.h"

namespace Zorvane3D {

bool Zorvane3DEditor::applyAiEditedXml(const std::string& xml) {
  if (xml.empty()) return false;
  // Elements the edit left alone keep their GUIDs, so pending loads and the
  // user's own edits still find them.
  const std::string carried = sourceFiles ? sourceFiles->carryCurrentGuidsInto(xml) : xml;
  // A field being typed in keeps its typing out of the AI edit's step; it
  // goes on over the edit and is the user's own step once committed.
  std::vector<XmlMerge::UserOp> typing;
  const std::string edit = sourceFiles ? sourceFiles->setAsideHeldEdit(carried, typing) : carried;
  // The user's other unsettled edits become their own step, so one undo
  // takes back the AI edit and nothing else.
  if (sourceFiles && typing.empty()) sourceFiles->flushHistory();
  if (!replaceDocument(edit, true)) return false;
  if (sourceFiles) {
    sourceFiles->commitFullLoad();
    const std::string lost = sourceFiles->layHeldEditOver(typing);
    // Typing is never dropped without a word.
    if (!lost.empty()) {
      ZrvLog::message("What was being typed could not be kept over the AI edit: " + lost);
      showToast("What you were typing was not kept: the edit removed its element.", 4.0f);
    }
  }
  return true;
}

void Zorvane3DEditor::showAISettings() {
  if (isAgentDrivenAction("open AI settings")) return;
  if (allUI && allUI->aiSettingsDialog) allUI->aiSettingsDialog->show();
}

void Zorvane3DEditor::startNewAiConversation() {
  if (allUI && allUI->aiChatPanel) allUI->aiChatPanel->newConversation();
}

bool Zorvane3DEditor::isAgentDrivenRunAction(const std::string& action) {
  if (mcp.getPermissions().state(McpPermission::Run) == McpPermissionState::Approve) return false;
  return isAgentDrivenAction(action);
}

bool Zorvane3DEditor::isAgentDrivenAction(const std::string& action) {
  if (syntheticInputFrames <= 0 || toolCallDepth > 0) return false;
  const std::string report =
      "Blocked agent-driven UI action: " + action + " (agents must use dedicated MCP tools; UI menus are user-only)";
  // Logged here too: the agents read the editor's log, not the service's.
  ZrvLog::message(report);
  logToServer(report);
  showToast("Agent action blocked: " + action, 3.0f);
  return true;
}

}  // namespace Zorvane3D
