/*
 * Asks for a name in a modal popup and passes it to the engine on "OK". show() empties the field
 * and leaves a request that draw() turns into an open popup. The popup is closed and ended before
 * the engine and the follow-up action are called.
 */
#include "editor/dialogs/AddLevelDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"

#include <utility>

namespace Zorvane3D {

namespace {
constexpr const char* kAddLevelPopupId = "Add Level";
}

AddLevelDialog::AddLevelDialog(std::string name) : BaseUI(std::move(name)) {}

void AddLevelDialog::show() {
  isOpen = true;
  openPending = true;
  levelName[0] = '\0';
  nameFocus.request();
}

void AddLevelDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!isOpen) return;
  // Pushed and popped outside the body, so the pair matches whichever early return the body takes.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 20.0f));
  DialogFrame::guarded("AddLevelDialog::draw", [this] { drawBody(); });
  ImGui::PopStyleVar();
}

void AddLevelDialog::drawBody() {
  // Focus is requested again here because the popup may open later than show() was called.
  if (ModalQueue::openWhenDue(kAddLevelPopupId, openPending)) nameFocus.request();
  bool keepOpen = true;
  if (!beginPopupModal(kAddLevelPopupId, &keepOpen, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted("Level name");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200.0f);
  nameFocus.around([this] { inputText("##levelName", levelName, sizeof levelName, nullptr, nullptr, false, 0); });
  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 160.0f) * 0.5f);
  bool added = false;
  if (DefaultButton::button("OK", ImVec2(80.0f, 0.0f))) added = true;
  ImGui::SameLine();
  if (RecordedWidgets::button("Cancel", ImVec2(80.0f, 0.0f))) keepOpen = false;
  calculateSize();
  if (added || !keepOpen) {
    isOpen = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  if (!added) return;
  // The name as typed: the engine ignores an empty or known one.
  addedLevel.clear();
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
    const std::string name = levelName;
    // Checked before addEditorLevel; afterwards a new name would count as known and `addedLevel`
    // would stay empty.
    if (!name.empty() && !engine->isLevelExists(name)) addedLevel = name;
    engine->addEditorLevel(name);
  }
  if (onAddLevel) {
    // Runs a copy, so the action may replace `onAddLevel` while it runs.
    const std::function<void()> action = onAddLevel;
    action();
  }
}

}  // namespace Zorvane3D
