/*
 * Draws the modal sign-in popup and turns its buttons into asynchronous requests to the account
 * service. `show` resets the state and asks for the popup, and `draw` opens it when the modal
 * queue allows, lays out the body and reports a closing. A press marks the dialog as loading and
 * hands over a completion, which later writes the message, its timer and a success flag. `draw`
 * acts on that flag at its next start, so host callbacks for a sign-in run from the drawing code
 * and not from the reply.
 */
#include "engine/engineui/LoginDialog.h"

#include "engine/engineui/ModalQueue.h"

#include "engine/app/ZrvAppContext.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/DialogTextInput.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kTitle = "Login to Zorvane3D";
constexpr const char* kGoogleIcon = "google.png";
constexpr std::size_t kFieldBytes = 256;
// The status line counts down by a fixed step per drawn frame.
constexpr float kLoginMessageStep = 0.016f;
const ImVec4 kSuccessColour(0.0f, 1.0f, 0.0f, 1.0f);
const ImVec4 kFailureColour(1.0f, 0.0f, 0.0f, 1.0f);

// Runs a copy: the callback may replace the one it was called from.
void runCallback(const std::function<void()>& callback) {
  if (!callback) return;
  const std::function<void()> copy = callback;
  copy();
}

}  // namespace

LoginDialog::LoginDialog(std::string name)
    : LoginDialog(std::move(name), AuthenticationManager::getInstance(), AuthenticationFlowManager::getInstance()) {}

LoginDialog::LoginDialog(std::string name, AuthenticationManager& account, AuthenticationFlowManager& flow)
    : BaseUI(std::move(name)), account(account), flow(flow) {}

// Until this has run both inputs are null: the other methods skip them, and Login stays disabled.
void LoginDialog::init() {
  BaseUI::init();
  usernameInput = std::make_shared<DialogTextInput>(kFieldBytes);
  passwordInput = std::make_shared<DialogTextInput>(kFieldBytes);
}

void LoginDialog::show() {
  isOpen = true;
  openRequested = true;
  if (usernameInput) usernameInput->clear();
  if (passwordInput) passwordInput->clear();
  rememberMe = false;
  message.clear();
  isLoading = false;
  flow.setLoginDialogShown();
  // Comes after the reset above, so the tick reflects the saved session and not what the user
  // chose last time.
  if (!account.getSavedToken().empty()) rememberMe = true;
  usernameFocus.request();
}

void LoginDialog::hide() {
  // ImGui closes the popup at the next draw.
  if (isOpen) closeWithCancel();
}

void LoginDialog::closeWithCancel() {
  // The state is settled before the callback runs. A callback that calls `show` keeps its new
  // request, and one that calls `hide` finds the dialog closed and reports no second cancel.
  isOpen = false;
  openRequested = false;
  runCallback(onLoginCancelled);
}

void LoginDialog::clearFields() {
  if (usernameInput) usernameInput->clear();
  if (passwordInput) passwordInput->clear();
  rememberMe = false;
}

bool LoginDialog::hasTypedText() const {
  return (usernameInput && !usernameInput->getText().empty()) || (passwordInput && !passwordInput->getText().empty());
}

void LoginDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  const ZrvAppContext* context = ZrvAppContext::getInstance();
  const float scale = context ? context->getCurrentDPIScale() : 1.0f;
  // Pushed outside the try block and popped after the catch clauses, so the style stack stays
  // balanced when drawing throws.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20.0f * scale, 20.0f * scale));
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  try {
    // Counts draws, not seconds: from 3.0 the 187th draw leaves 0.008 and still shows the message,
    // and the 188th goes below zero. It also runs while the dialog is closed.
    if (messageTimer > 0.0f) messageTimer -= kLoginMessageStep;
    if (loginSucceeded) {
      // Cleared before the callback, so that one that throws is not called again on every later
      // frame.
      loginSucceeded = false;
      // Closed first: the success may open the dialog again.
      isOpen = false;
      openRequested = false;
      runCallback(onLoginSuccess);
    }

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // With a scale of 1, a 1920 pixel display gives 460 and a 400 pixel one gives 392, the 98
    // percent cap. Mobile mode takes 92 percent of the display instead. The zero height lets ImGui
    // fit the window to its content.
    const float width = std::min(isMobileMode() ? 0.92f * display.x : 460.0f * scale, 0.98f * display.x);
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));

    // Read after the success block, which has already cleared `isOpen`, so a sign-in is not
    // reported as a cancel as well.
    const bool wasOpen = isOpen;
    // Focus is asked for again here because the popup may open later than `show`, once the queue
    // lets it.
    if (isOpen && ModalQueue::openWhenDue(kTitle, openRequested)) usernameFocus.request();
    if (beginPopupModal(kTitle, &isOpen, ImGuiWindowFlags_NoResize)) {
      drawBody(scale);
      calculateSize();
      ImGui::EndPopup();
    }
    // Cancel, the close button and Escape all end here, once each.
    if (wasOpen && !isOpen) closeWithCancel();
  } catch (const std::exception& error) {
    // An exception may leave the popup's window begun but not ended; unwinding to the recorded
    // depth lets the rest of the frame draw.
    recoverImGuiWindowsTo(depth);
    ZrvLog::error("LoginDialog::draw", error.what());
  } catch (...) {
    recoverImGuiWindowsTo(depth);
    ZrvLog::unknownError("LoginDialog::draw");
  }
  ImGui::PopStyleVar();
}

void LoginDialog::drawBody(float scale) {
  ImGui::TextUnformatted("Sign in to your Zorvane3D account");
  ImGui::Separator();
  drawCredentialFields();
  RecordedWidgets::checkbox("Remember me", &rememberMe);
  ImGui::Spacing();
  ImGui::Separator();
  if (messageTimer > 0.0f) {
    // The colour hangs on the wording: `completion` writes "Login successful!", and a new text
    // without "successful" would turn red.
    const bool success = message.find("successful") != std::string::npos;
    wrappedText(success ? kSuccessColour : kFailureColour, message);
    ImGui::Spacing();
  }
  const float buttonWidth = 100.0f * scale;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Centres the pair of buttons: a window of 460 with buttons of 100 and a spacing of 8 gives (460
  // - 208) / 2 = 126. The lower bound keeps the row off the left edge of a narrow window.
  const float x = std::max(20.0f * scale, (ImGui::GetWindowWidth() - (2.0f * buttonWidth + spacing)) / 2.0f);
  drawActionButtons(x, buttonWidth);
  drawGoogleSignInButton(x, 2.0f * buttonWidth + spacing, scale);
  if (isLoading) {
    ImGui::Spacing();
    ImGui::TextUnformatted("Logging in...");
  }
}

void LoginDialog::drawCredentialFields() {
  // Read-only fields keep their text during a request, so a refused sign-in can be sent again
  // unchanged.
  const ImGuiInputTextFlags readOnly = isLoading ? ImGuiInputTextFlags_ReadOnly : 0;
  ImGui::TextUnformatted("Username");
  if (usernameInput) usernameFocus.around([&] { usernameInput->draw("##username", readOnly, -1.0f); });
  ImGui::Spacing();
  ImGui::TextUnformatted("Password");
  // The password flag also binds the on-screen keyboard as secret.
  if (passwordInput) passwordInput->draw("##password", ImGuiInputTextFlags_Password | readOnly, -1.0f);
  ImGui::Spacing();
}

void LoginDialog::drawActionButtons(float x, float buttonWidth) {
  ImGui::SetCursorPosX(x);
  const bool filled = usernameInput && passwordInput && !usernameInput->getText().empty() &&
                      !passwordInput->getText().empty();
  ImGui::BeginDisabled(!filled || isLoading);
  const bool login = DefaultButton::button("Login", ImVec2(buttonWidth, 0.0f));
  ImGui::EndDisabled();
  // Called after EndDisabled, so an exception from the request leaves no disabled scope open.
  if (login) onLoginButtonClicked();
  ImGui::SameLine();
  if (RecordedWidgets::button("Cancel", ImVec2(buttonWidth, 0.0f))) {
    // Only marks the dialog closed; `draw` sees the change after EndPopup and runs the cancel
    // callback there.
    isOpen = false;
    ImGui::CloseCurrentPopup();
  }
}

void LoginDialog::drawGoogleSignInButton(float x, float width, float scale) {
  ImGui::Spacing();
  const float h = ImGui::GetFrameHeight();
  ImGui::SetCursorPosX(x);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  // Button and icon share a child window of the button's size, so moving the cursor back over the
  // button does not disturb the layout of the dialog.
  ImGui::BeginChild("##googleSignIn", ImVec2(width, h), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::BeginDisabled(isLoading);
  // Taken before the button, which moves the cursor on to the next line.
  const ImVec2 p = ImGui::GetCursorPos();
  const bool pressed = RecordedWidgets::button("Sign in with Google", ImVec2(width, h));
  if (const ImTextureID icon = getGoogleIconTexture()) {
    // For a height of 20 and a scale of 1 the icon is 12 wide, 4 below the button's top and 10 in
    // from its left.
    const float s = 0.6f * h;
    const float d = (h - s) / 2.0f;
    ImGui::SetCursorPos(ImVec2(p.x + d + 6.0f * scale, p.y + d));
    ImGui::Image(icon, ImVec2(s, s), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
  }
  ImGui::EndDisabled();
  ImGui::EndChild();
  ImGui::PopStyleVar();
  if (pressed) onGoogleLoginClicked();
}

std::function<void(bool, const std::string&)> LoginDialog::completion(std::string failurePrefix) {
  return [this, alive = std::weak_ptr<const void>(alive), failurePrefix = std::move(failurePrefix)](
             bool ok, const std::string& text) {
    // `this` is captured as a plain pointer, so nothing of the dialog may be touched before this
    // check. The lock is dropped at once, which relies on completions and destruction sharing one
    // thread.
    if (!alive.lock()) return;
    isLoading = false;
    messageTimer = MESSAGE_DISPLAY_DURATION;
    if (ok) {
      message = "Login successful!";
      clearFields();
      loginSucceeded = true;
    } else {
      message = failurePrefix + text;
    }
  };
}

void LoginDialog::onLoginButtonClicked() {
  const std::string userName = usernameInput ? usernameInput->getText() : std::string();
  const std::string password = passwordInput ? passwordInput->getText() : std::string();
  if (userName.empty() || password.empty()) {
    message = "Please enter username and password";
    messageTimer = MESSAGE_DISPLAY_DURATION;
    return;
  }
  // Set before the call, so that a completion run from inside `login` can clear it and not be
  // overwritten.
  isLoading = true;
  // The choice is handed over only when a sign-in starts; ticking the box during a request counts
  // for the next one.
  account.setRememberMe(rememberMe);
  account.login(userName, password, completion("Login failed: "));
}

void LoginDialog::onGoogleLoginClicked() {
  message.clear();
  account.setRememberMe(rememberMe);
  isLoading = true;
  account.googleLogin(completion("Google sign-in failed: "));
}

ImTextureID LoginDialog::getGoogleIconTexture() {
  if (googleIconLoadAttempted) return googleIconTexture;
  // Set before the attempt, so a failure is remembered too: later frames get the null texture with
  // no new load and no new log line.
  googleIconLoadAttempted = true;
  try {
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!textures) throw std::runtime_error("no texture manager");
    Ogre::TexturePtr texture = textures->getByName(kGoogleIcon, Ogre::RGN_AUTODETECT);
    if (!texture) {
      texture = textures->load(kGoogleIcon, Ogre::RGN_AUTODETECT, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f,
                               Ogre::PF_UNKNOWN);
    }
    // Only the handle is kept: the texture manager owns the texture, so the
    // dialog holds nothing of OGRE's that must go before its root.
    googleIconTexture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->getHandle()));
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("LoginDialog: failed to load google icon: ") + error.what());
  }
  return googleIconTexture;
}

}  // namespace Zorvane3D
