// New projects: a project's first local or cloud copy, templates, the empty
// document, and leaving a project with the unsaved-changes question.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/chrome/AllUI.h"
#include "editor/chrome/SourceEditor.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ProjectTemplateDialog.h"
#include "editor/dialogs/SaveProjectDialog.h"
#include "editor/shell/ProjectTexts.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/ServiceReach.h"
#include "utils/account/ResourceLoader.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <utility>

namespace Zorvane3D {

using namespace ProjectTexts;

namespace {

// The id of the created resource, or none when the reply names none.
std::optional<std::string> createdResourceId(const std::string& payload) {
  // The third argument turns exceptions off: text that is not JSON parses to a discarded value,
  // which is no object, so it ends as "none" on the next line.
  const nlohmann::json reply = nlohmann::json::parse(payload, nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  const auto id = reply.find("resource_id");
  // The type is tested before get_ref, which throws on a mismatch. A reply of {"resource_id": 42}
  // or {"resource_id": ""} counts as naming no id.
  if (id == reply.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
  return id->get<std::string>();
}

// Why the template `name` did not arrive, in the words the user reads.
std::string templateDownloadFailure(const HttpRequestData* reply, const std::string& name) {
  const std::string what = "the template \"" + name + "\"";
  if (ServiceReach::unanswered(reply)) {
    return ServiceReach::unreachedSentence(ApiConfig::prodApiBaseUrl) + ", so " + what + " could not be downloaded.";
  }
  if (!reply->clientError.empty()) return "Could not download " + what + ": " + reply->clientError + ".";
  // onTemplateSelected loads any successful reply that has a body, so a success that gets here had
  // none.
  if (reply->success) return "The service sent " + what + " empty.";
  // Status 0 means no HTTP status came and reads "(no answer)"; a 404 reads "(HTTP 404)".
  return "Could not download " + what + " (" +
         (reply->statusCode == 0 ? std::string("no answer") : "HTTP " + std::to_string(reply->statusCode)) + ").";
}

// Template ids come from the service and go into a URL path.
bool isSafeTemplateId(const std::string& id) {
  // Only ASCII letters, digits, '-' and '_' pass, so an id stays one segment of the path: "a/b"
  // and "../x" are refused, and so is an empty id, which would leave a gap in the URL.
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

}  // namespace

// The open project's own folder never counts as taken, so a project in "Garden" may be created as
// "Garden" again, over itself. `message` is written only when the answer is true.
bool Zorvane3DEditor::refusesLocalName(const std::string& folder, std::string& message) const {
  if (folder == project.localProjectFolder || !LocalStorage::projectExists(folder)) return false;
  message = "A local project named " + folder + " already exists.";
  return true;
}

// The id is read before any field changes, so false leaves the project as it was, apart from the
// resource type, which both callers set beforehand and must put back. `xml` and `autoSaveWrites`
// date from the sending of the request: edits made while it ran are not in the cloud copy and must
// not be marked as saved.
bool Zorvane3DEditor::applyCloudCreateSuccess(const std::string& name, const std::string& payload,
                                              const std::string& xml, std::uint64_t autoSaveWrites) {
  const std::optional<std::string> id = createdResourceId(payload);
  if (!id) return false;
  project.resourceId = *id;
  project.projectName = name;
  updateWindowTitle();
  updateAutoSaveOwner();
  clearAutoSaveCoveredBy(autoSaveWrites);
  markXmlPersisted(xml);
  return true;
}

// Returns before the copy exists; the reply's callback finishes the work. `isRetry` is true only
// for the second attempt, after a sign-in.
void Zorvane3DEditor::performCreate(const std::string& name, const std::string& xml, const std::string& resourceType,
                                    bool isRetry) {
  SaveProjectDialog* dialog = allUI ? allUI->saveProjectDialog.get() : nullptr;
  if (dialog) dialog->setStatusMessage("Saving...");
  const std::vector<std::uint8_t> thumbnail = captureProjectThumbnail(kThumbnailWidth, kThumbnailHeight);
  if (thumbnail.empty()) ZrvLog::message("WARNING: Thumbnail capture failed, creating without thumbnail");
  // Both are taken before the request goes out: the serial tells the callback whether the same
  // project is still open, the count which auto-saves the sent text covers.
  const std::uint64_t serial = projectSerial();
  const std::uint64_t writes = autoSaveWritesNow();
  ResourceLoader::getInstance().createResource(
      name, xml,
      [this, name, xml, resourceType, isRetry, serial, writes](bool ok, const std::string& payload,
                                                               const std::string& error) {
        // Looked up afresh when the reply comes, not captured with the request, which may take a
        // while.
        SaveProjectDialog* dialog = allUI ? allUI->saveProjectDialog.get() : nullptr;
        // Keeps the dialog open with the reason in it and ends its saving state.
        const auto fail = [dialog](const std::string& text) {
          if (!dialog) return;
          dialog->setStatusMessage("Save failed: " + text);
          dialog->saving = false;
        };
        // The copy was made of another project: the open one gets no id.
        if (!isStillOpen(serial)) {
          if (dialog) {
            dialog->setStatusMessage(kProjectChangedMeanwhile);
            dialog->saving = false;
          }
          return;
        }
        if (ok) {
          // The new type is in place while the success is applied; the old one is kept so that a
          // reply without an id can be undone.
          const std::string previousType = std::exchange(project.resourceType, resourceType);
          // A reply without the new id must not leave the project pointing
          // at the resource it was copied from.
          if (!applyCloudCreateSuccess(name, payload, xml, writes)) {
            project.resourceType = previousType;
            fail("no resource id in the reply");
            return;
          }
          if (dialog) dialog->hide();
          showToast(resourceType == "plugin" ? "Plugin saved!" : "Project saved!", 3.0f);
        } else if (!isRetry && AuthenticationFlowManager::isAuthenticationError(error)) {
          if (dialog) dialog->hide();
          // The text is read again once the sign-in is done, so the retry sends the document as it
          // is then, not the copy made before. Passing true for isRetry sends a second
          // authentication error to fail() instead of another sign-in.
          withSignIn([this, name, resourceType] { performCreate(name, persistedText(), resourceType, true); }, true);
        } else {
          fail(error);
        }
      },
      thumbnail, resourceType);
}

// Runs to its end before returning, unlike the cloud path. No project field changes until the XML
// is written, so a failed write leaves the project with its earlier folder, name and unsaved
// state.
SaveOutcome Zorvane3DEditor::performCreateLocal(const std::string& folder, const std::string& xml) {
  SaveProjectDialog* dialog = allUI ? allUI->saveProjectDialog.get() : nullptr;
  // Hands the outcome back, so a failing step can report and return in one statement.
  const auto fail = [dialog](SaveOutcome outcome, const std::string& text) {
    if (dialog) {
      dialog->setStatusMessage(text);
      dialog->saving = false;
    }
    return outcome;
  };
  if (isAgentDrivenAction("create a project")) {
    if (dialog) dialog->saving = false;
    return {};
  }
  if (!LocalStorage::isFeatureAvailable()) return fail({}, "Local save unavailable in this build.");
  if (dialog) dialog->setStatusMessage("Saving...");
  SaveOutcome outcome = LocalStorage::saveProjectXml(folder, xml);
  if (!outcome.written) return fail(outcome, localSaveFailed(outcome));
  const std::vector<std::uint8_t> thumbnail = captureProjectThumbnail(kThumbnailWidth, kThumbnailHeight);
  // Comes after the XML and is optional: without a picture the save still succeeds.
  if (!thumbnail.empty()) LocalStorage::writeProjectThumbnail(folder, thumbnail);
  project.localProjectFolder = folder;
  project.projectName = folder;
  updateAutoSaveOwner();
  // The count of this moment will do here, as there is no reply to wait for between writing the
  // text and marking it saved.
  clearAutoSaveCoveredBy(autoSaveWritesNow());
  markXmlPersisted(xml);
  updateWindowTitle();
  if (dialog) dialog->hide();
  showToast("Project saved!", 3.0f);
  return outcome;
}

// Each refusal calls `done` before this returns, and so does a local save; a cloud create calls it
// from the reply. No dialog asks anything on the way: a missing login or an authentication error
// is reported, not answered with a sign-in.
void Zorvane3DEditor::createProjectHeadless(const std::string& name, bool local,
                                            std::function<void(bool, const std::string&)> done) {
  // Must precede persistedText(), so that what was typed in the Source tab is part of the text
  // saved.
  if (!applySourceText()) {
    done(false, sourceTextRefused(loadRefusal));
    return;
  }
  const std::string text = persistedText();
  // Holds for cloud names too, as it stands before the two ways part.
  if (!FileManager::isValidFolderName(name)) {
    done(false, "Invalid project name: " + name);
    return;
  }
  if (local) {
    std::string refusal;
    if (refusesLocalName(name, refusal)) {
      done(false, refusal);
      return;
    }
    const SaveOutcome saved = performCreateLocal(name, text);
    done(saved.written, saved.written ? "saved locally as '" + name + "'" : localSaveFailed(saved));
    return;
  }
  if (projectHasLocalAssets()) {
    done(false, kLocalAssetsHeadless);
    return;
  }
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    done(false, "Not logged in — cannot save to the cloud. Ask the user to log in.");
    return;
  }
  const std::uint64_t serial = projectSerial();
  const std::uint64_t writes = autoSaveWritesNow();
  ResourceLoader::getInstance().createResource(
      name, text,
      [this, name, text, serial, writes, done = std::move(done)](bool ok, const std::string& payload,
                                                                 const std::string& error) {
        // With another project open by now, the new id would be attached to the wrong one.
        if (!isStillOpen(serial)) {
          done(false, kProjectChangedHeadless);
          return;
        }
        if (!ok) {
          done(false, error);
          return;
        }
        const std::string previousType = std::exchange(project.resourceType, "project");
        if (!applyCloudCreateSuccess(name, payload, text, writes)) {
          project.resourceType = previousType;
          done(false, "Save failed: no resource id in the reply");
          return;
        }
        showToast("Project saved!", 3.0f);
        // resourceId is already the new copy's, set by applyCloudCreateSuccess.
        done(true, "created cloud project '" + name + "' (resource " + project.resourceId + ")");
      },
      captureProjectThumbnail(kThumbnailWidth, kThumbnailHeight), "project");
}

bool Zorvane3DEditor::newProjectHeadless(std::string& error) {
  if (replaceProject(ProjectIdentity{}, kEmptyDocument, true)) return true;
  error = loadRefusal;
  return false;
}

void Zorvane3DEditor::returnToOpeningScreen() {
  // A refused load keeps the project, its target and its unsaved state.
  if (!replaceProject(ProjectIdentity{}, kEmptyDocument, true)) return;
  if (allUI) allUI->projectTemplateDialog->show();
}

void Zorvane3DEditor::onMenuNewProject() {
  // The project stays open until a template replaces it.
  askBeforeLeavingProject([this] {
    if (allUI) allUI->projectTemplateDialog->show();
  });
}

void Zorvane3DEditor::onTemplateSelected(const ProjectTemplate& chosen) {
  // The dialog waits for the answer to its pick; one it no longer waits
  // for (cancelled, closed, shown again) changes nothing.
  ProjectTemplateDialog* const dialog = allUI ? allUI->projectTemplateDialog.get() : nullptr;
  // Stays empty when no dialog waits for a pick. The template then still loads, but nobody is told
  // how it went.
  const std::optional<unsigned> pick =
      dialog && dialog->isOpening() ? std::optional(dialog->getOpeningNumber()) : std::nullopt;
  // Asked anew at each use. If pick 3 is cancelled and the dialog shown again, it no longer awaits
  // 3, so a late reply to 3 is dropped.
  const auto waiting = [dialog, pick] { return dialog && pick && dialog->awaits(*pick); };
  // Captures by value, the name included, because the download's callback uses it after this
  // method and its `chosen` have gone.
  const auto failed = [waiting, dialog, name = chosen.name](const std::string& reason) {
    ZrvLog::message("Failed to load template \"" + ZrvLog::printable(name) + "\": " + ZrvLog::printable(reason));
    if (waiting()) dialog->templateFailed(reason);
  };
  const auto opened = [waiting, dialog] {
    if (waiting()) dialog->templateOpened();
  };
  // "simple" is an alias: it is fetched from data/6/10401/src.xml. Other ids go into the path
  // unchanged.
  const std::string id = chosen.id == "simple" ? "10401" : chosen.id;
  if (id == "empty") {
    if (!replaceProject(ProjectIdentity{}, kEmptyDocument, true)) return failed(loadRefusal);
    if (sourceFiles) sourceFiles->regenerateProjectGuid();
    // Follows the new GUID, so the empty project starts out unchanged and can be left without a
    // question.
    markXmlPersisted();
    return opened();
  }
  const std::shared_ptr<MyHttpClient> client = getHttpClient();
  if (!client) return failed("The editor has no network client to download the template with.");
  if (!isSafeTemplateId(id)) return failed("The template's id cannot be downloaded.");
  const std::string url = ApiConfig::getAssetsBaseUrl() + "data/6/" + id + "/src.xml";
  // The template replaces the project that was open when it was picked.
  const std::uint64_t serial = projectSerial();
  client->httpGet(
      url.c_str(),
      [this, serial, waiting, failed, opened, pick, name = chosen.name](std::shared_ptr<HttpRequestData> reply) {
        // Silent, since there is no dialog left to answer; without a pick the reply is used.
        if (pick && !waiting()) return;
        if (!isStillOpen(serial)) return failed(kProjectChangedMeanwhile);
        if (reply && reply->success && !reply->responseBody.empty()) {
          if (!replaceProject(ProjectIdentity{}, reply->responseText(), true)) return failed(loadRefusal);
          // After the hash: a downloaded template counts as changed until saved.
          if (sourceFiles) sourceFiles->regenerateProjectGuid();
          return opened();
        }
        failed(templateDownloadFailure(reply.get(), name));
      },
      true, 3);
}

Zorvane3DEditor::Leaving Zorvane3DEditor::leavingProject(std::optional<XmlParseFailure>& unparsed) {
  unparsed = unparsedSourceText();
  // Comes before the dirty check, because text that does not parse cannot be saved and needs a
  // question of its own.
  if (unparsed) return Leaving::Unparsed;
  return isProjectDirty() ? Leaving::Asks : Leaving::Free;
}

void Zorvane3DEditor::askBeforeLeavingProject(std::function<void()> action) {
  std::optional<XmlParseFailure> unparsed;
  const Leaving leaving = leavingProject(unparsed);
  // Typed Source text exists only with the panels, the question's among them.
  if (leaving == Leaving::Free || !allUI || !allUI->confirmDialog) {
    action();
    return;
  }
  const std::string kind = project.resourceType == "plugin" ? "Plugin" : "Project";
  const std::string name = project.projectName.empty() ? "Untitled" : project.projectName;
  const std::string changes = "You have unsaved changes in \"" + name + "\".";
  if (unparsed) {
    askToLeaveUnparsedText("Close " + kind, changes + "\n", *unparsed, [this, action] {
      setDeclinedWorkAside();
      action();
    });
    return;
  }
  // Written before the question, which says what Don't Save comes to.
  const std::optional<KeptWork> kept =
      sourceFiles && sourceFiles->isAutoSaveEnabled() ? keepWorkInAutoSave() : std::nullopt;
  // Remembers what the question told the user, for comparison with what Don't Save achieves later.
  const bool promised = kept && kept->recoverable();
  allUI->confirmDialog->show(
      "Close " + kind, changes + "\nSave before closing?" + dontSaveConsequence(kept),
      [this, action] {
        // A project without a target goes to Save As, and stays open after it.
        if (!project.resourceId.empty() || !project.localProjectFolder.empty()) afterSuccessfulSave = action;
        onMenuSaveProject();
      },
      "Save",
      [this, action, promised] {
        // Unsaved, but the project's until another one takes its place: a
        // dialog the action opens may still be cancelled.
        if (!applySourceText()) return;
        // Work the question promised to set aside that cannot be now is
        // asked about again, with why.
        const std::optional<KeptWork> aside = setDeclinedWorkAside();
        if (promised && aside && !aside->recoverable()) {
          askBeforeLeavingProject(action);
          return;
        }
        action();
      },
      "Don't Save");
}

// Uses allUI unchecked, so the caller must have found the panels and the confirm dialog first.
void Zorvane3DEditor::askToLeaveUnparsedText(const std::string& title, const std::string& opening,
                                             const XmlParseFailure& failure, std::function<void()> leave) {
  // Behind the question, the text is where it breaks.
  allUI->sourceEditor->showPlace(failure.offset);
  allUI->confirmDialog->show(
      title,
      opening + "The Source tab holds text that does not parse, so it cannot be saved:\n" + failure.message() +
          "\n\nDon't Save throws that text away; Save shows where it breaks, so you can mend it.",
      // Saves nothing: the error shows, and the text stays in view.
      [this] { onMenuSaveProject(); }, "Save",
      [this, leave = std::move(leave)] {
        // Goes first, so that `leave` does not meet the same unparsed text again.
        discardSourceText();
        leave();
      },
      "Don't Save");
}

void Zorvane3DEditor::onMenuCloseProject() {
  // Unlike New Project, this puts the empty document in place before the template dialog shows, so
  // cancelling there does not bring the old project back.
  askBeforeLeavingProject([this] { returnToOpeningScreen(); });
}

}  // namespace Zorvane3D
