// The play, stop, undo, redo and restart tools: each starts the work, which
// later frames finish, and tells the agent how to wait for it.
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/mcp/McpPlayStatus.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/core/Zorvane3DEngine.h"

namespace Zorvane3D {

using nlohmann::json;

std::string ZrvMcpTools::playStatusText() const { return playStatusName(engine->getPlayStatus()); }

json ZrvMcpTools::runGame(const json&) {
  if (loadInFlight()) return loadInFlightRefusal();
  editor->play();
  return textResult("Play requested (asynchronous). Status: " + playStatusText() + " \xe2\x80\x94 poll get_status.");
}

json ZrvMcpTools::stopGame(const json&) {
  editor->stop({});
  return textResult("Stop requested (asynchronous). Status: " + playStatusText() + " \xe2\x80\x94 poll get_status.");
}

json ZrvMcpTools::undoEdit(const json&) {
  if (loadInFlight()) return loadInFlightRefusal();
  if (!editor->doUndo()) return errorResult("Nothing to undo.");
  return textResult("Undo applied (asynchronous reload). Poll get_status until loadInFlight is false, then get_game_xml.");
}

json ZrvMcpTools::redoEdit(const json&) {
  if (loadInFlight()) return loadInFlightRefusal();
  if (!editor->doRedo()) return errorResult("Nothing to redo.");
  return textResult("Redo applied (asynchronous reload). Poll get_status until loadInFlight is false, then get_game_xml.");
}

std::vector<std::string> ZrvMcpTools::relaunchArguments() const {
  std::vector<std::string> args;
  if (!editor->project.resourceId.empty()) args.push_back("Zorvane3DApp://?resId=" + editor->project.resourceId);
  // "--mcp" alone reads as an empty command: the new editor would serve
  // only when its settings say so.
  args.insert(args.end(), {"--mcp", "on", "--mcp-port", std::to_string(editor->getMcpController().port())});
  const std::vector<std::string> session = editor->launchSessionArgs();
  args.insert(args.end(), session.begin(), session.end());
  return args;
}

json ZrvMcpTools::restartEditor(const json&) {
  const int port = editor->getMcpController().port();
  std::vector<std::string> args = relaunchArguments();
  // Unsaved work goes into the autosave, which the new editor offers back
  // whatever its session mode.
  if (editor->isProjectDirty()) {
    const SaveOutcome kept = editor->keepUnsavedWorkInAutoSave();
    if (!kept.written) {
      return errorResult("The unsaved changes could not be kept for the restart (" + kept.failure() +
                         ") \xe2\x80\x94 nothing was restarted. Save the project first (save_project / "
                         "save_project_as).");
    }
    args.emplace_back("--recover-autosave");
  }
  editor->scheduleProcessRelaunch(args);
  return textResult("Editor is restarting on port " + std::to_string(port) +
                    " with the same launch parameters. The connection will drop; retry your next request until the "
                    "server answers again (typically a few seconds).");
}

}  // namespace Zorvane3D
