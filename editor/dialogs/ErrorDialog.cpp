/*
 * Shows an error message in a modal popup. show() only stores the text and sets flags; the next
 * draw() opens the popup through the modal queue, centres it and wraps the text. isOpen is the
 * state they share: the title bar and the Close button clear it, and draw() then does nothing
 * until show() is called again.
 */
#include "editor/dialogs/ErrorDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"

#include <cfloat>
#include <utility>

namespace Zorvane3D {

namespace {
constexpr const char* kErrorPopupId = "Error";
}

ErrorDialog::ErrorDialog(std::string name) : BaseUI(std::move(name)) {}

void ErrorDialog::show(std::string newMessage) {
  message = std::move(newMessage);
  isOpen = true;
  openPending = true;
  centerFramesLeft = 2;
}

void ErrorDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!isOpen) return;
  DialogFrame::guarded("ErrorDialog::draw", [this] { drawBody(); });
}

void ErrorDialog::drawBody() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImVec2 least(350.0f, 100.0f);
  if (isMobileMode()) least = display.x > display.y ? ImVec2(350.0f, display.y) : ImVec2(0.9f * display.x, 100.0f);
  // A fixed width and at least the usual height; a longer message is
  // wrapped and the dialog grows to show all of it.
  ImGui::SetNextWindowSizeConstraints(least, ImVec2(least.x, FLT_MAX));
  ModalQueue::openWhenDue(kErrorPopupId, openPending);
  // Centred for two frames because an auto-resizing window knows its content's size only once it
  // has been drawn. The count waits while the queue holds the popup back.
  if (centerFramesLeft > 0 && ImGui::IsPopupOpen(kErrorPopupId)) {
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    --centerFramesLeft;
  }
  if (!beginPopupModal(kErrorPopupId, &isOpen, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) return;
  recordedWrappedText("##message", ImGui::GetStyleColorVec4(ImGuiCol_Text), message);
  ImGui::Separator();
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - ImGui::CalcTextSize("Close").x) * 0.5f);
  if (RecordedWidgets::button("Close")) isOpen = false;
  if (!isOpen) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace Zorvane3D
