// The asset picker's field, popup, tabs and the selection it writes.
#include "editor/assetlibrary/AssetPickerBase.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/assetlibrary/LocalImportDialog.h"
#include "editor/attributes/AttributeContext.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/storage/LocalStorage.h"

#include <OgreTextureManager.h>
#include <imgui.h>
#include <pugixml.hpp>

namespace Zorvane3D {

namespace {

// Draws the attribute's row and its modal popup, and writes the chosen asset into the attribute.
// render runs once a frame for an attribute: the "..." button remembers the starting value and
// asks for the lists, and the popup body then applies a finished upload or import before it draws
// tabs, grid and buttons. drawTabBar sets activeTab, which decides both the grid and the extra
// button below it, so it has to run first. Lists and thumbnails live in the catalogue, which
// catalog() makes on first use and the destructor empties.
constexpr float kRowButtonRoom = 37.0f;
constexpr float kStorageBarHeight = 14.0f;
constexpr float kBottomRoom = 50.0f;

}  // namespace

// Defined here rather than in the header, where LocalImportDialog is only forward-declared and
// unique_ptr could not destroy it.
AssetPickerBase::AssetPickerBase() : importDialog(std::make_unique<LocalImportDialog>()) {}

// The catalogue is the picker's alone: its thumbnails leave OGRE's texture
// manager with the picker, which goes before OGRE's root.
AssetPickerBase::~AssetPickerBase() {
  if (!catalogInstance) return;
  // Null once OGRE's texture manager is gone; the references are then just dropped.
  auto* textures = Ogre::TextureManager::getSingletonPtr();
  for (auto* thumbnails : {&catalogInstance->thumbnails, &catalogInstance->localThumbnails}) {
    for (const auto& [name, texture] : *thumbnails) {
      if (textures && texture) textures->remove(texture);
    }
    // Removing a texture only unregisters it. The map's own references go here, even if someone
    // else still holds the catalogue.
    thumbnails->clear();
  }
}

// Made on first use, not in the constructor, because getConfig() is pure virtual there. A
// catalogue made before the context had an engine gets one on a later call; an engine once set is
// not replaced.
AssetCatalog* AssetPickerBase::catalog() {
  if (catalogInstance) {
    if (context && context->engine && !catalogInstance->engine) catalogInstance->engine = context->engine;
    return catalogInstance.get();
  }
  const AssetPickerConfig& config = getConfig();
  AssetCatalog::Config settings;
  settings.assetKey = config.assetKey;
  settings.typeName = config.typeName;
  settings.listAction = config.listAction;
  settings.uploadAction = config.uploadAction;
  settings.listKey = config.listKey;
  settings.userListKey = config.userListKey;
  settings.uploadField = config.uploadField;
  settings.thumbPrefix = config.thumbPrefix;
  settings.logName = config.idPrefix;
  settings.extensions = config.extensions;
  settings.modelFiles = config.modelFiles;
  // The catalogue may outlive a call into it, never the picker.
  settings.makeLocalThumbnail = [this, alive = lifeToken()](const std::string& fileName) {
    if (!alive.expired()) generateLocalThumbnail(fileName);
  };
  catalogInstance = std::make_shared<AssetCatalog>(std::move(settings));
  catalogInstance->engine = context ? context->engine : nullptr;
  return catalogInstance.get();
}

// By default an import uses the same chooser as an upload; a kind of asset that needs another one
// overrides this.
void AssetPickerBase::openLocalImportDialog(std::function<void(const FileData&)> onFile) {
  openFileDialog(std::move(onFile));
}

void AssetPickerBase::onItemSelected(const std::string& name, pugi::xml_node& command,
                                     const pugi::xml_node& schemaAttribute, const std::string& value) {
  setValueAndUpdateLua("string", name, command, value, schemaAttribute, nullptr);
}

// Does nothing by default: a cell without a texture is drawn as a plain button.
void AssetPickerBase::generateLocalThumbnail(const std::string&) {}

// Runs inside the popup, between its begin and end. An override has to call this one too, or the
// import dialog is not drawn.
void AssetPickerBase::drawCustomOverlays() { importDialog->draw(); }

// Puts "*" before each extension: ".avi" becomes "*.avi".
std::vector<std::string> AssetPickerBase::extensionPatterns() const {
  std::vector<std::string> patterns;
  for (const std::string& extension : getConfig().extensions) patterns.push_back("*" + extension);
  return patterns;
}

// An empty value means "nothing pending" to applyPendingSelection, so callers pass a non-empty
// reference.
void AssetPickerBase::setPending(const std::string& value, const std::string& attribute,
                                 const ZrvElementRef& element) {
  pendingSelection = PendingSelection{value, attribute, element};
}

void AssetPickerBase::applyPendingSelection(const std::string& name, pugi::xml_node& command,
                                            const pugi::xml_node& schemaAttribute, std::string& current) {
  if (pendingSelection.value.empty()) return;
  const pugi::xml_node target = pendingSelection.element.resolve();
  if (!target) {
    // Its element is gone (undo, another document): nothing to select.
    pendingSelection = PendingSelection{};
    return;
  }
  // Left for the popup of the attribute and element that started it.
  if (pendingSelection.attribute != name || target != command) return;
  const std::string value = std::move(pendingSelection.value);
  // Cleared before onItemSelected, so the value is applied once and a selection set during that
  // call is not wiped.
  pendingSelection = PendingSelection{};
  onItemSelected(name, command, schemaAttribute, value);
  // render read its copy before this call; without the update the "Selected:" line would show the
  // old value for a frame.
  current = value;
  scrollToSelected = true;
}

void AssetPickerBase::render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
                             const pugi::xml_node& schemaAttribute) {
  const AssetPickerConfig& config = getConfig();
  std::string current = getAttributeValue(command, name, schemaAttribute);
  char shown[kRowValueBytes];
  copyShownValue(current, shown);
  // Narrows the field so that the "..." button fits beside it on the same line.
  ImGui::PushItemWidth(ImGui::CalcItemWidth() - scaledSize(kRowButtonRoom));
  RecordedWidgets::inputText(("##" + name + "_picker_value").c_str(), shown, sizeof shown,
                             ImGuiInputTextFlags_ReadOnly);
  ImGui::PopItemWidth();
  ImGui::SameLine(0.0f, -1.0f);
  // ImGui shows only what stands before "##", so popups share a title while each attribute has its
  // own id: prefix "Pick" and name "file" give "Pick##file", titled "Pick".
  const std::string popupId = config.idPrefix + "##" + name;
  if (RecordedWidgets::button(("...##" + popupId).c_str())) {
    // Clicks in the grid write at once, so the value from before is kept for the bottom buttons.
    // One already stored is not overwritten.
    if (!hasInitialValue(name)) storeInitialValue(name, attr.value());
    setPickerOpen(name, true);
    scrollToSelected = true;
    ImGui::OpenPopup(popupId.c_str());
    if (config.localOnly) {
      // The other two tabs are not drawn for such a picker, so the Local one is chosen up front.
      activeTab = 2;
    } else {
      catalog()->fetchList();
    }
    // Makes the Local tab read its folder again, as files may have changed since the last opening.
    catalog()->localListLoaded = false;
  }
  // Displaced by a newer modal (the error said over a file chooser), the
  // picker opens again, as it was, once that modal is gone.
  bool reopen = false;
  if (isPickerOpen(name)) ModalQueue::openWhenDue(popupId.c_str(), reopen);

  setupPickerPopup(name);
  bool open = isPickerOpen(name);
  if (BaseUI::beginPopupModal(popupId.c_str(), &open, ImGuiWindowFlags_NoScrollbar)) {
    // Noted on each frame the popup is drawn, because the upload and import buttons further down
    // copy these to know where their result belongs.
    popupAttribute = name;
    popupElement = ZrvElementRef(ZrvSourceFiles::getInstance(), command);
    if (!open) {
      // The title bar's close or Escape: the value stays.
      setPickerOpen(name, false);
      clearInitialValue(name);
      // Only marks the popup as closed: the rest of the body and EndPopup still have to run this
      // frame.
      ImGui::CloseCurrentPopup();
    }
    applyPendingSelection(name, command, schemaAttribute, current);
    if (!current.empty()) ImGui::Text("Selected: %s", current.c_str());
    drawSearchBar(config.searchInputId.c_str(), searchBuffer, sizeof searchBuffer, config.searchHint.c_str());
    AssetCatalog& assets = *catalog();
    if (assets.loading) ImGui::TextColored(ImVec4(1, 1, 0, 1), "Loading %s...", config.assetKey.c_str());
    AssetGridUi::drawStorageBar(assets, scaledSize(kStorageBarHeight));
    drawTabBar();
    // The child leaves a strip below it for the bottom buttons: with 400 pixels left and a scale
    // of 1 it is 350 high.
    ImGui::BeginChild(config.contentId.c_str(),
                      ImVec2(0.0f, ImGui::GetContentRegionAvail().y - scaledSize(kBottomRoom)), true);
    drawTabContent(name, command, schemaAttribute);
    ImGui::EndChild();
    // Stays empty on the public tab, which has no button of its own.
    std::function<void()> extra;
    if (activeTab == 1) extra = [this] { drawUploadButton(); };
    if (activeTab == 2) extra = [this] { drawImportButton(); };
    drawPickerBottomButtons(name, command, schemaAttribute, getInitialValue(name), true, true, true, extra);
    drawCustomOverlays();
    drawDeleteConfirm();
    ImGui::EndPopup();
  }
  forgetClosedPopup(name, open);
}

// Sets activeTab to the tab ImGui shows as selected: 0 public, 1 the user's uploads, 2 local.
// render and drawTabContent rely on the same numbers.
void AssetPickerBase::drawTabBar() {
  const AssetPickerConfig& config = getConfig();
  if (!ImGui::BeginTabBar(config.tabBarId.c_str())) return;
  if (!config.localOnly) {
    if (RecordedWidgets::tabItem(config.typeName.c_str())) {
      activeTab = 0;
      ImGui::EndTabItem();
    }
    // Checked every frame, so the tab is submitted only while signed in. Type "Texture" gives "My
    // Textures".
    if (AuthenticationManager::getInstance().isAuthenticated() &&
        RecordedWidgets::tabItem(("My " + config.typeName + "s").c_str())) {
      activeTab = 1;
      ImGui::EndTabItem();
    }
  }
  if (LocalStorage::isFeatureAvailable() && RecordedWidgets::tabItem("Local")) {
    activeTab = 2;
    if (!catalog()->localListLoaded) catalog()->refreshLocalList();
    ImGui::EndTabItem();
  }
  ImGui::EndTabBar();
}

void AssetPickerBase::drawTabContent(const std::string& name, pugi::xml_node& command,
                                     const pugi::xml_node& schemaAttribute) {
  const AssetPickerConfig& config = getConfig();
  AssetCatalog& assets = *catalog();
  if (activeTab == 0 || activeTab == 1) {
    const bool userAssets = activeTab == 1;
    // Until the lists are there nothing is drawn, so "No ... found" is not said too early.
    if (!assets.listLoaded) return;
    // The grid walks a filtered copy: a click may start a delete or a new list.
    const std::vector<std::string>& items = userAssets ? assets.userList : assets.publicList;
    if (!items.empty()) {
      drawGrid(items, userAssets, name, command, schemaAttribute);
    } else {
      ImGui::Text(userAssets ? "No %s uploaded yet" : "No %s found", config.assetKey.c_str());
    }
  } else if (activeTab == 2) {
    drawLocalGrid(name, command, schemaAttribute);
  }
}

}  // namespace Zorvane3D
