// The editor's actions and queries behind the main menu and the bottom bar.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/assetlibrary/AssetLibraryPanel.h"
#include "editor/blocks/ContextMenu.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/BottomBar.h"
#include "editor/chrome/Menu.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/chrome/Tabs.h"
#include "editor/chrome/TopBar.h"
#include "editor/dialogs/AboutDialog.h"
#include "editor/dialogs/AddLevelDialog.h"
#include "editor/dialogs/ClearCacheDialog.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ExportDialog.h"
#include "editor/dialogs/GraphicsSettingsDialog.h"
#include "editor/mcp/McpSettingsDialog.h"
#include "editor/shell/EditorSettings.h"
#include "engine/app/ZrvAppContext.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/OpenResourceDialog.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/sound/ZrvSoundManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/desktop/ZrvAutoUpdater.h"

namespace Zorvane3D {

void Zorvane3DEditor::onMenuOpenProject() {
  askBeforeLeavingProject([this] {
    // The project the dialog replaces: a cloud document that arrives after
    // another project was opened replaces nothing.
    openDialogSerial = projectSerial();
    if (allUI) allUI->openResourceDialog->show("project");
  });
}

void Zorvane3DEditor::onLevelAdded(const std::string& name) {
  // The tree shows the new level at once, selected and in view.
  refresh();
  pugi::xml_document* document = getSourceXml();
  if (name.empty() || !document) return;
  pugi::xml_node added;
  for (pugi::xml_node level : document->document_element().children("Level")) {
    if (name == level.attribute("name").value()) added = level;
  }
  if (added) gotoBlock(added.attribute("id").as_int(-1));
}

void Zorvane3DEditor::showGraphicsSettings() {
  if (allUI && allUI->graphicsSettingsDialog) allUI->graphicsSettingsDialog->show();
}

void Zorvane3DEditor::showMcpSettings() {
  if (isAgentDrivenAction("open MCP settings")) return;
  if (allUI && allUI->mcpSettingsDialog) allUI->mcpSettingsDialog->show();
}

void Zorvane3DEditor::setupMenuCallbacks() {
  if (!allUI) return;
  Menu& menu = *allUI->menu;
  BottomBar& bar = *allUI->bottomBar;

  menu.setOnOpenProject([this] { onMenuOpenProject(); });
  menu.setOnNewProject([this] { onMenuNewProject(); });
  menu.setOnSaveProject([this] { onMenuSaveProject(); });
  menu.setOnSaveProjectAs([this] { onMenuSaveProjectAs(); });
  menu.setOnSaveProjectAsPlugin([this] { onMenuSaveProjectAsPlugin(); });
  menu.setOnSavePluginAsProject([this] { onMenuSavePluginAsProject(); });
  menu.setOnRenameProject([this] { onMenuRenameProject(); });
  menu.setOnClose([this] { onMenuCloseProject(); });
  menu.setOnExit([this] { confirmAndExit(); });
  menu.setOnClearCache([this] {
    if (allUI && allUI->clearCacheDialog) allUI->clearCacheDialog->show();
  });
  if (allUI->clearCacheDialog) {
    allUI->clearCacheDialog->setOnClear([this](bool assets, bool data) { confirmAndClearCache(assets, data); });
  }
  menu.setOnGetAutoSave([this] { return sourceFiles && sourceFiles->isAutoSaveEnabled(); });
  menu.setOnToggleAutoSave([this](bool enabled) { onToggleAutoSave(enabled); });
  menu.setOnHasLastAutoSave([this] { return hasDismissedSnapshot; });
  menu.setOnRecoverLastAutoSave([this] { onRecoverLastAutoSave(); });
  allUI->topBar->setOnLogin([this] { onMenuLogin(); });
  allUI->topBar->setOnLogout([this] { onMenuLogout(); });
  setQuitRequestHandler([this] { return onQuitRequested(); });
  menu.setOnShowGraphicsSettings([this] { showGraphicsSettings(); });
  menu.setOnShowMcpSettings([this] { showMcpSettings(); });
  menu.setOnShowAISettings([this] { showAISettings(); });
  menu.setOnAbout([this] {
    if (allUI && allUI->aboutDialog) allUI->aboutDialog->show();
  });
  // The update check's answer is a dialog of the editor's, like every other
  // modal, not a system message box over the menus.
  ZrvAutoUpdater::setNotifier([this](const std::string& title, const std::string& text) {
    if (allUI && allUI->confirmDialog) {
      allUI->confirmDialog->show(title, text, {}, "OK");
    } else {
      ZrvLog::message("ZrvAutoUpdater: " + text);
    }
  });
  // Every "Choose..." of the editor (the asset library, the pickers, the
  // export's signing files) asks the desktop's dialogs: when none can be
  // shown, the user reads why over the dialog that asked.
  FileDialogUtils::setUnavailableListener([this](const std::string& sentence) { showErrorMessage(sentence); });
  menu.setOnGetIsPluginOpen([this] { return project.resourceType == "plugin"; });
  menu.setOnGetHasCloudResource([this] { return !project.resourceId.empty(); });
  menu.setOnPublish([this] { onMenuPublish(); });
  menu.setOnExportWindows([this] { allUI->exportDialog->show(ExportService::Platform::win); });
  menu.setOnExportWeb([this] { allUI->exportDialog->show(ExportService::Platform::web); });
  menu.setOnExportAndroid([this] { allUI->exportDialog->show(ExportService::Platform::android); });
  menu.setOnUnpublish([this] { onMenuUnpublish(); });

  // Stop and Rewind both return to edit mode.
  bar.setOnStop([this] { stop(nullptr); });
  bar.setOnRewind([this] { stop(nullptr); });
  bar.setOnPlay([this] {
    if (!isAgentDrivenRunAction("run the game")) play();
  });
  bar.setOnPause([this] { pause(); });
  // The bar's own "Add" opens the add-level dialog; this refresh serves the
  // touch bar's "Add Level".
  bar.setOnAddLevel([this] { refresh(); });
  bar.setOnMute([] {
    Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
    if (const auto sound = engine ? engine->getSoundManager() : nullptr) sound->toggleMute();
  });

  menu.setOnCopy([this] { editorCopy(false); });
  menu.setOnGetHasSelectedBlock([this] { return !isRunning() && selectedTreeBlock() != nullptr; });
  menu.setOnCut([this] { cutSelectedBlock(); });
  menu.setOnDelete([this] {
    if (const std::shared_ptr<Block> block = selectedTreeBlock()) onBlockDelete(block);
  });
  // The Source view's text: the one text of the editor a menu row can reach.
  const auto inSource = [this](const std::function<void(SourceEditor&)>& act) {
    if (allUI && allUI->tabs->selectTab("Source")) act(*allUI->sourceEditor);
  };
  menu.setOnSelectAll([inSource] { inSource([](SourceEditor& source) { source.selectAll(); }); });
  menu.setOnFindReplace([inSource] { inSource([](SourceEditor& source) { source.openFind(); }); });
  menu.setOnFindNext([inSource] { inSource([](SourceEditor& source) { source.findNext(); }); });
  menu.setOnPaste([this] { editorPaste(false, false, ImVec2(0, 0)); });
  menu.setOnUndo([this] { undoShown(); });
  menu.setOnRedo([this] { redoShown(); });
  menu.setOnGetCanUndo([this] { return canUndoShown(); });
  menu.setOnGetCanRedo([this] { return canRedoShown(); });

  menu.setOnSetAntiAliasing([](int level) {
    if (ZrvAppContext* context = ZrvAppContext::getInstance()) context->setAntiAliasing(level);
  });
  menu.setOnGetAntiAliasing([] {
    const ZrvAppContext* context = ZrvAppContext::getInstance();
    return context ? context->getAntiAliasing() : 0;
  });
  menu.setOnSetSelectSubObjectsByDefault([this](bool pickChildren) {
    if (gizmo) gizmo->setPickChildObjectsByDefault(pickChildren);
  });

  // As the bar's Play: an agent's click plays, stops or rewinds only with
  // the user's approval to run the game.
  menu.setOnRun([this] {
    if (!isAgentDrivenRunAction("run the game")) play();
  });
  menu.setOnStop([this] {
    if (!isAgentDrivenRunAction("stop the game")) stop(nullptr);
  });
  menu.setOnPause([this] { pause(); });
  menu.setOnRewind([this] {
    if (!isAgentDrivenRunAction("rewind the game")) stop(nullptr);
  });

  if (allUI->addLevelDialog) {
    allUI->addLevelDialog->setOnAddLevel([this] { onLevelAdded(allUI->addLevelDialog->getAddedLevel()); });
  }
  menu.setOnSetLevel([this](const std::string& name) { setLevel(name); });
  menu.setOnGetLevelNames([this] { return getLevelNames(); });
  menu.setOnGetCurrentLevel([this] { return getCurLevel(); });

  menu.setOnSetGizmoType([this](int type) { onMenuSetGizmoType(type); });
  menu.setOnGetGizmoType([this] { return gizmo ? static_cast<int>(gizmo->getGizmoType()) : 0; });
  menu.setOnToggleShow2D([this](bool show) { show2D = show; });
  menu.setOnGetShow2D([this] { return show2D; });
  menu.setOnToggleShowLights([this](bool show) { setShowLights(show); });
  menu.setOnGetShowLights([this] { return showLights; });
  menu.setOnToggleShowGrid([this](bool show) { setShowGridInEditMode(show); });
  menu.setOnGetShowGrid([this] { return showGridInEditMode; });
  menu.setOnToggleShowShaders([this](bool show) { setShowShadersInEditMode(show); });
  menu.setOnGetShowShaders([this] { return getShowShadersInEditMode(); });

  if (gizmo) gizmo->setPickChildObjectsByDefault(EditorSettings::getInstance().getBool("selectSubObjectsByDefault", false));

  allUI->contextMenu->setOnMenuItemClick([this](std::string command, ImVec2 position, pugi::xml_node target) {
    onContextMenuClick(command, position, target);
  });
  allUI->contextMenu->setOnSceneMenuOpen([this] { onSceneMenuOpened(allUI->contextMenu->getPosition()); });
  // No scene menu during an asset drag, nor from the right click that
  // cancels one.
  allUI->contextMenu->setIsOpenBlocked([this] {
    const AssetLibraryPanel* panel = allUI ? allUI->assetLibraryPanel.get() : nullptr;
    return panel && (panel->dragActive || panel->dragEndFrame == ImGui::GetFrameCount());
  });
}

}  // namespace Zorvane3D
