#include "editor/dialogs/CodeEditorPopup.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"

#include <OgreRenderWindow.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kCodeEditorPopupId = "Edit Code";
constexpr std::size_t kMinimumBuffer = 65536;
constexpr std::size_t kRoomToType = 4096;

}  // namespace

CodeEditorPopup::CodeEditorPopup(std::string name) : BaseUI(std::move(name)) {}

void CodeEditorPopup::show(std::string newTitle, const std::string& code,
                           std::function<void(const std::string&)> save) {
  title = std::move(newTitle);
  onSave = std::move(save);
  codeBuffer.assign(std::max(code.size() + kRoomToType, kMinimumBuffer), '\0');
  std::memcpy(codeBuffer.data(), code.data(), code.size());
  isOpen = true;
  openPending = true;
  codeFocus.request();
}

void CodeEditorPopup::draw(const Ogre::RenderTargetViewportEvent&) {
  DialogFrame::guarded("CodeEditorPopup::draw", [this] { drawBody(); });
}

void CodeEditorPopup::drawBody() {
  syncMcpGameXmlLoadedListener(isOpen, [this] { isOpen = false; });
  if (!isOpen) {
    // Closed from outside its drawing (a new game document): no stale modal.
    ModalQueue::close(kCodeEditorPopupId);
    return;
  }
  if (ModalQueue::openWhenDue(kCodeEditorPopupId, openPending)) codeFocus.request();
  ImVec2 area = ImGui::GetIO().DisplaySize;
  if (Ogre::RenderWindow* window = getWindow()) {
    area = ImVec2(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()));
  }
  ImGui::SetNextWindowSize(isMobileMode() ? area : ImVec2(0.5f * area.x, 0.6f * area.y), ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImVec2(area.x * 0.5f, area.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  if (!beginPopupModal(kCodeEditorPopupId, &isOpen, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse)) return;
  ImGui::TextUnformatted(title.c_str());
  ImGui::Separator();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 box(-FLT_MIN, ImGui::GetContentRegionAvail().y - (ImGui::GetFrameHeightWithSpacing() + style.ItemSpacing.y));
  // Grows with the text, typed, pasted or written by the on-screen keyboard.
  codeFocus.around(
      [&] { inputTextMultiline("##CodeEditor", codeBuffer, box, nullptr, ImGuiInputTextFlags_AllowTabInput); });
  ImGui::Separator();
  const bool save = RecordedWidgets::button("Save");
  ImGui::SameLine();
  if (RecordedWidgets::button("Cancel") || save) isOpen = false;
  if (!isOpen) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (save && onSave) {
    const std::function<void(const std::string&)> action = onSave;
    action(std::string(codeBuffer.data()));
  }
}

}  // namespace Zorvane3D
