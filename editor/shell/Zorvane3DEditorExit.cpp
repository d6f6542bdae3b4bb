// Clearing the cache and saved data, leaving the editor, signing in and out,
// and the autosave switch and recovery of the menu.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/chrome/AllUI.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/shell/EditorSettings.h"
#include "editor/shell/ProjectTexts.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/DataPersist.h"
#include "utils/storage/LocalStorage.h"
#include "utils/storage/TimeUtils.h"

#include <optional>
#include <utility>

namespace Zorvane3D {

using namespace ProjectTexts;

void Zorvane3DEditor::confirmAndClearCache(bool clearAssets, bool clearData) {
  std::string message;
  if (clearAssets) message += "All downloaded assets will be deleted and re-downloaded as needed.\n";
  if (clearData) message += "Saved games, editor settings and auto-saves will be deleted. You will stay logged in.\n";
  message += "\nThis cannot be undone. Continue?";
  if (!allUI || !allUI->confirmDialog) return;
  allUI->confirmDialog->show("Warning", message, [this, clearAssets, clearData] { clearCache(clearAssets, clearData); },
                             "Clear");
}

void Zorvane3DEditor::clearCache(bool clearAssets, bool clearData) {
  if (clearAssets) {
    if (const std::shared_ptr<MyHttpClient> client = getHttpClient()) client->clearCache();
    setupAssets();
  }
  if (clearData) {
    DataPersist::ClearAllPersistData({"zorvane3d_token"});
    // Otherwise the next setting written would bring the cleared ones back.
    EditorSettings::getInstance().dropCache();
  }
  showToast("Cache cleared", 3.0f);
}

bool Zorvane3DEditor::confirmAndExit() {
  std::optional<XmlParseFailure> unparsed;
  const Leaving leaving = leavingProject(unparsed);
  const bool autoSave = sourceFiles && sourceFiles->isAutoSaveEnabled();
  // Text that does not parse could be neither kept nor recovered: even a
  // multi-session editor asks before it is thrown away.
  if (unparsed) {
    askToLeaveUnparsedText("Unsaved changes", "You have unsaved changes.\n", *unparsed,
                           [this, autoSave] { quitUnsaved(autoSave, false); });
    return false;
  }
  if (leaving == Leaving::Free || multiSession || !allUI || !allUI->confirmDialog) {
    keepWorkInAutoSave();
    requestQuit();
    return true;
  }
  // Written before the question, which says what it kept and where, or
  // that nothing could be kept, and why.
  askToExit(autoSave ? keepWorkInAutoSave() : std::nullopt);
  return false;
}

void Zorvane3DEditor::askToExit(const std::optional<KeptWork>& kept) {
  const bool autoSave = kept.has_value();
  const bool promised = kept && kept->recoverable();
  allUI->confirmDialog->show(
      "Unsaved changes", exitQuestion(kept), [this, autoSave, promised] { quitUnsaved(autoSave, promised); }, "Exit");
}

void Zorvane3DEditor::quitUnsaved(bool autoSave, bool promised) {
  if (autoSave) {
    // Changes made since the question are kept too; a promise the last
    // write cannot keep is asked about again, with why.
    const std::optional<KeptWork> kept = keepWorkInAutoSave();
    if (promised && kept && !kept->recoverable() && allUI && allUI->confirmDialog) {
      askToExit(kept);
      return;
    }
  } else if (sourceFiles) {
    // Declined work is not offered back at the next start.
    sourceFiles->dismissAutoBackup();
  }
  requestQuit();
}

std::optional<KeptWork> Zorvane3DEditor::keepWorkInAutoSave() {
  if (!sourceFiles) return std::nullopt;
  // An edit still settling is part of the work kept.
  sourceFiles->flushHistory();
  const std::string typed = hasUnappliedSourceText() ? allUI->sourceEditor->getText() : std::string();
  if (!typed.empty() && ZrvSourceFiles::isXmlSourceStringValid(typed)) {
    // So is the Source tab's text, unloaded: nothing is reloaded on the way out.
    return keptWork(sourceFiles->saveAutoBackupText(typed), typed);
  }
  if (!hasUnappliedSourceText() && isProjectDirty()) {
    // Typed text that does not parse leaves the autosave alone: it may
    // hold the last typed text that did, newer than the document.
    return keptWork(sourceFiles->saveAutoBackup(), sourceFiles->getHistory().currentXml());
  }
  return std::nullopt;
}

std::optional<KeptWork> Zorvane3DEditor::setDeclinedWorkAside() {
  if (!sourceFiles || !sourceFiles->isAutoSaveEnabled() || !isProjectDirty()) return std::nullopt;
  // Written first: the edits of the last seconds may not be in it yet.
  SaveOutcome written = sourceFiles->writeAutoBackupNow();
  KeptWork kept = keptWork(std::move(written), sourceFiles->getHistory().currentXml());
  // When the newest cannot be written, the project's older one is set aside.
  if (kept.recoverable()) sourceFiles->dismissAutoBackup();
  refreshHasDismissedSnapshot();
  return kept;
}

KeptWork Zorvane3DEditor::keptWork(SaveOutcome newest, const std::string& attempted) const {
  KeptWork kept{std::move(newest), std::nullopt};
  if (kept.newest.written || !sourceFiles) return kept;
  // Only one this project wrote is kept for it: an older one there may be
  // another project's, or a crash copy the start-up offered and the user
  // did not reopen.
  const std::optional<ZrvSourceFiles::AutoSaveSnapshot> older =
      sourceFiles->loadAutoBackupWrittenSince(firstOwnAutoSave);
  if (!older) return kept;
  std::string when = TimeUtils::formatLocalClock(older->timestamp, ZrvSourceFiles::nowUnixSeconds());
  if (!when.empty()) kept.older = KeptWork::Older{ZrvSourceFiles::autoBackupFile(), when, older->xml == attempted};
  return kept;
}

void Zorvane3DEditor::exitOnStopSignal() {
  keepWorkInAutoSave();
  requestQuit();
}

bool Zorvane3DEditor::onQuitRequested() {
  const bool quits = confirmAndExit();
  // A sleeping editor draws the question at once.
  if (!quits) standby.requestWake();
  return quits;
}

void Zorvane3DEditor::onMenuLogin() {
  AuthenticationFlowManager::getInstance().checkLogin([this] { onLoginSuccess(); });
}

void Zorvane3DEditor::onLoginSuccess() { ZrvLog::message("User logged in successfully"); }

void Zorvane3DEditor::onMenuLogout() { AuthenticationManager::getInstance().logout(); }

void Zorvane3DEditor::onToggleAutoSave(bool enabled) {
  if (sourceFiles) sourceFiles->setAutoSaveEnabled(enabled);
  EditorSettings::getInstance().setBool("autoSaveEnabled", enabled);
  if (!enabled && sourceFiles) {
    sourceFiles->clearAutoBackup();
    hasDismissedSnapshot = sourceFiles->hasDismissedAutoBackup();
  }
}

void Zorvane3DEditor::onRecoverLastAutoSave() {
  if (!sourceFiles) return;
  std::optional<ZrvSourceFiles::AutoSaveSnapshot> snapshot = sourceFiles->loadDismissedAutoBackup();
  if (!snapshot || snapshot->xml.empty()) return;
  askBeforeLeavingProject([this, snapshot = std::move(*snapshot)] { recoverAutoSave(snapshot); });
}

Zorvane3DEditor::ProjectIdentity Zorvane3DEditor::recoveredIdentity(const ZrvSourceFiles::AutoSaveSnapshot& snapshot) {
  ProjectIdentity identity;
  // An untitled copy keeps its name, for Save As to offer.
  identity.projectName = snapshot.projectName;
  if (!snapshot.resourceType.empty()) identity.resourceType = snapshot.resourceType;
  if (!snapshot.localFolder.empty() && LocalStorage::projectExists(snapshot.localFolder)) {
    identity.localProjectFolder = snapshot.localFolder;
  }
  identity.resourceId = snapshot.resourceId;
  return identity;
}

bool Zorvane3DEditor::recoverAutoSave(const ZrvSourceFiles::AutoSaveSnapshot& snapshot) {
  // Recovered work is not saved work: leaving it asks first.
  return replaceProject(recoveredIdentity(snapshot), snapshot.xml, false);
}

}  // namespace Zorvane3D
