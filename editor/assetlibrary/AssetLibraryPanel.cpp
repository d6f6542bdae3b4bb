// The asset library panel's set-up, frame hooks and the top of its body:
// search box, type tabs, source tabs and the grid region.
#include "editor/assetlibrary/AssetLibraryPanel.h"

#include "editor/assetlibrary/AssetCatalog.h"
#include "editor/assetlibrary/AssetGridUi.h"
#include "editor/dialogs/DialogFrame.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/TouchScrollHelper.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/desktop/FileDropTarget.h"
#include "utils/storage/LocalStorage.h"
#include "engine/engineui/ItemTooltip.h"

#include <OgreTexture.h>
#include <imgui.h>

#include <cfloat>
#include <utility>

namespace Zorvane3D {

namespace {

// Keeps one catalog per asset type and draws the panel over them, from the search box down to the
// grid. The per-frame hook handles dropped files and a drag in progress, while the body is drawn
// by a separate call, so both go on when the panel's tab is hidden. Two flags passed between those
// calls tell a first showing from a continued one. The chosen type and the chosen source are
// shared state: the tab rows settle them first, and the grid below follows them in the same frame.
// Set-up has to fill the catalogs before the body draws anything.
float scaled(float length) { return length * BaseUI::uiScale(); }

struct TypeTab {
  const char* label;
  AssetLibraryPanel::AssetType type;
};

}  // namespace

AssetLibraryPanel::AssetLibraryPanel(std::string name) : BaseUI(std::move(name)) {}

AssetLibraryPanel::~AssetLibraryPanel() {
  // A drag cut short by the editor closing leaves no box and lets touch
  // scrolling run again.
  if (dragActive) {
    clearTextureDropTarget();
    TouchScrollHelper::setDragInProgress(false);
  }
  // The bus belongs to the process and outlives the panel.
  if (accountListenerId != -1) {
    // An id of -1 means no listener was registered, as when the panel goes without its set-up
    // having run.
    ZrvEventManager::getInstance()->unregisterCallback(ZrvEventEnum::AuthenticationChanged, accountListenerId);
  }
}

// Every catalog slot has to be filled before the first loop over them, since the loops here and in
// drawContent dereference each one unchecked.
void AssetLibraryPanel::init() {
  BaseUI::init();
  sourceFiles = ZrvSourceFiles::getInstance();
  catalogs[Textures] = std::make_shared<AssetCatalog>(AssetCatalog::texturesConfig());
  catalogs[Models] = std::make_shared<AssetCatalog>(AssetCatalog::modelsConfig());
  catalogs[Sounds] = std::make_shared<AssetCatalog>(AssetCatalog::soundsConfig());
  catalogs[Videos] = std::make_shared<AssetCatalog>(AssetCatalog::videosConfig());
  // The Shaders tab's public list is the schema's shader presets.
  AssetCatalog::Config shaders = AssetCatalog::shadersConfig();
  // The provider can be called after the panel is gone, so it tests the lifetime token before
  // touching this and answers with an empty list once the token has expired.
  shaders.listProvider = [this, token = aliveToken()] {
    return token.expired() ? std::vector<std::string>{} : listShaderPresets();
  };
  catalogs[Shaders] = std::make_shared<AssetCatalog>(std::move(shaders));
  FileDropTarget::install();
  for (const auto& each : catalogs) each->fetchList();
  // A sign-in or sign-out refreshes the public and user lists and the
  // storage figures of every type. The listener holds the panel's lifetime
  // token, and the destructor takes it off the bus.
  accountListenerId = ZrvEventManager::getInstance()->addEventListener(
      ZrvEventEnum::AuthenticationChanged,
      [this, token = aliveToken()](std::shared_ptr<ZrvEvent>) {
        if (token.expired()) return;
        for (const auto& each : catalogs) each->fetchList();
      },
      ZrvListenerMode::Always);
}

// Has to run once a frame, whether or not the body is drawn. It moves this frame's flag into last
// frame's and clears it: after one frame without drawContent the next showing finds false and
// reads everything again. A second call in the same frame would look like such a gap and start a
// fetch each frame.
void AssetLibraryPanel::draw(const Ogre::RenderTargetViewportEvent&) {
  contentDrawnLastFrame = contentDrawnThisFrame;
  contentDrawnThisFrame = false;
  DialogFrame::guarded("AssetLibraryPanel::draw", [this] {
    handleDroppedFiles();
    drawDroppedFileConfirm();
    updateDrag();
    watchFolderOpening();
  });
}

void AssetLibraryPanel::drawContent() {
  // Before init the slots are null, so nothing is drawn and the shown flag stays unset; the first
  // showing after init still loads the lists.
  if (!catalogs[0]) return;
  if (!contentDrawnLastFrame) {
    // First showing, or the user came back to the tab: every list, the
    // storage figures and the local folders are read again.
    for (const auto& each : catalogs) {
      each->fetchList();
      each->localListLoaded = false;
    }
  }
  contentDrawnThisFrame = true;

  ImGui::SetNextItemWidth(-FLT_MIN);
  inputText("##AssetLibrarySearch", searchBuffer, sizeof(searchBuffer), nullptr, "Search assets...");
  drawTypeTabButtons();
  // Relies on the enum keeping the types that have a catalog in one run from Textures to Shaders;
  // Materials is drawn by its own path.
  if (currentType >= Textures && currentType <= Shaders) {
    drawAssetTypeTab(currentType);
  } else if (currentType == Materials) {
    drawMaterialsTab();
  }
  // Drawn after the body for every type, so an open dialog or popup does not depend on which tab
  // is chosen.
  localImportDialog.draw();
  drawDeleteConfirm();
  drawMaterialEditPopup();
}

void AssetLibraryPanel::drawTypeTabButtons() {
  // Whether videos can be stored is fixed for the process.
  static const std::vector<TypeTab> tabs = [] {
    std::vector<TypeTab> made{{"Textures", Textures}, {"Models", Models}, {"Sounds", Sounds}};
    if (LocalStorage::isFeatureAvailable()) made.push_back({"Videos", Videos});
    made.push_back({"Shaders", Shaders});
    made.push_back({"Materials", Materials});
    return made;
  }();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(scaled(2), ImGui::GetStyle().ItemSpacing.y));
  const ImVec2 size(0, isMobileMode() ? 40.0f : 0.0f);
  bool first = true;
  for (const TypeTab& tab : tabs) {
    if (!first) ImGui::SameLine();
    first = false;
    if (tabButton(tab.label, tab.type == currentType, size)) {
      // Materials is left out because it has no catalog to look up. A click on the tab already
      // chosen fetches nothing.
      if (tab.type != currentType && tab.type != Materials) {
        catalog(tab.type).fetchList();
        catalog(tab.type).localListLoaded = false;
      }
      currentType = tab.type;
    }
    // IsItemHovered asks about the last item submitted, so this has to stay directly after the
    // tab's button.
    if (tab.type == Materials && ImGui::IsItemHovered()) showTooltip("Materials/Shaders");
  }
  ImGui::PopStyleVar();
}

void AssetLibraryPanel::drawAssetTypeTab(AssetType type) {
  AssetCatalog& shown = catalog(type);
  // The loading test keeps a fetch still under way from being started again on every frame.
  if (!shown.listLoaded && !shown.loading) shown.fetchList();
  // Shaders return early: they have no source tabs or action row and neither read nor change
  // currentSource, so the source picked for another type is still there afterwards.
  if (type == Shaders) {
    drawApplyToRadio();
    beginScrollableGrid("##AssetLibraryContentshaders");
    drawCloudGrid(Shaders, shown.publicList, false);
    // Shader files the user added (dropped on the window) follow the presets.
    if (LocalStorage::isFeatureAvailable()) {
      if (!shown.localListLoaded) shown.refreshLocalList();
      if (!shown.localList.empty()) {
        ImGui::Separator();
        ImGui::TextUnformatted("Local shaders");
        drawLocalGrid(Shaders);
      }
    }
    endScrollableGrid();
    return;
  }
  drawSourceTabButtons(type);
  // Shown for a first load only; a later refresh leaves the old list up without this line.
  if (shown.loading && !shown.listLoaded) {
    ImGui::TextColored(ImVec4(1, 1, 0, 1), "Loading %s...", shown.config.assetKey.c_str());
  }
  if (currentSource == Cloud) AssetGridUi::drawStorageBar(shown, scaled(14));
  if (type == Textures) drawApplyToRadio();
  // The asset key in the id gives each type a child region of its own, and so its own scroll
  // position.
  beginScrollableGrid("##AssetLibraryContent" + shown.config.assetKey);
  switch (currentSource) {
    case Cloud:
      drawCloudGrid(type, shown.userList, true);
      break;
    case Local:
      drawLocalGrid(type);
      break;
    default:
      drawCloudGrid(type, shown.publicList, false);
      break;
  }
  endScrollableGrid();
  drawActionRow(type);
}

void AssetLibraryPanel::drawSourceTabButtons(AssetType type) {
  AssetCatalog& shown = catalog(type);
  if (shown.config.localOnly) {
    // This choice outlasts the tab: moving on to a type with several sources starts on Local as
    // well, if local storage is available.
    currentSource = Local;
  } else {
    const bool signedIn = AuthenticationManager::getInstance().isAuthenticated();
    const bool localAvailable = LocalStorage::isFeatureAvailable();
    // Corrects a source that is no longer offered before the buttons are drawn. Signing out while
    // on Cloud, for example, lands on Public in the next frame instead of an unreachable list.
    if ((currentSource == Cloud && !signedIn) || (currentSource == Local && !localAvailable)) currentSource = Public;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(scaled(2), ImGui::GetStyle().ItemSpacing.y));
    const ImVec2 size(0, isMobileMode() ? 40.0f : 0.0f);
    if (tabButton("Public", currentSource == Public, size)) currentSource = Public;
    if (signedIn) {
      ImGui::SameLine();
      if (tabButton("Cloud", currentSource == Cloud, size)) {
        if (currentSource != Cloud) shown.fetchList();
        currentSource = Cloud;
      }
    }
    if (localAvailable) {
      ImGui::SameLine();
      if (tabButton("Local", currentSource == Local, size)) {
        // Marks the folder list stale, and the check at the end of this method reads it again in
        // the same frame, before the grid is drawn.
        if (currentSource != Local) shown.localListLoaded = false;
        currentSource = Local;
      }
    }
    ImGui::PopStyleVar();
    if (currentSource != Local) return;
  }
  if (!shown.localListLoaded) shown.refreshLocalList();
}

void AssetLibraryPanel::beginScrollableGrid(const std::string& id) {
  // Fills the width and leaves one row of widgets free below for the action row: with 400 pixels
  // left and a row of 23, the grid gets 377.
  const ImVec2 size(-FLT_MIN, ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing());
  if (isMobileMode()) {
    scrollManager.beginScroll(id.c_str(), size, 0, true, {}, {});
  } else {
    ImGui::BeginChild(id.c_str(), size, true, 0);
  }
}

// Has to take the same branch as beginScrollableGrid did. EndChild is owed even when BeginChild
// returned false, which is why that result is not tested.
void AssetLibraryPanel::endScrollableGrid() {
  if (isMobileMode()) {
    scrollManager.endScroll();
  } else {
    ImGui::EndChild();
  }
}

int AssetLibraryPanel::computeGridColumns() const {
  // On mobile a cell is 62.4 units instead of 96, so more columns fit; at a UI scale of 2 that
  // makes 124.8 pixels against 192.
  const float cell = isMobileMode() ? 96.0f * 0.65f : 96.0f;
  return AssetGridUi::computeColumns(scaled(cell), scaled(2), scaled(5));
}

std::vector<std::string> AssetLibraryPanel::filterAssetsBySearch(const std::vector<std::string>& names) const {
  return AssetGridUi::filterBySearch(names, std::string(searchBuffer));
}

void AssetLibraryPanel::reportError(const std::string& text) const {
  // Without a callback set, the message is dropped silently.
  if (errorCallback) errorCallback(text);
}

void AssetLibraryPanel::reportNotice(const std::string& text) const {
  if (noticeCallback) noticeCallback(text);
}

}  // namespace Zorvane3D
