/*
 * Gives three kinds of media picker what AssetPickerBase asks of them: a configuration, a native
 * file chooser and a local import dialog. Each configuration starts from makeConfig and is then
 * adjusted by its picker. Imports go through showImport, which packs the picker's arguments into a
 * LocalImportConfig and shows the dialog with it. The result comes back through the caller's
 * onFile, where an empty FileData means a cancelled import.
 */
#include "editor/assetlibrary/MediaFilePickers.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/LocalImportDialog.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/ZrvAssetFormats.h"

#include <utility>

namespace Zorvane3D {

namespace {

using Receiver = std::function<void(const FileData&)>;

// Used by the import dialog alone and not derived from ZrvAssetFormats::soundExtensions(), which
// fills the picker's configuration: a format added there does not appear in this dialog until it
// is added here as well.
const std::vector<std::string>& soundPatterns() {
  static const std::vector<std::string> patterns{"*.wav", "*.mp3", "*.ogg", "*.flac"};
  return patterns;
}

// Puts a star before each extension to make a glob, so ".mp4" would give "*.mp4"; the dot has to
// come with the extension.
std::vector<std::string> videoDialogFilters() {
  std::vector<std::string> patterns;
  for (const std::string& extension : ZrvAssetFormats::videoExtensions()) patterns.push_back("*" + extension);
  return patterns;
}

void openVideoFile(const Receiver& receiver) {
  FileDialogUtils::openAnyFile("Select Video", videoDialogFilters(), "Video files", receiver);
}

// One opening of the picker's import dialog for a single file; a cancel
// hands the picker's handler an empty record, once.
void showImport(LocalImportDialog& dialog, const std::string& typeName, const std::string& popupId,
                const std::string& label, LocalImportConfig::Picker choose, std::int32_t previewSource,
                const std::string& preferenceKey, Receiver onFile,
                std::function<LocalImportConfig::Remarks(const FileData&)> check = {}) {
  LocalImportConfig config;
  config.title = LocalImportDialog::titleFor(typeName);
  config.popupId = popupId;
  config.primaryLabel = label;
  config.primaryButtonLabel = "Choose " + label;
  config.pickPrimary = std::move(choose);
  config.previewSource = previewSource;
  config.preferenceKey = preferenceKey;
  config.checkPrimary = std::move(check);
  // Copies onFile, so this must come before onFile is moved into onConfirm below; the other way
  // round, a cancel could find an empty function and report nothing. The test inside is needed
  // because calling an empty std::function throws.
  config.onCancel = [onFile] {
    if (onFile) onFile(FileData{});
  };
  config.onConfirm = std::move(onFile);
  dialog.show(std::move(config));
}

// Derives the keys and ids that follow one pattern and leaves the other fields for the caller.
// With "textures", "PicturePicker" and "Textures" it gives the list key "my_textures", the tab bar
// "PicturePickerTabs" and the tables "GlobalTexturesTable" and "MyTexturesTable".
AssetPickerConfig makeConfig(const std::string& assetKey, const std::string& typeName, const std::string& plural,
                             const std::string& idPrefix, const std::string& tableWord,
                             const std::vector<std::string>& extensions) {
  AssetPickerConfig config;
  config.assetKey = assetKey;
  config.typeName = typeName;
  config.listKey = assetKey;
  config.userListKey = "my_" + assetKey;
  config.idPrefix = idPrefix;
  config.tabBarId = idPrefix + "Tabs";
  config.publicTableId = "Global" + tableWord + "Table";
  config.userTableId = "My" + tableWord + "Table";
  config.searchHint = "Search " + plural + "...";
  config.extensions = extensions;
  return config;
}

}  // namespace

const AssetPickerConfig& PicturePicker::getConfig() const {
  // The lambda runs on the first call only. Every PicturePicker then shares this one constant
  // object, so nothing in it may depend on a single picker's state.
  static const AssetPickerConfig config = [] {
    AssetPickerConfig made = makeConfig("textures", "Texture", "textures", "PicturePicker", "Textures",
                                        ZrvAssetFormats::textureExtensions());
    made.listAction = "getTextures";
    made.uploadAction = "uploadTexture";
    made.uploadField = "imageData";
    made.searchInputId = "##PictureSearch";
    made.contentId = "##pictureContent";
    made.thumbPrefix = "thumb_";
    made.maxLabelLength = 12;
    return made;
  }();
  return config;
}

void PicturePicker::openFileDialog(std::function<void(const FileData&)> onFile) {
  FileDialogUtils::openImageFile(onFile);
}

// The chooser keeps this and asks for extensionPatterns() only when the dialog calls it, so the
// picker must still exist by then.
void PicturePicker::openLocalImportDialog(std::function<void(const FileData&)> onFile) {
  showImport(
      getImportDialog(), getConfig().typeName, "PictureLocalImportModal", "Image",
      [this](const Receiver& receiver) {
        FileDialogUtils::openAnyFile("Select Image", extensionPatterns(), "Image files", receiver);
      },
      1, "pictureImportSymlink", std::move(onFile));
}

void PicturePicker::generateLocalThumbnail(const std::string& localName) {
  AssetCatalog::writeDownscaledImageThumbnail(getConfig().assetKey, localName);
}

const AssetPickerConfig& SoundFilePicker::getConfig() const {
  static const AssetPickerConfig config = [] {
    AssetPickerConfig made =
        makeConfig("sounds", "Sound", "sounds", "SoundFilePicker", "Sounds", ZrvAssetFormats::soundExtensions());
    made.listAction = "getSounds";
    made.uploadAction = "uploadSound";
    made.uploadField = "soundData";
    made.searchInputId = "##soundSearch";
    made.contentId = "##soundContent";
    made.thumbPrefix = "sound_thumb_";
    return made;
  }();
  return config;
}

void SoundFilePicker::openFileDialog(std::function<void(const FileData&)> onFile) {
  FileDialogUtils::openSoundFile(onFile);
}

void SoundFilePicker::openLocalImportDialog(std::function<void(const FileData&)> onFile) {
  showImport(
      getImportDialog(), getConfig().typeName, "SoundLocalImportModal", "Sound",
      [](const Receiver& receiver) {
        FileDialogUtils::openAnyFile("Select Sound", soundPatterns(), "Sound files", receiver);
      },
      0, "soundImportSymlink", std::move(onFile));
}

const AssetPickerConfig& VideoFilePicker::getConfig() const {
  static const AssetPickerConfig config = [] {
    AssetPickerConfig made =
        makeConfig("videos", "Video", "videos", "VideoFilePicker", "Videos", ZrvAssetFormats::videoExtensions());
    made.uploadField = "videoData";
    made.searchInputId = "##videoSearch";
    made.contentId = "##videoContent";
    made.thumbPrefix = "video_thumb_";
    // Set where the picture and sound pickers name a listAction and an uploadAction: videos have
    // no service calls to name.
    made.localOnly = true;
    return made;
  }();
  return config;
}

void VideoFilePicker::openFileDialog(std::function<void(const FileData&)> onFile) { openVideoFile(onFile); }

// Hands over openVideoFile itself as the chooser, so this dialog and openFileDialog offer the same
// files. Only videos pass a check here; for pictures and sounds checkPrimary stays an empty
// function.
void VideoFilePicker::openLocalImportDialog(std::function<void(const FileData&)> onFile) {
  showImport(getImportDialog(), getConfig().typeName, "VideoLocalImportModal", "Video", openVideoFile, 0,
             "videoImportSymlink", std::move(onFile), LocalImportDialog::videoRemarks);
}

}  // namespace Zorvane3D
