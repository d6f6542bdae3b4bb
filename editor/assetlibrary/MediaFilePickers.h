#pragma once

#include "editor/assetlibrary/AssetPickerBase.h"

namespace Zorvane3D {

// The pickers of attributes naming a picture (texture), a sound file or a
// video file. Pictures and sounds come from the service, the user's uploads
// and the local folder; videos from the local folder only.
class PicturePicker : public AssetPickerBase {
 public:
  const AssetPickerConfig& getConfig() const override;
  // PNG, JPEG and GIF files, by path: the upload reads one once its size fits.
  void openFileDialog(std::function<void(const FileData&)> onFile) override;
  // Every picture type of the configuration, BMP and TGA too, previewed.
  void openLocalImportDialog(std::function<void(const FileData&)> onFile) override;
  // A small PNG of the local picture in the textures' thumbnail folder.
  void generateLocalThumbnail(const std::string& localName) override;
};

class SoundFilePicker : public AssetPickerBase {
 public:
  const AssetPickerConfig& getConfig() const override;
  void openFileDialog(std::function<void(const FileData&)> onFile) override;
  void openLocalImportDialog(std::function<void(const FileData&)> onFile) override;
};

class VideoFilePicker : public AssetPickerBase {
 public:
  const AssetPickerConfig& getConfig() const override;
  // Name and path only: videos are imported by path, never uploaded.
  void openFileDialog(std::function<void(const FileData&)> onFile) override;
  void openLocalImportDialog(std::function<void(const FileData&)> onFile) override;
};

}  // namespace Zorvane3D
