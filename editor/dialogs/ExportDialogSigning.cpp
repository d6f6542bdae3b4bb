/*
 * Draws the signing fields of the export dialog, checks them, copies them out for an export and
 * wipes them afterwards. The fields are fixed character buffers that the input widgets edit in
 * place. takeSigningInputs() turns them into a shared SigningInputs, so a running export doesn't
 * read the buffers themselves. A generated Windows certificate ends up in the same path field as
 * one the user picked, so the export treats both alike. clearSigningSecrets() has to reach beyond
 * the buffers, because ImGui and the on-screen keyboard hold copies of their own.
 */
#include "editor/dialogs/ExportDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/SigningInputs.h"
#include "utils/export/ExportStaging.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "engine/engineui/WrappedText.h"
#include "utils/desktop/FileData.h"
#include "utils/desktop/FileDialogUtils.h"
#include "utils/export/SecretFile.h"
#include "utils/packagers/LocalCertGenerator.h"
#include "utils/storage/FileManager.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string.h>

namespace Zorvane3D {

namespace {

void gap(float height) { ImGui::Dummy(ImVec2(0.0f, DialogFrame::scaled(height))); }

// The text goes through "%s" so that a percent sign in it is not taken as a format.
void hint(const char* text) { ImGui::TextColored(ExportDialog::kStatusBusyColor, "%s", text); }

// Cuts a path that doesn't fit and always ends it with a null: with size 8, a path of 10
// characters keeps its first 7. The size must be at least 1, since size - 1 would wrap around at
// 0.
void copyPath(char* buffer, std::size_t size, const std::string& path) {
  const std::size_t length = std::min(path.size(), size - 1);
  std::memcpy(buffer, path.data(), length);
  buffer[length] = '\0';
}

// Taking the array by reference lets the compiler supply the full size, and a plain pointer won't
// compile here. explicit_bzero is used because an ordinary memset of memory that isn't read again
// may be optimised away.
template <std::size_t N>
void wipe(char (&buffer)[N]) {
  ::explicit_bzero(buffer, N);
}

// Clears the whole capacity, not just the current size, since a longer text typed earlier can
// leave characters past the present end. The allocation itself is kept.
template <class T>
void wipeVector(ImVector<T>& data) {
  if (data.Data) ::explicit_bzero(data.Data, static_cast<std::size_t>(data.Capacity) * sizeof(T));
}

// ImGui keeps the text of the last edited field (and its undo record) in
// its own state until another field becomes active: a masked field's copy
// goes with the buffers.
void forgetInputState(const std::vector<ImGuiID>& fields) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return;
  ImGuiInputTextState& state = context->InputTextState;
  // There is one shared state for all text fields. If it belongs to a field outside the list, it
  // is left alone, so that the user's editing there is not disturbed.
  if (std::find(fields.begin(), fields.end(), state.ID) == fields.end()) return;
  // The field must stop being active before its text is cleared under it.
  if (context->ActiveId == state.ID) ImGui::ClearActiveID();
  wipeVector(state.TextW);
  wipeVector(state.TextA);
  wipeVector(state.InitialTextA);
  ::explicit_bzero(&state.Stb, sizeof state.Stb);
  state.CurLenW = 0;
  state.CurLenA = 0;
  // With no ID the state matches no field, so the next one activated loads its text afresh from
  // its buffer.
  state.ID = 0;
}

// The on-screen keyboard keeps its own copy of the field it types into.
void forgetKeyboardCopy(const std::vector<std::string>& fields) {
  Zorvane3DEngine* current = Zorvane3DEngine::getEngine();
  // Without an engine or a keyboard there is no copy to forget, and the function simply returns.
  const std::shared_ptr<VirtualKeyboard> keyboard = current ? current->getVirtualKeyboard() : nullptr;
  if (!keyboard) return;
  for (const std::string& field : fields) keyboard->forgetInput(field);
}

}  // namespace

// Runs when the last holder of the shared pointer lets go, which may be long after the dialog's
// own buffers were cleared. Paths and the publisher name are wiped along with the passwords.
SigningInputs::~SigningInputs() {
  wipeSecret(windows.pfxPath);
  wipeSecret(windows.password);
  wipeSecret(android.keystorePath);
  wipeSecret(android.storePassword);
  wipeSecret(android.keyPassword);
  wipeSecret(android.publisherName);
}

// Copies the fields and leaves the buffers as they are. Beware that the two Android numbers run
// opposite ways: androidSignMode 0 (generate) becomes mode 1, and androidSignMode 1 (own keystore)
// becomes mode 0. For Windows, mode 1 means sign and 0 means don't.
std::shared_ptr<SigningInputs> ExportDialog::takeSigningInputs() const {
  auto inputs = std::make_shared<SigningInputs>();
  inputs->windows.mode = signInstaller ? 1 : 0;
  if (signInstaller) {
    // The same field serves both Windows choices, because generateSigningCertificate() stores the
    // path of a new certificate here.
    inputs->windows.pfxPath = certificatePath;
    inputs->windows.password = windowsPassword;
  }
  AndroidSigningOptions& android = inputs->android;
  android.mode = androidSignMode == 0 ? 1 : 0;
  android.keyAlias = keyAlias;
  android.storePassword = storePassword;
  android.keyPassword = keyPassword;
  if (androidSignMode == 0) {
    android.publisherName = androidPublisher;
  } else {
    android.keystorePath = keystorePath;
  }
  return inputs;
}

void ExportDialog::drawWindowsSigningRows() {
  if (platform != ExportService::Platform::win || !windowsInstaller) return;
  // Each BeginDisabled needs its EndDisabled, so the early return stands before it and no other
  // may be added in between.
  ImGui::BeginDisabled(locked());
  gap(8.0f);
  RecordedWidgets::checkbox("Sign the installer (optional)", &signInstaller);
  hint("Sign with your own certificate so Windows shows your publisher name.");
  if (signInstaller) {
    gap(4.0f);
    if (RecordedWidgets::radioButton("Use my certificate", windowsSignMode == 0)) windowsSignMode = 0;
    ImGui::SameLine();
    if (RecordedWidgets::radioButton("Generate a new certificate", windowsSignMode == 1)) windowsSignMode = 1;
    gap(4.0f);
    if (windowsSignMode == 0) {
      // The part after ## is not displayed but forms the widget's ID, which must be unique in the
      // window. That is how the two "Password" fields below can share a label and a buffer; what
      // was typed survives a switch between the choices.
      labelledInput("Certificate (.pfx)", "##exportSignPfx", certificatePath, sizeof certificatePath, false, true);
      ImGui::SameLine();
      if (RecordedWidgets::button("Browse...##exportSignBrowse")) {
        FileDialogUtils::openAnyFile("Select a signing certificate", {"*.pfx", "*.p12"}, "Certificate (.pfx, .p12)",
                                     [this](const FileData& file) {
                                       // An empty path means nothing was picked, and the earlier
                                       // choice stays.
                                       if (!file.path.empty()) copyPath(certificatePath, sizeof certificatePath, file.path);
                                     });
      }
      labelledInput("Password", "##exportSignPassword", windowsPassword, sizeof windowsPassword, true);
    } else {
      labelledInput("Publisher name", "##exportSignPublisher", windowsPublisher, sizeof windowsPublisher, false, true);
      labelledInput("Password", "##exportSignGenPwd", windowsPassword, sizeof windowsPassword, true);
      labelledInput("Confirm password", "##exportSignConfirmPwd", windowsConfirmPassword,
                    sizeof windowsConfirmPassword, true);
      if (RecordedWidgets::button("Generate & Save...##exportSignGenerate")) generateSigningCertificate();
      if (!certificateMessage.empty()) {
        // A cancelled save also appears in the failure colour, as certificateOk is true only after
        // a certificate was made.
        wrappedText(certificateOk ? kStatusSuccessColor : kStatusFailedColor, certificateMessage);
      }
      hint("A self-signed certificate still shows an 'unknown publisher' warning; a CA-issued one removes it.");
    }
  }
  ImGui::EndDisabled();
}

// Both choices edit storePassword, under different IDs, so a password typed for one is still there
// after switching to the other.
void ExportDialog::drawAndroidSigningRows() {
  if (!androidLocalExportActive()) return;
  ImGui::BeginDisabled(locked());
  gap(8.0f);
  ImGui::TextUnformatted("Signing");
  hint("An Android app must be signed. Keep the keystore to publish updates.");
  gap(4.0f);
  if (RecordedWidgets::radioButton("Generate a keystore", androidSignMode == 0)) androidSignMode = 0;
  ImGui::SameLine();
  if (RecordedWidgets::radioButton("Use my keystore", androidSignMode == 1)) androidSignMode = 1;
  gap(4.0f);
  labelledInput("Key alias", "##exportAndroidAlias", keyAlias, sizeof keyAlias, false);
  if (androidSignMode == 1) {
    labelledInput("Keystore (.jks/.p12)", "##exportAndroidKeystore", keystorePath, sizeof keystorePath, false, true);
    ImGui::SameLine();
    if (RecordedWidgets::button("Browse...##exportAndroidKsBrowse")) {
      FileDialogUtils::openAnyFile("Select a keystore", {"*.jks", "*.p12", "*.keystore"},
                                   "Keystore (.jks, .p12, .keystore)", [this](const FileData& file) {
                                     if (!file.path.empty()) copyPath(keystorePath, sizeof keystorePath, file.path);
                                   });
    }
    labelledInput("Keystore password", "##exportAndroidStorePwd", storePassword, sizeof storePassword, true);
    labelledInput("Key password", "##exportAndroidKeyPwd", keyPassword, sizeof keyPassword, true);
    hint("Leave the key password blank to reuse the keystore password.");
  } else {
    labelledInput("Publisher name", "##exportAndroidPublisher", androidPublisher, sizeof androidPublisher, false, true);
    labelledInput("Password", "##exportAndroidGenPwd", storePassword, sizeof storePassword, true);
    labelledInput("Confirm password", "##exportAndroidConfirmPwd", androidConfirmPassword,
                  sizeof androidConfirmPassword, true);
    hint("The keystore is saved next to your APK \xe2\x80\x94 back it up to publish updates.");
  }
  ImGui::EndDisabled();
}

// The order of the tests matters. Alias and password are needed in both modes; the user's own
// keystore then needs just a path and leaves before the length test, as its password was set
// elsewhere and may be shorter. A blank key password is let through, as the hint beside that field
// promises. error is written only when the result is false.
bool ExportDialog::validateAndroidSigningInputs(std::string& error) const {
  // The tools read a password's first line only (a paste through the
  // on-screen keyboard may bring more): that line is what is measured.
  const std::size_t passwordLength = std::strcspn(storePassword, "\r\n");
  if (keyAlias[0] == '\0') {
    error = "Enter a key alias.";
  } else if (passwordLength == 0) {
    error = "Enter a keystore password.";
  } else if (androidSignMode == 1) {
    if (keystorePath[0] != '\0') return true;
    error = "Choose your keystore file.";
  } else if (passwordLength < 6) {
    error = "The keystore password must be at least 6 characters.";
  } else if (std::strcmp(storePassword, androidConfirmPassword) != 0) {
    error = "Passwords don't match.";
  } else {
    return true;
  }
  return false;
}

void ExportDialog::generateSigningCertificate() {
  // Reset first, so that each early return below leaves its message marked as a failure, even
  // after an earlier success.
  certificateOk = false;
  if (windowsPublisher[0] == '\0') {
    certificateMessage = "Enter a publisher name.";
    return;
  }
  if (windowsPassword[0] == '\0') {
    certificateMessage = "Enter a password.";
    return;
  }
  if (std::strcmp(windowsPassword, windowsConfirmPassword) != 0) {
    certificateMessage = "Passwords don't match.";
    return;
  }
  auto input = std::make_shared<LocalCertGenerator::Input>();
  input->publisherName = windowsPublisher;
  input->password = windowsPassword;
  input->validityYears = 10;
  const std::string documents = FileManager::getUserDocumentsPath("Zorvane3D");
  if (documents.empty()) {
    certificateMessage = ExportStaging::kNoDocumentsFolder;
    return;
  }
  // The publisher name is free text, so it goes through sanitizeName() before it becomes part of a
  // file name.
  const std::string defaultPath = documents + "/" + LocalExportService::sanitizeName(windowsPublisher) + ".pfx";
  FileDialogUtils::saveFile("Save the new certificate", defaultPath, {"*.pfx"}, "Certificate (.pfx)",
                            [this, input](const std::string& path) {
                              if (path.empty()) {
                                certificateMessage = "Generation cancelled.";
                                return;
                              }
                              input->outputPath = path;
                              input->opensslPath = LocalExportService::findTool("openssl").path("openssl");
                              std::string error;
                              if (!LocalCertGenerator::generate(*input, error)) {
                                certificateMessage = error;
                                return;
                              }
                              // Stored only after generate() succeeds: a cancelled or failed
                              // attempt leaves the previous certificate path in place. From here
                              // takeSigningInputs() picks up the new file.
                              copyPath(certificatePath, sizeof certificatePath, path);
                              certificateOk = true;
                              certificateMessage =
                                  "Certificate created \xe2\x80\x94 it will sign this export. Keep the .pfx safe.";
                            });
  wipeSecret(input->password);
}

// Empties the typed paths, names and passwords, along with the certificate message, which would
// otherwise describe a file no longer selected. The radio choices and signInstaller are kept.
void ExportDialog::clearSigningSecrets() {
  wipe(certificatePath);
  wipe(windowsPassword);
  wipe(windowsPublisher);
  wipe(windowsConfirmPassword);
  wipe(keystorePath);
  wipe(storePassword);
  wipe(keyPassword);
  wipe(androidPublisher);
  wipe(androidConfirmPassword);
  certificateMessage.clear();
  certificateOk = false;
  // Clearing the buffers alone is not enough: the field edited last would still have its text in
  // ImGui's state, and the keyboard would keep what it typed. A new masked field must therefore be
  // known to both lists as well as wiped above.
  forgetInputState(maskedFields);
  forgetKeyboardCopy(secretKeyboardNames);
}

}  // namespace Zorvane3D
