/*
 * Decides which tools need the user's approval and carries the answer from the main thread to the
 * waiting server thread. Constant tables tie tool names to permission groups, and groups to
 * settings keys and prompt texts. The group states are atomics read without a lock, while
 * promptMutex guards the fields of the prompt. requestDecision publishes a prompt and sleeps,
 * pendingPrompt hands it to the main thread, and resolvePrompt or cancelPendingPrompt wakes the
 * sleeper. After a cancel, requests are turned away until resumePrompts runs.
 */
#include "editor/mcp/ZrvMcpPermissions.h"

#include "editor/shell/EditorSettings.h"

#include <algorithm>
#include <iterator>

namespace Zorvane3D {

namespace {

struct GroupRow {
  McpPermission group;
  const char* key;
  const char* description;
};

const GroupRow kGroups[] = {
    {McpPermission::Run, "mcpPermRun", "run or stop your game"},
    {McpPermission::Projects, "mcpPermProjects", "save, load or list your projects"},
    {McpPermission::Export, "mcpPermExport", "export your game to a distributable app"},
    {McpPermission::Input, "mcpPermInput", "control the keyboard and mouse to operate the editor and your game"},
};

struct ToolRow {
  const char* name;
  McpPermission group;
  // What this tool's approval grants, when it is more than its group says.
  const char* grants = nullptr;
};

// A tool missing from this table is gated by no group: toolPermission returns false for it. A new
// tool that needs approval must be listed here under the exact name it is called by.
const ToolRow kGatedTools[] = {
    {"run_game", McpPermission::Run},          {"stop_game", McpPermission::Run},
    {"restart_editor", McpPermission::Run, "restart the editor"},
    {"eval_lua", McpPermission::Run, "run Lua code inside your game"},
    {"save_project", McpPermission::Projects}, {"save_project_as", McpPermission::Projects},
    {"open_project", McpPermission::Projects}, {"new_project", McpPermission::Projects},
    {"list_projects", McpPermission::Projects}, {"list_user_assets", McpPermission::Projects},
    {"save_shader", McpPermission::Projects},  {"load_shader", McpPermission::Projects},
    {"list_shaders", McpPermission::Projects}, {"import_asset", McpPermission::Projects, "copy a file of yours into the project's assets"},
    {"export_game", McpPermission::Export},
    {"send_input", McpPermission::Input},      {"click_element", McpPermission::Input},
    {"type_text", McpPermission::Input},
};

const GroupRow* rowOf(McpPermission group) {
  const auto found = std::find_if(std::begin(kGroups), std::end(kGroups),
                                  [group](const GroupRow& row) { return row.group == group; });
  return found == std::end(kGroups) ? nullptr : found;
}

// The mask keeps the index inside the four-element array for any value: Input (3) gives 3, a stray
// 5 gives 1.
std::size_t indexOf(McpPermission group) { return static_cast<std::size_t>(group) & 3u; }

}  // namespace

McpPermissionState ZrvMcpPermissions::state(McpPermission group) const { return states[indexOf(group)].load(); }

void ZrvMcpPermissions::setState(McpPermission group, McpPermissionState value) {
  states[indexOf(group)].exchange(value);
  if (const GroupRow* row = rowOf(group)) EditorSettings::getInstance().setInt(row->key, static_cast<int>(value));
}

void ZrvMcpPermissions::load() {
  EditorSettings& settings = EditorSettings::getInstance();
  for (const GroupRow& row : kGroups) {
    if (settings.isBool(row.key)) {
      // A stored true becomes Approve and is written back as 1, a false becomes Deny and is
      // written back as 2.
      setState(row.group, settings.getBool(row.key, false) ? McpPermissionState::Approve : McpPermissionState::Deny);
      continue;
    }
    const int stored = settings.getInt(row.key, 0);
    states[indexOf(row.group)] =
        stored >= 0 && stored <= 2 ? static_cast<McpPermissionState>(stored) : McpPermissionState::Ask;
  }
}

static const ToolRow* toolRowOf(const std::string& toolName) {
  const auto found = std::find_if(std::begin(kGatedTools), std::end(kGatedTools),
                                  [&toolName](const ToolRow& row) { return toolName == row.name; });
  return found == std::end(kGatedTools) ? nullptr : found;
}

bool ZrvMcpPermissions::toolPermission(const std::string& toolName, McpPermission& group) {
  const ToolRow* row = toolRowOf(toolName);
  // The caller's `group` stays untouched when the tool is not gated.
  if (!row) return false;
  group = row->group;
  return true;
}

std::string ZrvMcpPermissions::toolGrant(const std::string& toolName) {
  const ToolRow* row = toolRowOf(toolName);
  if (!row) return "";
  // run_game has no text of its own and answers "run or stop your game"; restart_editor answers
  // "restart the editor".
  return row->grants ? row->grants : actionDescription(row->group);
}

std::string ZrvMcpPermissions::actionDescription(McpPermission group) {
  const GroupRow* row = rowOf(group);
  return row ? row->description : "";
}

const char* ZrvMcpPermissions::settingsKey(McpPermission group) {
  const GroupRow* row = rowOf(group);
  return row ? row->key : "";
}

McpPromptDecision ZrvMcpPermissions::requestDecision(McpPermission group, const std::string& toolName) {
  // Held for the whole wait, so a second request queues here and its time limit starts once its
  // own prompt is up.
  std::lock_guard one(requestMutex);
  std::unique_lock lock(promptMutex);
  if (promptsCancelled) return McpPromptDecision::Cancelled;
  promptPending = true;
  promptAnswered = false;
  pendingGroup = group;
  pendingToolName = toolName;
  decision = McpPromptDecision::Cancelled;
  const auto deadline = std::chrono::steady_clock::now() + promptLimit;
  // The deadline is fixed before the loop, so a wake-up without an answer doesn't lengthen the
  // wait. The flags are checked again on a timeout, because an answer may arrive while the lock is
  // being taken back.
  while (!promptAnswered && !promptsCancelled) {
    if (promptCondition.wait_until(lock, deadline) == std::cv_status::timeout && !promptAnswered &&
        !promptsCancelled) {
      promptPending = false;
      return McpPromptDecision::Cancelled;
    }
  }
  promptPending = false;
  return decision;
}

bool ZrvMcpPermissions::pendingPrompt(McpPermission& group) {
  std::string toolName;
  return pendingPrompt(group, toolName);
}

bool ZrvMcpPermissions::pendingPrompt(McpPermission& group, std::string& toolName) {
  std::lock_guard lock(promptMutex);
  // An answered prompt is hidden at once, even before the server thread has woken to clear
  // promptPending.
  if (!promptPending || promptAnswered) return false;
  group = pendingGroup;
  toolName = pendingToolName;
  return true;
}

void ZrvMcpPermissions::resolvePrompt(McpPromptDecision answer) {
  {
    std::lock_guard lock(promptMutex);
    // A late or second answer changes neither the decision nor a stored state.
    if (!promptPending || promptAnswered) return;
    if (answer == McpPromptDecision::ApproveAlways) setState(pendingGroup, McpPermissionState::Approve);
    if (answer == McpPromptDecision::Deny) setState(pendingGroup, McpPermissionState::Deny);
    decision = answer;
    promptAnswered = true;
  }
  promptCondition.notify_all();
}

void ZrvMcpPermissions::cancelPendingPrompt() {
  {
    std::lock_guard lock(promptMutex);
    decision = McpPromptDecision::Cancelled;
    // promptAnswered ends the present wait even if resumePrompts clears promptsCancelled before
    // the sleeper wakes; promptsCancelled turns away the requests that come later.
    promptAnswered = true;
    promptsCancelled = true;
  }
  promptCondition.notify_all();
}

void ZrvMcpPermissions::resumePrompts() {
  std::lock_guard lock(promptMutex);
  promptsCancelled = false;
}

}  // namespace Zorvane3D
