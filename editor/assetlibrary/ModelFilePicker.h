#pragma once

#include "editor/assetlibrary/AssetPickerBase.h"
#include "editor/assetlibrary/PreviewTexture.h"

namespace Zorvane3D {

class Zorvane3DEngine;

// The picker of attributes naming a 3D model. Local imports and uploads
// take a thumbnail picture beside the model; the upload has a modal of its
// own, which reads the model file when "Upload" is pressed. A chosen model
// is scaled to a sensible size once it has loaded, unless the object has a
// scale of its own (a "scaleX", "scaleY" or "scaleZ" other than exactly "1").
class ModelFilePicker : public AssetPickerBase {
 public:
  ModelFilePicker();
  const AssetPickerConfig& getConfig() const override;
  // The native model dialog, which hands over the file's path.
  void openFileDialog(std::function<void(const FileData&)> onFile) override;
  void openLocalImportDialog(std::function<void(const FileData&)> onFile) override;
  void onItemSelected(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                      const std::string& value) override;
  // The import dialog, then the upload modal.
  void drawCustomOverlays() override;
  // Opens the upload modal; nothing while uploading or without an engine.
  void uploadAsset() override;

  void openUploadModal();
  // The chooser of the model to upload (name and path; read at "Upload").
  void browseForModel();
  // The chooser of the thumbnail, checked at once and, when it passes,
  // read and previewed.
  void browseForThumb();
  // Reads the chosen model when needed and starts the upload.
  void runServerUpload();
  bool isUploadModalOpen() const { return uploadOpen || uploadOpenPending; }
  const std::string& getThumbPreviewTextureName() const { return thumbPreview.textureName(); }
  const std::string& getThumbRefusal() const { return uploadThumbRefusal; }

 protected:
  // Scales the object of element `xmlId` to its new model.
  virtual void applyAutoScale(Zorvane3DEngine& engine, int xmlId);

 private:
  void resetUploadState();
  void drawUploadModal();
  void closeUploadModal();

  bool uploadOpenPending = false;
  bool uploadOpen = false;
  std::string uploadModelPath;
  std::vector<std::uint8_t> uploadModelData;
  std::string uploadModelName;
  std::string uploadThumbPath;
  std::vector<std::uint8_t> uploadThumbData;
  std::string uploadThumbName;
  // Why the chosen thumbnail is refused; the upload waits for another.
  std::string uploadThumbRefusal;
  PreviewTexture thumbPreview;
};

}  // namespace Zorvane3D
