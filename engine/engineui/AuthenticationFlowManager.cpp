#include "engine/engineui/AuthenticationFlowManager.h"

#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvLog.h"

#include <exception>
#include <utility>

namespace Zorvane3D {

AuthenticationFlowManager& AuthenticationFlowManager::getInstance() {
  static AuthenticationFlowManager instance(AuthenticationManager::getInstance());
  return instance;
}

AuthenticationFlowManager::AuthenticationFlowManager(AuthenticationManager& account) : account(account) {}

void AuthenticationFlowManager::setShowLoginDialogCallback(ShowLoginDialogCallback callback) {
  showLoginDialogCallback = std::move(callback);
}

void AuthenticationFlowManager::checkLogin(Action action, bool showDialog) {
  if (loginInProgress) return;
  if (!showLoginDialogCallback) {
    ZrvLog::message("ERROR: ShowLoginDialogCallback not set in AuthenticationFlowManager");
    return;
  }
  if (account.isAuthenticated()) {
    // Not guarded: what the action throws reaches the caller.
    if (action) action();
    processLoginSuccess();
    return;
  }
  if (loginDialogShown) {
    // Once the dialog has been shown the saved session is not tried again.
    loginDialogShown = false;
    if (showDialog) openDialog(std::move(action));
    return;
  }
  loginInProgress = true;
  pendingAction = action;
  account.loadSavedToken([this, alive = std::weak_ptr<const void>(lifetime), action = std::move(action), showDialog](
                             bool ok, const std::string& message) {
    if (!alive.lock()) return;
    loginInProgress = false;
    if (ok) {
      processLoginSuccess();
      return;
    }
    ZrvLog::message("Auto-login failed: " + ZrvLog::printable(message));
    if (showDialog) openDialog(action);
  });
}

void AuthenticationFlowManager::checkLoginAfterRefusal(Action action) {
  if (loginInProgress) return;
  if (!showLoginDialogCallback) {
    ZrvLog::message("ERROR: ShowLoginDialogCallback not set in AuthenticationFlowManager");
    return;
  }
  // The refused session would otherwise count as signed in and run the
  // action straight into the same refusal.
  account.dropSession();
  loginDialogShown = false;
  openDialog(std::move(action));
}

void AuthenticationFlowManager::openDialog(Action action) {
  loginInProgress = true;
  pendingAction = std::move(action);
  // A copy: the host may replace its callback while it runs.
  const ShowLoginDialogCallback show = showLoginDialogCallback;
  show(continuation());
}

AuthenticationFlowManager::Action AuthenticationFlowManager::continuation() {
  return [this, alive = std::weak_ptr<const void>(lifetime)] {
    if (alive.lock()) processLoginSuccess();
  };
}

void AuthenticationFlowManager::notifyLoginSuccess() { processLoginSuccess(); }

void AuthenticationFlowManager::notifyLoginCancelled() {
  loginInProgress = false;
  pendingAction = nullptr;
}

void AuthenticationFlowManager::processLoginSuccess() {
  loginInProgress = false;
  // Taken out before it runs: an action that asks for a sign-in again, now
  // signed in, must not find itself still pending and run again.
  const Action action = std::exchange(pendingAction, nullptr);
  if (!action) return;
  try {
    action();
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ERROR executing login callback: ") + error.what());
  }
}

bool AuthenticationFlowManager::isAuthenticationError(const std::string& text) {
  for (const char* mark : {"401", "Unauthorized", "not authenticated"}) {
    if (text.find(mark) != std::string::npos) return true;
  }
  return false;
}

}  // namespace Zorvane3D
