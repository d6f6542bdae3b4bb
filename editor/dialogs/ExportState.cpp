/*
 * Carries one export from its claim to its single completion. Steps run under guarded() and end in
 * fail() or succeed(), which both go through finish(); the done flag set there turns later reports
 * into no-ops. Notes gathered on the way become the success notice, and the claim is given back at
 * completion or, failing that, in the destructor.
 */
#include "editor/dialogs/ExportState.h"

#include "utils/core/ZrvLog.h"
#include "utils/export/ExportLog.h"
#include "utils/export/SecretFile.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Zorvane3D {

ExportState::~ExportState() {
  releaseRun();
  wipeSecret(pfxPassword);
  wipeSecret(storePassword);
  wipeSecret(keyPassword);
}

void ExportState::log(const std::string& message) { appendExportLog("LocalExportService: " + message); }

void ExportState::progress(float fraction, const std::string& text) {
  if (done || !onProgress) return;
  // After 0.6, a report of 0.4 is passed on as 0.6 with its new text.
  highestFraction = std::max(highestFraction, fraction);
  onProgress(highestFraction, text);
}

void ExportState::fail(const std::string& message) {
  if (done) return;
  log(message);
  finish(false, message, "");
}

void ExportState::succeed(const std::string& path, const std::string& logLine) {
  if (done) return;
  progress(1.0f, "Done");
  log(logLine);
  std::string notice;
  for (const std::string& sentence : notes) notice += (notice.empty() ? "" : " ") + sentence;
  if (!notice.empty()) log("notice: " + notice);
  finish(true, path, notice);
}

void ExportState::note(const std::string& sentence) {
  if (std::find(notes.begin(), notes.end(), sentence) == notes.end()) notes.push_back(sentence);
}

void ExportState::noteLeftOut(const std::vector<LeftOutAsset>& assets) {
  for (const LeftOutAsset& asset : assets) {
    log("left out: " + ZrvLog::printable(asset.name) + " (" + ZrvLog::printable(asset.reason) + ")");
  }
  const std::string sentence = leftOutSentence(assets);
  if (!sentence.empty()) note(sentence);
}

void ExportState::finish(bool success, const std::string& text, const std::string& notice) {
  if (done) return;
  // Set before the caller's code runs, so a completion that calls fail() or succeed() returns at
  // once. The claim is released before that too.
  done = true;
  releaseRun();
  onProgress = nullptr;
  Completion completion = std::move(onComplete);
  if (!completion) return;
  // The caller's code: what it throws is its own failure, not the export's.
  try {
    completion(success, text, notice);
  } catch (const std::exception& error) {
    ZrvLog::error("LocalExportService::onComplete", error.what());
  } catch (...) {
    ZrvLog::unknownError("LocalExportService::onComplete");
  }
}

bool ExportState::claimRun(RunningExport& holder) {
  // Asking again while the claim is held succeeds and leaves holder untouched.
  if (run) return true;
  RunningExport what;
  what.appName = projectName;
  what.platform = static_cast<ExportService::Platform>(platform);
  run = ExportClaim::forRun(what, holder);
  return run != nullptr;
}

void ExportState::releaseRun() {
  if (!run) return;
  // The claim is shared, so reset() alone drops just this owner; endRun() ends the run outright.
  run->endRun();
  run.reset();
}

void ExportState::guarded(const char* step, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& error) {
    fail(error.what());
  } catch (...) {
    // step is used only here, where the exception carries no message.
    fail(std::string("Unknown error in LocalExportService::") + step);
  }
}

}  // namespace Zorvane3D
