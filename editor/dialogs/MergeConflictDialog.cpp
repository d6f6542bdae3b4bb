/*
 * Puts one question about all listed conflicts to the user and passes the answer on exactly once.
 * show() only stores the list, the callback and some flags, so the popup itself appears when
 * drawBody() next runs in a frame. A pressed button is remembered until the popup has ended and
 * then goes through choose(), which resets the state before it calls out. The flag `visible`
 * decides in each draw whether the popup is laid out or closed.
 */
#include "editor/dialogs/MergeConflictDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"

#include <algorithm>
#include <utility>

namespace Zorvane3D {

namespace {
// Title and popup id in one: opening, closing, the open check and the begin call must all use the
// same string.
constexpr const char* kMergeConflictPopupId = "Merge conflict";
}  // namespace

MergeConflictDialog::MergeConflictDialog(std::string name) : BaseUI(std::move(name)) {}

void MergeConflictDialog::show(std::vector<std::string> newConflicts, std::function<void(XmlMerge::Winner)> choose) {
  conflicts = std::move(newConflicts);
  onChoose = std::move(choose);
  // The first frame of an auto-sized window has no measured size to centre by, so the position is
  // set in two frames. Afterwards the user may move it.
  centerFramesLeft = 2;
  visible = true;
  openPending = true;
}

void MergeConflictDialog::choose(XmlMerge::Winner winner) {
  visible = false;
  const ImGuiContext* context = ImGui::GetCurrentContext();
  // Outside a frame the popup is left alone; the next drawBody() closes it because `visible` is
  // already false.
  if (context && context->WithinFrameScope) ModalQueue::close(kMergeConflictPopupId);
  // The callback is taken out and the list emptied before the call, so a show() made inside the
  // callback keeps its new list and callback.
  const std::function<void(XmlMerge::Winner)> action = std::exchange(onChoose, nullptr);
  conflicts.clear();
  if (action) action(winner);
}

void MergeConflictDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("MergeConflictDialog::draw", [this] { drawBody(); });
}

void MergeConflictDialog::drawBody() {
  if (!visible) {
    // Answered outside a frame: no stale modal stays up.
    ModalQueue::close(kMergeConflictPopupId);
    return;
  }
  ModalQueue::openWhenDue(kMergeConflictPopupId, openPending);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (centerFramesLeft > 0 && ImGui::IsPopupOpen(kMergeConflictPopupId)) {
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    --centerFramesLeft;
  }
  const float wrapWidth = DialogFrame::scaled(420.0f);
  ImGui::SetNextWindowSizeConstraints(ImVec2(wrapWidth, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  if (!beginPopupModal(kMergeConflictPopupId, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) return;
  DialogFrame::dimBackground();
  // The wrap position counts from the window's left edge, so the cursor's offset is added to get
  // the full wrapWidth.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrapWidth);
  ImGui::TextWrapped("%s",
                     "Your recent edits and the assistant's changes touch the same things. Choose which to keep "
                     "\xE2\x80\x94 this applies to all conflicts below.");
  ImGui::Separator();
  ImGui::PopTextWrapPos();
  // A long list scrolls in a region of its own, at most half the window
  // high, so the answers below it always show.
  const float textWidth = wrapWidth - ImGui::GetTreeNodeToLabelSpacing();
  float listHeight = 0.0f;
  // Measured at the width left beside the bullet, so the sum matches the wrapped lines drawn
  // below. In a display 1080 high, a list of 300 keeps its height and one of 840 is cut to 540.
  for (const std::string& conflict : conflicts) {
    listHeight += ImGui::CalcTextSize(conflict.c_str(), nullptr, false, textWidth).y + ImGui::GetStyle().ItemSpacing.y;
  }
  ImGui::BeginChild("##conflicts", ImVec2(wrapWidth, std::min(listHeight, 0.5f * display.y)));
  // BulletText never wraps: a bullet, then the sentence wrapped like the rest.
  for (const std::string& conflict : conflicts) {
    ImGui::Bullet();
    // Passed through "%s" so that a percent sign in a conflict is printed, not read as a format.
    ImGui::TextWrapped("%s", conflict.c_str());
  }
  ImGui::EndChild();
  ImGui::Separator();
  XmlMerge::Winner chosen = XmlMerge::Winner::None;
  if (RecordedWidgets::button("Keep the assistant's changes")) chosen = XmlMerge::Winner::Assistant;
  ImGui::SameLine();
  if (RecordedWidgets::button("Keep my changes")) chosen = XmlMerge::Winner::User;
  ImGui::SameLine();
  if (RecordedWidgets::button("Cancel")) chosen = XmlMerge::Winner::Cancel;
  ImGui::EndPopup();
  // After the popup ends: the callback may show the dialog again.
  if (chosen != XmlMerge::Winner::None) choose(chosen);
}

}  // namespace Zorvane3D
