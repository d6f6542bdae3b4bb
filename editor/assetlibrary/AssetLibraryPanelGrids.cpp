// The asset library's grids and cells, the selection, the cell menu, the
// delete confirmation, the action row and the shared sound icon.
#include "editor/assetlibrary/AssetLibraryPanel.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetDeleteQuestion.h"
#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/ClippedTableCells.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/DesktopOpener.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalAssetReferences.h"
#include "utils/storage/LocalStorage.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreException.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <imgui.h>

namespace Zorvane3D {

namespace {

// Shared by deleteButton and the first line of the delete question, so both warn in the same red.
const ImVec4 kDeleteColour(0.9f, 0.3f, 0.3f, 1.0f);
// Limit handed to truncatedLabel for cells with a one-piece label. It counts bytes, not
// characters, so a name with multi-byte letters reaches it sooner. Cells drawn with wrapLabel do
// not use it.
constexpr std::size_t kLabelBytes = 12;

// Lengths in these grids are written for a UI scale of 1 and go through here before ImGui sees
// them: a padding of 5 becomes 10 at scale 2.
float gridScaled(float length) { return length * BaseUI::uiScale(); }

// A "Delete" button or menu item in the delete colour.
bool deleteButton(bool menuItem) {
  // The colour is popped on the one path out, whichever widget was drawn, so the ImGui style stack
  // stays balanced.
  ImGui::PushStyleColor(ImGuiCol_Text, kDeleteColour);
  const bool clicked = menuItem ? RecordedWidgets::menuItem("Delete") : RecordedWidgets::button("Delete");
  ImGui::PopStyleColor();
  return clicked;
}

}  // namespace

// Shortens the label only; selection, drag and delete keep working with the full name, which is
// the key in the catalogue. "Blur (Screen)" has 13 characters and the tag 9, so the comparison
// starts at 4 and "Blur" is returned. The size test is strict: a name that consists of the tag
// alone is kept whole, so a label never becomes empty.
std::string AssetLibraryPanel::labelWithoutScreenTag(const std::string& name) {
  static const std::string tag = " (Screen)";
  if (name.size() > tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0) {
    return name.substr(0, name.size() - tag.size());
  }
  return name;
}

// Common frame for the cloud and local grids. drawCell gets an index from 0 to count - 1 and must
// not rely on being called for every index. The id has to differ between grids, as ImGui keeps
// table state under it.
void AssetLibraryPanel::drawGridTable(const std::string& id, int count, const std::function<void(int)>& drawCell) {
  const int columns = computeGridColumns();
  // Pushed before BeginTable, which reads the padding, and popped outside the if, because
  // BeginTable may return false and the pop is due even then. EndTable is due only after true.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(gridScaled(5), gridScaled(5)));
  if (ImGui::BeginTable(id.c_str(), columns, ImGuiTableFlags_NoSavedSettings | ImGuiTableFlags_SizingFixedFit,
                        ImVec2(0, 0))) {
    // Only the rows in view are submitted, so only their thumbnails are
    // asked for.
    drawClippedTableCells(count, columns, [&drawCell](int index) {
      drawCell(index);
      return true;
    });
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

// Draws one list of a catalogue, the user's own or the global one. The flag also goes into the
// table id, so the two lists of one asset type do not share table state.
void AssetLibraryPanel::drawCloudGrid(AssetType type, const std::vector<std::string>& names, bool isUserList) {
  AssetCatalog& shown = catalog(type);
  // Without a search the list is drawn as it is: no copy of every name each
  // frame.
  std::vector<std::string> matches;
  if (searchBuffer[0] != '\0') matches = filterAssetsBySearch(names);
  // A reference to whichever vector is in use. matches is declared at function level because this
  // reference and the cell lambda below read it until the grid is drawn.
  const std::vector<std::string>& filtered = searchBuffer[0] != '\0' ? matches : names;
  if (filtered.empty()) {
    // Nothing while the first answer is awaited.
    if (shown.listLoaded) ImGui::Text("No %s found", shown.config.assetKey.c_str());
    return;
  }
  const std::string id = "AssetLibrary" + shown.config.assetKey + (isUserList ? "User" : "Global");
  // Only shader cells are stretched, using the same column count that drawGridTable works out for
  // itself; the other types keep the plain cell width.
  const float widthScale = type == Shaders ? shaderFillWidthScale(computeGridColumns()) : 1.0f;
  drawGridTable(id, static_cast<int>(filtered.size()), [&](int index) {
    drawCloudCell(index, shown, type, filtered[static_cast<std::size_t>(index)], isUserList, shown.username,
                  widthScale);
  });
}

// Finds the picture and state of one cell, leaves the drawing to drawAssetCell and starts the drag
// itself, since the payload depends on the list the name came from.
void AssetLibraryPanel::drawCloudCell(int index, AssetCatalog& shown, AssetType type, const std::string& name,
                                      bool isUserList, const std::string& userFolder, float widthScale) {
  const Ogre::TexturePtr thumbnail = resolveCloudCellThumbnail(shown, type, name, isUserList);
  const SourceTab source = currentSource;
  // All parts must match, because the same name can occur under another type or in another source
  // tab and must not be outlined there.
  const bool selected = selectionActive && selectedType == type && selectedSource == source && selectedName == name;
  const bool shader = type == Shaders;
  float aspect = 1.0f;
  // The height test keeps the division from running on zero. A 320 by 180 thumbnail gives about
  // 1.78, so a cell 96 wide becomes 54 high; without a thumbnail the cell stays square.
  if (shader && thumbnail && thumbnail->getHeight() > 0) {
    aspect = static_cast<float>(thumbnail->getWidth()) / static_cast<float>(thumbnail->getHeight());
  }
  // Kept in a variable so that the push and the pop below follow the same decision.
  const bool tinted = shader && !thumbnail;
  if (tinted) ImGui::PushStyleColor(ImGuiCol_Button, getShaderCellColor());
  // The lambdas hold name by reference, so they may run only during this call, as drawAssetCell
  // does. Storing them would need copies.
  const bool dragStarts = drawAssetCell(
      index, shader ? labelWithoutScreenTag(name) : name, thumbnail, selected,
      [this, type, source, &name] { selectAsset(type, source, name); },
      [this, type, &name, isUserList] { drawAssetContextMenu(type, name, isUserList, false); }, aspect, shader,
      widthScale);
  if (tinted) ImGui::PopStyleColor();
  if (dragStarts && !dragActive) {
    // The payload carries the user's folder, the name shown during the drag does not: "brick.png"
    // in folder "user1" is dragged as "user1/brick.png". Global assets, and user assets while no
    // folder is known, travel under the bare name.
    const std::string payload = isUserList && !userFolder.empty() ? userFolder + "/" + name : name;
    startDrag(type, payload, name, thumbnail);
  }
}

Ogre::TexturePtr AssetLibraryPanel::resolveCloudCellThumbnail(AssetCatalog& shown, AssetType type,
                                                              const std::string& name, bool isUserList) {
  if (Ogre::TexturePtr thumbnail = shown.getThumbnail(name)) return thumbnail;
  // Arrives in a later frame; resource-type catalogues have no thumbnails.
  if (shown.config.resourceType.empty()) shown.requestThumbnail(name, isUserList);
  if (type == Sounds) return getSoundIconTexture();
  if (type == Shaders && !isUserList) return getShaderPresetThumbnail(name);
  return nullptr;
}

// The empty cases are told apart in order: no local storage in this build, nothing imported yet,
// and nothing that matches the search. The order matters, as an empty list would otherwise invite
// an import that the build cannot do.
void AssetLibraryPanel::drawLocalGrid(AssetType type) {
  AssetCatalog& shown = catalog(type);
  const char* key = shown.config.assetKey.c_str();
  if (!LocalStorage::isFeatureAvailable()) {
    ImGui::Text("Local %s are not supported in this build.", key);
    return;
  }
  if (shown.localList.empty()) {
    ImGui::Text("No local %s yet. Click \"Import local %s...\" below.", key, shown.config.typeName.c_str());
    return;
  }
  // The grid works on its own copy, so the names that the cell lambdas refer to stay valid even if
  // a menu item changes localList while the grid is drawn.
  const std::vector<std::string> filtered = filterAssetsBySearch(shown.localList);
  if (filtered.empty()) {
    ImGui::Text("No matching local %s.", key);
    return;
  }
  drawGridTable("AssetLibrary" + shown.config.assetKey + "Local", static_cast<int>(filtered.size()), [&](int index) {
    const std::string& name = filtered[static_cast<std::size_t>(index)];
    Ogre::TexturePtr thumbnail;
    // Local shaders get no thumbnail lookup at all, which is why the tint below is pushed for each
    // of them without a further test.
    if (type != Shaders) {
      thumbnail = shown.getLocalThumbnail(name);
      if (!thumbnail) {
        // Read at once, and tried only once per name.
        shown.requestLocalThumbnail(name);
        thumbnail = shown.getLocalThumbnail(name);
      }
      if (!thumbnail && type == Sounds) thumbnail = getSoundIconTexture();
    }
    const bool selected = selectionActive && selectedType == type && selectedSource == Local && selectedName == name;
    if (type == Shaders) ImGui::PushStyleColor(ImGuiCol_Button, getShaderCellColor());
    const bool dragStarts = drawAssetCell(
        index, name, thumbnail, selected, [this, type, &name] { selectAsset(type, Local, name); },
        [this, type, &name] { drawAssetContextMenu(type, name, false, true); }, 1.0f, false, 1.0f);
    if (type == Shaders) ImGui::PopStyleColor();
    // The "local:" prefix sets this payload apart from cloud ones: "brick.png" is dragged as
    // "local:brick.png", while the plain name is passed along separately.
    if (dragStarts && !dragActive) startDrag(type, "local:" + name, name, thumbnail);
  });
}

// Draws a cell and its label, and returns whether a drag began on it; the caller decides what is
// dragged. The recording, drag, outline, tooltip and menu steps refer to ImGui's last item, so
// they must stay between the button and the label, which becomes the last item itself.
bool AssetLibraryPanel::drawAssetCell(int index, const std::string& label, const Ogre::TexturePtr& thumbnail,
                                      bool selected, const std::function<void()>& onClick,
                                      const std::function<void()>& onContextMenu, float aspect, bool wrapLabel,
                                      float widthScale) {
  // At scale 1 a cell is 96 wide, or 62.4 in mobile mode. The height follows from the aspect, and
  // an aspect of zero or less falls back to a square.
  const float width = gridScaled(isMobileMode() ? 62.4f : 96.0f) * widthScale;
  const ImVec2 size(width, aspect > 0.0f ? width / aspect : width);
  // The cells share fixed widget and popup names such as "##assetCell" and "AssetCellMenu". The
  // index on the ID stack is what keeps them apart.
  ImGui::PushID(index);
  bool clicked = false;
  if (thumbnail) {
    clicked = AssetGridUi::drawImageCell("AssetCell", thumbnail, size);
  } else {
    clicked = RecordedWidgets::button("##assetCell", size);
  }
  // Found by the asset's name, as a user reads it.
  RecordedWidgets::recordLastItemText(label, 0);
  // The caller worked out selected before this click, so a newly chosen cell gets its outline in
  // the next frame.
  if (clicked && onClick) onClick();
  const bool dragStarts = cellDragStarted(index);
  if (selected) {
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImVec4(1.0f, 0.8f, 0.2f, 1.0f)), 0.0f, 0, gridScaled(2));
  }
  if (ImGui::IsItemHovered()) showTooltip(label);
  if (onContextMenu) onContextMenu();
  if (wrapLabel) {
    AssetGridUi::drawWrappedLabel(label, width, 2);
  } else {
    // The wrap position is local to the window, hence the cursor position plus the cell width. It
    // keeps the text from widening the column.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    ImGui::TextUnformatted(AssetGridUi::truncatedLabel(label, kLabelBytes).c_str());
    ImGui::PopTextWrapPos();
  }
  ImGui::PopID();
  return dragStarts;
}

void AssetLibraryPanel::selectAsset(AssetType type, SourceTab source, const std::string& name) {
  selectionActive = true;
  selectedType = type;
  selectedSource = source;
  selectedName = name;
}

// Type and source keep their old values, so selectionActive has to be tested before any of the
// other selection fields is trusted.
void AssetLibraryPanel::clearAssetSelection() {
  selectionActive = false;
  selectedName.clear();
}

void AssetLibraryPanel::drawAssetContextMenu(AssetType type, const std::string& name, bool isUserList, bool local) {
  // A global shader would get an empty menu: shaders have no download item, and delete is offered
  // only for the user's own assets.
  if (type == Shaders && !isUserList && !local) return;
  // Without a hit this returns before EndPopup, which may be called only after a true result. The
  // popup belongs to the last item, so the call must come right after the cell's button.
  if (!ImGui::BeginPopupContextItem("AssetCellMenu", ImGuiPopupFlags_MouseButtonRight)) return;
  // A right click selects as well, so the outline and the action row refer to the asset whose menu
  // is open.
  selectAsset(type, local ? Local : (isUserList ? Cloud : Public), name);
  // The menu's own copy: an item may change the lists the name comes from.
  const std::string chosen = name;
  if (local) {
    if (RecordedWidgets::menuItem("Open Folder")) openLocalAssetFolder(type, chosen);
    if (deleteButton(true)) requestDeleteAsset(type, chosen, true);
  } else {
    if (type != Shaders && RecordedWidgets::menuItem("Download...")) exportAsset(type, chosen, isUserList, false);
    if (isUserList && deleteButton(true)) requestDeleteAsset(type, chosen, false);
  }
  ImGui::EndPopup();
}

// Only notes what is to be deleted; nothing is removed before the user confirms. The popup is not
// opened here because ImGui ties a popup's id to the current ID stack, and this may run inside a
// cell's menu. drawDeleteConfirm opens and draws it at one level.
void AssetLibraryPanel::requestDeleteAsset(AssetType type, const std::string& name, bool local) {
  deleteCatalog = &catalog(type);
  deleteName = name;
  deleteIsLocal = local;
  deleteConfirmPending = true;
  // Read once as the question opens: the document is walked whole.
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // Only a local asset gets a usage line. For a cloud asset the text stays empty and the question
  // leaves the line out.
  deleteUsage = local ? AssetDeleteQuestion::usageLine(projectNameCallback ? projectNameCallback() : std::string(),
                                                       engine ? engine->getSourceXml() : nullptr,
                                                       deleteCatalog->config.assetKey, name)
                      : std::string();
}

// Has to be called each frame for the question to appear and stay. It turns a pending request into
// an open popup once, then draws it until a button or the title bar closes it.
void AssetLibraryPanel::drawDeleteConfirm() {
  static constexpr const char* kPopup = "Delete asset?##AssetLibrary";
  if (deleteConfirmPending) {
    ImGui::OpenPopup(kPopup);
    deleteConfirmPending = false;
  }
  bool open = true;
  const float width = DialogFrame::scaled(420.0f);
  // Minimum and maximum width are equal, which fixes the width, while the height is free to follow
  // the wrapped text through the auto-resize flag.
  ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, FLT_MAX));
  if (!beginPopupModal(kPopup, &open, ImGuiWindowFlags_AlwaysAutoResize)) return;
  const ImVec4& text = ImGui::GetStyleColorVec4(ImGuiCol_Text);
  wrappedText(kDeleteColour, "Permanently delete \"" + deleteName + "\"?");
  if (!deleteUsage.empty()) recordedWrappedText("##deleteUsage", text, deleteUsage);
  wrappedText(text, "This cannot be undone.");
  ImGui::Separator();
  if (RecordedWidgets::button("Cancel")) {
    deleteName.clear();
    deleteCatalog = nullptr;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (deleteButton(false)) {
    if (deleteCatalog && !deleteIsLocal) {
      // Held weakly: a reply after the panel is gone touches nothing.
      deleteCatalog->deleteAsset(deleteName, [this, token = aliveToken()](bool success, const std::string& text) {
        // The token is tested first, as reportError below needs the panel to exist. A success
        // needs no message.
        if (token.expired() || success) return;
        reportError(text.empty() ? "Delete failed" : text);
      });
    } else if (deleteCatalog && !deleteCatalog->deleteLocalAsset(deleteName)) {
      reportError("Delete failed");
    } else if (deleteCatalog) {
      rebuildSceneNaming(deleteName);
    }
    // Must come before deleteName is cleared, as it compares with it. For a cloud asset this does
    // not wait for the server's reply.
    if (selectionActive && selectedName == deleteName) clearAssetSelection();
    deleteName.clear();
    deleteCatalog = nullptr;
    ImGui::CloseCurrentPopup();
  }
  if (!open) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void AssetLibraryPanel::rebuildSceneNaming(const std::string& name) const {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  pugi::xml_document* document = engine ? engine->getSourceXml() : nullptr;
  // A document exists only if the engine does, so isRunning is reached with a valid engine. A
  // running scene, or one that does not name the asset, is left alone.
  if (!document || engine->isRunning() || !LocalAssetReferences::namedIn(document->document_element(), name)) return;
  // As a renamed level rebuilds the scene: the level shown stays in view.
  engine->updateScript(
      false,
      [level = engine->getCurLevel()] {
        if (Zorvane3DEngine* current = Zorvane3DEngine::getEngine()) current->enterLevelIfKnown(level);
      },
      true);
}

// Offers buttons for the Cloud and Local tabs; any other source gets no row.
void AssetLibraryPanel::drawActionRow(AssetType type) {
  const bool selectedHere = selectionActive && selectedType == type && selectedSource == currentSource;
  // Copies: a click may replace the selection.
  const std::string selected = selectedName;
  if (currentSource == Cloud) {
    drawUploadButton(type);
    ImGui::SameLine();
    // The buttons stay visible but dead unless the selection belongs to this type and tab, so a
    // name picked elsewhere cannot reach the delete, download or folder calls.
    ImGui::BeginDisabled(!selectedHere);
    if (deleteButton(false)) requestDeleteAsset(type, selected, false);
    ImGui::SameLine();
    if (RecordedWidgets::button("Download...")) exportAsset(type, selected, true, false);
    ImGui::EndDisabled();
  } else if (currentSource == Local) {
    const std::string importLabel = LocalImportDialog::titleFor(catalog(type).config.typeName) + "...";
    if (RecordedWidgets::button(importLabel.c_str())) importLocalAssetForType(type);
    ImGui::SameLine();
    ImGui::BeginDisabled(!selectedHere);
    if (deleteButton(false)) requestDeleteAsset(type, selected, true);
    ImGui::SameLine();
    if (RecordedWidgets::button("Open Folder")) openLocalAssetFolder(type, selected);
    ImGui::EndDisabled();
  }
}

void AssetLibraryPanel::openLocalAssetFolder(AssetType type, const std::string& name) {
  const std::string& key = catalog(type).config.assetKey;
  const std::string path = LocalStorage::getAssetFilePath(key, name);
  const std::size_t slash = path.find_last_of("/\\");
  // Both kinds of separator count: "/data/images/a.png" gives "/data/images". A path without one
  // falls back to the assets folder of this type.
  const std::string folder = slash == std::string::npos ? LocalStorage::getAssetsPath(key) : path.substr(0, slash);
  folderOpening = DesktopOpening::start(UrlUtils::fileUrlForPath(folder));
  // Looks once straight away, so an outcome that is already known is handled now. A pending one
  // needs further calls.
  watchFolderOpening();
}

// Polls without blocking. A pending opening is kept for the next call; a finished one is dropped
// at the end, so a failure is reported only once.
void AssetLibraryPanel::watchFolderOpening() {
  if (!folderOpening || folderOpening->outcome() == DesktopOpening::Outcome::Pending) return;
  if (folderOpening->outcome() == DesktopOpening::Outcome::Failed) {
    ZrvLog::message("AssetLibraryPanel: the desktop opened nothing: " + folderOpening->description());
    reportError("Could not open folder");
  }
  folderOpening.reset();
}

// Loads the icon on first use and shares it between all sound cells. Null after a failed load is a
// lasting answer, and the cells then show a plain button.
Ogre::TexturePtr AssetLibraryPanel::getSoundIconTexture() {
  if (soundIconLoadTried) return soundIcon;
  // Set before the attempt, so a load that throws is not repeated, and logged again, for every
  // sound cell in every frame.
  soundIconLoadTried = true;
  try {
    // The load below names this resource group, so the group has to be registered first.
    FileManager::registerMediaSubfolderGroup("blockIcons", "BlockIcons", false);
    soundIcon = Ogre::TextureManager::getSingleton().load("sound.png", "BlockIcons", Ogre::TEX_TYPE_2D,
                                                          Ogre::MIP_DEFAULT, 1.0f, Ogre::PF_UNKNOWN, false);
  } catch (const Ogre::Exception& error) {
    soundIcon.reset();
    ZrvLog::message(std::string("AssetLibraryPanel: failed to load sound icon: ") + error.getDescription());
  }
  return soundIcon;
}

}  // namespace Zorvane3D
