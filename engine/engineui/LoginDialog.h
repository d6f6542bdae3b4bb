#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

class AuthenticationFlowManager;
class AuthenticationManager;
class DialogTextInput;

// The modal sign-in dialog: user name and password, or the browser with a
// Google account. Each host owns one ("loginDialog"), draws it every frame
// and sets its two callbacks before each `show`. Every closing without a
// sign-in (Cancel, the close button, Escape, `hide`) runs the cancel
// callback once; a sign-in runs the success callback once, at the start of
// the next draw. It keeps no credentials beyond the text of its two fields,
// and its log lines hold neither. It opens with the keyboard in the user
// name; Enter in either field presses Login. Main thread only; the host
// releases it
// (and with it the logo's texture) before OGRE's root goes.
class LoginDialog : public BaseUI {
 public:
  static constexpr float MESSAGE_DISPLAY_DURATION = 3.0f;

  // On the process's account service and sign-in flow.
  explicit LoginDialog(std::string name);
  // Tests give their own, which must outlive the dialog.
  LoginDialog(std::string name, AuthenticationManager& account, AuthenticationFlowManager& flow);

  void init() override;
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Opens the dialog with empty fields, "Remember me" ticked when a session
  // is saved, and no message.
  void show();
  // Closes the dialog; an open one reports the cancel.
  void hide();
  void setOnLoginSuccess(std::function<void()> callback) { onLoginSuccess = std::move(callback); }
  void setOnLoginCancelled(std::function<void()> callback) { onLoginCancelled = std::move(callback); }
  // Empties both fields and unticks "Remember me"; the message stays.
  void clearFields();

  bool isShown() const { return isOpen; }
  bool isSigningIn() const { return isLoading; }
  bool getRememberMe() const { return rememberMe; }
  // Whether either field holds text.
  bool hasTypedText() const;
  const std::string& getMessage() const { return message; }
  float getMessageTimer() const { return messageTimer; }

 private:
  void drawBody(float scale);
  void drawCredentialFields();
  void drawActionButtons(float x, float buttonWidth);
  void drawGoogleSignInButton(float x, float width, float scale);
  void onLoginButtonClicked();
  void onGoogleLoginClicked();
  // Null when the logo could not be loaded; looked up once only.
  ImTextureID getGoogleIconTexture();
  // The completion of a sign-in, holding the dialog weakly.
  std::function<void(bool, const std::string&)> completion(std::string failurePrefix);
  void closeWithCancel();

  AuthenticationManager& account;
  AuthenticationFlowManager& flow;
  bool isOpen = false;
  std::shared_ptr<DialogTextInput> usernameInput;
  // The user name takes the keyboard as the dialog opens.
  FieldFocus usernameFocus;
  std::shared_ptr<DialogTextInput> passwordInput;
  bool rememberMe = false;
  bool isLoading = false;
  std::string message;
  float messageTimer = 0.0f;
  bool loginSucceeded = false;
  std::function<void()> onLoginSuccess;
  std::function<void()> onLoginCancelled;
  ImTextureID googleIconTexture = nullptr;
  bool googleIconLoadAttempted = false;
  // `show` ran since the last draw: the popup is opened on top of any other.
  bool openRequested = false;
  // Sign-in completions that arrive after the dialog is gone do nothing.
  const std::shared_ptr<const void> alive = std::make_shared<char>();
};

}  // namespace Zorvane3D
