#pragma once

#include "editor/assetlibrary/LocalImportDialog.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/LongPressDragDetector.h"
#include "engine/engineui/MobileScrollManager.h"
#include "utils/desktop/FileData.h"

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class AssetCatalog;
class AttributesEditor;
class DesktopOpening;
struct LocalImportOutcome;
class ZrvBase3D;
class ZrvSourceFiles;

// The editor's asset library: the body of the workflow window's "Asset
// Library" tab (and of the mobile panel's Assets tab). Textures, models,
// sounds, videos and shaders are shown as grids of thumbnails from the
// service's public list, the signed-in user's cloud or the local folder,
// narrowed by one search box; the row below a grid uploads, imports,
// deletes and saves copies. The Materials tab lists the document's
// materials and shaders. Cells are dragged into the 3D view, where they
// become elements of the game document or are applied to the object under
// the mouse; files dropped on the window become assets after a question.
// Every outcome is one line through `errorCallback` or `noticeCallback`.
//
// The panel owns its catalogues (by shared pointer, so their replies hold
// them weakly) and its textures: its owner releases it before OGRE's root
// goes. Replies, asset loads and the account-changed listener that arrive
// after the panel is gone do nothing. Main thread only.
class AssetLibraryPanel : public BaseUI {
 public:
  enum AssetType : std::int32_t { Textures = 0, Models = 1, Sounds = 2, Videos = 3, Shaders = 4, Materials = 5 };
  enum SourceTab : std::int32_t { Public = 0, Cloud = 1, Local = 2 };
  static constexpr int kCatalogCount = 5;

  // A dropped file awaiting the user's answer.
  struct PendingDroppedFile {
    FileData file;
    AssetType type = Textures;
  };
  // One row of the Materials tab, made afresh every frame.
  struct MaterialEntry {
    std::string name;
    pugi::xml_node node;
    bool isShader = false;
    bool isScreenShader = false;
  };
  // (command, attributes in name order) -> the new element's id as decimal
  // text, empty when nothing was made.
  using CreateBlockCallback = std::function<std::string(const std::string&, const std::map<std::string, std::string>&)>;

  explicit AssetLibraryPanel(std::string name);
  ~AssetLibraryPanel() override;

  void init() override;
  // Every frame, whether the body is shown or not: dropped files and a drag
  // in progress.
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
  void drawCloudCell(int index, AssetCatalog& catalog, AssetType type, const std::string& name, bool isUserList,
                     const std::string& userFolder, float widthScale);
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
  void importLocalAssetForType(AssetType type);
  // Saves a copy of a library asset where the user chooses.
  void exportAsset(AssetType type, const std::string& name, bool userList, bool local);
  // From the last "." to the end, dot included, ASCII lower case; empty
  // without a dot.
  static std::string fileExtensionOf(const std::string& name);

  // Files dropped on the editor window.
  void handleDroppedFiles();
  bool matchAssetTypeForFile(const std::string& name, AssetType& type) const;
  static bool droppedFileHasXmlRoot(const FileData& file, const std::string& rootElement);
  bool droppedFileGoesToLocal(AssetType type) const;
  bool droppedFileAlreadyExists(AssetType type, const std::string& name);
  void drawDroppedFileConfirm();
  void importDroppedFile(const FileData& file, AssetType type);

  // Dragging assets into the scene.
  void startDrag(AssetType type, const std::string& payload, const std::string& label, Ogre::TexturePtr thumbnail);
  void startMaterialDrag(const std::string& name, Ogre::TexturePtr thumbnail);
  // Whether the cell just drawn (the last item) starts a drag this frame.
  bool cellDragStarted(int index);
  void updateDrag();
  void drawDragPreview();
  void endDrag();
  void clearTextureDropTarget();
  void updateTextureDropTarget(ImVec2 mouse);
  ZrvBase3D* findTextureTargetUnderScreenPoint(ImVec2 point);
  bool commandSupportsTexture(const std::string& command) const;
  int findWholeModelXmlId(int id);
  void dropAssetIntoScene(ImVec2 mouse);
  void applyModelDropAutoScale(int id);
  // A dropped model's coordinate as its element holds it: six significant
  // digits.
  static std::string coordinateText(float value);
  // The highlighted object, or null when there is none or it is gone.
  ZrvBase3D* dropTargetObject() const;

  // The Materials tab and its edit popup.
  void drawMaterialsTab();
  bool drawShaderMaterialCell(pugi::xml_node shader, float size);
  void drawApplyToRadio();
  void openMaterialEditor(pugi::xml_node element);
  void drawMaterialEditPopup();

  // Materials found, made and applied.
  std::string reuseOrCreateMaterial(const std::string& picture);
  std::string findMaterialNameByPicture(const std::string& picture);
  pugi::xml_node findMaterialByName(const std::string& name);
  void applyMaterialToObject(int id, const std::string& name);
  void applyMaterialToObjectAndChildren(pugi::xml_node element, const std::string& name);
  void applyMaterialToTarget(int id, bool wholeModel, const std::string& name);
  void applyDroppedMaterial(const std::string& name);

  // Shader presets.
  std::vector<std::string> listShaderPresets() const;
  pugi::xml_node findShaderPresetCommand(const std::string& caption) const;
  Ogre::TexturePtr getShaderPresetThumbnail(const std::string& caption);
  Ogre::TexturePtr loadShaderThumbnailByCommand(const std::string& presetName);
  ImVec4 getShaderCellColor();
  float shaderFillWidthScale(int columns) const;

  // Shaders dropped into the scene.
  void prepareShaderDrag();
  // A local shader file dragged: its own XML.
  void prepareLocalShaderDrag();
  void dropShaderIntoScene();
  void insertDroppedShader(const std::string& xml, int targetId, bool wholeModel);
  void applyShaderMaterialToTarget(int id, bool wholeModel, const std::string& shaderName);
  void applyShaderToObjectAndChildren(pugi::xml_node element, const std::string& shaderName);
  void applyShaderToObjectMaterial(int id, const std::string& shaderName);
  void addShaderToMaterialPicker(pugi::xml_node material, const std::string& shaderName);
  pugi::xml_node findProjectShaderByName(const std::string& name);

  AssetCatalog& catalog(AssetType type) const { return *catalogs.at(static_cast<std::size_t>(type)); }
  const std::shared_ptr<AssetCatalog>& catalogPointer(AssetType type) const {
    return catalogs.at(static_cast<std::size_t>(type));
  }

  // Set by the UI root; the material editing of the Materials tab draws
  // through it.
  AttributesEditor* attributesEditor = nullptr;
  std::shared_ptr<ZrvSourceFiles> sourceFiles;
  // Set by the editor shell: the document edits a drop asks for.
  CreateBlockCallback createBlockCallback;
  std::function<void(int)> selectBlockCallback;
  std::function<void(int)> gotoBlockCallback;
  // A failure, one line ("Import failed"), and a short success notice
  // ("Imported!"); the UI root shows them in the error dialog and a toast.
  std::function<void(const std::string&)> errorCallback;
  std::function<void(const std::string&)> noticeCallback;
  // Inserts (or reuses) a shader from its XML text; the resulting shader's
  // name, empty on failure.
  std::function<std::string(const std::string&)> insertShaderSubtreeCallback;
  // The open project's name as the editor shows it, empty before it has
  // one; the delete question names the game by it.
  std::function<std::string()> projectNameCallback;

  char searchBuffer[128] = {};
  std::array<std::shared_ptr<AssetCatalog>, kCatalogCount> catalogs;
  AssetType currentType = Textures;
  SourceTab currentSource = Public;
  // "Apply to:": the whole model (true) or the sub-model under the mouse.
  bool applyToWholeModel = false;

  bool selectionActive = false;
  AssetType selectedType = Textures;
  SourceTab selectedSource = Public;
  std::string selectedName;

  Ogre::TexturePtr soundIcon;
  bool soundIconLoadTried = false;

  ImVec4 shaderCellColor{0.5f, 0.5f, 0.5f, 1.0f};
  bool shaderCellColorResolved = false;
  // A null entry records a thumbnail that failed to load.
  std::unordered_map<std::string, Ogre::TexturePtr> shaderThumbnails;

  bool contentDrawnThisFrame = false;
  bool contentDrawnLastFrame = false;

  // The desktop's answer to "Open Folder": xdg-open's exit status comes
  // later, so a folder it could not open is reported when it does.
  std::shared_ptr<DesktopOpening> folderOpening;

  LocalImportDialog localImportDialog;

  AssetCatalog* deleteCatalog = nullptr;
  std::string deleteName;
  // What the question says of the open game's use of the asset; empty when
  // it names it nowhere.
  std::string deleteUsage;
  bool deleteIsLocal = false;
  bool deleteConfirmPending = false;

  // First in, first out; the question shows the first.
  std::vector<PendingDroppedFile> pendingDroppedFiles;

  // An asset drag out of the panel. The editor's input handling reads
  // `dragActive` and `dragEndFrame`: the drag runs while the first is set
  // and in the ImGui frame of the second.
  bool dragActive = false;
  AssetType dragType = Textures;
  bool dragIsMaterial = false;
  int dragEndFrame = -1;
  bool dragBlockedUntilRelease = false;
  std::string dragPayload;
  std::string dragLabel;
  Ogre::TexturePtr dragTexture;
  SourceTab dragSource = Public;
  std::string dragShaderXml;
  std::string dragShaderTarget;
  int dropTargetId = -1;
  std::string dropTargetName;
  // The highlighted object is held weakly: an edit, an undo or a reload may
  // take it away mid-drag. `dropTargetNode` is the node whose box is shown;
  // it is touched only while that object still owns it.
  std::weak_ptr<ZrvBase3D> dropTarget;
  Ogre::SceneNode* dropTargetNode = nullptr;

  int editMaterialId = -1;
  bool editMaterialOpenRequest = false;
  bool editMaterialPopupOpen = false;

  MobileScrollManager scrollManager;
  LongPressDragDetector dragDetector;

 private:
  // Reports a folder the desktop answered it could not open.
  void watchFolderOpening();

  // One cell: its picture (else a plain button) and its label below; the
  // cell is recorded for the UI item recorder under its whole label. True
  // when a drag starts on it this frame.
  bool drawAssetCell(int index, const std::string& label, const Ogre::TexturePtr& thumbnail, bool selected,
                     const std::function<void()>& onClick, const std::function<void()>& onContextMenu, float aspect,
                     bool wrapLabel, float widthScale);
  void drawAssetContextMenu(AssetType type, const std::string& name, bool isUserList, bool local);
  // The table of a grid over `count` cells, only the rows in view.
  void drawGridTable(const std::string& id, int count, const std::function<void(int)>& drawCell);
  // The Materials tab's rows: named elements matching the search, by name.
  std::vector<MaterialEntry> collectMaterialEntries() const;
  void beginDrag(AssetType type, bool material, const std::string& payload, const std::string& label,
                 Ogre::TexturePtr thumbnail);
  // With `wholeModel`, `whole` gets the element of the whole model around
  // the object of `id`, else `one` gets `id`; then that id is selected.
  void applyToTarget(int id, bool wholeModel, const std::function<void(pugi::xml_node)>& whole,
                     const std::function<void(int)>& one);
  // Creates through `createBlockCallback`; the new id, or nothing when
  // nothing was made or the answer is no number (then the log line
  // `parseFailureLog` + the answer).
  std::optional<int> createElement(const std::string& command, const std::map<std::string, std::string>& attributes,
                    const char* parseFailureLog);
  // Loads the element's assets, then runs `loaded` with its id when the
  // panel and the element are still there.
  void loadElementAssets(pugi::xml_node element, std::function<void(int)> loaded);
  // `apply` with the id of each element of the subtree whose command takes
  // a "texture", in document order (-1 for one without an id).
  void forEachTexturableElement(pugi::xml_node element, const std::function<void(int)>& apply);
  // The material shader goes into the "shaderPicker" of the element's
  // material, or becomes its "texture" when it has none.
  void applyShaderToElementMaterial(int id, const std::string& shaderName,
                                    const std::function<pugi::xml_node(const std::string&)>& materialNamed);
  // Every element of `xpath` in the main document, in document order.
  std::vector<pugi::xml_node> documentElements(const char* xpath) const;
  void reportError(const std::string& text) const;
  void reportNotice(const std::string& text) const;
  // A local import's outcome: a refusal or a failure as an error, else the
  // notice ("Imported", the stored name in quotes when `named`, and what came
  // with a model), then the notes of what did not come as an error.
  void reportImport(const LocalImportOutcome& outcome, const std::string& fileName, bool named) const;
  // The game in the editor shows what it shows elsewhere: an edit scene that
  // names the deleted local asset `name` is built again without it (a
  // running game keeps its own until it stops).
  void rebuildSceneNaming(const std::string& name) const;

  // -1 while no account-changed listener is registered.
  int accountListenerId = -1;
  // Lives exactly as long as the panel: late completions hold it weakly.
  std::shared_ptr<char> alive = std::make_shared<char>();
  std::weak_ptr<char> aliveToken() const { return alive; }
};

}  // namespace Zorvane3D
