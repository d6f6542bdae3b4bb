#pragma once

#include "editor/dialogs/RunningExport.h"
#include "utils/export/LeftOutAssets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class MyHttpClient;
class Zorvane3DEngine;

// The shared state of one local export, owned jointly by the callbacks of
// its steps and gone with the last of them. It reports progress while the
// export runs and its result exactly once; every step runs through
// `guarded`, so no exception leaves the chain. Main thread only.
class ExportState {
 public:
  using Progress = std::function<void(float fraction, const std::string& text)>;
  // On success `notice` tells what the deliverable is when it is not quite
  // what was asked for (an installer skipped, a signature without a
  // timestamp), in sentences for the user; empty otherwise.
  using Completion =
      std::function<void(bool success, const std::string& pathOrMessage, const std::string& notice)>;

  ExportState() = default;
  // Zeroes the passwords and lets go of the running export.
  ~ExportState();
  ExportState(const ExportState&) = delete;
  ExportState& operator=(const ExportState&) = delete;

  Zorvane3DEngine* engine = nullptr;
  // Weak: the client holds this state in the callbacks of the export's
  // requests, and a strong pointer back would keep both alive for good
  // when a request never ends.
  std::weak_ptr<MyHttpClient> httpClient;
  std::string projectName;
  std::string cleanName;
  std::string projectXml;
  bool fullScreen = false;
  std::vector<std::uint8_t> iconJpeg;
  std::string outputPath;
  // ExportService::Platform: 0 Windows, 2 Web, 3 Android.
  std::uint8_t platform = 0;

  bool windowsInstaller = false;
  bool desktopShortcut = true;
  std::string versionName;
  std::uint8_t winSignMode = 0;
  std::string pfxPath;
  std::string pfxPassword;
  std::string timestampUrl;

  std::int32_t versionCode = 1;
  std::int32_t androidSignMode = 0;
  std::string keystorePath;
  std::string keyAlias;
  std::string storePassword;
  std::string keyPassword;
  std::string publisherName;
  std::string organization;

  std::string workDir;
  std::string compileDir;
  std::string assetsDir;
  std::string packagePath;

  Progress onProgress;
  Completion onComplete;

  // Forwards a report until the export has finished. A fraction below an
  // earlier one is raised to it: the asset total grows as models bring
  // their companions, and the bar must not run backwards.
  void progress(float fraction, const std::string& text);
  // Logs "LocalExportService: " + message and completes with (false,
  // message); nothing after the first completion is reported.
  void fail(const std::string& message);
  // Reports 1 "Done", logs "LocalExportService: " + logLine and completes
  // with (true, path) and the notes gathered.
  void succeed(const std::string& path, const std::string& logLine);
  // A sentence for the success's notice; one already noted is kept once.
  void note(const std::string& sentence);
  // What the deliverable lacks of what the game names: each one logged
  // ("left out: <name> (<reason>)"), and one sentence (leftOutSentence)
  // noted. Nothing for none.
  void noteLeftOut(const std::vector<LeftOutAsset>& assets);
  bool finished() const { return done; }

  // Holds the editor's one running export (RunningExport) for this run
  // until it completes, under the claim its caller took for it or one of
  // its own: two exports of one clean name would share the work folder,
  // and the second's start would delete the first one's files. False while
  // another export runs, with `holder` that one's record.
  bool claimRun(RunningExport& holder);

  // Every line of the export goes here: "LocalExportService: " + message,
  // to OGRE's log and to the export log.
  static void log(const std::string& message);

  // Runs one step of the export. An exception it lets out fails the export
  // with its message.
  void guarded(const char* step, const std::function<void()>& body);

 private:
  void finish(bool success, const std::string& text, const std::string& notice);
  void releaseRun();

  bool done = false;
  std::shared_ptr<ExportClaim> run;
  std::vector<std::string> notes;
  float highestFraction = 0.0f;
};

}  // namespace Zorvane3D
