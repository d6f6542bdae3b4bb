#pragma once

#include "editor/assetlibrary/LocalImportDialog.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/MobileScrollManager.h"
#include "utils/desktop/FileData.h"

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class AssetCatalog;
class AttributesEditor;

// The editor's asset library: the body of the workflow window's "Asset
// Library" tab (and of the mobile panel's Assets tab). Textures, models,
// sounds, videos and shaders are shown as grids of thumbnails from the
// service's public list, the signed-in user's cloud or the local folder,
// narrowed by one search box; the row below a grid uploads, imports,
// deletes and saves copies. Every outcome is one line through
// `errorCallback` or `noticeCallback`.
//
// The panel owns its catalogues (by shared pointer, so their replies hold
// them weakly) and its textures: its owner releases it before OGRE's root
// goes. Replies and the account-changed listener that arrive after the
// panel is gone do nothing. Main thread only.
class AssetLibraryPanel : public BaseUI {
 public:
  enum AssetType : std::int32_t { Textures = 0, Models = 1, Sounds = 2, Videos = 3, Shaders = 4, Materials = 5 };
  enum SourceTab : std::int32_t { Public = 0, Cloud = 1, Local = 2 };
  static constexpr int kCatalogCount = 5;

  explicit AssetLibraryPanel(std::string name);
  ~AssetLibraryPanel() override;

  void init() override;
  // Every frame, whether the body is shown or not.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // The body, into the current ImGui window.
  void drawContent();

  void drawTypeTabButtons();
  void drawAssetTypeTab(AssetType type);
  void drawSourceTabButtons(AssetType type);
  void beginScrollableGrid(const std::string& id);
  void endScrollableGrid();
  int computeGridColumns() const;
  std::vector<std::string> filterAssetsBySearch(const std::vector<std::string>& names) const;

  // Grids, cells, selection and deletion.
  void drawCloudGrid(AssetType type, const std::vector<std::string>& names, bool isUserList);
  void drawLocalGrid(AssetType type);
  Ogre::TexturePtr resolveCloudCellThumbnail(AssetCatalog& catalog, AssetType type, const std::string& name,
                                             bool isUserList);
  void selectAsset(AssetType type, SourceTab source, const std::string& name);
  void clearAssetSelection();
  void requestDeleteAsset(AssetType type, const std::string& name, bool local);
  void drawDeleteConfirm();
  void drawActionRow(AssetType type);
  void openLocalAssetFolder(AssetType type, const std::string& name);
  // The shared sound icon, loaded on the first call only; null when it
  // could not be loaded.
  Ogre::TexturePtr getSoundIconTexture();
  // The name without a trailing " (Screen)" when it is longer than that.
  static std::string labelWithoutScreenTag(const std::string& name);

  // Uploads and local imports.
  void drawUploadButton(AssetType type);
  void uploadAssetForType(AssetType type);
  void uploadFileToCloud(AssetType type, const FileData& file);
  bool cloudUploadWithinQuota(const AssetCatalog& catalog, std::uint64_t byteCount);
  void importLocalAssetForType(AssetType type);
  // Saves a copy of a library asset where the user chooses.
  void exportAsset(AssetType type, const std::string& name, bool userList, bool local);

  AssetCatalog& catalog(AssetType type) const { return *catalogs.at(static_cast<std::size_t>(type)); }
  const std::shared_ptr<AssetCatalog>& catalogPointer(AssetType type) const {
    return catalogs.at(static_cast<std::size_t>(type));
  }

  // Set by the UI root; the material editing of the Materials tab draws
  // through it.
  AttributesEditor* attributesEditor = nullptr;
  // A failure, one line ("Import failed"), and a short success notice
  // ("Imported!"); the UI root shows them in the error dialog and a toast.
  std::function<void(const std::string&)> errorCallback;
  std::function<void(const std::string&)> noticeCallback;

  char searchBuffer[128] = {};
  std::array<std::shared_ptr<AssetCatalog>, kCatalogCount> catalogs;
  AssetType currentType = Textures;
  SourceTab currentSource = Public;

  bool selectionActive = false;
  AssetType selectedType = Textures;
  SourceTab selectedSource = Public;
  std::string selectedName;

  Ogre::TexturePtr soundIcon;
  bool soundIconLoadTried = false;

  bool contentDrawnThisFrame = false;
  bool contentDrawnLastFrame = false;

  LocalImportDialog localImportDialog;

  AssetCatalog* deleteCatalog = nullptr;
  std::string deleteName;
  bool deleteIsLocal = false;
  bool deleteConfirmPending = false;

  // Read by the editor's input handling: an asset drag out of the panel
  // runs while `dragActive` and in the ImGui frame `dragEndFrame`.
  bool dragActive = false;
  int dragEndFrame = -1;

  MobileScrollManager scrollManager;

 private:
  // One cell: its picture (else a plain button) and its label below; the
  // cell is recorded for the UI item recorder under its whole label.
  void drawAssetCell(int index, const std::string& label, const Ogre::TexturePtr& thumbnail, bool selected,
                     const std::function<void()>& onClick, const std::function<void()>& onContextMenu,
                     bool wrapLabel);
  void drawAssetContextMenu(AssetType type, const std::string& name, bool isUserList, bool local);
  // The table of a grid over `count` cells, only the rows in view.
  void drawGridTable(const std::string& id, int count, const std::function<void(int)>& drawCell);
  void reportError(const std::string& text) const;
  void reportNotice(const std::string& text) const;

  // -1 while no account-changed listener is registered.
  int accountListenerId = -1;
  // Lives exactly as long as the panel: late completions hold it weakly.
  std::shared_ptr<char> alive = std::make_shared<char>();
  std::weak_ptr<char> aliveToken() const { return alive; }
};

}  // namespace Zorvane3D
