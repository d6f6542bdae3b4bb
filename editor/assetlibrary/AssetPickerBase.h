#pragma once

#include "editor/attributes/PickerBase.h"
#include "engine/document/ZrvElementRef.h"
#include "utils/desktop/FileData.h"

#include <OgrePrerequisites.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class AssetCatalog;
class LocalImportDialog;

// What one kind of asset picker names and lists: its catalogue's settings,
// its texts and the ImGui ids of its popup.
struct AssetPickerConfig {
  std::string assetKey;      // "textures"
  std::string typeName;      // "Texture"
  std::string listAction;    // "getTextures"
  std::string uploadAction;  // "uploadTexture"
  std::string listKey;       // "textures"
  std::string userListKey;   // "my_textures"
  std::string uploadField;   // "imageData"
  std::string idPrefix;      // popup title and id, the catalogue's log name
  std::string tabBarId;
  std::string publicTableId;
  std::string userTableId;
  std::string searchInputId;
  std::string contentId;
  std::string thumbPrefix;
  std::string searchHint;
  std::size_t maxLabelLength = 14;
  std::vector<std::string> extensions;  // lower case, with the dot
  // Only the Local tab: no service list is ever asked for.
  bool localOnly = false;
  // Local imports are models (AssetCatalog::Config::modelFiles).
  bool modelFiles = false;
};

// The properties panel's picker of an asset attribute (model, picture,
// sound, video): a read-only field with the value and "...", which opens a
// popup of thumbnail grids - the service's public assets, the signed-in
// user's uploads and the local folder - with search, upload, local import
// and deletion of an upload. A click on a cell writes the asset reference
// into the attribute and the running game: the bare name for a public
// asset, "user/name" for an upload, "local:name" for a local file.
//
// One picker serves every attribute of its kind, in every block. A finished
// upload or import therefore remembers the attribute and the element it was
// started from, and its value is selected only when that attribute's popup
// of that element shows again (a newer one replaces it; an element that is
// gone drops it). Late completions hold the picker and the element weakly.
// Main thread only.
class AssetPickerBase : public PickerBase {
 public:
  AssetPickerBase();
  ~AssetPickerBase() override;

  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;

  virtual const AssetPickerConfig& getConfig() const = 0;
  // The native open dialog of the asset type, for an upload; `onFile` gets
  // the choice's name and path, not its bytes (the upload reads them once
  // the size passed the quota), an empty record when cancelled.
  virtual void openFileDialog(std::function<void(const FileData&)> onFile) = 0;
  virtual void openLocalImportDialog(std::function<void(const FileData&)> onFile);
  // Writes a picked value into the attribute (and the running game).
  virtual void onItemSelected(const std::string& name, pugi::xml_node& command,
                              const pugi::xml_node& schemaAttribute, const std::string& value);
  virtual void generateLocalThumbnail(const std::string& localName);
  // Dialogs of the picker drawn on top of its popup, once a frame.
  virtual void drawCustomOverlays();
  virtual void uploadAsset();

  // The picker's catalogue, made on first use with the context's engine.
  AssetCatalog* catalog();
  // Uploads with the picker's completion: an accepted upload is selected
  // in the attribute whose popup started it. The bytes are taken over.
  void uploadToServer(const std::string& fileName, std::vector<std::uint8_t> bytes,
                      std::vector<std::uint8_t> thumbBytes, const std::string& thumbFileName);
  void importLocalAsset();

  // Where a finished upload or import will be selected.
  struct PendingSelection {
    std::string value;
    std::string attribute;
    ZrvElementRef element;
  };
  const PendingSelection& getPendingSelection() const { return pendingSelection; }
  int getActiveTab() const { return activeTab; }
  const std::string& getImportStatus() const { return importStatus; }

 protected:
  // The picker's upload completion (see uploadToServer).
  std::function<void(bool accepted, const std::string& reference)> selectUploaded();
  LocalImportDialog& getImportDialog() { return *importDialog; }
  // Lives as long as the picker: late callbacks hold it weakly.
  std::weak_ptr<const void> lifeToken() const { return lifetime; }
  // The attribute and element of the popup drawn last.
  const std::string& getPopupAttribute() const { return popupAttribute; }
  const ZrvElementRef& getPopupElement() const { return popupElement; }
  // The picker's own pattern list: "*" and each configured extension.
  std::vector<std::string> extensionPatterns() const;

 private:
  void drawTabBar();
  void drawTabContent(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  void drawGrid(const std::vector<std::string>& items, bool userAssets, const std::string& name,
                pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  void drawLocalGrid(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  // Starts a grid table; false when nothing is to be drawn.
  bool beginGridTable(const std::string& id, int& columns);
  void endGridTable();
  float cellSize() const;
  // One cell: the thumbnail (or a placeholder), recorded under `label`
  // (checked when selected); true when clicked.
  bool drawAssetCell(int index, const std::string& label, const Ogre::TexturePtr& thumbnail, bool selected);
  void drawUploadButton();
  void drawImportButton();
  void drawDeleteConfirm();
  void applyPendingSelection(const std::string& name, pugi::xml_node& command,
                             const pugi::xml_node& schemaAttribute, std::string& current);
  void setPending(const std::string& value, const std::string& attribute, const ZrvElementRef& element);

  std::unique_ptr<LocalImportDialog> importDialog;
  std::shared_ptr<AssetCatalog> catalogInstance;
  char searchBuffer[128] = {};
  bool importing = false;
  std::string importStatus;
  PendingSelection pendingSelection;
  bool scrollToSelected = false;
  int activeTab = 0;
  std::string deleteTarget;
  bool deleteConfirmRequested = false;
  std::string popupAttribute;
  ZrvElementRef popupElement;
  const std::shared_ptr<const void> lifetime = std::make_shared<char>();
};

}  // namespace Zorvane3D
