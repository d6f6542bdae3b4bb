#include "editor/dialogs/ConfirmDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"

#include <utility>

namespace Zorvane3D {

namespace {
// ImGui needs a window name; a dialog shown without a title still opens.
const char* popupIdOf(const std::string& title) { return title.empty() ? "Confirm" : title.c_str(); }
}  // namespace

ConfirmDialog::ConfirmDialog(std::string name) : BaseUI(std::move(name)) {}

void ConfirmDialog::show(std::string newTitle, std::string newMessage, std::function<void()> confirm,
                         std::string newConfirmLabel, std::function<void()> alternative,
                         std::string newAlternativeLabel) {
  title = std::move(newTitle);
  message = std::move(newMessage);
  onConfirm = std::move(confirm);
  confirmLabel = std::move(newConfirmLabel);
  onAlternative = std::move(alternative);
  alternativeLabel = std::move(newAlternativeLabel);
  centerFramesLeft = 2;
  isOpen = true;
  openPending = true;
}

void ConfirmDialog::show(std::string newTitle, std::string newMessage, std::function<void()> confirm,
                         std::string newConfirmLabel) {
  show(std::move(newTitle), std::move(newMessage), std::move(confirm), std::move(newConfirmLabel), nullptr, "");
}

void ConfirmDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!isOpen) return;
  DialogFrame::guarded("ConfirmDialog::draw", [this] { drawBody(); });
}

void ConfirmDialog::drawBody() {
  const char* popupId = popupIdOf(title);
  ModalQueue::openWhenDue(popupId, openPending);
  if (centerFramesLeft > 0 && ImGui::IsPopupOpen(popupId)) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    --centerFramesLeft;
  }
  const float width = DialogFrame::scaled(480.0f);
  const float buttonWidth = DialogFrame::scaled(140.0f);
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
  if (!beginPopupModal(popupId, &isOpen, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) return;
  DialogFrame::dimBackground();
  // Recorded: agents and tests read what the question says.
  recordedWrappedText("##message", ImGui::GetStyleColorVec4(ImGuiCol_Text), message);
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();

  const bool three = onAlternative && !alternativeLabel.empty();
  const float count = three ? 3.0f : 2.0f;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (count * buttonWidth + (count - 1.0f) * spacing)) * 0.5f);
  // Labels are the caller's: ids of their own keep equal labels apart.
  std::function<void()> action;
  bool closed = false;
  ImGui::PushID(0);
  if (RecordedWidgets::button("Cancel", ImVec2(buttonWidth, 0.0f))) closed = true;
  ImGui::PopID();
  if (three) {
    ImGui::SameLine();
    ImGui::PushID(1);
    if (RecordedWidgets::button(alternativeLabel.c_str(), ImVec2(buttonWidth, 0.0f))) {
      closed = true;
      action = onAlternative;
    }
    ImGui::PopID();
  }
  ImGui::SameLine();
  ImGui::PushID(2);
  if (RecordedWidgets::button(confirmLabel.c_str(), ImVec2(buttonWidth, 0.0f))) {
    closed = true;
    action = onConfirm;
  }
  ImGui::PopID();
  // Escape and the close button cleared `isOpen`: close now, since a
  // closed dialog draws nothing more.
  if (closed || !isOpen) {
    isOpen = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  // After closing: the action may show this dialog again.
  if (action) action();
}

}  // namespace Zorvane3D
