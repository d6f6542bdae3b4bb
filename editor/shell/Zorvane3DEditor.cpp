// The editor object and its start-up sequence.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/chrome/AllUI.h"
#include "editor/chrome/Tabs.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/dialogs/RecoverFromCrashDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/shell/EditorSettings.h"
#include "editor/shell/ProjectTexts.h"
#include "engine/app/Common.h"
#include "engine/app/ZrvEvent.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/OpenResourceDialog.h"
#include "engine/script/ScriptParser.h"
#include "engine/script/ZrvScriptErrors.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/ai/AIChatService.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"

#include <OgreDataStream.h>
#include <OgreFileSystemLayer.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace Zorvane3D {

using namespace ProjectTexts;

Zorvane3DEditor* Zorvane3DEditor::editorInstance = nullptr;

namespace {

// Checked before the engine base is built, so a refused second editor
// leaves the first one's engine untouched.
const std::string& checkedName(const std::string& name) {
  if (Zorvane3DEditor::editorInstance) throw std::runtime_error("Only one instance of Zorvane3DEditor is allowed");
  return name;
}

// A start-up game whose root element has no children offers the templates.
bool hasContent(const std::string& text) {
  pugi::xml_document document;
  if (!document.load_string(text.c_str())) return false;
  return document.child("Quillmoor3D").first_child();
}

}  // namespace

Zorvane3DEditor::Zorvane3DEditor(const std::string& name) : ZrvRuntime(checkedName(name)), standby(*this), mcp(this) {
  editorInstance = this;
}

Zorvane3DEditor::~Zorvane3DEditor() {
  for (const auto& [type, id] : editorEventListeners) removeEventListener(type, id);
  if (scriptParser) scriptParser->setErrorsListener(nullptr);
  getScriptErrors().setListener(nullptr);
  getScriptErrors().setRunEndListener(nullptr);
  // The store outlives the editor: an unanswered recovery question's hook
  // must not call into it.
  if (sourceFiles && recoveryQuestionOpen) sourceFiles->setBeforeNextAutoSave(nullptr);
  if (editorInstance == this) editorInstance = nullptr;
}

void Zorvane3DEditor::listen(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> handler) {
  editorEventListeners.emplace_back(type, addEventListener(type, std::move(handler), ZrvListenerMode::Always));
}

void Zorvane3DEditor::setup() {
  ZrvRuntime::setup();
  setupEditorCore();
  setupEditorUI();
  setupAuthentication();
  setupDialogCallbacks();
  setupMenuCallbacks();
  setupBlocksHelper();
  setupScriptFaults();
  loadInitialProject();
  listen(ZrvEventEnum::InstanceReactivated, [this](std::shared_ptr<ZrvEvent> event) { onInstanceReactivated(event); });
  enableInputSimulation();
  // Last: agents may reach the editor from here on.
  mcp.setup();
}

void Zorvane3DEditor::locateResources() {
  ZrvRuntime::locateResources();
  const char* configured = std::getenv("ZRV_EDITOR_STARTUP_DIR");
  const std::filesystem::path folder =
      configured && *configured
          ? std::filesystem::path(configured)
          : std::filesystem::path(installFilePath("resources.cfg")).parent_path() / "startup";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return;
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(
      folder.string(), "FileSystem", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
}

void Zorvane3DEditor::setupEditorCore() {
  guarded("setupEditorCore", [this] {
    ZrvLog::message("=== Zorvane3D Application Starting ===");
    setCodeBlocksLogging(false);
    Common::window = mWindows.empty() ? nullptr : mWindows.front().render;
    if (sourceFiles) {
      sourceFiles->setHistoryEnabled(true);
      // An undo or redo reloads its snapshot where the user is looking: the
      // whole document of the same project is replaced.
      sourceFiles->setOnSnapshotApplied([this](const std::string& xml) { replaceDocument(xml, true); });
      sourceFiles->setAutoSaveEnabled(!multiSession && EditorSettings::getInstance().getBool("autoSaveEnabled", true));
    }
    refreshHasDismissedSnapshot();
    ApiConfig::init("");
    ZrvLog::message(ApiConfig::getEnvironment() == ApiConfig::PRODUCTION
                        ? "Running in PRODUCTION mode"
                        : "Running in DEVELOPMENT mode");
  });
}

void Zorvane3DEditor::setupEditorUI() {
  guarded("setupEditorUI", [this] { allUI = std::make_shared<AllUI>("allUI"); });
  // Every replacement of the project or its document reaches the Source tab.
  session.addReplacementListener(
      [this](ProjectSession::Replacement replacement) { onDocumentReplacedUnderSource(replacement); });
}

void Zorvane3DEditor::setupDialogCallbacks() {
  if (!allUI) return;
  allUI->openResourceDialog->setOnResourceLoaded(
      [this](const std::string& xml, const std::string& id, const std::string& name, const std::string& metadata) {
        // A cloud document comes later than the pick (a local one is read
        // and loaded at once). The dialog leaves its loading overlay to the
        // load that follows: a document that is not loaded takes it away.
        const bool late = !id.empty() && !isStillOpen(openDialogSerial);
        if (late || !onProjectOpened(xml, id, name, metadata)) showLoader(false);
      });
  allUI->projectTemplateDialog->setOnTemplateSelected([this](const ProjectTemplate& chosen) { onTemplateSelected(chosen); });
  allUI->saveProjectDialog->setOnSave([this](const std::string& name, SaveProjectDialog::Target target) {
    onSaveDialogConfirmed(name, target == SaveProjectDialog::Target::Local);
  });
  allUI->publishDialog->setOnPublish(
      [this](const std::string& description, const std::string& categoryId, bool viewSource, bool isPublic) {
        onPublishDialogConfirmed(description, categoryId, viewSource, isPublic);
      });
}

void Zorvane3DEditor::setupAuthentication() {
  guarded("setupAuthentication", [this] {
    AuthenticationManager::getInstance().init(getHttpClient());
    AIChatService::getInstance().init(getHttpClient());
    ResourceLoader::getInstance().init(getHttpClient());
  });
}

void Zorvane3DEditor::loadInitialProject() {
  guarded("loadInitialProject", [this] {
    std::string text = ProjectTexts::kEmptyDocument;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    if (groups.resourceExists(group, "src.xml")) {
      Ogre::DataStreamPtr stream = Ogre::Root::getSingleton().openFileStream("src.xml", group);
      text = stream->getAsString();
      stream->close();
    }
    replaceProject(ProjectIdentity{}, text, true);
    if (allUI) allUI->tabs->setTabOnChangeCallback([this](std::string tab) { return onTabChange(tab); });
    if (!multiSession || offerAutoSaveAtStart) offerCrashRecoveryIfNeeded(!hasContent(text));
    if (!pendingResourceId.empty()) {
      const std::string id = std::exchange(pendingResourceId, std::string());
      // After the recovery question: recovered work is never replaced
      // unasked, and "Load" never puts it under the linked project.
      afterRecoveryQuestion([this, id] {
        if (project.resourceId == id) return;
        askBeforeLeavingProject([this, id] { loadResourceById(id, false); });
      });
    } else {
      // Restores a saved session quietly; the dialog waits for an action
      // that needs it.
      AuthenticationFlowManager::getInstance().checkLogin(nullptr, false);
    }
    initEvents();
  });
}

void Zorvane3DEditor::offerCrashRecoveryIfNeeded(bool showTemplatesIfNoBackup) {
  // The dialogs open after the first frame: a modal opened in the frame
  // that first shows the panels drawn after it trips ImGui's modal check.
  const auto showTemplates = [this, showTemplatesIfNoBackup] {
    if (showTemplatesIfNoBackup && allUI) deferAction([this] { allUI->projectTemplateDialog->show(); });
  };
  if (!sourceFiles || !sourceFiles->autoBackupExists()) {
    showTemplates();
    return;
  }
  std::optional<ZrvSourceFiles::AutoSaveSnapshot> snapshot = sourceFiles->loadAutoBackup();
  if (!snapshot || snapshot->xml.empty() || !allUI) {
    // Unreadable: removed, and a copy set aside earlier stays.
    sourceFiles->clearAutoBackupCoveredBy(sourceFiles->autoSaveWrites());
    showTemplates();
    return;
  }
  recoveryQuestionOpen = true;
  ZrvLog::message("Offering the autosave of \"" + ZrvLog::printable(snapshot->projectName) + "\" back");
  // Any change committed before the answer (an agent's edit, a shader it
  // inserts) closes the question; the crash copy is set aside before the
  // change is autosaved over it, for Recover Last Auto Save.
  const auto setAside = [this] {
    if (!recoveryQuestionOpen) return;
    if (sourceFiles) {
      sourceFiles->setBeforeNextAutoSave(nullptr);
      sourceFiles->dismissAutoBackup();
    }
    refreshHasDismissedSnapshot();
    if (allUI) allUI->recoverFromCrashDialog->close();
    finishRecoveryQuestion();
  };
  sourceFiles->setBeforeNextAutoSave(setAside);
  deferAction([this, showTemplates, setAside, snapshot = std::move(*snapshot)] {
    if (!recoveryQuestionOpen || !allUI) return;
    allUI->recoverFromCrashDialog->show(
        snapshot.projectName, snapshot.timestamp,
        [this, setAside, snapshot] {
          if (sourceFiles) sourceFiles->setBeforeNextAutoSave(nullptr);
          if (!recoverAutoSave(snapshot)) {
            if (sourceFiles) sourceFiles->setBeforeNextAutoSave(setAside);
            return false;
          }
          // The autosave in storage is the work just reopened: a save of it
          // removes it. (Recover Last Auto Save reopens the copy set aside,
          // while storage may hold another project's autosave.)
          if (sourceFiles) firstOwnAutoSave = sourceFiles->autoSaveWrites();
          finishRecoveryQuestion();
          return true;
        },
        [this, showTemplates] {
          if (sourceFiles) {
            sourceFiles->setBeforeNextAutoSave(nullptr);
            sourceFiles->dismissAutoBackup();
          }
          refreshHasDismissedSnapshot();
          finishRecoveryQuestion();
          showTemplates();
        },
        // An agent's document replaces the offer, with no template dialog.
        setAside);
  });
}

void Zorvane3DEditor::afterRecoveryQuestion(std::function<void()> load) {
  if (!recoveryQuestionOpen) {
    load();
    return;
  }
  ZrvLog::message(kWaitsForRecoveryAnswer);
  loadsAfterRecovery.push_back(std::move(load));
}

void Zorvane3DEditor::finishRecoveryQuestion() {
  recoveryQuestionOpen = false;
  // Each at the end of a frame, in the order they came.
  for (std::function<void()>& load : std::exchange(loadsAfterRecovery, {})) deferAction(std::move(load));
}

void Zorvane3DEditor::setPendingMcp(const std::string& command, const std::string& port) {
  mcp.setPending(command, port);
}

}  // namespace Zorvane3D
