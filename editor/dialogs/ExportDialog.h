#pragma once

#include "editor/dialogs/ExportState.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/CautionColour.h"
#include "engine/engineui/FieldFocus.h"
#include "utils/export/ExportService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class DesktopOpening;
class PrerequisitesDialog;
class Zorvane3DEngine;
struct SigningInputs;

// The modal form that turns the open game into a deliverable for one
// platform: app name, version, format, full screen and the signing inputs.
// Export chooses a local run on this machine (Windows, Web, Android APK)
// or the service's cloud build, shows its progress and status and offers
// the file's folder or the download link. Passwords and key paths live in
// fixed buffers that are zeroed whole whenever the dialog closes or is
// shown again. It opens with the keyboard in the app name; Enter in a
// one-line field presses Export. Main thread only.
class ExportDialog : public BaseUI {
 public:
  explicit ExportDialog(std::string name);
  ~ExportDialog() override;

  void init() override { BaseUI::init(); }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  void show(ExportService::Platform platform);
  void hide();

  const char* platformLabel() const;
  bool webLocalExportActive() const;
  bool androidLocalExportActive() const;
  void startExport();
  bool blockCloudExportForLocalAssets();

  void generateSigningCertificate();
  // True when the Android signing inputs allow a run; else one sentence.
  bool validateAndroidSigningInputs(std::string& error) const;
  void clearSigningSecrets();

  // The product's download page: ZRV_DOWNLOAD_URL, else the compiled-in
  // address.
  static std::string desktopDownloadUrl();
  // The progress bar's text: 0.424 is "42%".
  static std::string percentText(float fraction);

  // Where local export is offered; LocalExportService's by default.
  std::function<bool()> windowsLocalAvailable;
  std::function<bool()> webLocalAvailable;
  std::function<bool()> androidLocalAvailable;

  // Set once by the UI root; null: local runs skip the tool check.
  PrerequisitesDialog* prerequisitesDialog = nullptr;

  static inline const ImVec4 kStatusBusyColor{0.85f, 0.85f, 0.85f, 1.0f};
  static inline const ImVec4 kStatusFailedColor{0.95f, 0.5f, 0.4f, 1.0f};
  static inline const ImVec4 kStatusSuccessColor{0.4f, 0.85f, 0.4f, 1.0f};
  // A success that is not quite what was asked for: the deliverable lacks
  // something, or its folder or link would not open.
  static inline const ImVec4 kStatusNoticeColor = kCautionColour;

  Zorvane3DEngine* engine = nullptr;
  ExportService::Platform platform = ExportService::Platform::win;
  char appName[128] = {};
  bool fullScreen = false;
  bool androidAab = false;
  int versionCode = 1;
  char versionName[32] = {};
  bool windowsInstaller = false;
  bool desktopShortcut = true;
  bool signInstaller = false;
  int windowsSignMode = 0;
  char certificatePath[512] = {};
  char windowsPassword[128] = {};
  char windowsPublisher[128] = {};
  char windowsConfirmPassword[128] = {};
  std::string certificateMessage;
  bool certificateOk = false;
  int androidSignMode = 0;
  char keystorePath[512] = {};
  char keyAlias[128] = {};
  char storePassword[128] = {};
  char keyPassword[128] = {};
  char androidPublisher[128] = {};
  char androidConfirmPassword[128] = {};
  bool visible = false;
  bool popupOpened = false;
  bool busy = false;
  bool finished = false;
  bool succeeded = false;
  std::string statusText;
  float progress = 0.0f;
  std::string result;
  bool localRun = false;
  bool showDesktopDownload = false;
  // The success comes with a caveat: a notice of the run (files left out,
  // an installer skipped, a signature without a timestamp) or a folder or
  // link the desktop would not open. Its status shows in the notice colour.
  bool cautioned = false;

 private:
  // A local run's end: success with the file and what it is, or the failure.
  using Completion = ExportState::Completion;
  using Progress = std::function<void(float fraction, const std::string& text)>;

  // What `show` puts back, all but the visibility.
  void resetForm(ExportService::Platform newPlatform);
  void drawBody();
  void drawForm();
  void drawAppNameRow();
  void drawAndroidFormatRow();
  void drawVersionRow();
  void drawVersionNameInput(const char* id);
  void drawAndroidSigningRows();
  void drawWindowsFormatRow();
  void drawWindowsInstallerExtraRows();
  void drawWindowsSigningRows();
  void drawFullScreenRow();
  void drawStatusRow();
  void drawDownloadLinkRow();
  void drawDesktopDownloadRow();
  void drawButtonsRow();
  void close();
  bool locked() const { return busy || (finished && succeeded); }
  // A text field labelled on its left; masked ones are remembered so that
  // ImGui's own copy of their text can be wiped with the buffers.
  // A masked field is drawn as a password's; a masked or secret one (paths
  // and publisher names of the signing rows) is noted in
  // secretKeyboardNames, its copy in the on-screen keyboard then forgotten
  // with the secrets.
  void labelledInput(const char* label, const char* id, char* buffer, std::size_t size, bool masked,
                     bool secret = false);
  void copyToClipboard(const std::string& text);
  // Hands `url` to the desktop; once the desktop says it opened nothing,
  // the status becomes `failure` (watchOpening, every frame).
  void openOrSay(const std::string& url, const char* failure);
  void watchOpening();

  void beginWindowsLocalExport(const std::string& document, const ExportService::Options& options);
  void beginWebLocalExport(const std::string& document, const ExportService::Options& options);
  void beginAndroidLocalExport(const std::string& document, const ExportService::Options& options);
  void runWindowsLocalExport(const std::string& name, const std::string& document,
                             const ExportService::Options& options, const std::string& outputPath,
                             const std::shared_ptr<SigningInputs>& signing);
  void runWebLocalExport(const std::string& name, const std::string& document,
                         const ExportService::Options& options, const std::string& outputPath);
  void runAndroidLocalExport(const std::string& name, const std::string& document,
                             const ExportService::Options& options, const std::string& outputPath,
                             const std::shared_ptr<SigningInputs>& signing);
  // The tools of `names` that neither Debian's packages nor a manifest
  // install provide, in that order.
  static std::vector<std::string> missingTools(const std::vector<std::string>& names);
  // Lists the missing tools, or starts `run` at once when none are.
  void checkToolsThen(const std::vector<std::string>& names, const char* title, const char* preparing,
                      const char* cancelSentence, std::function<void()> run);
  std::shared_ptr<SigningInputs> takeSigningInputs() const;
  // Callbacks that act only while this dialog lives and `run` is still its
  // latest showing or run.
  bool isCurrent(const std::shared_ptr<bool>& token, std::uint64_t run) const { return *token && run == runNumber; }
  Progress progressCallback();
  Completion localCompletion(const char* readySentence, const char* tail);
  void fail(const std::string& sentence);

  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  // The last URL handed to the desktop, until it has opened or failed, with
  // the sentence of its failure and the run it belongs to.
  std::shared_ptr<DesktopOpening> opening;
  const char* openingFailure = nullptr;
  std::uint64_t openingRun = 0;
  // The editor's running export, held from Export until this run ends (a
  // local run holds it too, until its pipeline completes).
  std::shared_ptr<ExportClaim> runClaim;
  // Raised by every show and every Export.
  std::uint64_t runNumber = 0;
  std::vector<ImGuiID> maskedFields;
  std::vector<std::string> secretKeyboardNames;
  std::string popupTitle;
  FieldFocus appNameFocus;
};

}  // namespace Zorvane3D
