/*
 * Draws a modal popup with the logo, the product name and the version, each centred. show() only
 * sets flags; a later draw() opens the popup through ModalQueue. The popup's close button clears
 * `isOpen`, after which draw() returns at once.
 */
#include "editor/dialogs/AboutDialog.h"

#include "editor/blocks/UIUtils.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "utils/core/AppVersion.h"

#include <string>

#include <utility>

namespace Zorvane3D {

namespace {
constexpr const char* kAboutPopupId = "About";
constexpr const char* kProduct = "Zorvane3D";
}  // namespace

AboutDialog::AboutDialog(std::string name) : BaseUI(std::move(name)) {}

void AboutDialog::show() {
  isOpen = true;
  openPending = true;
  // An auto-sized window knows its size only after its first frame, so a second centring corrects
  // the first.
  centerFramesLeft = 2;
}

void AboutDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!isOpen) return;
  DialogFrame::guarded("AboutDialog::draw", [this] { drawBody(); });
}

void AboutDialog::drawBody() {
  ModalQueue::openWhenDue(kAboutPopupId, openPending);
  logo = UIUtils::loadIconTexture("zorvane_logo.png", logoTexture, "General", 0);
  // Frames spent waiting for the popup to open are not counted.
  if (centerFramesLeft > 0 && ImGui::IsPopupOpen(kAboutPopupId)) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    --centerFramesLeft;
  }
  ImGui::SetNextWindowSizeConstraints(ImVec2(DialogFrame::scaled(360.0f), 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  // EndPopup belongs only to a call that returned true, so this return must skip it.
  if (!beginPopupModal(kAboutPopupId, &isOpen, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) return;
  DialogFrame::dimBackground();
  const float side = DialogFrame::scaled(128.0f);
  if (logo) {
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - side) * 0.5f);
    ImGui::BeginChild("AboutLogo", ImVec2(side, side), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
    ImGui::Image(logo, ImVec2(side, side));
    ImGui::EndChild();
  }
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - ImGui::CalcTextSize(kProduct).x) * 0.5f);
  ImGui::TextUnformatted(kProduct);
  const std::string version = std::string("Version ") + kAppVersion;
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - ImGui::CalcTextSize(version.c_str()).x) * 0.5f);
  ImGui::TextUnformatted(version.c_str());
  // Cleared by the close button during this frame; ImGui's popup is closed before EndPopup.
  if (!isOpen) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

}  // namespace Zorvane3D
