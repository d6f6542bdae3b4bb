// The asset library's uploads to the user's cloud, local imports and
// copies saved to disk.
#include "editor/assetlibrary/AssetLibraryPanel.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/ZrvAssetFormats.h"
#include "utils/storage/Zorvane3DUtils.h"
#include "engine/engineui/ItemTooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace Zorvane3D {

namespace {

// The extensions already carry their dot, so ".png" becomes "*.png".
std::vector<std::string> patternsOf(const std::vector<std::string>& extensions) {
  std::vector<std::string> patterns;
  for (const std::string& extension : extensions) patterns.push_back("*" + extension);
  return patterns;
}

}  // namespace

// Keeps the dot and lowers the case: "Crate.v2.OBJ" gives ".obj" and "README" gives "". The result
// is compared directly with a catalogue's extensions, so those must be lower case and start with a
// dot.
std::string AssetLibraryPanel::fileExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  return Zorvane3DUtils::toLower(name.substr(dot));
}

void AssetLibraryPanel::drawUploadButton(AssetType type) {
  const bool signedIn = AuthenticationManager::getInstance().isAuthenticated();
  const bool uploading = catalog(type).uploading;
  const std::string hint = "Upload to your cloud " + catalog(type).config.assetKey;
  if (signedIn && !uploading) {
    if (RecordedWidgets::button("Upload...")) uploadAssetForType(type);
    if (ImGui::IsItemHovered()) showTooltip(hint);
    return;
  }
  ImGui::BeginDisabled();
  RecordedWidgets::button(uploading ? "Uploading..." : "Upload...");
  ImGui::EndDisabled();
  // ImGui reports a disabled item as not hovered unless this flag is given; without it the reason
  // for the disabled button would never show.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    showTooltip(signedIn ? hint.c_str() : "Sign in to upload assets");
  }
}

void AssetLibraryPanel::uploadAssetForType(AssetType type) {
  if (catalog(type).uploading) return;
  const FileDialogUtils::FileCallback receive = [this, type](const FileData& file) {
    // A cancelled dialog delivers an empty record.
    if (file.name.empty() || (file.data.empty() && file.path.empty())) return;
    uploadFileToCloud(type, file);
  };
  // The dialogs hand over the path: the file is read once its size passed the quota.
  switch (type) {
    case Textures:
      FileDialogUtils::openImageFile(receive);
      break;
    case Models:
      FileDialogUtils::openModelFile(receive);
      break;
    case Sounds:
      FileDialogUtils::openSoundFile(receive);
      break;
    // Other asset types open no dialog, so nothing is uploaded for them.
    default:
      break;
  }
}

// Checks the file type, the sign-in and a running upload in that order, and reports the first that
// fails. The sending itself is left to the catalogue, whose reply comes through the callback.
void AssetLibraryPanel::uploadFileToCloud(AssetType type, const FileData& file) {
  AssetCatalog& target = catalog(type);
  const std::string extension = fileExtensionOf(file.name);
  const auto& accepted = target.config.extensions;
  if (std::find(accepted.begin(), accepted.end(), extension) == accepted.end()) {
    // A file without an extension is reported by its whole name, as there would be nothing to show
    // after the colon.
    reportError("Unsupported file type: " + (extension.empty() ? file.name : extension));
    return;
  }
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    reportError("Sign in to upload assets");
    return;
  }
  // Checked again although uploadAssetForType did so: another upload may have started while the
  // file dialog was open.
  if (target.uploading) {
    reportError("Upload already in progress");
    return;
  }
  // Held weakly: a reply after the panel is gone touches nothing.
  const std::weak_ptr<AssetCatalog> weakCatalog = catalogPointer(type);
  const bool sent = target.uploadFromFile(
      file, [this, token = aliveToken(), weakCatalog, name = file.name](bool success, const std::string&) {
        const auto uploaded = weakCatalog.lock();
        // The token covers the panel and the lock covers the catalogue. Both are needed, since the
        // reply uses this as well as the catalogue's lastMessage.
        if (token.expired() || !uploaded) return;
        if (success) {
          reportNotice("Uploaded \"" + name + "\"!");
        } else {
          reportError(uploaded->lastMessage.empty() ? "Upload failed" : uploaded->lastMessage);
        }
        uploaded->lastMessage.clear();
      });
  if (!sent) {
    // The panel reports it once; its catalogue keeps no message.
    reportError(target.lastMessage);
    target.lastMessage.clear();
    return;
  }
  // Reached only once the upload is under way: a refused file leaves the user in the tab and
  // source they were in.
  currentType = type;
  currentSource = Cloud;
}

// Only describes the import dialog and shows it; nothing is imported until onConfirm runs with the
// chosen file.
void AssetLibraryPanel::importLocalAssetForType(AssetType type) {
  const AssetCatalog::Config& config = catalog(type).config;
  const std::string name = config.typeName;
  LocalImportConfig dialog;
  dialog.title = LocalImportDialog::titleFor(name);
  dialog.popupId = "AssetLibraryLocalImport";
  dialog.primaryLabel = name;
  dialog.primaryButtonLabel = "Choose " + name;
  // The title, patterns and description are captured by value because the picker runs after this
  // method has returned and its locals are gone.
  dialog.pickPrimary = [title = "Select " + name, patterns = patternsOf(config.extensions),
                        description = name + " files"](const LocalImportConfig::Receiver& receive) {
    FileDialogUtils::openAnyFile(title, patterns, description, receive);
  };
  if (type == Models) {
    dialog.hasSecondary = true;
    dialog.secondaryLabel = "Thumbnail (optional)";
    dialog.secondaryButtonLabel = "Choose Image";
    dialog.pickSecondary = [](const LocalImportConfig::Receiver& receive) {
      FileDialogUtils::openAnyFile("Select Thumbnail", patternsOf(ZrvAssetFormats::textureExtensions()), "Image files",
                                   receive);
    };
  }
  dialog.previewSource = type == Textures ? 1 : (type == Models ? 2 : 0);
  if (config.modelFiles) dialog.checkPrimary = LocalImportDialog::modelRemarks;
  // Comes second, so a type with both flags set would get the video remarks.
  if (config.videoFiles) dialog.checkPrimary = LocalImportDialog::videoRemarks;
  dialog.preferenceKey = config.assetKey + "ImportSymlink";
  dialog.onConfirm = [this, token = aliveToken(), type](const FileData& file) {
    if (token.expired() || (file.name.empty() && file.path.empty())) return;
    reportImport(catalog(type).importLocalAsset(file), file.name, false);
  };
  localImportDialog.show(std::move(dialog));
}

// Exactly one of three results is reported: a refusal with its reason, a plain failure when
// nothing was stored, or success. A success may be followed by the notes.
void AssetLibraryPanel::reportImport(const LocalImportOutcome& outcome, const std::string& fileName,
                                     bool named) const {
  if (!outcome.refusal.empty()) {
    reportError("\"" + fileName + "\" was not imported: " + outcome.refusal);
    return;
  }
  if (outcome.stored.empty()) {
    reportError("Import failed");
    return;
  }
  // With named false, a model that brought two files reads "Imported with crate.mtl and
  // crate.png!", and one that brought none reads "Imported!".
  reportNotice("Imported" + (named ? " \"" + outcome.stored + "\"" : std::string()) + outcome.withBrought() + "!");
  std::string notes;
  for (const std::string& note : outcome.notes) notes += (notes.empty() ? "" : "\n") + note;
  // The notes are joined by line breaks into one message, reported after the success notice: the
  // asset is stored even when there is something to say about it.
  if (!notes.empty()) reportError(notes);
}

void AssetLibraryPanel::exportAsset(AssetType type, const std::string& name, bool userList, bool local) {
  const AssetCatalog::Config& config = catalog(type).config;
  const std::string extension = FileManager::getFileExtension(name);
  std::vector<std::string> patterns;
  // Here the dot is added, unlike in patternsOf, as this extension comes without one. A name
  // without an extension leaves the dialog with no pattern.
  if (!extension.empty()) patterns.push_back("*." + extension);
  const std::weak_ptr<AssetCatalog> weakCatalog = catalogPointer(type);
  FileDialogUtils::saveFile(
      "Export " + config.typeName, name, patterns, config.typeName + " file",
      [this, token = aliveToken(), weakCatalog, name, userList, local](const std::string& path) {
        const auto source = weakCatalog.lock();
        // An empty path means that no target was chosen. The panel or the catalogue may also have
        // gone while the dialog was open.
        if (path.empty() || token.expired() || !source) return;
        if (local) {
          AssetCatalog::Bytes bytes;
          // Evaluated left to right, so the target is written only after a successful read of at
          // least one byte. An empty asset counts as a failed export and leaves the target
          // untouched.
          const bool written = LocalStorage::readLocalAsset(source->config.assetKey, name, bytes) && !bytes.empty() &&
                               FileManager::writeBinaryFile(path, bytes);
          written ? reportNotice("Exported!") : reportError("Export failed");
          return;
        }
        // The answer may take several frames; the write replaces the target
        // whole or not at all.
        source->fetchAssetBytes(name, userList, [this, token, path](AssetCatalog::Bytes bytes) {
          // Checked a second time, because the panel can also go between the dialog's answer and
          // the arrival of the bytes.
          if (token.expired()) return;
          const bool written = !bytes.empty() && FileManager::writeBinaryFile(path, bytes);
          written ? reportNotice("Exported!") : reportError("Export failed");
        });
      });
}

}  // namespace Zorvane3D
