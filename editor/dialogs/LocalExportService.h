#pragma once

#include "editor/dialogs/ExportState.h"
#include "utils/export/ExportService.h"
#include "utils/export/SystemTools.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}  // namespace pugi

namespace Zorvane3D {

class CodeSchema;
class ExportState;
class Zorvane3DEngine;
struct AndroidSigningOptions;
struct BytecodeCompileResult;
struct WindowsPackageResult;
struct WindowsSigningOptions;

// Turns the open game into a deliverable on this machine, without the
// service's cloud build: a Windows ZIP or installer, a Web ZIP or a signed
// Android APK. An export is a chain of steps on the main thread (export
// template, compile into a game package, assets, packaging and signing)
// sharing one ExportState; it reports (fraction, text) progress and then
// exactly one result: the file made, or one sentence. Both callbacks may
// run before an entry point returns; the later ones come from the HTTP
// client's poll. The outside tools block the main thread while they run.
class LocalExportService {
 public:
  using Progress = std::function<void(float fraction, const std::string& text)>;
  // `notice`: on success, what the deliverable is when it is not quite
  // what was asked for; empty otherwise.
  using Completion = ExportState::Completion;
  using ToolLookup = std::function<SystemTools::Location(const std::string& tool)>;

  LocalExportService() = delete;

  static constexpr std::int32_t kMaxVersionCode = 2100000000;

  // True when the editor knows its installation folder.
  static bool isAvailable();
  static bool isAndroidExportAvailable();
  static bool isWebExportAvailable();

  // The name made safe as a Windows file name; never empty.
  static std::string sanitizeName(const std::string& name);
  // A lower-case Android package name segment, starting with a letter.
  static std::string androidPackageSegment(const std::string& name);
  // Documents/Zorvane3D/Exports/<clean name><suffix>, its folder created;
  // empty without a Documents folder (ExportStaging::kNoDocumentsFolder).
  static std::string exportsOutputPath(const std::string& name, const std::string& suffix);

  static void exportWindows(Zorvane3DEngine* engine, const std::string& projectName, const std::string& projectXml,
                            const ExportService::Options& options, const WindowsSigningOptions& signing,
                            const std::string& outputPath, Progress onProgress, Completion onComplete);
  static void exportWeb(Zorvane3DEngine* engine, const std::string& projectName, const std::string& projectXml,
                        const ExportService::Options& options, const std::string& outputPath, Progress onProgress,
                        Completion onComplete);
  static void exportAndroid(Zorvane3DEngine* engine, const std::string& projectName, const std::string& projectXml,
                            const ExportService::Options& options, const AndroidSigningOptions& signing,
                            const std::string& outputPath, Progress onProgress, Completion onComplete);

  // The "app.json" every packager receives: the display name, and
  // "fullScreen": true only for a full-screen game. Invalid UTF-8 is
  // replaced, never thrown over.
  static std::string buildAppJson(const std::string& displayName, bool fullScreen);
  // What copyLocalStreamedMediaForNode met: every streamed media name
  // ("local:" taken off), and those it could not copy, with why.
  struct StreamedMedia {
    std::set<std::string> named;
    std::vector<LeftOutAsset> leftOut;
  };
  // Copies the user's local streamed media that `node` and its descendants
  // name ("local:" values of attributes with a localMediaCategory) into
  // assetsDir/<category>. A name that would leave the assets folder is
  // skipped (a rooted one with a log line) and left out.
  static StreamedMedia copyLocalStreamedMediaForNode(pugi::xml_node node, CodeSchema& schema,
                                                     const std::string& assetsDir);
  // The folder holding "codeSchema.xml" handed to the script compiler.
  static std::string findMediaPath();
  // The installer script template "win_export_template.nsi".
  static std::string findInstallerTemplate();

  // Where the outside tools are found: SystemTools::find, unless replaced;
  // an empty lookup restores it. Tests hide a tool with it.
  static void setToolLookup(ToolLookup lookup);
  // Where the tool is, through that lookup.
  static SystemTools::Location findTool(const std::string& tool);

  // Without a cache root an export has nowhere to work.
  static constexpr const char* kNoWorkFolder =
      "No folder for the export's work files: the program's data folder cannot be made.";

 private:
  static constexpr const char* kNoHttpClient = "Engine/HTTP client not available for export.";

  static void start(const std::shared_ptr<ExportState>& state);
  static void runCompile(const std::shared_ptr<ExportState>& state, const std::string& templateRoot);
  static void runAssetBundleAndPackage(const std::shared_ptr<ExportState>& state,
                                       const BytecodeCompileResult& compiled, const std::string& templateRoot);
  static void runPackaging(const std::shared_ptr<ExportState>& state, const std::string& templateRoot);
  static void runWindowsPackaging(const std::shared_ptr<ExportState>& state, const std::string& templateRoot);
  static void runInstaller(const std::shared_ptr<ExportState>& state, const WindowsPackageResult& result);
  // Whether the export signs the game (and its installer).
  static bool signsGame(const ExportState& state);
  // Signs one file in place; a signature without a timestamp becomes a
  // note of the export.
  static bool signBinary(ExportState& state, const std::string& filePath, std::string& error);
  // Delivers the ZIP with the notice "Installer skipped: <reason>.";
  // `reason` is a clause without its full stop.
  static void finishWithZipFallback(const std::shared_ptr<ExportState>& state, const std::string& reason);
  static void runWebPackaging(const std::shared_ptr<ExportState>& state, const std::string& templateRoot);
  static void runAndroidPackaging(const std::shared_ptr<ExportState>& state, const std::string& templateRoot);
};

}  // namespace Zorvane3D
