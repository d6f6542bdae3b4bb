// Files dropped on the editor window: each is recognised by its extension
// (a shader file by its root element), then imported into the local store
// or uploaded to the user's cloud after a question, one file at a time.
#include "editor/assetlibrary/AssetLibraryPanel.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/desktop/FileDropTarget.h"
#include "utils/storage/LocalStorage.h"

#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>

namespace Zorvane3D {

namespace {

// ImGui shows the text before "##" and hashes the whole string into the popup's ID, so opening and
// beginning the popup must use this same constant.
constexpr const char* kDroppedFilePopup = "Add dropped file?##AssetLibrary";
// Matching tries the types in this order and stops at the first hit: an extension listed by two
// types goes to the earlier one.
constexpr AssetLibraryPanel::AssetType kDropOrder[] = {AssetLibraryPanel::Textures, AssetLibraryPanel::Models,
                                                       AssetLibraryPanel::Sounds, AssetLibraryPanel::Videos,
                                                       AssetLibraryPanel::Shaders};

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Sorts a drop into refusals, reported at once, and entries queued in pendingDroppedFiles, which
// drawDroppedFileConfirm then asks about from the front. A refused file does not stop those after
// it.
void AssetLibraryPanel::handleDroppedFiles() {
  // Matching reads the catalogs, so the drop is left untaken until they exist.
  if (!catalogs[0]) return;
  std::vector<FileData> dropped = FileDropTarget::takeDroppedFiles();
  for (FileData& file : dropped) {
    AssetType type = Textures;
    if (!matchAssetTypeForFile(file.name, type)) {
      const std::string extension = fileExtensionOf(file.name);
      reportError("Unsupported file type: " + (extension.empty() ? file.name : extension));
      continue;
    }
    // An empty root element means the extension alone decides.
    const std::string& root = catalog(type).config.xmlRootElement;
    if (!root.empty() && !droppedFileHasXmlRoot(file, root)) {
      reportError("\"" + file.name + "\" is not a <" + root + "> file.");
      continue;
    }
    pendingDroppedFiles.push_back({std::move(file), type});
  }
}

// Writes `type` only when it returns true.
bool AssetLibraryPanel::matchAssetTypeForFile(const std::string& name, AssetType& type) const {
  const std::string extension = fileExtensionOf(name);
  for (const AssetType candidate : kDropOrder) {
    const AssetCatalog::Config& config = catalog(candidate).config;
    // Types with a resourceType go to the local store whatever the source tab, so without that
    // store they cannot match and the file is reported as unsupported.
    if (!config.resourceType.empty() && !LocalStorage::isFeatureAvailable()) continue;
    if (listed(config.extensions, extension)) {
      type = candidate;
      return true;
    }
  }
  return false;
}

// Bytes already in memory win over the path. The whole file has to parse, and since parse_default
// drops the declaration, comments and doctype, the first child is the root element even when those
// precede it.
bool AssetLibraryPanel::droppedFileHasXmlRoot(const FileData& file, const std::string& rootElement) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      file.data.empty() ? document.load_file(file.path.c_str(), pugi::parse_default, pugi::encoding_auto)
                        : document.load_buffer(file.data.data(), file.data.size(), pugi::parse_default,
                                               pugi::encoding_auto);
  return parsed && rootElement == document.first_child().name();
}

// Read when the question is drawn and again on import, not at drop time, so the source tab shown
// then decides for types that can go either way.
bool AssetLibraryPanel::droppedFileGoesToLocal(AssetType type) const {
  if (!LocalStorage::isFeatureAvailable()) return false;
  const AssetCatalog::Config& config = catalog(type).config;
  return config.localOnly || !config.resourceType.empty() || currentSource == Local;
}

// Not const because the local folder may have to be listed first; the cloud side relies on the
// user list as last fetched.
bool AssetLibraryPanel::droppedFileAlreadyExists(AssetType type, const std::string& name) {
  AssetCatalog& destination = catalog(type);
  if (droppedFileGoesToLocal(type)) {
    if (!destination.localListLoaded) destination.refreshLocalList();
    return listed(destination.localList, name);
  }
  return listed(destination.userList, name);
}

void AssetLibraryPanel::drawDroppedFileConfirm() {
  if (pendingDroppedFiles.empty()) return;
  // Waits while another dialog's modal is up, rather than closing it.
  bool requested = false;
  ModalQueue::openWhenDue(kDroppedFilePopup, requested);
  if (!beginPopupModal(kDroppedFilePopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  // A reference into the queue: it must not be read once an answer below has erased the front
  // entry.
  const PendingDroppedFile& first = pendingDroppedFiles.front();
  const std::string& key = catalog(first.type).config.assetKey;
  const bool local = droppedFileGoesToLocal(first.type);
  const bool exists = droppedFileAlreadyExists(first.type, first.file.name);
  const std::string quoted = "\"" + first.file.name + "\"";
  if (local) {
    ImGui::Text("Import %s into your local %s?", quoted.c_str(), key.c_str());
  } else {
    ImGui::Text("Upload %s to your cloud %s?", quoted.c_str(), key.c_str());
  }
  if (exists) {
    // The local store never replaces a file: it keeps both under free names.
    const char* outcome = local ? " already exists \u2014 it will be added under a new name."
                                : " already exists \u2014 it will be overwritten.";
    ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.2f, 1.0f), "%s%s", quoted.c_str(), outcome);
  }
  ImGui::Separator();
  bool answered = false;
  if (RecordedWidgets::button(exists && !local ? "Overwrite" : "Yes")) {
    // A copy: the import may reach the queue through the callbacks.
    const PendingDroppedFile chosen = first;
    pendingDroppedFiles.erase(pendingDroppedFiles.begin());
    importDroppedFile(chosen.file, chosen.type);
    answered = true;
  }
  ImGui::SameLine();
  // After a "Yes" this button is not even drawn, so one frame cannot remove two entries.
  if (!answered && RecordedWidgets::button("No")) {
    pendingDroppedFiles.erase(pendingDroppedFiles.begin());
    answered = true;
  }
  // Closes after one answer; a further queued file gets a popup of its own in a later frame.
  if (answered) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

// Chooses the destination by the same test the question used, so the file goes where the text
// said. A local import also brings its type and the Local source into view.
void AssetLibraryPanel::importDroppedFile(const FileData& file, AssetType type) {
  if (!droppedFileGoesToLocal(type)) {
    uploadFileToCloud(type, file);
    return;
  }
  reportImport(catalog(type).importLocalAsset(file), file.name, true);
  currentType = type;
  currentSource = Local;
}

}  // namespace Zorvane3D
