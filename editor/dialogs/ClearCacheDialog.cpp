#include "editor/dialogs/ClearCacheDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/FileManager.h"

#include <cstdio>
#include <utility>

namespace Zorvane3D {

namespace {
constexpr const char* kClearCachePopupId = "Clear Cache";
}

ClearCacheDialog::ClearCacheDialog(std::string name) : BaseUI(std::move(name)) {}

std::string ClearCacheDialog::formatSize(std::uint64_t bytes) {
  constexpr std::uint64_t kKb = 1024;
  constexpr std::uint64_t kMb = kKb * 1024;
  constexpr std::uint64_t kGb = kMb * 1024;
  char text[32];
  if (bytes >= kGb) {
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / kGb);
  } else if (bytes >= kMb) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMb);
  } else {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / kKb);
  }
  return text;
}

void ClearCacheDialog::show() {
  assetsCacheBytes = FileManager::getDirectorySize(FileManager::getAssetsCachePath("Zorvane3D"));
  savedDataBytes = FileManager::getDirectorySize(DataPersist::getPersistDirectory().string());
  centerFramesLeft = 2;
  clearAssets = false;
  clearSavedData = false;
  isOpen = true;
  openPending = true;
}

void ClearCacheDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!isOpen) return;
  DialogFrame::guarded("ClearCacheDialog::draw", [this] { drawBody(); });
}

void ClearCacheDialog::drawBody() {
  ModalQueue::openWhenDue(kClearCachePopupId, openPending);
  if (centerFramesLeft > 0 && ImGui::IsPopupOpen(kClearCachePopupId)) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    --centerFramesLeft;
  }
  ImGui::SetNextWindowSizeConstraints(ImVec2(DialogFrame::scaled(320.0f), 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  if (!beginPopupModal(kClearCachePopupId, &isOpen, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) return;
  DialogFrame::dimBackground();
  ImGui::TextUnformatted("Select what to clear:");
  ImGui::Spacing();
  RecordedWidgets::checkbox("Assets", &clearAssets);
  ImGui::SameLine();
  ImGui::TextDisabled("%s", formatSize(assetsCacheBytes).c_str());
  RecordedWidgets::checkbox("Saved Data", &clearSavedData);
  ImGui::SameLine();
  ImGui::TextDisabled("%s", formatSize(savedDataBytes).c_str());
  ImGui::Separator();
  if (RecordedWidgets::button("Cancel")) isOpen = false;
  ImGui::SameLine();
  ImGui::BeginDisabled(!clearAssets && !clearSavedData);
  const bool clear = RecordedWidgets::button("Clear");
  ImGui::EndDisabled();
  if (clear) isOpen = false;
  if (!isOpen) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (clear && onClear) {
    const std::function<void(bool, bool)> action = onClear;
    action(clearAssets, clearSavedData);
  }
}

}  // namespace Zorvane3D
