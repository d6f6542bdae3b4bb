#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace Zorvane3D {

enum class McpPermission : std::int32_t { Run = 0, Projects = 1, Export = 2, Input = 3 };
enum class McpPermissionState : std::int32_t { Ask = 0, Approve = 1, Deny = 2 };
enum class McpPromptDecision : std::int32_t { ApproveOnce = 0, ApproveAlways = 1, Deny = 2, Cancelled = 3 };

// The four groups of gated MCP tools with the user's Ask, Approve or Deny
// for each (kept in the editor settings), and the one permission prompt:
// the server thread raises it and waits while the main thread shows it and
// reports the user's answer.
class ZrvMcpPermissions {
 public:
  static constexpr std::chrono::milliseconds defaultPromptLimit{120000};

  ZrvMcpPermissions() = default;
  ZrvMcpPermissions(const ZrvMcpPermissions&) = delete;
  ZrvMcpPermissions& operator=(const ZrvMcpPermissions&) = delete;

  // Any thread.
  McpPermissionState state(McpPermission group) const;
  // Main thread: stored at once and saved under the group's key.
  void setState(McpPermission group, McpPermissionState value);
  // Main thread: a stored boolean is understood and rewritten as a number;
  // numbers outside 0-2 read as Ask.
  void load();

  static bool toolPermission(const std::string& toolName, McpPermission& group);
  // What approving this one tool lets the agent do ("run Lua code inside
  // your game"), its group's description when it adds nothing to it;
  // empty for a tool no group gates.
  static std::string toolGrant(const std::string& toolName);
  // Empty for a value outside the four groups.
  static std::string actionDescription(McpPermission group);
  static const char* settingsKey(McpPermission group);

  // Server thread: blocks until the user answers, the prompt is cancelled
  // or the limit passes (Cancelled). One prompt at a time.
  // `toolName` is the tool that asks, named by the prompt.
  McpPromptDecision requestDecision(McpPermission group, const std::string& toolName = {});
  // Main thread, each frame.
  bool pendingPrompt(McpPermission& group);
  bool pendingPrompt(McpPermission& group, std::string& toolName);
  void resolvePrompt(McpPromptDecision answer);
  // Main thread: the controller's stop and start.
  void cancelPendingPrompt();
  void resumePrompts();

  // Tests shorten the wait for an answer.
  void setPromptLimit(std::chrono::milliseconds limit) { promptLimit = limit; }

 private:
  std::array<std::atomic<McpPermissionState>, 4> states{McpPermissionState::Ask, McpPermissionState::Ask,
                                                        McpPermissionState::Ask, McpPermissionState::Ask};
  std::mutex promptMutex;
  std::condition_variable promptCondition;
  std::mutex requestMutex;
  bool promptPending = false;
  bool promptAnswered = false;
  bool promptsCancelled = false;
  McpPermission pendingGroup = McpPermission::Run;
  std::string pendingToolName;
  McpPromptDecision decision = McpPromptDecision::Cancelled;
  std::chrono::milliseconds promptLimit = defaultPromptLimit;
};

}  // namespace Zorvane3D
