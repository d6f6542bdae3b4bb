/*
 * Docks the chat window over the bottom of the view and drives a turn up to the moment its answer
 * arrives. sendCurrentMessage or retryLastSend calls openTurn, which marks the panel busy and
 * snapshots the document, and then startAiJob hands the request to the service. The answer comes
 * back through a callback that ends in onResponse. Two guards protect that callback: the shared
 * alive flag for a destroyed panel, and requestGeneration for a turn dropped in the meantime.
 * State must be set before startAiJob runs, because onResponse reads it.
 */
#include "editor/aichat/AIChatPanel.h"

#include "editor/aichat/AISettingsDialog.h"
#include "editor/attributes/AttributesEditor.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/DialogFrame.h"
#include "editor/dialogs/MergeConflictDialog.h"
#include "editor/mcp/McpSettingsDialog.h"
#include "editor/shell/EditorSettings.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "utils/ai/AIChatService.h"
#include "utils/ai/AiChatResponse.h"

#include <OgreRenderWindow.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {

// Null when the element is missing or has another type, so the linked dialogs are tested before
// use.
template <class T>
T* linkAs(const char* name) {
  return dynamic_cast<T*>(BaseUI::getElementByName(name));
}

float heightOf(const BaseUI* panel) { return panel ? panel->getSize().y : 0.0f; }

// "  hi \n" gives first = 2 and a last non-blank at 3, so the length is 3 - 2 + 1 = 2 and "hi"
// remains. Text of blanks alone gives an empty string.
std::string trimmed(const char* text) {
  const std::string value(text);
  const char* blanks = " \n\t\r";
  const std::size_t first = value.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

}  // namespace

AIChatPanel::AIChatPanel(std::string name)
    : BaseUI(std::move(name)), pendingAiChanges(nlohmann::json::array()), providerFailures(nlohmann::json::array()) {}

// Callbacks hold their own copy of this shared flag, so they can still read it after the panel's
// members are gone.
AIChatPanel::~AIChatPanel() { *alive = false; }

void AIChatPanel::init() {
  BaseUI::init();
  tabs = getElementByName("tabs");
  topBar = getElementByName("topBar");
  bottomBar = getElementByName("bottomBar");
  attributesEditor = linkAs<AttributesEditor>("attributesEditor");
  confirmDialog = linkAs<ConfirmDialog>("confirmDialog");
  aiSettingsDialog = linkAs<AISettingsDialog>("aiSettingsDialog");
  mergeConflictDialog = linkAs<MergeConflictDialog>("mergeConflictDialog");
  mcpSettingsDialog = linkAs<McpSettingsDialog>("mcpSettingsDialog");
  engine = Zorvane3DEngine::getEngine();
  editor = Zorvane3DEditor::editorInstance;
  // The setting stores "open", the member its opposite; without a stored value the panel starts
  // collapsed.
  collapsed = !EditorSettings::getInstance().getBool("aiChatPanel.open", false);
}

// Passing an empty function puts the real clock back, since uiNow and steadyNow test for one on
// each call.
void AIChatPanel::setClocks(SteadyClock steady, UiClock ui) {
  steadyClock = std::move(steady);
  uiClock = std::move(ui);
}

// Times the spinner and the retry countdown; reply durations use steadyNow instead.
double AIChatPanel::uiNow() const { return uiClock ? uiClock() : ImGui::GetTime(); }

std::chrono::steady_clock::time_point AIChatPanel::steadyNow() const {
  return steadyClock ? steadyClock() : std::chrono::steady_clock::now();
}

// A non-empty array means the conflict dialog still owes an answer. clearPendingMergeState ends
// that state by putting an empty array back.
bool AIChatPanel::isMergePending() const { return pendingAiChanges.is_array() && !pendingAiChanges.empty(); }

void AIChatPanel::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("AIChatPanel::draw", [this] {
    if (isMobileMode()) return;
    if (!EditorSettings::getInstance().getBool("showAiPanel", true)) return;
    if (engine && engine->isRunning()) return;
    Ogre::RenderWindow* window = getWindow();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float w = window ? static_cast<float>(window->getWidth()) : display.x;
    const float h = window ? static_cast<float>(window->getHeight()) : display.y;
    const float topInset = heightOf(topBar) + heightOf(tabs);
    const float left = engine ? engine->getViewInsets().left : 0.0f;
    const float attributesWidth =
        attributesEditor && attributesEditor->isVisible() ? attributesEditor->getSize().x : 0.0f;
    // At scale 1, a 1280 wide window with 300 of attributes and a left inset of 60 leaves 920; the
    // panel does not go below 220.
    const float width = std::max(DialogFrame::scaled(220.0f), w - attributesWidth - left);
    const float floor = h - heightOf(bottomBar);
    // Uses last frame's collapsed state, since Begin has not run yet. At scale 1, a floor of 696
    // and a top inset of 80 leave 608, which is capped at 260, so the window starts at y = 436.
    const float height = collapsed ? ImGui::GetFrameHeight()
                                   : std::min(floor - topInset - DialogFrame::scaled(8.0f), DialogFrame::scaled(260.0f));
    ImGui::SetNextWindowPos(ImVec2(left, floor - height), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    // Applied once, to hand over the stored state; after that ImGui owns it, and the user's click
    // on the title bar is read back below.
    ImGui::SetNextWindowCollapsed(collapsed, ImGuiCond_Once);
    const bool before = collapsed;
    const bool open = ImGui::Begin("AI Assistant (Experimental)###AIAssistant", nullptr,
                                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings);
    collapsed = ImGui::IsWindowCollapsed();
    // Written on a change alone, so the settings are not touched every frame.
    if (collapsed != before) EditorSettings::getInstance().setBool("aiChatPanel.open", !collapsed);
    if (open && !collapsed) drawChatBody();
    calculateSize();
    // ImGui needs End after Begin even when Begin returns false.
    ImGui::End();
    if (engine && collapsed) {
      // Collapsed, the chat is one more bar over the view's bottom: the
      // game's screen and the 3D view keep above it. Opened, it lies over
      // them as the properties panel does.
      ZrvViewInsets insets = engine->getViewInsets();
      insets.bottom = heightOf(bottomBar) + ImGui::GetFrameHeight();
      engine->setViewInsets(insets);
    }
  });
}

void AIChatPanel::renderMobileContent() {
  DialogFrame::guarded("AIChatPanel::renderMobileContent", [this] { drawChatBody(); });
}

// Drops the conversation and whatever turn is under way, while text being typed stays in the
// input.
void AIChatPanel::newConversation() {
  messages.clear();
  history.clear();
  conversationId.clear();
  conversationFull = false;
  notice.clear();
  providerFailures = nlohmann::json::array();
  pendingUserMessage.clear();
  AIChatService::getInstance().cancelDirect();
  // A reply that still arrives carries the old number, and startAiJob's callback discards it.
  ++requestGeneration;
  awaitingReply = false;
  repairAttempts = 0;
  autoRetryArmed = false;
  autoRetryCount = 0;
  lastReply.clear();
  busySince = 0.0;
  baseSnapshotXml.clear();
  pendingAiChanges = nlohmann::json::array();
  pendingUserOps.clear();
  scrollToLatest = true;
}

std::string AIChatPanel::projectResourceId() const { return editor ? editor->project.resourceId : std::string(); }

void AIChatPanel::sendCurrentMessage() {
  // A new turn would overwrite baseSnapshotXml, which a pending merge still needs as its base.
  if (awaitingReply || isMergePending()) return;
  const std::string message = trimmed(inputBuffer);
  if (message.empty()) return;
  // Tested before the input is cleared, so the typed message is still there once a key has been
  // set up.
  if (!AIChatService::getInstance().hasAnyKey()) {
    notice = "Set up your AI API key first (Settings \xE2\x86\x92 AI Settings).";
    if (aiSettingsDialog) aiSettingsDialog->show();
    return;
  }
  messages.push_back({"user", message, 0.0});
  std::memset(inputBuffer, 0, sizeof inputBuffer);
  autoRetryArmed = false;
  // A message typed by the user starts a fresh series of automatic retries.
  autoRetryCount = 0;
  openTurn(message);
  const std::string resourceId = projectResourceId();
  // Holds the earlier turns alone: recordHistory adds this message when its turn ends.
  const std::string historyJson = buildHistoryJson();
  // Stored before the request starts, because onResponse arms the automatic retry only when there
  // is a message to resend.
  lastSentMessage = message;
  lastSentHistory = historyJson;
  startAiJob(resourceId, conversationId, message, getCurrentXml(), historyJson, "", "");
}

void AIChatPanel::openTurn(const std::string& message) {
  pendingUserMessage = message;
  awaitingReply = true;
  requestStartedAt = steadyNow();
  notice.clear();
  providerFailures = nlohmann::json::array();
  scrollToLatest = true;
  baseSnapshotXml = captureBaseSnapshotXml();
}

// Resends without a second "You:" entry. The history is the one first sent, while the document is
// read afresh. autoRetryCount is left alone so that a series of failures reaches its limit.
void AIChatPanel::retryLastSend() {
  if (awaitingReply || lastSentMessage.empty()) return;
  repairAttempts = 0;
  openTurn(lastSentMessage);
  startAiJob(projectResourceId(), conversationId, lastSentMessage, getCurrentXml(), lastSentHistory, "", "");
}

void AIChatPanel::startAiJob(const std::string& resourceId, const std::string& conversation,
                             const std::string& message, const std::string& currentXml,
                             const std::string& historyJson, const std::string& focusId,
                             const std::string& repairText) {
  // Captured by value: the callback compares the number at the send with the number at the reply.
  const std::int32_t generation = requestGeneration;
  AIChatService::getInstance().directMessage(
      resourceId, conversation, message, currentXml, "", historyJson, focusId, repairText,
      [this, token = alive, generation](bool ok, const AiChatResponse& response, const std::string& error) {
        // The flag must come first. requestGeneration is a member, and reading it after the panel
        // is gone would touch freed memory.
        if (!*token || generation != requestGeneration) return;
        if (!response.conversationId.empty()) conversationId = response.conversationId;
        onResponse(ok, response, error);
      });
}

void AIChatPanel::displayAssistantReply() {
  // Measured from openTurn. A repair round does not restart the clock, so the time covers the
  // whole turn.
  const double seconds = std::chrono::duration<double>(steadyNow() - requestStartedAt).count();
  messages.push_back({"assistant", lastReply, seconds});
  scrollToLatest = true;
}

// Without earlier turns this gives "[]", which is still valid JSON.
std::string AIChatPanel::buildHistoryJson() const {
  nlohmann::json records = nlohmann::json::array();
  for (const nlohmann::json& record : history) records.push_back(record);
  return records.dump();
}

void AIChatPanel::appendSystem(const std::string& text) { messages.push_back({"system", text, 0.0}); }

// The snapshot in openTurn and the later one in applyChanges use the same flags, so the diff
// between them compares like with like.
std::string AIChatPanel::captureBaseSnapshotXml() const {
  const std::shared_ptr<ZrvSourceFiles> files = ZrvSourceFiles::getInstance();
  return files ? files->getMainSourceFileString(true, true) : std::string();
}

std::string AIChatPanel::getCurrentXml() const {
  const std::shared_ptr<ZrvSourceFiles> files = ZrvSourceFiles::getInstance();
  return files ? files->getMainSourceFileString(true, false) : std::string();
}

}  // namespace Zorvane3D
