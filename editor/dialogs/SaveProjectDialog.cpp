/*
 * Collects a name and a save target in a modal popup and hands both to `onSave`. `show` resets the
 * state, `draw` opens the popup and draws its parts from top to bottom, and the button row checks
 * the name and confirms. A confirm leaves the popup up with `saving` set, which disables the
 * confirm button until the owner clears the flag or shows the dialog anew.
 */
#include "editor/dialogs/SaveProjectDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/Utf8Cut.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {

// Names exactly what the name rule refuses.
constexpr const char* kInvalidName = "Name cannot contain : * \" < > | / \\ or ..";

}  // namespace

SaveProjectDialog::SaveProjectDialog(std::string name) : BaseUI(std::move(name)) {}

void SaveProjectDialog::show(const std::string& name, Target newTarget, std::string newTitle,
                             bool newAllowTargetChoice, std::string newConfirmLabel, std::string newNameLabel) {
  visible = true;
  openPending = true;
  saving = false;
  statusMessage.clear();
  target = newTarget;
  title = newTitle.empty() ? "Save Project As" : std::move(newTitle);
  allowTargetChoice = newAllowTargetChoice;
  confirmLabel = std::move(newConfirmLabel);
  nameLabel = std::move(newNameLabel);
  // Where there is a choice, a signed-out user starts on the local target instead of one that
  // needs a sign-in first.
  if (allowTargetChoice && target == Target::Server && !AuthenticationManager::getInstance().isAuthenticated()) {
    target = Target::Local;
  }
  // One byte is kept for the terminator, so at most 127 bytes of the name are taken.
  const std::string_view kept = utf8Prefix(name, sizeof nameBuffer - 1);
  std::memcpy(nameBuffer, kept.data(), kept.size());
  nameBuffer[kept.size()] = '\0';
  nameFocus.request();
}

void SaveProjectDialog::setOnSave(std::function<void(const std::string&, Target)> callback) {
  onSave = std::move(callback);
}

// ImGui builds the id from "###" onwards, so a new title keeps the same popup. `BaseUI::getName`
// must stay qualified: this class's own `getName` returns the typed name, and the id would change
// with each keystroke.
std::string SaveProjectDialog::popupId() const {
  // Shown as the title; the panel's name keeps the project and shader
  // dialogs' popups apart when their titles are equal.
  return title + "###" + BaseUI::getName();
}

bool SaveProjectDialog::isValidProjectName(const std::string& name) { return FileManager::isValidFolderName(name); }

void SaveProjectDialog::triggerLoginThenSwitchToServer() {
  // The callback also captures `this`, so the weak pointer has to be tested before `target` is
  // touched.
  const std::weak_ptr<const void> living = alive;
  AuthenticationFlowManager::getInstance().checkLogin(
      [this, living] {
        if (!living.expired()) target = Target::Server;
      },
      true);
}

void SaveProjectDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!visible) {
    // Hidden by its owner between frames: no stale modal stays up.
    ModalQueue::close(popupId().c_str());
    return;
  }
  // ImGui reads the window padding when a window begins, so it is pushed before the body begins
  // the popup.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 20.0f));
  DialogFrame::guarded("SaveProjectDialog::draw", [this] { drawBody(); });
  ImGui::PopStyleVar();
}

void SaveProjectDialog::drawBody() {
  // Once per showing: a sign-in dialog opened over this one is not closed
  // again, and this one comes back when it goes.
  const std::string id = popupId();
  // The name takes the keyboard again when the dialog comes back.
  if (ModalQueue::openWhenDue(id.c_str(), openPending)) nameFocus.request();
  bool open = true;
  if (beginPopupModal(id.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    drawTargetSelector();
    drawNameInput();
    if (!statusMessage.empty()) {
      ImGui::Spacing();
      recordedWrappedText("##status", ImVec4(1.0f, 0.3f, 0.3f, 1.0f), statusMessage);
    }
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    drawActionButtons();
    // Cancel, or an owner calling `hide` from `onSave`, has cleared `visible` during this frame.
    // The close must come before `EndPopup` to act on this popup.
    if (!visible) ImGui::CloseCurrentPopup();
    calculateSize();
    ImGui::EndPopup();
  }
  // Escape closes without a callback.
  if (!open) visible = false;
}

void SaveProjectDialog::drawTargetSelector() {
  // Without a choice the target is set to `Server` in every drawn frame, even if `show` was given
  // `Local`.
  if (!allowTargetChoice || !LocalStorage::isFeatureAvailable()) {
    target = Target::Server;
    return;
  }
  const bool signedIn = AuthenticationManager::getInstance().isAuthenticated();
  ImGui::TextUnformatted("Save to:");
  ImGui::SameLine();
  // While signed out a click leaves the target as it is; it changes only when the sign-in
  // succeeds.
  if (RecordedWidgets::radioButton("Server", target == Target::Server)) {
    if (signedIn) {
      target = Target::Server;
    } else {
      triggerLoginThenSwitchToServer();
    }
  }
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Local", target == Target::Local)) target = Target::Local;
  if (!signedIn) ImGui::TextDisabled("%s", "Sign in to save to the cloud.");
}

void SaveProjectDialog::drawNameInput() {
  ImGui::Text("%s", nameLabel.c_str());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(DialogFrame::scaled(250.0f));
  nameFocus.around([this] { inputText("##projectName", nameBuffer, sizeof nameBuffer, nullptr, nullptr, false, 0); });
}

void SaveProjectDialog::drawActionButtons() {
  const float width = DialogFrame::scaled(80.0f);
  // Centres the two buttons: widths of 80 and a spacing of 8 make 168, which starts at 66 in a
  // window of 300.
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (2.0f * width + ImGui::GetStyle().ItemSpacing.x)) * 0.5f);
  bool confirmed = false;
  ImGui::BeginDisabled(nameBuffer[0] == '\0' || saving);
  // The label changes while saving; the id stays.
  const std::string label = (saving ? std::string("Saving...") : confirmLabel) + "###confirm";
  if (DefaultButton::button(label.c_str(), ImVec2(width, 0.0f))) confirmed = true;
  ImGui::EndDisabled();
  ImGui::SameLine();
  // Outside the disabled block, so it can be pressed during a save; it only hides the dialog.
  if (RecordedWidgets::button("Cancel", ImVec2(width, 0.0f))) visible = false;
  if (!confirmed) return;
  const std::string name = nameBuffer;
  // A refused name returns before `saving` is set, so the user can correct it and confirm again.
  if (!isValidProjectName(name)) {
    statusMessage = kInvalidName;
    return;
  }
  // Set before the callback: an owner that fails at once clears it there, and setting it
  // afterwards would leave the button disabled.
  saving = true;
  statusMessage.clear();
  if (onSave) {
    // A copy, so the callback may call `setOnSave` without replacing the function that is running.
    const std::function<void(const std::string&, Target)> action = onSave;
    action(name, target);
  }
}

}  // namespace Zorvane3D
