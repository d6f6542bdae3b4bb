/*
 * Asks one modal question and keeps its state between frames: `show` stores the texts and
 * callbacks and arms the popup, then each `draw` opens it when due, lays it out and acts on the
 * buttons. A button, `close` and an agent's document are the ways out, and they differ in which
 * callback runs. Each of them drops `onClosedByAgent`, so that callback runs at most once per
 * showing.
 */
#include "editor/dialogs/RecoverFromCrashDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"

#include <chrono>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kRecoverFromCrashPopupId = "Load auto-saved project?";
const ImVec4 kProjectNameColor(1.0f, 0.85f, 0.4f, 1.0f);

// One clock for the whole process, built on first use. It outlives the dialogs, so a replaced
// clock stays in force until `setClock` is called again.
RecoverFromCrashDialog::Clock& clockInUse() {
  static RecoverFromCrashDialog::Clock clock;
  return clock;
}

std::int64_t nowSeconds() {
  if (const auto& clock = clockInUse()) return clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

RecoverFromCrashDialog::RecoverFromCrashDialog(std::string name) : BaseUI(std::move(name)) {}

void RecoverFromCrashDialog::setClock(Clock clock) { clockInUse() = std::move(clock); }

std::string RecoverFromCrashDialog::formatTimeAgo(std::int64_t savedAt) {
  if (savedAt < 1) return "unknown time";
  const std::int64_t now = nowSeconds();
  // Without the clamp, a system clock set back after the save would give a negative age, which
  // passes the first test below and reads as "-5 seconds ago".
  const std::int64_t age = now > savedAt ? now - savedAt : 0;
  // Each limit is the size of the next unit and the division rounds down: an age of 7500 passes 60
  // and 3600, and 7500 / 3600 gives "2 hours ago".
  if (age < 60) return std::to_string(age) + " seconds ago";
  if (age < 3600) return std::to_string(age / 60) + " minutes ago";
  if (age < 86400) return std::to_string(age / 3600) + " hours ago";
  return std::to_string(age / 86400) + " days ago";
}

void RecoverFromCrashDialog::show(std::string name, std::int64_t savedAt, std::function<bool()> load,
                                  std::function<void()> discard, std::function<void()> closedByAgent) {
  projectName = std::move(name);
  // Worked out once per showing: the text does not age while the dialog stays open.
  timeAgo = formatTimeAgo(savedAt);
  onLoad = std::move(load);
  onDiscard = std::move(discard);
  onClosedByAgent = std::move(closedByAgent);
  visible = true;
  openPending = true;
  centerFramesLeft = 2;
}

void RecoverFromCrashDialog::close() {
  visible = false;
  onClosedByAgent = nullptr;
}

// The callback is moved out and `visible` cleared before it runs, so it may call `show` again
// without its own function being replaced under it or the new showing being hidden.
void RecoverFromCrashDialog::closeForAgent() {
  visible = false;
  // Once: a later close of this showing finds none.
  const std::function<void()> action = std::exchange(onClosedByAgent, nullptr);
  if (action) action();
}

void RecoverFromCrashDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("RecoverFromCrashDialog::draw", [this] { drawBody(); });
}

void RecoverFromCrashDialog::drawBody() {
  // Comes before the early return, so the listener is also synced while the dialog is hidden.
  syncMcpGameXmlLoadedListener(visible, [this] { closeForAgent(); });
  if (!visible) {
    // Closed from outside its drawing (an agent's game document): no stale modal.
    ModalQueue::close(kRecoverFromCrashPopupId);
    return;
  }
  ModalQueue::openWhenDue(kRecoverFromCrashPopupId, openPending);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImVec2 extent(DialogFrame::scaled(480.0f), DialogFrame::scaled(200.0f));
  if (isMobileMode()) {
    // Upright or square screens get 95% of the width (380 of 400), sideways ones the full height.
    extent = display.x <= display.y ? ImVec2(0.95f * display.x, DialogFrame::scaled(240.0f))
                                    : ImVec2(DialogFrame::scaled(480.0f), display.y);
  }
  ImGui::SetNextWindowSize(extent, ImGuiCond_Always);
  // Frames in which the popup is not open yet do not use up the centring.
  if (centerFramesLeft > 0 && ImGui::IsPopupOpen(kRecoverFromCrashPopupId)) {
    ImGui::SetNextWindowPos(ImVec2((display.x - extent.x) * 0.5f, (display.y - extent.y) * 0.5f), ImGuiCond_Always);
    --centerFramesLeft;
  }
  if (!beginPopupModal(kRecoverFromCrashPopupId, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove)) return;
  DialogFrame::dimBackground();
  ImGui::TextWrapped("%s", "An auto-saved project from a previous session is available.\nWould you like to load it?");
  ImGui::Spacing();
  ImGui::TextUnformatted("Project:");
  ImGui::SameLine();
  // A long name wraps inside the dialog.
  wrappedText(kProjectNameColor, projectName.empty() ? "(untitled project)" : projectName);
  ImGui::Text("Auto-saved: %s", timeAgo.c_str());

  const ImGuiStyle& style = ImGui::GetStyle();
  // Top of a button row that ends one window padding above the bottom edge: height 200, frame 20
  // and padding 8 give 172. With an item spacing of 4 the separator goes to 164.
  const float footer = ImGui::GetWindowHeight() - ImGui::GetFrameHeight() - style.WindowPadding.y;
  ImGui::SetCursorPosY(footer - 2.0f * style.ItemSpacing.y);
  ImGui::Separator();
  ImGui::SetCursorPosY(footer);
  // 280 is the two 140 wide buttons: in a window of 480 with a spacing of 8 the row starts at 96.
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (style.ItemSpacing.x + 280.0f)) * 0.5f);
  std::function<void()> action;
  // Only noted here: the question closes once the load is accepted.
  const bool load = RecordedWidgets::button("Load", ImVec2(140.0f, 0.0f));
  ImGui::SameLine();
  if (RecordedWidgets::button("Don't load", ImVec2(140.0f, 0.0f))) {
    visible = false;
    // A copy, since the action may call `show`, which assigns `onDiscard`.
    action = onDiscard;
  }
  if (!visible) {
    // Answered: a game document applied before the next frame changes nothing.
    onClosedByAgent = nullptr;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  if (load) {
    // A refused load leaves the question as it was; an accepted one closes
    // it, the popup going on the next frame.
    const std::function<bool()> loadAction = onLoad;
    // A missing load action counts as accepted.
    if (!loadAction || loadAction()) {
      visible = false;
      onClosedByAgent = nullptr;
    }
  }
  // After closing: the action may show this dialog again.
  if (action) action();
}

}  // namespace Zorvane3D
