#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

class AuthenticationManager;

// Runs an action once the user is signed in to the account service: at once
// for a signed-in user, else after the saved session is restored, else after
// the user signs in through the host's sign-in dialog, which the host opens
// from the callback it registers. A cancelled dialog drops the action; an
// attempt under way ignores further calls. Main thread only. Its log lines
// name no user and no token.
class AuthenticationFlowManager {
 public:
  using Action = std::function<void()>;
  // Opens the host's dialog; `onSignedIn` is the continuation its success
  // runs, and its cancel must call notifyLoginCancelled.
  using ShowLoginDialogCallback = std::function<void(Action onSignedIn)>;

  // The process's flow, on the process's account service.
  static AuthenticationFlowManager& getInstance();

  // Tests make their own on another account service, which must outlive it.
  explicit AuthenticationFlowManager(AuthenticationManager& account);
  AuthenticationFlowManager(const AuthenticationFlowManager&) = delete;
  AuthenticationFlowManager& operator=(const AuthenticationFlowManager&) = delete;

  void setShowLoginDialogCallback(ShowLoginDialogCallback callback);
  // Runs `action` now for a signed-in user, or keeps it for the attempt it
  // starts. With `showDialog` false only the saved session is tried.
  void checkLogin(Action action, bool showDialog = true);
  // For a caller whose request the service refused for lack of a session:
  // the session the account service still holds is ended (the saved one
  // stays), and the dialog opens at once with `action` kept for its success.
  void checkLoginAfterRefusal(Action action);
  void notifyLoginSuccess();
  void notifyLoginCancelled();
  // The sign-in dialog says it opened, also when a host opened it directly.
  void setLoginDialogShown() { loginDialogShown = true; }

  bool isLoginInProgress() const { return loginInProgress; }

  // Whether a service's error text says the request lacked a session.
  static bool isAuthenticationError(const std::string& text);

 private:
  void processLoginSuccess();
  void openDialog(Action action);
  Action continuation();

  AuthenticationManager& account;
  ShowLoginDialogCallback showLoginDialogCallback;
  bool loginInProgress = false;
  Action pendingAction;
  bool loginDialogShown = false;
  // Completions that outlive a test's flow find it gone.
  const std::shared_ptr<const void> lifetime = std::make_shared<char>();
};

}  // namespace Zorvane3D
