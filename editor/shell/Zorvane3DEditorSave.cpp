// Saving the current project to its targets, the save dialog's openers,
// dirtiness and the window title.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/chrome/AllUI.h"
#include "editor/chrome/TopBar.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/shell/ProjectTexts.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/LocalStorage.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace Zorvane3D {

using namespace ProjectTexts;

// Saving, marking as saved and the dirty check all take their text from here. Serialised with
// other flags in one of them, an unedited project could hash differently and look changed.
std::string Zorvane3DEditor::persistedText() { return getSourceXmlString(false, true); }

// Equal texts give equal hashes within one run of the program. std::hash promises nothing across
// runs, so the value must not be stored on disk.
std::uint64_t Zorvane3DEditor::hashPersisted(const std::string& text) {
  // On a platform with a 32-bit size_t the build stops here rather than quietly widening a weaker
  // hash.
  static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));
  return std::hash<std::string_view>{}(text);
}

void Zorvane3DEditor::markXmlPersisted() { markXmlPersisted(persistedText()); }

// Takes the text that was written instead of serialising again, so an edit made during an upload
// is not marked as saved with it.
void Zorvane3DEditor::markXmlPersisted(const std::string& text) { session.markSaved(hashPersisted(text)); }

bool Zorvane3DEditor::isProjectDirty() {
  // Text in the Source tab that is not yet applied counts as a change by itself. Only without it
  // is the whole project serialised and hashed, which each call then does afresh.
  return hasUnappliedSourceText() || session.isChanged(hashPersisted(persistedText()));
}

void Zorvane3DEditor::fireAfterSuccessfulSave() {
  if (!afterSuccessfulSave) return;
  // Emptied before it runs: the action may save again or set a new follow-up, and neither may run
  // this one twice or be wiped afterwards.
  std::function<void()> action = std::exchange(afterSuccessfulSave, nullptr);
  action();
}

void Zorvane3DEditor::updateWindowTitle() {
  if (!allUI || !allUI->topBar) return;
  const bool local = !project.localProjectFolder.empty();
  const bool cloud = !project.resourceId.empty();
  // A project "Relay" with a folder but no resource id is titled "Relay [Local]"; with both it is
  // "Relay [Local+Cloud]", and with neither just "Relay".
  const char* suffix = local && cloud ? " [Local+Cloud]" : local ? " [Local]" : cloud ? " [Cloud]" : "";
  allUI->topBar->setProjectTitle(project.projectName + suffix);
}

bool Zorvane3DEditor::projectHasLocalAssets() { return sourceHasLocalAssets(); }

void Zorvane3DEditor::refreshHasDismissedSnapshot() {
  hasDismissedSnapshot = sourceFiles && sourceFiles->hasDismissedAutoBackup();
}

void Zorvane3DEditor::clearAutoSaveCoveredBy(std::uint64_t writes) {
  // None written since the project opened: the autosave there is another
  // project's, or an earlier run's crash copy not reopened.
  if (sourceFiles && writes >= firstOwnAutoSave) sourceFiles->clearAutoBackupCoveredBy(writes);
  // Runs even when nothing was cleared, so the cached flag follows what sourceFiles reports now.
  refreshHasDismissedSnapshot();
}

// Picks the target from what the project has. A folder alone, or a folder and a resource id with
// local assets, is written locally only; both without local assets are written and uploaded; a
// resource id alone is uploaded, or refused if there are local assets; with neither, the Save As
// dialog opens.
void Zorvane3DEditor::onMenuSaveProject() {
  // What the Source tab holds is saved too; text that does not load saves
  // nothing and stays there.
  if (!applySourceText()) {
    // Dropped on failure, as in the other failing branches below; left set, it would run after
    // some later, unrelated save.
    afterSuccessfulSave = nullptr;
    return;
  }
  const std::string text = persistedText();
  ZrvLog::message("onMenuSaveProject: local=" + project.localProjectFolder + ", resourceId=" + project.resourceId);
  const bool local = !project.localProjectFolder.empty();
  const bool cloud = !project.resourceId.empty();
  if (!local && !cloud) {
    // The follow-up action stays pending here, since the dialog has yet to settle where the
    // project goes.
    onMenuSaveProjectAs();
    return;
  }
  const bool localAssets = projectHasLocalAssets();
  if (local && (!cloud || localAssets)) {
    if (performSaveLocal(project.localProjectFolder, text).written) {
      fireAfterSuccessfulSave();
    } else {
      afterSuccessfulSave = nullptr;
    }
    return;
  }
  if (!local && localAssets) {
    showErrorMessage(kLocalAssetsError);
    afterSuccessfulSave = nullptr;
    return;
  }
  // Both targets: the upload goes ahead whatever the local write did.
  if (local) performSaveLocal(project.localProjectFolder, text);
  // With both targets the follow-up action waits for the upload's reply; the local write above
  // does not fire it. The text is serialised when the lambda runs, so edits made during a sign-in
  // are uploaded too.
  const std::string type = project.resourceType;
  withSignIn([this, type] { performSave(project.resourceId, persistedText(), type, "", false); }, false);
}

// An empty newName is a plain save, any other also renames the resource. isRetry limits the
// sign-in after an authentication error to one: a second such error is shown like any other
// failure.
void Zorvane3DEditor::performSave(const std::string& resourceId, const std::string& xml,
                                  const std::string& resourceType, const std::string& newName, bool isRetry) {
  if (isAgentDrivenAction("save project")) return;
  ZrvLog::message("performSave: resourceId=" + resourceId + ", xmlSize=" + std::to_string(xml.size()));
  const std::uint64_t toast = showWorkToast("Saving...");
  const std::vector<std::uint8_t> thumbnail = captureProjectThumbnail(kThumbnailWidth, kThumbnailHeight);
  if (thumbnail.empty()) ZrvLog::message("WARNING: Thumbnail capture failed, saving without thumbnail");
  // Both are read before the upload starts. The reply compares the serial with the project open by
  // then, and the count names the autosaves made up to now, not those written while the upload
  // runs.
  const std::uint64_t serial = projectSerial();
  const std::uint64_t writes = autoSaveWritesNow();
  ResourceLoader::getInstance().saveResource(
      resourceId, xml,
      [this, xml, resourceType, newName, isRetry, serial, writes, toast](bool ok, const std::string&,
                                                                         const std::string& error) {
        // Ended before the check below, so that the "Saving..." toast goes away even when another
        // project has been opened meanwhile.
        endWorkToast(toast);
        ZrvLog::message(std::string("performSave callback: success=") + (ok ? "true" : "false") + ", error=" + error);
        // The project that was saved is no longer open: its reply marks,
        // renames and runs nothing in the one open now.
        if (!isStillOpen(serial)) return;
        if (ok) {
          clearAutoSaveCoveredBy(writes);
          // What was sent is what is saved: later edits stay unsaved.
          markXmlPersisted(xml);
          // The new name is taken over only once the server has accepted it; a failed rename
          // leaves project.projectName and the title as they were.
          if (!newName.empty()) {
            project.projectName = newName;
            updateWindowTitle();
            updateAutoSaveOwner();
            showToast("Renamed!", 3.0f);
          } else {
            showToast(resourceType == "plugin" ? "Plugin saved!" : "Project saved!", 3.0f);
          }
          fireAfterSuccessfulSave();
        } else if (!isRetry && AuthenticationFlowManager::isAuthenticationError(error)) {
          // The follow-up action is neither run nor dropped here, so it survives until the retry's
          // reply. The retry serialises again and therefore sends the project as it is by then,
          // not the text of the first attempt.
          withSignIn(
              [this, resourceType, newName] {
                performSave(project.resourceId, persistedText(), resourceType, newName, true);
              },
              true);
        } else {
          showErrorMessage((newName.empty() ? "Save failed: " : "Rename failed: ") + error);
          afterSuccessfulSave = nullptr;
        }
      },
      thumbnail, resourceType, newName);
}

// Leaves afterSuccessfulSave to the caller: the menu fires it only when this write is the whole
// save, and the headless save does not use it.
SaveOutcome Zorvane3DEditor::performSaveLocal(const std::string& folder, const std::string& xml) {
  if (isAgentDrivenAction("save project")) return {};
  if (!LocalStorage::isFeatureAvailable()) return {};
  SaveOutcome outcome = LocalStorage::saveProjectXml(folder, xml);
  if (!outcome.written) {
    // Returns before the autosave is cleared and the text marked, so after a failed write the
    // project stays dirty and its autosave stays in place.
    showErrorMessage(localSaveFailed(outcome));
    return outcome;
  }
  const std::vector<std::uint8_t> thumbnail = captureProjectThumbnail(kThumbnailWidth, kThumbnailHeight);
  // The thumbnail is optional: when the capture is empty the save still counts, and a thumbnail
  // already in the folder is not overwritten.
  if (!thumbnail.empty()) LocalStorage::writeProjectThumbnail(folder, thumbnail);
  clearAutoSaveCoveredBy(autoSaveWritesNow());
  markXmlPersisted(xml);
  showToast("Project saved!", 3.0f);
  return outcome;
}

// Reports the result through `done` on each path, where the menu's save would open a dialog or
// start a sign-in. The follow-up action is left untouched.
void Zorvane3DEditor::saveProjectHeadless(std::function<void(bool, const std::string&)> done) {
  if (!applySourceText()) {
    done(false, sourceTextRefused(loadRefusal));
    return;
  }
  const std::string text = persistedText();
  const bool local = !project.localProjectFolder.empty();
  const bool cloud = !project.resourceId.empty();
  if (!local && !cloud) {
    done(false, "The project has no save target yet — use save_project_as.");
    return;
  }
  const bool localAssets = projectHasLocalAssets();
  if (!local && localAssets) {
    done(false, kLocalAssetsHeadless);
    return;
  }
  if (local) {
    const SaveOutcome saved = performSaveLocal(project.localProjectFolder, text);
    if (!saved.written) {
      done(false, localSaveFailed(saved));
      return;
    }
    const std::string savedAs = "saved locally as '" + project.localProjectFolder + "'";
    if (!cloud) {
      done(true, savedAs);
      return;
    }
    // Counts as a success, because the local copy is written and local assets keep a project from
    // being uploaded.
    if (localAssets) {
      done(true, savedAs + "; cloud copy skipped because the project uses local assets");
      return;
    }
  }
  // No sign-in is started here; the caller is told instead. A project with both targets has its
  // local copy written by this point, so the failure concerns the cloud copy alone.
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    done(false, "Not logged in — the cloud project cannot be saved. Ask the user to log in.");
    return;
  }
  const std::string id = project.resourceId;
  const std::uint64_t serial = projectSerial();
  const std::uint64_t writes = autoSaveWritesNow();
  ResourceLoader::getInstance().saveResource(
      id, text,
      [this, id, text, serial, writes, done = std::move(done)](bool ok, const std::string&, const std::string& error) {
        // The caller still gets an answer, unlike in performSave, but nothing is marked: the hash
        // and autosaves now belong to another project.
        if (!isStillOpen(serial)) {
          done(false, kProjectChangedHeadless);
          return;
        }
        if (!ok) {
          done(false, error);
          return;
        }
        clearAutoSaveCoveredBy(writes);
        markXmlPersisted(text);
        showToast("Project saved!", 3.0f);
        done(true, "saved to the cloud (resource " + id + ")");
      },
      captureProjectThumbnail(kThumbnailWidth, kThumbnailHeight), project.resourceType, "");
}

void Zorvane3DEditor::onMenuSaveProjectAs() {
  if (!allUI || !applySourceText()) return;
  // Set before the dialog shows, because onSaveDialogConfirmed reads the mode to decide what the
  // confirmed name means. The other openers below do the same.
  saveDialogMode = SaveDialogMode::SaveAs;
  if (project.resourceType == "plugin") {
    allUI->saveProjectDialog->show(project.projectName, SaveProjectDialog::Target::Server, "Save Plugin As", false,
                                   "Save", "Project name");
    return;
  }
  // Local assets alone are enough to propose the local target, since onSaveDialogConfirmed refuses
  // the server for such a project.
  const bool local = !project.localProjectFolder.empty() || projectHasLocalAssets();
  allUI->saveProjectDialog->show(project.projectName,
                                 local ? SaveProjectDialog::Target::Local : SaveProjectDialog::Target::Server,
                                 "Save Project As", true, "Save", "Project name");
}

void Zorvane3DEditor::onMenuSaveProjectAsPlugin() {
  if (!allUI || !applySourceText()) return;
  saveDialogMode = SaveDialogMode::SaveAsPlugin;
  allUI->saveProjectDialog->show(project.projectName, SaveProjectDialog::Target::Server, "Save Project As Plugin",
                                 false, "Save", "Project name");
}

void Zorvane3DEditor::onMenuSavePluginAsProject() {
  if (!allUI || !applySourceText()) return;
  saveDialogMode = SaveDialogMode::SavePluginAsProject;
  allUI->saveProjectDialog->show(project.projectName, SaveProjectDialog::Target::Server, "Save Plugin As Project",
                                 false, "Save", "Project name");
}

// Shares the save dialog, but the confirmed name goes to performSave with the present resource id,
// so no new resource is created.
void Zorvane3DEditor::onMenuRenameProject() {
  if (!allUI || !applySourceText()) return;
  saveDialogMode = SaveDialogMode::Rename;
  allUI->saveProjectDialog->show(project.projectName, SaveProjectDialog::Target::Server,
                                 project.resourceType == "plugin" ? "Rename Plugin" : "Rename Project", false,
                                 "Rename", "Project name");
}

// Each refusal puts its message in the dialog, clears `saving` and returns with the dialog still
// open, before the project is given a new GUID or anything is written.
void Zorvane3DEditor::onSaveDialogConfirmed(const std::string& name, bool local) {
  SaveProjectDialog* dialog = allUI ? allUI->saveProjectDialog.get() : nullptr;
  const auto rename = [this, dialog, name] {
    if (dialog) dialog->hide();
    const std::string type = project.resourceType;
    withSignIn([this, type, name] { performSave(project.resourceId, persistedText(), type, name, false); }, false);
  };
  if (saveDialogMode == SaveDialogMode::Rename) {
    if (!local && projectHasLocalAssets() && dialog) {
      dialog->setStatusMessage(kLocalAssetsError);
      dialog->saving = false;
      return;
    }
    rename();
    return;
  }
  if (local) {
    std::string refusal;
    // Checked before the GUID is renewed, so a refused name leaves the open project's identity as
    // it was.
    if (refusesLocalName(name, refusal)) {
      if (dialog) {
        dialog->setStatusMessage(refusal);
        dialog->saving = false;
      }
      return;
    }
    // Serialised after the new GUID, so the copy written is the one marked saved.
    if (sourceFiles) sourceFiles->regenerateProjectGuid();
    performCreateLocal(name, persistedText());
    return;
  }
  if (projectHasLocalAssets()) {
    if (dialog) {
      dialog->setStatusMessage(kLocalAssetsError);
      dialog->saving = false;
    }
    return;
  }
  // Only the two converting modes set the type; a plain Save As keeps it, so a copy of a plugin is
  // again a plugin.
  const std::string type = saveDialogMode == SaveDialogMode::SaveAsPlugin          ? "plugin"
                           : saveDialogMode == SaveDialogMode::SavePluginAsProject ? "project"
                                                                                   : project.resourceType;
  // As for the local copy, the GUID is renewed before persistedText() is called, so the text sent
  // is the one that follows the change.
  if (sourceFiles) sourceFiles->regenerateProjectGuid();
  performCreate(name, persistedText(), type, false);
}

}  // namespace Zorvane3D
