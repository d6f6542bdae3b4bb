// Publishing the open cloud project as a game, and withdrawing it.
#include "editor/shell/Zorvane3DEditor.h"

#include "editor/chrome/AllUI.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/PublishDialog.h"
#include "editor/shell/ProjectTexts.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/account/ResourceLoader.h"

#include <cstdint>
#include <vector>

namespace Zorvane3D {

using namespace ProjectTexts;

namespace {

// Each menu handler checks its preconditions, then opens a dialog whose confirmation leads to
// performPublish or performUnpublish. When the user is not signed in, the handler passes itself to
// withSignIn to be run again from the top. The perform methods send the request and finish in a
// callback, where the project serial taken before sending decides whether the reply may still
// change the project. An authentication error in the reply leads to one sign-in and one repeat of
// the request.
constexpr const char* kUnpublishQuestion =
    "The game will be removed from the site and will no longer be publicly visible. You can publish it again at any "
    "time.\n\nUnpublish now?";

}  // namespace

void Zorvane3DEditor::onMenuPublish() {
  // The game as the Source tab shows it.
  if (!applySourceText()) return;
  // Local assets would be missing for every player: refused before anyone
  // is asked to sign in.
  if (projectHasLocalAssets()) {
    showErrorMessage("Project uses local assets. Replace them with cloud-hosted assets before publishing.");
    return;
  }
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    // Re-entering the whole handler repeats the source and local asset checks, so edits made
    // before sign-in completes are covered too.
    withSignIn([this] { onMenuPublish(); }, false);
    return;
  }
  if (project.resourceId.empty()) {
    showErrorMessage("Please save the project to the cloud before publishing.");
    return;
  }
  if (allUI) allUI->publishDialog->show(project.projectName, project.description, project.categoryId, project.viewSource);
}

// A confirmation from the dialog counts as the first attempt, so an authentication error may still
// lead to a sign-in.
void Zorvane3DEditor::onPublishDialogConfirmed(const std::string& description, const std::string& categoryId,
                                               bool viewSource, bool isPublic) {
  performPublish(description, categoryId, viewSource, isPublic, false);
}

// isRetry bounds the loop: with false, an authentication error asks for sign-in and calls this
// again with true; a second such error is shown as an ordinary failure.
void Zorvane3DEditor::performPublish(const std::string& description, const std::string& categoryId, bool viewSource,
                                     bool isPublic, bool isRetry) {
  const std::uint64_t toast = showWorkToast("Publishing...");
  const std::vector<std::uint8_t> thumbnail = captureProjectThumbnail(kThumbnailWidth, kThumbnailHeight);
  const std::uint64_t serial = projectSerial();
  ResourceLoader::getInstance().publishResource(
      project.resourceId, getSourceXmlString(false, true), getAssetsXmlString(), description, categoryId, viewSource,
      isPublic,
      [this, description, categoryId, viewSource, isPublic, isRetry, serial, toast](bool ok, const std::string&,
                                                                                   const std::string& error) {
        // Ended before any return below, because every outcome, including a reply for a project no
        // longer open, must remove the working toast.
        endWorkToast(toast);
        PublishDialog* dialog = allUI ? allUI->publishDialog.get() : nullptr;
        // The reply belongs to the project that was open when the request went out. Writing the
        // flags now would mark a different project as published, so only the dialog's busy state
        // is reset.
        if (!isStillOpen(serial)) {
          if (dialog) dialog->publishing = false;
          return;
        }
        if (ok) {
          // Exactly one flag is set after a success: isPublic true gives published true and
          // publishedUnlisted false, and isPublic false gives the reverse.
          project.published = isPublic;
          project.publishedUnlisted = !isPublic;
          if (dialog) dialog->hide();
          showToast("Game published!", 3.0f);
          return;
        }
        if (!isRetry && AuthenticationFlowManager::isAuthenticationError(error)) {
          if (dialog) dialog->hide();
          // The dialog values are captured by copy, since the reference parameters may be gone by
          // the time sign-in finishes.
          withSignIn(
              [this, description, categoryId, viewSource, isPublic] {
                performPublish(description, categoryId, viewSource, isPublic, true);
              },
              true);
          return;
        }
        const std::string message = "Publish failed: " + error;
        if (dialog) dialog->publishing = false;
        // A retry closed the dialog (as does Escape): its status line
        // would show the failure to nobody.
        if (dialog && !isRetry && dialog->isShowing()) {
          dialog->setStatusMessage(message);
        } else {
          showErrorMessage(message);
        }
      },
      thumbnail);
}

void Zorvane3DEditor::onMenuUnpublish() {
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    withSignIn([this] { onMenuUnpublish(); }, false);
    return;
  }
  if (project.resourceId.empty()) {
    showErrorMessage("Please save the project before unpublishing.");
    return;
  }
  // An unlisted game is on the service too and can be withdrawn.
  if (!project.published && !project.publishedUnlisted) {
    showToast("Project is not published.", 3.0f);
    return;
  }
  if (allUI) allUI->confirmDialog->show("Unpublish game", kUnpublishQuestion, [this] { performUnpublish(false); }, "Unpublish");
}

void Zorvane3DEditor::performUnpublish(bool isRetry) {
  const std::uint64_t toast = showWorkToast("Unpublishing...");
  const std::uint64_t serial = projectSerial();
  ResourceLoader::getInstance().unpublishResource(
      project.resourceId, [this, isRetry, serial, toast](bool ok, const std::string&, const std::string& error) {
        endWorkToast(toast);
        if (!isStillOpen(serial)) return;
        if (ok) {
          // Both flags are cleared because either one alone lets onMenuUnpublish go on to its
          // question.
          project.published = false;
          project.publishedUnlisted = false;
          showToast("Project unpublished.", 3.0f);
        } else if (!isRetry && AuthenticationFlowManager::isAuthenticationError(error)) {
          // Passing true makes a further authentication error end in the message below instead of
          // another sign-in.
          withSignIn([this] { performUnpublish(true); }, true);
        } else {
          showErrorMessage("Unpublish failed: " + error);
        }
      });
}

}  // namespace Zorvane3D
