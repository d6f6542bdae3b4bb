/*
 * Drives a modal that takes a file from the desktop to the owner's callback. show() stores the
 * configuration and marks an opening as pending, and draw(), called every frame, turns that into a
 * popup. A browse button hands receive() to the owner's picker. receive() keeps the file and fills
 * the refusal and note strings, which the next lines drawn show and which decide whether Import is
 * enabled. The popup ends through confirm() or cancel(), which take the owner's callback out of
 * the configuration, run it and release the preview.
 */
#include "editor/assetlibrary/LocalImportDialog.h"

#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/assets/LocalModelImport.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/storage/ChosenFileCheck.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/LocalStorage.h"

#include <utility>

namespace Zorvane3D {

namespace {

// Numbers the preview textures of every dialog of the process.
int previewCounter = 0;

// Joined with the running counter, this gives texture names such as local_import_preview_1. Two
// open dialogs share the numbering, so their textures do not collide.
constexpr const char* kPreviewPrefix = "local_import_preview_";

}  // namespace

LocalImportDialog::LocalImportDialog() : preview(kPreviewPrefix, previewCounter) {}

LocalImportDialog::~LocalImportDialog() = default;

std::string LocalImportDialog::titleFor(const std::string& typeName) { return "Import local " + typeName; }

std::string LocalImportDialog::windowName(const LocalImportConfig& config) {
  return config.title + "###" + config.popupId;
}

void LocalImportDialog::show(LocalImportConfig newConfig) {
  // The order matters: the reset turns useSymlink off, and loadPreference() may turn it on again,
  // but only once the new configuration has supplied the key.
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
  primaryRefusal.clear();
  secondaryRefusal.clear();
  primaryNote.clear();
  previewNote.clear();
  useSymlink = false;
  releasePreview();
}

void LocalImportDialog::clearSecondary() {
  secondaryPath.clear();
  secondaryData.clear();
  secondaryName.clear();
  secondaryRefusal.clear();
  // With previewSource 1 the preview shows the primary file, so it stays when the secondary one is
  // cleared.
  if (config.previewSource == 2) releasePreview();
}

void LocalImportDialog::loadPreference() {
  if (config.preferenceKey.empty()) return;
  std::string stored;
  // Only a stored "1" selects linking. When nothing can be loaded, the value from resetState()
  // stands, which is copying.
  if (DataPersist::LoadPersistText(config.preferenceKey, stored)) useSymlink = stored == "1";
}

void LocalImportDialog::savePreference() {
  if (!config.preferenceKey.empty()) DataPersist::SavePersistText(config.preferenceKey, useSymlink ? "1" : "0");
}

void LocalImportDialog::browsePrimary() {
  // The receiver captures this dialog by pointer, so the dialog must stay alive until the picker
  // has delivered.
  if (config.pickPrimary) config.pickPrimary([this](const FileData& file) { receive(file, true); });
}

void LocalImportDialog::browseSecondary() {
  if (config.pickSecondary) config.pickSecondary([this](const FileData& file) { receive(file, false); });
}

void LocalImportDialog::receive(const FileData& file, bool primary) {
  // A delivery without a name changes nothing, so the earlier choice and its remarks stay.
  if (file.name.empty()) return;
  (primary ? primaryName : secondaryName) = file.name;
  (primary ? primaryPath : secondaryPath) = file.path;
  const std::vector<std::uint8_t>& data = (primary ? primaryData : secondaryData) = file.data;
  if (config.previewSource == (primary ? 1 : 2)) {
    checkPreviewed(primary);
    return;
  }
  // The import goes by path: only the owner's check (a model's) reads the
  // file here, once its size passed.
  std::string& refusal = primary ? primaryRefusal : secondaryRefusal;
  // The size comes from the bytes when there are some, otherwise from the file at the path. This
  // assignment also wipes the refusal of the file chosen before.
  refusal = data.empty() ? ChosenFileCheck::fileSizeRefusal(file.path) : ChosenFileCheck::sizeRefusal(data.size());
  if (!primary) return;
  primaryNote.clear();
  // The owner's check is skipped for a file already refused for its size, so its refusal can only
  // replace an empty one.
  if (refusal.empty() && config.checkPrimary) {
    LocalImportConfig::Remarks remarks = config.checkPrimary(file);
    refusal = std::move(remarks.refusal);
    primaryNote = std::move(remarks.note);
  }
}

LocalImportConfig::Remarks LocalImportDialog::modelRemarks(const FileData& file) {
  // Bytes without a file are judged when they are imported.
  if (file.path.empty()) return {};
  LocalModelImport::Inspection inspection = LocalModelImport::inspect(file.path);
  return {std::move(inspection.refusal), std::move(inspection.note)};
}

LocalImportConfig::Remarks LocalImportDialog::videoRemarks(const FileData& file) {
  return {ChosenFileCheck::videoRefusal(file.path, file.data), {}};
}

// Judges the file shown as the preview, taking its bytes before its path. There are three
// outcomes: picture bytes are previewed, a refusal blocks the import, and neither of them leaves
// the file importable with only a note.
void LocalImportDialog::checkPreviewed(bool primary) {
  const std::vector<std::uint8_t>& data = primary ? primaryData : secondaryData;
  const std::string& path = primary ? primaryPath : secondaryPath;
  // A picture of the asset is imported even when too large to preview; a
  // thumbnail must be drawn.
  const auto use = primary ? ChosenFileCheck::Use::Asset : ChosenFileCheck::Use::Thumbnail;
  ChosenFileCheck::Picture picture;
  if (!data.empty()) {
    picture = ChosenFileCheck::checkPicture(data, use);
  } else if (!path.empty()) {
    picture = ChosenFileCheck::readPicture(path, use);
  }
  // The earlier file's picture would stand for this one.
  releasePreview();
  previewNote.clear();
  (primary ? primaryRefusal : secondaryRefusal) = picture.refusal;
  if (!picture.bytes.empty()) {
    loadPreviewFromBytes(picture.bytes, primary ? primaryName : secondaryName);
  } else if (picture.refusal.empty() && (!data.empty() || !path.empty())) {
    // Shifting right by 20 turns bytes into whole megabytes: 67108864 would read as 64 MB.
    previewNote = "Not previewed: over " + std::to_string(LocalStorage::kMaxDisplayBytes >> 20) + " MB";
  }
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
    // The callback is moved to a local so that it survives even if it calls show() and replaces
    // the configuration. A moved-from std::function has an unspecified state, so the member is
    // then emptied explicitly, and a second confirm() runs nothing.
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
  // Cancelling may come before the popup was ever drawn, so the pending opening is dropped too.
  openPending = false;
  isOpen = false;
  releasePreview();
}

void LocalImportDialog::draw() {
  if (!openPending && !isOpen) return;
  DialogFrame::guarded("LocalImportDialog::draw", [this] { drawBody(); });
}

void LocalImportDialog::drawBody() {
  // Set before the popup is requested, so draw() keeps coming here once openPending has fallen.
  if (openPending) isOpen = true;
  const std::string window = windowName(config);
  ModalQueue::openWhenDue(window.c_str(), openPending);
  const float previewSide = DialogFrame::scaled(300.0f);
  const float buttonWidth = DialogFrame::scaled(110.0f);
  const float gap = DialogFrame::scaled(6.0f);
  bool open = true;
  if (!BaseUI::beginPopupModal(window.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    // Displaced by a newer modal: it waits, keeping its state.
    return;
  }
  if (config.previewSource != 0) {
    preview.draw("##localImportPreview", previewSide);
    ImGui::Dummy(ImVec2(0.0f, gap));
  }

  // Reasons wrap within the button row, so a long one does not widen the dialog.
  const float b = config.hasSecondary ? 1.0f : 0.0f;
  // Three buttons and two gaps, or four and three with a secondary file. At a button width of 110
  // and a spacing of 8 that is 346 or 464.
  const float row = (b + 3.0f) * buttonWidth + (b + 2.0f) * ImGui::GetStyle().ItemSpacing.x;
  using Remark = AssetGridUi::Remark;
  AssetGridUi::drawFileRow(config.primaryLabel, primaryName);
  AssetGridUi::drawFileRemark(primaryRefusal, Remark::Refusal, row);
  AssetGridUi::drawFileRemark(primaryNote, Remark::Note, row);
  if (config.previewSource == 1) AssetGridUi::drawFileRemark(previewNote, Remark::Note, row);
  if (config.hasSecondary) {
    AssetGridUi::drawFileRow(config.secondaryLabel, secondaryName);
    AssetGridUi::drawFileRemark(secondaryRefusal, Remark::Refusal, row);
  }

  ImGui::Dummy(ImVec2(0.0f, gap));
  ImGui::TextUnformatted("Import as:");
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Symbolic link", useSymlink)) {
    useSymlink = true;
    // Saved at the click, so the choice is remembered even if this import is cancelled.
    savePreference();
  }
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Copy to assets dir", !useSymlink)) {
    useSymlink = false;
    savePreference();
  }
  ImGui::Dummy(ImVec2(0.0f, gap));
  ImGui::Separator();

  const float available = ImGui::GetContentRegionAvail().x;
  // Centres the buttons: with 446 available and a row of 346 they move right by 50. When the row
  // does not fit, they start at the left edge.
  if (available > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (available - row) * 0.5f);
  const ImVec2 button(buttonWidth, 0.0f);
  // The choosers block and deliver within this frame.
  if (RecordedWidgets::button(config.primaryButtonLabel.c_str(), button)) browsePrimary();
  if (config.hasSecondary) {
    ImGui::SameLine();
    if (RecordedWidgets::button(config.secondaryButtonLabel.c_str(), button)) browseSecondary();
  }
  ImGui::SameLine();
  // Import needs a name plus a path or bytes. A missing secondary file does not block it, but a
  // refused one does, while notes never do.
  ImGui::BeginDisabled(primaryName.empty() || (primaryPath.empty() && primaryData.empty()) ||
                       !primaryRefusal.empty() || !secondaryRefusal.empty());
  const bool import = RecordedWidgets::button("Import", button);
  ImGui::EndDisabled();
  ImGui::SameLine();
  const bool cancelled = RecordedWidgets::button("Cancel", button);
  // ImGui closes the current popup only between its begin and end calls. The owner's callbacks
  // wait until after EndPopup(), so they run outside this popup's window.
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
