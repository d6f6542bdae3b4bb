/*
 * Runs the export form: a modal that collects a project's options and then builds it on this
 * machine or through the cloud service. show() resets the form for a platform, draw() lays out its
 * rows each frame, and startExport() checks the input, takes the one export claim and starts the
 * run. Results come back by callback into the status fields, which the rows read on the next
 * frame. runNumber and the shared `alive` flag tell a callback whether its run still owns the
 * form.
 */
#include "editor/dialogs/ExportDialog.h"

#include "editor/dialogs/DialogFrame.h"
#include "editor/dialogs/LocalExportService.h"
#include "editor/shell/Zorvane3DEditor.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/DefaultButton.h"
#include "engine/engineui/ModalQueue.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/engineui/WrappedText.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/desktop/ClipboardUtils.h"
#include "utils/desktop/DefaultClip.h"
#include "utils/desktop/DesktopOpener.h"
#include "utils/net/UrlUtils.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kDefaultDownloadUrl = "https://zorvane3d.com/download";
constexpr const char* kBrowserFailed = "Couldn't open browser \xe2\x80\x94 use Copy link.";

// strncpy leaves no terminator when the text fills the buffer, so the last byte is set by hand. A
// size of 4 turns "zorvane3d" into "zor". The size must be at least 1, or size - 1 wraps round.
void copyInto(char* buffer, std::size_t size, const char* text) {
  std::strncpy(buffer, text, size - 1);
  buffer[size - 1] = '\0';
}

void gap(float height) { ImGui::Dummy(ImVec2(0.0f, DialogFrame::scaled(height))); }

void label(const char* text) {
  ImGui::TextUnformatted(text);
  ImGui::SameLine();
}

// The "Format" combo of two items; the second sets `second`.
void formatRow(const char* id, const char* first, const char* secondItem, bool& second) {
  gap(4.0f);
  label("Format");
  ImGui::SetNextItemWidth(DialogFrame::scaled(220.0f));
  if (RecordedWidgets::beginCombo(id, second ? secondItem : first)) {
    if (RecordedWidgets::selectable(first, !second)) second = false;
    if (RecordedWidgets::selectable(secondItem, second)) second = true;
    ImGui::EndCombo();
  }
}

}  // namespace

// The availability checks are kept as callables and asked when needed, not once here. The engine
// may still be null at this point; startExport() asks for it again.
ExportDialog::ExportDialog(std::string name)
    : BaseUI(std::move(name)),
      windowsLocalAvailable(&LocalExportService::isAvailable),
      webLocalAvailable(&LocalExportService::isWebExportAvailable),
      androidLocalAvailable(&LocalExportService::isAndroidExportAvailable),
      engine(Zorvane3DEngine::getEngine()) {
  resetForm(ExportService::Platform::win);
}

// A cloud run's callback holds its own copy of this shared flag, so it can learn that the dialog
// is gone before it touches a member.
ExportDialog::~ExportDialog() {
  *alive = false;
  clearSigningSecrets();
}

// An empty variable counts as unset, so the default address is used then too.
std::string ExportDialog::desktopDownloadUrl() {
  const char* configured = std::getenv("ZRV_DOWNLOAD_URL");
  return configured && *configured ? configured : kDefaultDownloadUrl;
}

void ExportDialog::show(ExportService::Platform newPlatform) {
  resetForm(newPlatform);
  visible = true;
  appNameFocus.request();
}

// Brings back every default, for the constructor as well as for show(). Clearing popupOpened makes
// the next draw ask the queue for the popup again.
void ExportDialog::resetForm(ExportService::Platform newPlatform) {
  platform = newPlatform;
  appName[0] = '\0';
  fullScreen = false;
  androidAab = false;
  versionCode = 1;
  copyInto(versionName, sizeof versionName, "1.0");
  windowsInstaller = false;
  desktopShortcut = true;
  signInstaller = false;
  windowsSignMode = 0;
  androidSignMode = 0;
  copyInto(keyAlias, sizeof keyAlias, "zorvane3d");
  clearSigningSecrets();
  popupOpened = false;
  busy = false;
  finished = false;
  succeeded = false;
  statusText.clear();
  progress = 0.0f;
  result.clear();
  showDesktopDownload = false;
  cautioned = false;
  // A run of an earlier showing must not write into this form; a local
  // one that goes on holds the running export itself.
  ++runNumber;
  runClaim.reset();
}

// Leaves the popup itself to the next draw(), which closes it by its title.
void ExportDialog::hide() {
  visible = false;
  clearSigningSecrets();
}

// Neither this nor hide() ends a run: they leave runClaim and runNumber as they are, and the next
// show() resets both.
void ExportDialog::close() {
  hide();
  popupOpened = false;
}

const char* ExportDialog::platformLabel() const { return ExportService::platformLabel(platform); }

bool ExportDialog::webLocalExportActive() const {
  return platform == ExportService::Platform::web && webLocalAvailable();
}

// An AAB is not built locally, so choosing that format sends an Android export to the cloud even
// where local APK export is available.
bool ExportDialog::androidLocalExportActive() const {
  return platform == ExportService::Platform::android && !androidAab && androidLocalAvailable();
}

void ExportDialog::draw(const Ogre::RenderTargetViewportEvent&) {
  if (!visible) {
    // The title is empty until the form has been drawn once, and until then there is no popup to
    // close.
    if (!popupTitle.empty()) ModalQueue::close(popupTitle.c_str());
    return;
  }
  // Pushed before the try block so that the one PopStyleVar at the end matches it, whether the
  // body returns or throws.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(DialogFrame::scaled(10.0f), DialogFrame::scaled(20.0f)));
  // The window depth before the body draws; after an exception the windows begun since are unwound
  // to it.
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  try {
    drawBody();
  } catch (const std::exception& error) {
    BaseUI::recoverImGuiWindowsTo(depth);
    close();
    ZrvLog::message(std::string("ExportDialog::draw error: ") + error.what());
  } catch (...) {
    // ImGui's frame check would abort the editor on stacks left unbalanced.
    BaseUI::recoverImGuiWindowsTo(depth);
    close();
    ZrvLog::unknownError("ExportDialog::draw");
  }
  ImGui::PopStyleVar();
}

void ExportDialog::drawBody() {
  // The title is also the popup's id. It is kept in a member so that draw() can still close the
  // popup once the form is hidden.
  popupTitle = std::string("Export \xe2\x80\x94 ") + platformLabel();
  // Once per showing; a modal opened over it (the tools download) ends the
  // popup, and the queue brings it back when that one is gone.
  bool requested = !popupOpened;
  // The app name takes the keyboard as the form opens, and again when it
  // comes back to be edited.
  if (ModalQueue::openWhenDue(popupTitle.c_str(), requested) && !locked()) appNameFocus.request();
  popupOpened = true;
  bool open = true;
  if (beginPopupModal(popupTitle.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::Text("Target platform: %s", platformLabel());
    gap(6.0f);
    drawForm();
    if (!visible) ImGui::CloseCurrentPopup();
    calculateSize();
    ImGui::EndPopup();
  }
  // `open` turns false when the title bar's close button is pressed. The form's state is cleared
  // only after the popup has been ended.
  if (!open) close();
}

void ExportDialog::drawForm() {
  // Comes before the rows so that a failed opening shows in this frame's status row. The rows
  // follow in screen order, and those that don't fit the platform or state return at once.
  watchOpening();
  drawAppNameRow();
  drawAndroidFormatRow();
  drawVersionRow();
  drawAndroidSigningRows();
  drawWindowsFormatRow();
  drawWindowsInstallerExtraRows();
  drawWindowsSigningRows();
  drawFullScreenRow();
  drawStatusRow();
  drawDownloadLinkRow();
  drawDesktopDownloadRow();
  drawButtonsRow();
}

// A masked field shows no readable text, and its ImGui id is remembered. A `secret` one stays
// readable, but its on-screen keyboard name is remembered just as for a masked one. Both lists
// skip duplicates, since this runs every frame.
void ExportDialog::labelledInput(const char* text, const char* id, char* buffer, std::size_t size, bool masked,
                                 bool secret) {
  label(text);
  ImGui::SetNextItemWidth(DialogFrame::scaled(220.0f));
  inputText(id, buffer, size, nullptr, nullptr, false, masked ? ImGuiInputTextFlags_Password : 0);
  if (masked || secret) {
    // The on-screen keyboard binds a field under its id without "##".
    std::string_view name(id);
    if (name.starts_with("##")) name.remove_prefix(2);
    if (std::find(secretKeyboardNames.begin(), secretKeyboardNames.end(), name) == secretKeyboardNames.end()) {
      secretKeyboardNames.emplace_back(name);
    }
  }
  if (!masked) return;
  // This is the id of the item drawn last, so nothing may be drawn between the input and this
  // line.
  const ImGuiID field = ImGui::GetItemID();
  if (std::find(maskedFields.begin(), maskedFields.end(), field) == maskedFields.end()) maskedFields.push_back(field);
}

void ExportDialog::drawAppNameRow() {
  ImGui::BeginDisabled(locked());
  appNameFocus.around([this] { labelledInput("App name", "##exportAppName", appName, sizeof appName, false); });
  ImGui::EndDisabled();
}

void ExportDialog::drawAndroidFormatRow() {
  if (platform != ExportService::Platform::android) return;
  ImGui::BeginDisabled(locked());
  formatRow("##exportAndroidFormat", "APK (side-load)", "AAB (Google Play)", androidAab);
  ImGui::EndDisabled();
}

void ExportDialog::drawVersionRow() {
  if (platform != ExportService::Platform::android) return;
  ImGui::BeginDisabled(locked());
  gap(4.0f);
  label("Version code");
  ImGui::SetNextItemWidth(DialogFrame::scaled(110.0f));
  // The callback brings the number into 1 to kMaxVersionCode, so a typed 0 or -5 becomes 1.
  inputInt("##exportVersionCode", &versionCode, [this] {
    if (versionCode < 1) versionCode = 1;
    if (versionCode > LocalExportService::kMaxVersionCode) versionCode = LocalExportService::kMaxVersionCode;
  });
  ImGui::SameLine();
  label("Name");
  drawVersionNameInput("##exportVersionName");
  ImGui::EndDisabled();
}

// The Android and Windows rows edit the same buffer under ids of their own.
void ExportDialog::drawVersionNameInput(const char* id) {
  ImGui::SetNextItemWidth(DialogFrame::scaled(110.0f));
  inputText(id, versionName, sizeof versionName, nullptr, nullptr, false, 0);
}

void ExportDialog::drawWindowsFormatRow() {
  if (platform != ExportService::Platform::win) return;
  ImGui::BeginDisabled(locked());
  formatRow("##exportWindowsFormat", "ZIP", "Installer (.exe)", windowsInstaller);
  ImGui::EndDisabled();
}

void ExportDialog::drawWindowsInstallerExtraRows() {
  if (platform != ExportService::Platform::win || !windowsInstaller) return;
  ImGui::BeginDisabled(locked());
  gap(4.0f);
  label("Version");
  drawVersionNameInput("##exportWindowsVersion");
  gap(4.0f);
  RecordedWidgets::checkbox("Create desktop shortcut", &desktopShortcut);
  ImGui::EndDisabled();
}

// Android is left out because startExport() forces full screen there; for the web the option keeps
// its default of false.
void ExportDialog::drawFullScreenRow() {
  if (platform != ExportService::Platform::win && platform != ExportService::Platform::mac) return;
  ImGui::BeginDisabled(locked());
  gap(4.0f);
  RecordedWidgets::checkbox("Full screen", &fullScreen);
  ImGui::EndDisabled();
}

void ExportDialog::drawStatusRow() {
  if (statusText.empty()) return;
  gap(8.0f);
  // Only a local run has a bar; a cloud run shows its text alone.
  if (busy && localRun) {
    ImGui::ProgressBar(progress, ImVec2(-1.0f, 0.0f), percentText(progress).c_str());
  }
  // `succeeded` is tested first because a successful run is finished too. `cautioned` then picks
  // the notice colour, for instance when the export worked but its folder couldn't be opened.
  const ImVec4& colour = succeeded ? (cautioned ? kStatusNoticeColor : kStatusSuccessColor)
                         : finished ? kStatusFailedColor
                                    : kStatusBusyColor;
  // Wrapped at the form's width: a failure's every sentence shows. Each
  // paragraph is an item of its own, so what agents read of it (a label
  // is kept up to a length) holds the notice after a long path.
  std::string_view rest = statusText;
  for (int paragraph = 0; !rest.empty(); ++paragraph) {
    // For "Done\n\nNote" the break is found at 4: "Done" is drawn, and the rest starts at 6 with
    // "Note". A single line break stays inside its paragraph. Without a break, the npos length
    // takes all that is left and the loop ends.
    const std::size_t end = rest.find("\n\n");
    if (paragraph > 0) ImGui::TextUnformatted("");
    // The paragraphs share one label, so the index keeps their ids apart.
    ImGui::PushID(paragraph);
    recordedWrappedText("##exportStatus", colour, rest.substr(0, end));
    ImGui::PopID();
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  }
}

// Adding 0.5 before the cast rounds to the nearest whole number: 0.456 gives 46.1 and so "46%".
std::string ExportDialog::percentText(float fraction) {
  return std::to_string(static_cast<int>(100.0f * fraction + 0.5f)) + "%";
}

// Replaces an opening still pending, whose failure is then no longer reported. The run number is
// noted so that a late failure can't overwrite the status of a newer run. The check at the end
// catches an opening that has already settled.
void ExportDialog::openOrSay(const std::string& url, const char* failure) {
  opening = DesktopOpening::start(url);
  openingFailure = failure;
  openingRun = runNumber;
  watchOpening();
}

void ExportDialog::watchOpening() {
  if (!opening || opening->outcome() == DesktopOpening::Outcome::Pending) return;
  // A later showing or run has a status of its own.
  if (opening->outcome() == DesktopOpening::Outcome::Failed && openingRun == runNumber) {
    ZrvLog::message("ExportDialog: the desktop opened nothing: " + opening->description());
    statusText = openingFailure;
    cautioned = succeeded;
  }
  // Dropped once settled, so a failure is reported a single time.
  opening.reset();
}

void ExportDialog::copyToClipboard(const std::string& text) {
  DefaultClip clip;
  ClipboardUtils(&clip).setClipboard(text);
}

void ExportDialog::drawDownloadLinkRow() {
  if (!succeeded || result.empty()) return;
  gap(4.0f);
  const ImVec2 wide(DialogFrame::scaled(180.0f), 0.0f);
  // `result` holds a file path after a local run and a link after a cloud one, so the buttons
  // differ. For a file /home/a/Game.zip the folder opened is /home/a.
  if (localRun) {
    if (RecordedWidgets::button("Open folder", wide)) {
      const std::string folder = std::filesystem::path(result).parent_path().string();
      openOrSay(UrlUtils::fileUrlForPath(folder), "Couldn't open the folder \xe2\x80\x94 use Copy path.");
    }
  } else if (RecordedWidgets::button("Open download link", wide)) {
    openOrSay(result, kBrowserFailed);
  }
  ImGui::SameLine();
  if (RecordedWidgets::button(localRun ? "Copy path" : "Copy link", ImVec2(DialogFrame::scaled(120.0f), 0.0f))) {
    copyToClipboard(result);
  }
}

void ExportDialog::drawDesktopDownloadRow() {
  // blockCloudExportForLocalAssets() sets this flag while clearing `succeeded`, and startExport()
  // clears it before a run, so this "Copy link" doesn't appear beside the one in the link row.
  if (!showDesktopDownload) return;
  gap(4.0f);
  if (RecordedWidgets::button("Download the Windows version")) openOrSay(desktopDownloadUrl(), kBrowserFailed);
  ImGui::SameLine();
  if (RecordedWidgets::button("Copy link", ImVec2(DialogFrame::scaled(120.0f), 0.0f))) {
    copyToClipboard(desktopDownloadUrl());
  }
}

void ExportDialog::drawButtonsRow() {
  gap(10.0f);
  const float width = DialogFrame::scaled(120.0f);
  bool closePressed = false;
  // After a success only Close is left. After a failure Export stays, so the user can correct the
  // form and try again.
  if (finished && succeeded) {
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) * 0.5f);
    closePressed = RecordedWidgets::button("Close", ImVec2(width, 0.0f));
  } else {
    // Centres both buttons with the gap between them: at a width of 120 and a spacing of 8 they
    // take 248, so in a window 400 wide they start at 76.
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (2.0f * width + ImGui::GetStyle().ItemSpacing.x)) * 0.5f);
    // Only Export is blocked during a run; the button beside it still closes the form.
    ImGui::BeginDisabled(busy);
    const bool exportPressed = DefaultButton::button("Export", ImVec2(width, 0.0f));
    ImGui::EndDisabled();
    ImGui::SameLine();
    closePressed = RecordedWidgets::button(finished ? "Close" : "Cancel", ImVec2(width, 0.0f));
    // Called after both buttons are drawn, because it can change `finished`, which picks the
    // second one's label.
    if (exportPressed) startExport();
  }
  if (!closePressed) return;
  close();
  ImGui::CloseCurrentPopup();
}

// Releases the claim first, so a failed run doesn't block the next export. Finished without
// success is what gives the status its failure colour.
void ExportDialog::fail(const std::string& sentence) {
  runClaim.reset();
  statusText = sentence;
  busy = false;
  finished = true;
  succeeded = false;
}

// The checks run before the claim is taken, so an early return has nothing to release. Once the
// claim is held, the form is set to busy before the run begins.
void ExportDialog::startExport() {
  Zorvane3DEditor* editor = Zorvane3DEditor::editorInstance;
  if (editor && editor->isAgentDrivenAction("export the project")) return;
  showDesktopDownload = false;
  if (appName[0] == '\0') {
    statusText = "Please enter an app name.";
    return;
  }
  // Mac exports and AABs always go to the cloud. Only a cloud export needs a login and a project
  // without local assets.
  const bool local = platform == ExportService::Platform::win       ? windowsLocalAvailable()
                     : platform == ExportService::Platform::android ? !androidAab && androidLocalAvailable()
                     : platform == ExportService::Platform::web     ? webLocalAvailable()
                                                                    : false;
  if (!local && !AuthenticationManager::getInstance().isAuthenticated()) {
    return fail("Please log in to export your game.");
  }
  if (!engine) engine = Zorvane3DEngine::getEngine();
  if (!engine) return fail("Engine not ready.");
  const std::string document = engine->getSourceXmlString(false, true);
  if (document.empty()) return fail("Project XML is empty \xe2\x80\x94 nothing to export.");
  if (!local && engine->sourceHasLocalAssets()) {
    blockCloudExportForLocalAssets();
    return;
  }
  // One export at a time, the agents' included: held until this run ends.
  RunningExport holder;
  runClaim = ExportClaim::take({RunningExport::Starter::exportDialog, appName, platform}, holder);
  // Without a claim, `holder` describes the export that is in the way, and the message names it.
  if (!runClaim) {
    return fail("An export is already running (" + holder.describe() +
                ") \xe2\x80\x94 wait until it finishes, then export again.");
  }
  succeeded = false;
  cautioned = false;
  busy = true;
  finished = false;
  statusText = "Exporting...";
  result.clear();
  progress = 0.0f;
  // Makes callbacks of earlier runs stale: once run 3 starts, one that carries 2 is dropped.
  ++runNumber;
  const std::shared_ptr<MyHttpClient> http = engine->getHttpClient();
  ExportService::Options options;
  options.fullScreen = platform == ExportService::Platform::android || fullScreen;
  options.androidFormat = androidAab ? 1 : 0;
  options.versionCode = versionCode;
  options.versionName = versionName;
  options.windowsFormat = windowsInstaller ? 1 : 0;
  options.desktopShortcut = desktopShortcut;
  if (platform == ExportService::Platform::win || platform == ExportService::Platform::android) {
    options.iconJpeg = engine->captureSceneThumbnail(512, 512);
  }
  if (local) {
    if (platform == ExportService::Platform::win) return beginWindowsLocalExport(document, options);
    if (platform == ExportService::Platform::android) return beginAndroidLocalExport(document, options);
    return beginWebLocalExport(document, options);
  }
  localRun = false;
  ExportService::exportGame(http, platform, appName, document, options,
                            [this, token = alive, run = runNumber](bool success, const std::string& text) {
                              // Must stay first: the dialog may be gone or reset by now, and the
                              // lines below write to its members.
                              if (!isCurrent(token, run)) return;
                              runClaim.reset();
                              busy = false;
                              finished = true;
                              succeeded = success;
                              // On failure `text` is the error message, so `result` stays empty
                              // and the link row stays hidden.
                              result = success ? text : std::string();
                              statusText = success ? "Export ready. Click the link below to download." : text;
                            });
}

// Picks the hint by what this machine can build: APK and Windows, APK alone, or else the desktop
// editor with its download row. No claim has been taken yet, so the form is only marked as
// finished without success.
bool ExportDialog::blockCloudExportForLocalAssets() {
  const bool android = androidLocalAvailable();
  if (android && windowsLocalAvailable()) {
    statusText =
        "This project uses local assets. Export to Android as APK or to the Windows target to bundle them offline, "
        "or replace the local assets with cloud-hosted ones.";
  } else if (android) {
    statusText =
        "This project uses local assets. Export to Android as APK to bundle them offline, or replace the local "
        "assets with cloud-hosted ones.";
  } else {
    showDesktopDownload = true;
    statusText =
        "This project uses local assets, which can only be exported from the desktop editor.\nDownload it below, or "
        "replace the local assets with cloud-hosted ones.";
  }
  finished = true;
  succeeded = false;
  return true;
}

}  // namespace Zorvane3D
