#include "editor/dialogs/ErrorDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"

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
  ImVec2 windowSize(350.0f, 100.0f);
  if (isMobileMode()) windowSize = display.x > display.y ? ImVec2(350.0f, display.y) : ImVec2(0.9f * display.x, 100.0f);
  ImGui::SetNextWindowSize(windowSize, ImGuiCond_Always);
  ModalQueue::openWhenDue(kErrorPopupId, openPending);
  if (centerFramesLeft > 0 && ImGui::IsPopupOpen(kErrorPopupId)) {
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f - windowSize.x * 0.5f, display.y * 0.5f - windowSize.y * 0.5f),
                            ImGuiCond_Always);
    --centerFramesLeft;
  }
  if (!beginPopupModal(kErrorPopupId, &isOpen, ImGuiWindowFlags_NoResize)) return;
  ImGui::TextUnformatted(message.c_str());
  ImGui::Separator();
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - ImGui::CalcTextSize("Close").x) * 0.5f);
  if (RecordedWidgets::button("Close")) isOpen = false;
  if (!isOpen) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace Zorvane3D
