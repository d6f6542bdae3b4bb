#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/MobileScrollManager.h"
#include "utils/ai/XmlMerge.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class AISettingsDialog;
class AttributesEditor;
class ConfirmDialog;
class McpSettingsDialog;
class MergeConflictDialog;
class Zorvane3DEditor;
class Zorvane3DEngine;
struct AiChatResponse;

// The editor's assistant: a chat window docked over the bottom of the 3D
// view (on touch platforms the same body inside the mobile panel's AI tab).
// Each message goes to the AI service with the game and the earlier turns;
// the reply's edits are checked against the code schema, repaired, merged
// with what the user changed meanwhile and applied as one undo step.
// Transient failures retry on their own. Main thread only.
class AIChatPanel : public BaseUI {
 public:
  struct ChatMsg {
    std::string role;  // "user", "assistant" or "system"
    std::string text;
    double seconds = 0.0;  // assistant replies: seconds from the send
  };

  using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
  using UiClock = std::function<double()>;

  explicit AIChatPanel(std::string name);
  ~AIChatPanel() override;

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  void renderMobileContent();

  void newConversation();
  void sendCurrentMessage();
  void retryLastSend();
  void startAiJob(const std::string& resourceId, const std::string& conversation, const std::string& message,
                  const std::string& currentXml, const std::string& historyJson, const std::string& focusId,
                  const std::string& repairText);
  void displayAssistantReply();
  std::string buildHistoryJson() const;
  void drawChatBody();

  // Model and reasoning controls.
  void drawModelSelector(float width);
  bool activeReasoningCaps(std::vector<std::string>& levels, bool& deepThink);
  bool drawReasoningControls();

  // A finished turn.
  void onResponse(bool ok, const AiChatResponse& response, const std::string& error);
  void applyChanges(const nlohmann::json& changes);
  void requestRepair(const std::vector<std::string>& violations);
  void recordHistory(const nlohmann::json& changes);
  // `notKept` lists the user's edits the merge left out, shown once applied.
  void applyMergedResult(const nlohmann::json& changes, const std::string& xml, const std::string& notKept = {});
  void onMergeWinnerChosen(XmlMerge::Winner winner);
  void clearPendingMergeState();
  std::string captureBaseSnapshotXml() const;
  std::string getCurrentXml() const;

  // Tests replace the clocks that time replies and retries.
  void setClocks(SteadyClock steady, UiClock ui);

  const std::vector<ChatMsg>& getMessages() const { return messages; }
  const std::vector<nlohmann::json>& getHistory() const { return history; }
  const std::string& getNotice() const { return notice; }
  bool isAwaitingReply() const { return awaitingReply; }
  bool isCollapsed() const { return collapsed; }
  bool isMergePending() const;
  int getRepairAttempts() const { return repairAttempts; }
  int getAutoRetryCount() const { return autoRetryCount; }
  char* getInputBuffer() { return inputBuffer; }

  static constexpr std::size_t kInputSize = 4096;
  static constexpr int kRepairLimit = 2;
  static constexpr int kAutoRetryLimit = 10;
  static constexpr double kAutoRetryDelaySeconds = 30.0;

 private:
  // The turn ends without touching the game: `text` is the notice, the
  // turn recorded without changes.
  void endTurnUnapplied(const std::string& text);
  void applyMergedOrReport(const nlohmann::json& changes, const std::string& merged, const std::string& error,
                           const std::string& notKept);
  // The base with the assistant's and then the user's edits, the losing
  // side's conflicting ones left out, applied; the user's edits that did not
  // make it are listed.
  void mergeAndApply(const std::string& baseXml, const nlohmann::json& changes,
                     const std::vector<XmlMerge::UserOp>& userOps, XmlMerge::Winner winner);
  // A request goes out for `message`: the busy state, a cleared notice and
  // the document as it is now for the merge.
  void openTurn(const std::string& message);
  std::string projectResourceId() const;
  void drawWelcome(bool keyed);
  void drawMessages();
  void drawBusyLine();
  void drawNotice();
  void drawInputRow(bool keyed);
  void cancelTurn();
  void appendSystem(const std::string& text);
  double uiNow() const;
  std::chrono::steady_clock::time_point steadyNow() const;

  BaseUI* tabs = nullptr;
  BaseUI* topBar = nullptr;
  BaseUI* bottomBar = nullptr;
  AttributesEditor* attributesEditor = nullptr;
  ConfirmDialog* confirmDialog = nullptr;
  AISettingsDialog* aiSettingsDialog = nullptr;
  MergeConflictDialog* mergeConflictDialog = nullptr;
  McpSettingsDialog* mcpSettingsDialog = nullptr;
  Zorvane3DEngine* engine = nullptr;
  Zorvane3DEditor* editor = nullptr;
  MobileScrollManager mobileScroll;
  std::vector<ChatMsg> messages;
  std::vector<nlohmann::json> history;
  std::string conversationId;
  std::string pendingUserMessage;
  std::string lastReply;
  std::chrono::steady_clock::time_point requestStartedAt{};
  std::string lastSentMessage;
  std::string lastSentHistory;
  std::int32_t repairAttempts = 0;
  std::string baseSnapshotXml;
  nlohmann::json pendingAiChanges;
  std::vector<XmlMerge::UserOp> pendingUserOps;
  std::int32_t requestGeneration = 0;
  bool providersFetching = false;
  bool providersRequested = false;
  char inputBuffer[kInputSize] = {};
  bool collapsed = true;
  bool awaitingReply = false;
  double busySince = 0.0;
  bool conversationFull = false;
  bool scrollToLatest = false;
  std::string notice;
  nlohmann::json providerFailures;
  bool autoRetryArmed = false;
  double autoRetryAt = 0.0;
  std::int32_t autoRetryCount = 0;
  // What the notice, the retry row and the input took under the transcript
  // last frame: the transcript leaves that much room, so a long notice
  // never pushes the input out of the window.
  float belowTranscriptHeight = 0.0f;

  SteadyClock steadyClock;
  UiClock uiClock;
  // Replies and the catalogue may come back after the panel is gone.
  const std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace Zorvane3D
