/*
 * Starts the local Windows, Web and Android exports and reports their progress and result back to
 * the dialog. Each begin method first needs an output path, sets localRun, then calls its run
 * method, which hands LocalExportService a progress and a completion callback. Android alone
 * validates its signing fields first and goes through the tool check, so its run may start later,
 * from a callback. The callbacks carry the run number they were made under, and do nothing once
 * isCurrent() turns that number down.
 */
#include "editor/dialogs/ExportDialog.h"

#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/PrerequisitesDialog.h"
#include "editor/dialogs/SigningInputs.h"
#include "utils/export/ExportStaging.h"
#include "engine/core/Zorvane3DEngine.h"
#include "utils/export/SecretFile.h"

#include <filesystem>
#include <utility>

namespace Zorvane3D {

namespace {

const PrerequisitesDialog::Tool kTools[] = {
    {"jdk17", "Java runtime (JDK 17)", "~180 MB"},
    {"build-tools", "Android build tools", "~50 MB"},
    {"apktool", "apktool", "~24 MB"},
};

// An unlisted name still gives a usable row: the name serves as its own label and the size stays
// empty.
PrerequisitesDialog::Tool toolRecord(const std::string& name) {
  for (const auto& tool : kTools) {
    if (tool.toolName == name) return tool;
  }
  return {name, name, ""};
}

// Starts with two line breaks because localCompletion() appends it straight after the saved path.
// The space after the \x94 escape ends it; a hex digit in that place would be read as part of the
// escape.
constexpr const char* kWebTail =
    "\n\nUnzip it and serve the folder over HTTP (e.g. `python3 -m http.server`) \xe2\x80\x94 opening index.html "
    "directly from disk won't work (the player fetches its data over the network).";

}  // namespace

std::vector<std::string> ExportDialog::missingTools(const std::vector<std::string>& names) {
  std::vector<std::string> missing;
  // Debian's programs count as installed as much as a manifest install.
  for (const auto& name : names) {
    if (!LocalExportService::findTool(name).found()) missing.push_back(name);
  }
  return missing;
}

// Calls run at once when no tool is missing, and also when there is no prerequisitesDialog to ask
// with. Otherwise run waits for the dialog's success callback, and its cancel callback ends the
// export through fail(). With only apktool absent, for example, the dialog gets a single row.
// cancelSentence is captured as a bare pointer, so pass a string literal or something else that
// outlives the dialog.
void ExportDialog::checkToolsThen(const std::vector<std::string>& names, const char* title, const char* preparing,
                                  const char* cancelSentence, std::function<void()> run) {
  const std::vector<std::string> missing = prerequisitesDialog ? missingTools(names) : std::vector<std::string>();
  if (missing.empty()) return run();
  std::vector<PrerequisitesDialog::Tool> tools;
  for (const auto& name : missing) tools.push_back(toolRecord(name));
  prerequisitesDialog->show(
      title, std::move(tools), engine ? engine->getHttpClient() : nullptr,
      [this, token = alive, current = runNumber, run = std::move(run)] {
        if (isCurrent(token, current)) run();
      },
      [this, token = alive, current = runNumber, cancelSentence] {
        if (isCurrent(token, current)) fail(cancelSentence);
      });
  statusText = preparing;
}

ExportDialog::Progress ExportDialog::progressCallback() {
  return [this, token = alive, run = runNumber](float fraction, const std::string& message) {
    if (!isCurrent(token, run)) return;
    statusText = message;
    progress = fraction;
  };
}

// On success message is the saved path and is placed between readySentence and tail; on failure it
// is the error text and replaces the status whole. A notice comes with a success only: it sets
// cautioned and is added as a paragraph of its own. Both sentences are kept as pointers and must
// outlive the export.
ExportDialog::Completion ExportDialog::localCompletion(const char* readySentence, const char* tail) {
  return [this, token = alive, run = runNumber, readySentence, tail](bool success, const std::string& message,
                                                                     const std::string& notice) {
    if (!isCurrent(token, run)) return;
    // The claim and busy are given up on success and failure alike, before the two part ways;
    // otherwise a failed run would keep holding them.
    runClaim.reset();
    busy = false;
    finished = true;
    succeeded = success;
    if (!success) {
      result.clear();
      statusText = message;
      return;
    }
    result = message;
    statusText = std::string(readySentence) + message + tail;
    cautioned = !notice.empty();
    if (cautioned) statusText += "\n\n" + notice;
  };
}

void ExportDialog::beginWindowsLocalExport(const std::string& document, const ExportService::Options& options) {
  const std::string outputPath = LocalExportService::exportsOutputPath(appName, ".zip");
  if (outputPath.empty()) return fail(ExportStaging::kNoDocumentsFolder);
  localRun = true;
  // No tool is fetched first: an installer the machine cannot build (no
  // makensis) becomes the ZIP with a notice saying why.
  runWindowsLocalExport(appName, document, options, outputPath, takeSigningInputs());
}

void ExportDialog::beginWebLocalExport(const std::string& document, const ExportService::Options& options) {
  // The suffix keeps this archive apart from the Windows ZIP of the same app, which ends in plain
  // .zip.
  const std::string outputPath = LocalExportService::exportsOutputPath(appName, "-web.zip");
  if (outputPath.empty()) return fail(ExportStaging::kNoDocumentsFolder);
  localRun = true;
  runWebLocalExport(appName, document, options, outputPath);
}

void ExportDialog::beginAndroidLocalExport(const std::string& document, const ExportService::Options& options) {
  std::string error;
  // Checked before anything is fetched, so a missing alias or a short password is reported without
  // a tool download first.
  if (!validateAndroidSigningInputs(error)) return fail(error);
  const std::string outputPath = LocalExportService::exportsOutputPath(appName, ".apk");
  if (outputPath.empty()) return fail(ExportStaging::kNoDocumentsFolder);
  localRun = true;
  checkToolsThen({"jdk17", "build-tools", "apktool"}, "Setting up Android export", "Preparing Android tools...",
                 "Export cancelled \xe2\x80\x94 Android tools were not downloaded.",
                 [this, name = std::string(appName), document, options, outputPath, signing = takeSigningInputs()] {
                   runAndroidLocalExport(name, document, options, outputPath, signing);
                 });
}

void ExportDialog::runWindowsLocalExport(const std::string& name, const std::string& document,
                                         const ExportService::Options& options, const std::string& outputPath,
                                         const std::shared_ptr<SigningInputs>& signing) {
  WindowsSigningOptions windows;
  // signInstaller can stay ticked after another format is chosen, since its rows are then merely
  // hidden. Both conditions are therefore needed; if either fails, the options keep their defaults
  // and carry no password.
  if (signing->windows.mode != 0 && options.windowsFormat == 1) {
    windows.mode = 1;
    windows.pfxPath = signing->windows.pfxPath;
    windows.password = signing->windows.password;
  }
  LocalExportService::exportWindows(engine, name, document, options, windows, outputPath, progressCallback(),
                                    localCompletion("Your Windows game is ready. Saved to:\n", ""));
  wipeSecret(windows.password);
}

void ExportDialog::runWebLocalExport(const std::string& name, const std::string& document,
                                     const ExportService::Options& options, const std::string& outputPath) {
  LocalExportService::exportWeb(engine, name, document, options, outputPath, progressCallback(),
                                localCompletion("Your Web game is ready. Saved to:\n", kWebTail));
}

void ExportDialog::runAndroidLocalExport(const std::string& name, const std::string& document,
                                         const ExportService::Options& options, const std::string& outputPath,
                                         const std::shared_ptr<SigningInputs>& signing) {
  // A copy of its own, because the mode and path may change below while signing is shared.
  AndroidSigningOptions android = signing->android;
  if (android.mode == 1) {
    // The keystore of an earlier export of this app signs again: later
    // versions must carry the same key, and one is never overwritten.
    android.keystorePath = std::filesystem::path(outputPath).replace_extension(".p12").string();
    // With an error code exists() does not throw; a failed check counts as no keystore and leaves
    // mode at 1.
    std::error_code ignored;
    if (std::filesystem::exists(android.keystorePath, ignored)) android.mode = 0;
  }
  LocalExportService::exportAndroid(engine, name, document, options, android, outputPath, progressCallback(),
                                    localCompletion("Your Android app is ready. Saved to:\n", ""));
  wipeSecret(android.storePassword);
  wipeSecret(android.keyPassword);
}

}  // namespace Zorvane3D
