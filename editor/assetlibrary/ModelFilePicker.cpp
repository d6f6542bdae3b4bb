/*
 * Lets the user choose a 3D model for an attribute, import one from disk or upload one with a
 * thumbnail. Selecting a model writes the value and, for an object without its own scale, leaves a
 * callback that scales it after loading. The upload is a small state machine: uploadAsset sets a
 * pending flag, drawUploadModal opens and draws the modal on later frames, the two browse methods
 * fill the upload members, and runServerUpload sends them. Those members are shared by all these
 * steps and are cleared each time the modal is opened.
 */
#include "editor/assetlibrary/ModelFilePicker.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/assetlibrary/LocalImportDialog.h"
#include "editor/attributes/AttributeContext.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/ChosenFileCheck.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/ZrvAssetFormats.h"

#include <pugixml.hpp>

#include <cstring>
#include <utility>

namespace Zorvane3D {

namespace {

// Opening and drawing the popup must use the same id, since ImGui matches them by it. The leading
// "##" hides the id from the title, so the modal draws its heading as text.
constexpr const char* kUploadPopupId = "##ModelServerUpload";
constexpr float kPreviewSide = 300.0f;
constexpr float kButtonWidth = 110.0f;
constexpr float kGap = 8.0f;

// Numbers the upload modal's thumbnail previews of the process.
int thumbPreviewCounter = 0;

const std::vector<std::string>& imageFilters() {
  static const std::vector<std::string> patterns{"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.tga"};
  return patterns;
}

// An object keeps its scale when any scale attribute it has is not "1".
bool hasOwnScale(const pugi::xml_node& command) {
  for (const char* axis : {"scaleX", "scaleY", "scaleZ"}) {
    const pugi::xml_attribute scale = command.attribute(axis);
    // Compares text, not numbers: with scaleX="1" and scaleY="1.0" the loop passes scaleX and
    // returns true at scaleY. A missing attribute does not count as a scale.
    if (scale && std::strcmp(scale.value(), "1") != 0) return true;
  }
  return false;
}

}  // namespace

ModelFilePicker::ModelFilePicker() : thumbPreview("model_picker_thumb_preview_", thumbPreviewCounter) {}

const AssetPickerConfig& ModelFilePicker::getConfig() const {
  static const AssetPickerConfig config = [] {
    AssetPickerConfig made;
    made.assetKey = "models";
    made.typeName = "Model";
    made.listAction = "getModels";
    made.uploadAction = "uploadModel";
    made.listKey = "models";
    made.userListKey = "my_models";
    made.uploadField = "modelData";
    made.idPrefix = "ModelFilePicker";
    made.tabBarId = "ModelFilePickerTabs";
    made.publicTableId = "GlobalModelsTable";
    made.userTableId = "MyModelsTable";
    made.searchInputId = "##ModelSearch";
    made.contentId = "##modelContent";
    made.thumbPrefix = "model_thumb_";
    made.searchHint = "Search models...";
    made.maxLabelLength = 14;
    made.extensions = ZrvAssetFormats::modelExtensions();
    made.modelFiles = true;
    return made;
  }();
  return config;
}

void ModelFilePicker::openFileDialog(std::function<void(const FileData&)> onFile) {
  FileDialogUtils::openModelFile(onFile);
}

void ModelFilePicker::openLocalImportDialog(std::function<void(const FileData&)> onFile) {
  LocalImportConfig config;
  config.title = LocalImportDialog::titleFor(getConfig().typeName);
  config.popupId = "ModelLocalImportModal";
  config.primaryLabel = "Model";
  config.primaryButtonLabel = "Choose Model";
  config.pickPrimary = [this](const LocalImportConfig::Receiver& receiver) {
    FileDialogUtils::openAnyFile("Select 3D Model", extensionPatterns(), "3D Model files", receiver);
  };
  config.hasSecondary = true;
  config.secondaryLabel = "Image";
  config.secondaryButtonLabel = "Choose Image";
  config.pickSecondary = [](const LocalImportConfig::Receiver& receiver) {
    FileDialogUtils::openAnyFile("Select Thumbnail Image", imageFilters(), "Image files", receiver);
  };
  config.previewSource = 2;
  config.checkPrimary = LocalImportDialog::modelRemarks;
  config.preferenceKey = "modelImportSymlink";
  config.onCancel = [onFile] {
    if (onFile) onFile(FileData{});
  };
  config.onConfirm = std::move(onFile);
  getImportDialog().show(std::move(config));
}

void ModelFilePicker::onItemSelected(const std::string& name, pugi::xml_node& command,
                                     const pugi::xml_node& schemaAttribute, const std::string& value) {
  // Asked before the value is written; an object with its own scale gets no callback, so loading
  // the new model leaves its size alone.
  if (hasOwnScale(command)) {
    setValueAndUpdateLua("string", name, command, value, schemaAttribute, nullptr);
    return;
  }
  // Runs once the new model has loaded, when the picker or the element may
  // be gone and the document renumbered.
  auto scale = [this, alive = lifeToken(), element = ZrvElementRef(ZrvSourceFiles::getInstance(), command)] {
    // The life token has to be tested first: context is a member of the picker, and reading it
    // after the picker is destroyed would touch freed memory.
    if (alive.expired() || !context || !context->engine) return;
    const pugi::xml_node found = element.resolve();
    if (!found) return;
    // The id is read only now, from the element found again, because one remembered at selection
    // could name another element after renumbering. A missing id gives 0.
    applyAutoScale(*context->engine, found.attribute("id").as_int(0));
  };
  setValueAndUpdateLua("string", name, command, value, schemaAttribute, std::move(scale));
}

void ModelFilePicker::uploadAsset() {
  if (catalog()->uploading || !context || !context->engine) return;
  openUploadModal();
}

// Only sets the flag; drawUploadModal opens the popup when it next runs. Resetting first keeps the
// files of an earlier upload out of the new one.
void ModelFilePicker::openUploadModal() {
  resetUploadState();
  uploadOpenPending = true;
}

void ModelFilePicker::resetUploadState() {
  uploadModelPath.clear();
  uploadModelData.clear();
  uploadModelName.clear();
  uploadThumbPath.clear();
  uploadThumbData.clear();
  uploadThumbName.clear();
  uploadThumbRefusal.clear();
  thumbPreview.release();
}

void ModelFilePicker::browseForModel() {
  FileDialogUtils::openAnyFile("Select 3D Model", extensionPatterns(), "3D Model files",
                               [this](const FileData& file) {
                                 if (file.path.empty()) return;
                                 uploadModelPath = file.path;
                                 uploadModelName = file.name;
                                 // runServerUpload skips reading while it holds bytes, so bytes
                                 // left from an earlier choice would be sent under the new name.
                                 uploadModelData.clear();
                               });
}

void ModelFilePicker::browseForThumb() {
  FileDialogUtils::openAnyFile("Select Thumbnail Image", imageFilters(), "Image files", [this](const FileData& file) {
    if (file.path.empty()) return;
    uploadThumbPath = file.path;
    uploadThumbName = file.name;
    // Read only as far as its checks go; the earlier thumbnail goes in any case.
    ChosenFileCheck::Picture picture = ChosenFileCheck::readPicture(file.path, ChosenFileCheck::Use::Thumbnail);
    // A refused picture replaces the earlier one too: its name stays on show, its refusal keeps
    // "Upload" disabled, and the old preview is released. Cancelling the chooser returned above
    // and changed nothing.
    uploadThumbRefusal = std::move(picture.refusal);
    uploadThumbData = std::move(picture.bytes);
    thumbPreview.release();
    if (!uploadThumbData.empty()) thumbPreview.load(uploadThumbData, uploadThumbName);
  });
}

void ModelFilePicker::runServerUpload() {
  if (uploadModelData.empty()) {
    if (uploadModelPath.empty()) return;
    if (!FileManager::readBinaryFile(uploadModelPath, uploadModelData)) {
      // Drops whatever a failed read left behind, so that it cannot pass for a complete model on a
      // later call.
      uploadModelData.clear();
      catalog()->lastMessage = "Failed to read model file";
      return;
    }
    if (uploadModelData.empty()) return;
  }
  // The thumbnail is optional: without one, its bytes and name go along empty.
  if (!uploadModelName.empty()) uploadToServer(uploadModelName, uploadModelData, uploadThumbData, uploadThumbName);
}

void ModelFilePicker::closeUploadModal() {
  uploadOpenPending = false;
  uploadOpen = false;
  thumbPreview.release();
}

void ModelFilePicker::drawCustomOverlays() {
  getImportDialog().draw();
  drawUploadModal();
}

// uploadOpen means the modal is wanted, not that it is visible. It stays true through frames in
// which the popup is not drawn, and only closeUploadModal clears it.
void ModelFilePicker::drawUploadModal() {
  if (uploadOpenPending) {
    uploadOpen = true;
  } else if (!uploadOpen) {
    return;
  }
  // Displaced by a newer modal (the error said over a file chooser), it
  // opens again, as it was, once that modal is gone.
  ModalQueue::openWhenDue(kUploadPopupId, uploadOpenPending);
  const float buttonWidth = scaledSize(kButtonWidth);
  const float gap = scaledSize(kGap);
  bool open = true;
  if (BaseUI::beginPopupModal(kUploadPopupId, &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextUnformatted("Upload Model");
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, gap));
    thumbPreview.draw("##modelUploadPreview", scaledSize(kPreviewSide));
    ImGui::Dummy(ImVec2(0.0f, gap));
    AssetGridUi::drawFileRow("Model", uploadModelName);
    AssetGridUi::drawFileRow("Image", uploadThumbName);
    AssetGridUi::drawFileRemark(uploadThumbRefusal, AssetGridUi::Remark::Refusal, scaledSize(kPreviewSide));
    ImGui::Dummy(ImVec2(0.0f, gap));
    ImGui::Separator();
    const float row = 4.0f * buttonWidth + 3.0f * ImGui::GetStyle().ItemSpacing.x;
    const float available = ImGui::GetContentRegionAvail().x;
    // Centres the four buttons and the three gaps between them. With buttons of 110 and a spacing
    // of 8 the row is 464 wide, so 500 available shifts it by 18; a narrower window leaves it at
    // the left edge.
    if (available > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (available - row) * 0.5f);
    const ImVec2 button(buttonWidth, 0.0f);
    // The choosers block and deliver within this frame.
    if (RecordedWidgets::button("Choose Model", button)) browseForModel();
    ImGui::SameLine();
    if (RecordedWidgets::button("Choose Image", button)) browseForThumb();
    ImGui::SameLine();
    // Needs a model name together with a path or bytes. Choosing no thumbnail leaves the refusal
    // empty and does not block the upload.
    ImGui::BeginDisabled(uploadModelName.empty() || (uploadModelPath.empty() && uploadModelData.empty()) ||
                         !uploadThumbRefusal.empty());
    const bool upload = RecordedWidgets::button("Upload", button);
    ImGui::EndDisabled();
    ImGui::SameLine();
    const bool cancelled = RecordedWidgets::button("Cancel", button);
    // The upload runs before closeUploadModal, and the modal closes even if the model could not be
    // read; that failure is reported through the catalog's lastMessage. This early return needs
    // its own EndPopup, as each popup that was begun must be ended once.
    if (upload || cancelled) {
      ImGui::CloseCurrentPopup();
      if (upload) runServerUpload();
      closeUploadModal();
      ImGui::EndPopup();
      return;
    }
    if (!open) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    if (open) return;
    // The close button or Escape.
    closeUploadModal();
  }
  // Not showing: displaced by a newer modal, it waits, keeping its state.
}

void ModelFilePicker::applyAutoScale(Zorvane3DEngine& engine, int xmlId) { engine.applyObjectAutoScale(xmlId); }

}  // namespace Zorvane3D
