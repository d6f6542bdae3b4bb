// The asset picker's grids, and its upload, import and delete flows.
#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/assetlibrary/AssetPickerBase.h"
#include "editor/assetlibrary/LocalImportDialog.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/ClippedTableCells.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "utils/storage/LocalStorage.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreTexture.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>

namespace Zorvane3D {

namespace {

// Draws the thumbnail grids and the buttons under them, and runs the upload, import and deletion
// they start. Both grids filter the catalogue's list by the search text, draw the rows in view and
// hand a clicked cell's reference straight to onItemSelected. An upload or import ends in
// setPending instead, and its value is selected the next time the popup of the same attribute and
// element is drawn. A deletion passes from the cell's context menu to drawDeleteConfirm through
// deleteTarget and a flag.
constexpr float kCellSide = 96.0f;
constexpr float kMobileCellShare = 0.65f;
constexpr float kCellPadding = 5.0f;
constexpr float kColumnPadding = 2.0f;
constexpr float kColumnSpacing = 5.0f;
// Title and popup id in one: OpenPopup and beginPopupModal must be given the same string.
constexpr const char* kDeleteConfirmId = "Delete asset?";

}  // namespace

// On mobile a cell is 96 * 0.65 = 62.4 before scaling, otherwise 96.
float AssetPickerBase::cellSize() const {
  return scaledSize(isMobileMode() ? kCellSide * kMobileCellShare : kCellSide);
}

// On false the padding is already popped and no table is open, so the caller must return without
// endGridTable. On true endGridTable has to follow.
bool AssetPickerBase::beginGridTable(const std::string& id, int& columns) {
  // ImGui needs at least one column, even where the room is narrower than a cell.
  columns = std::max(1, AssetGridUi::computeColumns(cellSize(), kColumnPadding, kColumnSpacing));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(kCellPadding, kCellPadding));
  if (!ImGui::BeginTable(id.c_str(), columns, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoSavedSettings,
                         ImVec2(0.0f, 0.0f), 0.0f)) {
    ImGui::PopStyleVar();
    return false;
  }
  return true;
}

void AssetPickerBase::endGridTable() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

bool AssetPickerBase::drawAssetCell(int index, const std::string& label, const Ogre::TexturePtr& thumbnail,
                                    bool selected) {
  const float side = cellSize();
  const std::string number = std::to_string(index);
  // Passed to the tracker with the label, so the selected cell is recorded as checked.
  const int checked = selected ? ZrvImguiUiTracker::kStatusChecked : 0;
  bool clicked = false;
  if (thumbnail) {
    // Border colour and width are pushed here and popped under the same condition below; the two
    // have to stay in step or ImGui's style stacks go out of balance.
    if (selected) {
      ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1.0f, 1.0f, 0.0f, 1.0f));
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, scaledSize(2.0f));
    }
    ImGui::PushID(index);
    clicked = AssetGridUi::drawImageCell(("AssetBtn" + number).c_str(), thumbnail, ImVec2(side, side));
    // Has to follow the cell directly, as it records whichever item came last. It uses the asset's
    // label, not the numbered ImGui id.
    RecordedWidgets::recordLastItem(label.c_str(), checked);
    // Scrolls once, to a selected cell drawn with its picture.
    if (selected && scrollToSelected) {
      // Centres the cell vertically. A selected cell still without its picture leaves the flag
      // set, so the scroll waits until the picture is there.
      ImGui::SetScrollHereY(0.5f);
      scrollToSelected = false;
    }
    if (selected) {
      ImGui::PopStyleVar();
      ImGui::PopStyleColor();
    }
    ImGui::PopID();
  } else {
    ImGui::PushID(index);
    // Without a picture the selection is shown by the button's colour instead of a border.
    if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.3f, 0.3f, 0.6f, 1.0f));
    clicked = ImGui::Button(("##asset" + number).c_str(), ImVec2(side, side));
    RecordedWidgets::recordLastItem(label.c_str(), checked);
    if (selected) ImGui::PopStyleColor();
    ImGui::PopID();
  }
  return clicked;
}

void AssetPickerBase::drawGrid(const std::vector<std::string>& items, bool userAssets, const std::string& name,
                               pugi::xml_node& command, const pugi::xml_node& schemaAttribute) {
  const AssetPickerConfig& config = getConfig();
  const std::vector<std::string> shown = AssetGridUi::filterBySearch(items, searchBuffer);
  int columns = 1;
  if (!beginGridTable(userAssets ? config.userTableId : config.publicTableId, columns)) return;
  // Empty when the attribute is missing, so no cell is marked. It is read once before the loop:
  // after a click the mark moves on the next frame.
  const std::string current = command.attribute(name.c_str()).value();
  AssetCatalog& assets = *catalog();
  // Only rows in view are submitted, so only their thumbnails are asked for.
  drawClippedTableCells(static_cast<int>(shown.size()), columns, [&](int index) {
    const std::string& file = shown[static_cast<std::size_t>(index)];
    // Must have the form that is stored in the attribute, or the selected cell is not found again:
    // user "mia" and file "wood.png" give "mia/wood.png", the public asset just "wood.png".
    const std::string value = userAssets && !assets.username.empty() ? assets.username + "/" + file : file;
    const Ogre::TexturePtr thumbnail = assets.getThumbnail(file);
    // Thumbnails go by the bare file name, not by the value. The request is repeated on each frame
    // the cell is in view without a texture.
    if (!thumbnail) assets.requestThumbnail(file, userAssets);
    const bool clicked = drawAssetCell(index, file, thumbnail, value == current);
    // Without an id of its own the menu belongs to the last item, the cell's button, so it must
    // come before the label text.
    if (userAssets && ImGui::BeginPopupContextItem(nullptr, ImGuiPopupFlags_MouseButtonRight)) {
      if (RecordedWidgets::menuItem("Delete")) {
        deleteTarget = file;
        // Only a flag: ImGui ties a popup's id to the id stack it is opened in, so the modal is
        // opened by drawDeleteConfirm, outside this menu and the grid.
        deleteConfirmRequested = true;
      }
      ImGui::EndPopup();
    }
    ImGui::TextWrapped("%s", AssetGridUi::truncatedLabel(file, config.maxLabelLength).c_str());
    if (clicked) onItemSelected(name, command, schemaAttribute, value);
    return true;
  });
  endGridTable();
}

void AssetPickerBase::drawLocalGrid(const std::string& name, pugi::xml_node& command,
                                    const pugi::xml_node& schemaAttribute) {
  const AssetPickerConfig& config = getConfig();
  if (!LocalStorage::isFeatureAvailable()) {
    ImGui::Text("Local %s are not supported in this build.", config.assetKey.c_str());
    return;
  }
  AssetCatalog& assets = *catalog();
  // Tests the unfiltered list, so an empty store and a search without a match get different texts.
  if (assets.localList.empty()) {
    ImGui::Text("No local %s yet. Click \"Import local %s...\" below.", config.assetKey.c_str(),
                config.typeName.c_str());
    return;
  }
  const std::vector<std::string> shown = AssetGridUi::filterBySearch(assets.localList, searchBuffer);
  if (shown.empty()) {
    ImGui::Text("No matching local %s.", config.assetKey.c_str());
    return;
  }
  int columns = 1;
  if (!beginGridTable("LocalAssetsTable", columns)) return;
  const std::string current = command.attribute(name.c_str()).value();
  drawClippedTableCells(static_cast<int>(shown.size()), columns, [&](int index) {
    const std::string& file = shown[static_cast<std::size_t>(index)];
    // The prefix marks a file of the local store: "clip.avi" becomes "local:clip.avi".
    const std::string value = "local:" + file;
    Ogre::TexturePtr thumbnail = assets.getLocalThumbnail(file);
    if (!thumbnail) {
      assets.requestLocalThumbnail(file);
      // Looked up a second time so that a picture made during the request shows in this same
      // frame; if there is still none, the cell is a plain button.
      thumbnail = assets.getLocalThumbnail(file);
    }
    const bool clicked = drawAssetCell(index, file, thumbnail, value == current);
    // Asks about the last item, the cell's button, so it stands before the label. The tooltip
    // gives the full name where the label is cut.
    if (ImGui::IsItemHovered()) showTooltip(file);
    ImGui::TextWrapped("%s", AssetGridUi::truncatedLabel(file, config.maxLabelLength).c_str());
    if (clicked) onItemSelected(name, command, schemaAttribute, value);
    return true;
  });
  endGridTable();
}

void AssetPickerBase::drawUploadButton() {
  AssetCatalog& assets = *catalog();
  if (assets.uploading) {
    ImGui::BeginDisabled();
    RecordedWidgets::button("Uploading...");
    ImGui::EndDisabled();
  } else if (RecordedWidgets::button(("Upload " + getConfig().typeName + "...").c_str())) {
    uploadAsset();
  }
  if (!assets.lastMessage.empty()) {
    ImGui::SameLine(0.0f, -1.0f);
    ImGui::Text("%s", assets.lastMessage.c_str());
  }
}

void AssetPickerBase::uploadAsset() {
  // Repeats the button's check, since this can also be called from elsewhere: a second upload does
  // not start while one runs.
  if (catalog()->uploading) return;
  openFileDialog([this, alive = lifeToken()](const FileData& file) {
    // A cancelled dialog delivers an empty record; a refused file leaves
    // its reason in the catalogue's message, shown beside the button.
    if (alive.expired() || file.name.empty() || (file.data.empty() && file.path.empty())) return;
    catalog()->uploadFromFile(file, selectUploaded());
  });
}

// The attribute and element are copied when this is called, so popups drawn later, which overwrite
// the picker's own fields, do not change them.
std::function<void(bool, const std::string&)> AssetPickerBase::selectUploaded() {
  // The reply may come after the popup moved on to another attribute or
  // block: it selects into the one that started the upload.
  return [this, alive = lifeToken(), attribute = getPopupAttribute(), element = getPopupElement()](
             bool accepted, const std::string& reference) {
    // The lifetime check comes first, as nothing of the picker may be touched once it is gone. A
    // failed upload leaves an earlier pending selection as it was.
    if (alive.expired() || !accepted || reference.empty()) return;
    setPending(reference, attribute, element);
  };
}

// For a caller that already has the bytes and the thumbnail: no file dialog is opened.
void AssetPickerBase::uploadToServer(const std::string& fileName, std::vector<std::uint8_t> bytes,
                                     std::vector<std::uint8_t> thumbBytes, const std::string& thumbFileName) {
  catalog()->uploadToServer(fileName, std::move(bytes), std::move(thumbBytes), thumbFileName, selectUploaded());
}

void AssetPickerBase::drawImportButton() {
  if (importing) {
    ImGui::BeginDisabled();
    RecordedWidgets::button("Importing...");
    ImGui::EndDisabled();
  } else if (RecordedWidgets::button((LocalImportDialog::titleFor(getConfig().typeName) + "...").c_str())) {
    importLocalAsset();
  }
  if (!importStatus.empty()) {
    ImGui::SameLine(0.0f, -1.0f);
    ImGui::Text("%s", importStatus.c_str());
  }
}

void AssetPickerBase::importLocalAsset() {
  if (importing || !LocalStorage::isFeatureAvailable()) return;
  // The last outcome goes before the chooser opens, so a cancelled import leaves no old message
  // beside the button.
  importStatus.clear();
  // Attribute and element are copied before the chooser opens; the popup may have moved on when
  // the file arrives.
  openLocalImportDialog([this, alive = lifeToken(), attribute = getPopupAttribute(),
                         element = getPopupElement()](const FileData& file) {
    // Only a record with neither name nor path counts as cancelled.
    if (alive.expired() || (file.name.empty() && file.path.empty())) return;
    importing = true;
    const LocalImportOutcome outcome = catalog()->importLocalAsset(file);
    // A stored name is the sign of success; without one the refusal, if there is any, is shown.
    if (!outcome.stored.empty()) {
      // What did not come with a model is said under the outcome.
      importStatus = "Imported" + outcome.withBrought() + "!";
      // Each note gets its own line: with nothing brought along and one note "x", the text is
      // "Imported!" and "x" below it.
      for (const std::string& note : outcome.notes) importStatus += "\n" + note;
      // Uses the name the store reports, not the name of the chosen file, because the attribute
      // must refer to the stored one.
      setPending("local:" + outcome.stored, attribute, element);
      scrollToSelected = true;
    } else {
      importStatus = outcome.refusal.empty() ? "Import failed" : "Not imported: " + outcome.refusal;
    }
    importing = false;
  });
}

// Called every frame inside the picker's popup, after the grid, so a Delete chosen there opens the
// question in the same frame.
void AssetPickerBase::drawDeleteConfirm() {
  if (deleteConfirmRequested) {
    ImGui::OpenPopup(kDeleteConfirmId);
    // Reset at once, or the question would be opened again on every frame.
    deleteConfirmRequested = false;
  }
  if (!BaseUI::beginPopupModal(kDeleteConfirmId, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextColored(ImVec4(0.9f, 0.3f, 0.3f, 1.0f), "Permanently delete \"%s\"?", deleteTarget.c_str());
  ImGui::TextWrapped("This cannot be undone.");
  ImGui::Separator();
  if (RecordedWidgets::button("Cancel")) {
    deleteTarget.clear();
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine(0.0f, -1.0f);
  if (RecordedWidgets::button("Delete")) {
    catalog()->deleteAsset(deleteTarget, nullptr);
    // Cleared only after the call, which takes its name from here.
    deleteTarget.clear();
    ImGui::CloseCurrentPopup();
  }
  // Reached only when beginPopupModal returned true; ImGui allows EndPopup in no other case.
  ImGui::EndPopup();
}

}  // namespace Zorvane3D
