/*
 * Draws a small modal that edits one whole number and hands it over on OK. `open` stores the
 * callback and raises requests for the popup and the keyboard; the next `draw` runs `drawBody`
 * inside an error guard, which turns them into an open popup. Cancel, Escape and the close button
 * end in `dismiss`, while OK takes the callback out of the member and calls it as the last step of
 * `drawBody`.
 */
#include "editor/dialogs/MultiCopyDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"

#include <algorithm>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kPopupId = "Smart Copy";
constexpr int kDefaultCount = 5;

// Applied both when the field reports an edit and when OK passes the number on, so a value the
// field has not yet corrected still leaves in range: 0 gives 1, 150 gives 99.
int clampedCount(int count) { return std::clamp(count, 1, 99); }

}  // namespace

MultiCopyDialog::MultiCopyDialog(std::string name) : BaseUI(std::move(name)) {}

void MultiCopyDialog::open(std::function<void(int)> onCount) {
  callback = std::move(onCount);
  copyCount = kDefaultCount;
  isOpen = true;
  openRequested = true;
  countFocus.request();
}

void MultiCopyDialog::dismiss() {
  callback = nullptr;
  isOpen = false;
}

void MultiCopyDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!isOpen) return;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(DialogFrame::scaled(15.0f), DialogFrame::scaled(20.0f)));
  // Width fixed, height fitted to the contents.
  ImGui::SetNextWindowSize(ImVec2(DialogFrame::scaled(320.0f), 0.0f), ImGuiCond_Always);
  DialogFrame::guarded("MultiCopyDialog::draw", [this] { drawBody(); });
  ImGui::PopStyleVar();
}

void MultiCopyDialog::drawBody() {
  if (ModalQueue::openWhenDue(kPopupId, openRequested)) countFocus.request();
  bool keepOpen = true;
  const bool shown = beginPopupModal(kPopupId, &keepOpen, ImGuiWindowFlags_NoResize);
  if (!keepOpen) {
    dismiss();
    // Escape leaves the popup up for this frame; the close button has already closed it.
    if (shown) {
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    return;
  }
  if (!shown) return;
  ImGui::TextUnformatted("Number of copies");
  ImGui::SetNextItemWidth(-FLT_MIN);
  countFocus.around([this] { inputInt("##copyAmount", &copyCount, [this] { copyCount = clampedCount(copyCount); }); });
  ImGui::Dummy(ImVec2(0.0f, DialogFrame::scaled(12.0f)));
  const float buttonWidth = DialogFrame::scaled(80.0f);
  // Centres the button row: two buttons of 80 plus 10 for the gap make 170, so at scale 1 the row
  // starts at (320 - 170) / 2 = 75.
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - DialogFrame::scaled(170.0f)) * 0.5f);
  std::function<void(int)> confirmed;
  if (DefaultButton::button("OK", ImVec2(buttonWidth, 0.0f))) {
    // Emptying the member before the call keeps a callback set by a nested `open` from being
    // overwritten afterwards.
    confirmed = std::exchange(callback, nullptr);
    isOpen = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (RecordedWidgets::button("Cancel", ImVec2(buttonWidth, 0.0f))) {
    dismiss();
    ImGui::CloseCurrentPopup();
  }
  calculateSize();
  ImGui::EndPopup();
  // After the popup ends: the callback may open the dialog again.
  if (confirmed) confirmed(clampedCount(copyCount));
}

}  // namespace Zorvane3D
