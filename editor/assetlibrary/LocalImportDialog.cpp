#include "editor/assetlibrary/LocalImportDialog.h"

#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/FileManager.h"

#include <utility>

namespace Zorvane3D {

namespace {

// Numbers the preview textures of every dialog of the process.
int previewCounter = 0;

constexpr const char* kPreviewPrefix = "local_import_preview_";

}  // namespace

LocalImportDialog::LocalImportDialog() : preview(kPreviewPrefix, previewCounter) {}

LocalImportDialog::~LocalImportDialog() = default;

void LocalImportDialog::show(LocalImportConfig newConfig) {
  resetState();
  config = std::move(newConfig);
  openPending = true;
  loadPreference();
}

void LocalImportDialog::resetState() {
  primaryPath.clear();
  primaryData.clear();
  primaryName.clear();
  secondaryPath.clear();
  secondaryData.clear();
  secondaryName.clear();
  useSymlink = false;
  releasePreview();
}

void LocalImportDialog::clearSecondary() {
  secondaryPath.clear();
  secondaryData.clear();
  secondaryName.clear();
  if (config.previewSource == 2) releasePreview();
}

void LocalImportDialog::loadPreference() {
  if (config.preferenceKey.empty()) return;
  std::string stored;
  if (DataPersist::LoadPersistText(config.preferenceKey, stored)) useSymlink = stored == "1";
}

void LocalImportDialog::savePreference() {
  if (!config.preferenceKey.empty()) DataPersist::SavePersistText(config.preferenceKey, useSymlink ? "1" : "0");
}

void LocalImportDialog::browsePrimary() {
  if (config.pickPrimary) config.pickPrimary([this](const FileData& file) { receive(file, true); });
}

void LocalImportDialog::browseSecondary() {
  if (config.pickSecondary) config.pickSecondary([this](const FileData& file) { receive(file, false); });
}

void LocalImportDialog::receive(const FileData& file, bool primary) {
  if (file.name.empty()) return;
  std::string& name = primary ? primaryName : secondaryName;
  std::string& path = primary ? primaryPath : secondaryPath;
  std::vector<std::uint8_t>& data = primary ? primaryData : secondaryData;
  name = file.name;
  path = file.path;
  data = file.data;
  if (config.previewSource != (primary ? 1 : 2)) return;
  // The import goes by path; only the preview reads the file.
  std::vector<std::uint8_t> bytes = data;
  if (bytes.empty() && !path.empty()) FileManager::readBinaryFile(path, bytes);
  if (!bytes.empty()) loadPreviewFromBytes(bytes, name);
}

void LocalImportDialog::loadPreviewFromBytes(const std::vector<std::uint8_t>& bytes, const std::string& fileName) {
  preview.load(bytes, fileName);
}

void LocalImportDialog::releasePreview() { preview.release(); }

void LocalImportDialog::confirm() {
  FileData file;
  file.name = primaryName;
  file.data = primaryData;
  file.path = primaryPath;
  file.thumbnailPath = secondaryPath;
  file.link = useSymlink;
  if (config.onConfirm) {
    const auto action = std::move(config.onConfirm);
    config.onConfirm = nullptr;
    action(file);
  }
  isOpen = false;
  releasePreview();
}

void LocalImportDialog::cancel() {
  if (config.onCancel) {
    const auto action = std::move(config.onCancel);
    config.onCancel = nullptr;
    action();
  }
  openPending = false;
  isOpen = false;
  releasePreview();
}

void LocalImportDialog::draw() {
  if (!openPending && !isOpen) return;
  DialogFrame::guarded("LocalImportDialog::draw", [this] { drawBody(); });
}

void LocalImportDialog::drawBody() {
  if (openPending) isOpen = true;
  ModalQueue::openWhenDue(config.popupId.c_str(), openPending);
  const float previewSide = DialogFrame::scaled(300.0f);
  const float buttonWidth = DialogFrame::scaled(110.0f);
  const float gap = DialogFrame::scaled(6.0f);
  bool open = true;
  if (!BaseUI::beginPopupModal(config.popupId.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    // Displaced by a newer modal: it waits, keeping its state.
    return;
  }
  ImGui::TextUnformatted(config.heading.c_str());
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0.0f, gap));

  if (config.previewSource != 0) {
    preview.draw("##localImportPreview", previewSide);
    ImGui::Dummy(ImVec2(0.0f, gap));
  }

  AssetGridUi::drawFileRow(config.primaryLabel, primaryName);
  if (config.hasSecondary) AssetGridUi::drawFileRow(config.secondaryLabel, secondaryName);

  ImGui::Dummy(ImVec2(0.0f, gap));
  ImGui::TextUnformatted("Import as:");
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Symbolic link", useSymlink)) {
    useSymlink = true;
    savePreference();
  }
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Copy to assets dir", !useSymlink)) {
    useSymlink = false;
    savePreference();
  }
  ImGui::Dummy(ImVec2(0.0f, gap));
  ImGui::Separator();

  const float b = config.hasSecondary ? 1.0f : 0.0f;
  const float row = (b + 3.0f) * buttonWidth + (b + 2.0f) * ImGui::GetStyle().ItemSpacing.x;
  const float available = ImGui::GetContentRegionAvail().x;
  if (available > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (available - row) * 0.5f);
  const ImVec2 button(buttonWidth, 0.0f);
  // The choosers block and deliver within this frame.
  if (RecordedWidgets::button(config.primaryButtonLabel.c_str(), button)) browsePrimary();
  if (config.hasSecondary) {
    ImGui::SameLine();
    if (RecordedWidgets::button(config.secondaryButtonLabel.c_str(), button)) browseSecondary();
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(primaryName.empty() || (primaryPath.empty() && primaryData.empty()));
  const bool import = RecordedWidgets::button("Import", button);
  ImGui::EndDisabled();
  ImGui::SameLine();
  const bool cancelled = RecordedWidgets::button("Cancel", button);
  if (import || cancelled || !open) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (import) {
    confirm();
  } else if (cancelled || !open) {
    // Cancel, the close button or Escape.
    cancel();
  }
}

}  // namespace Zorvane3D
