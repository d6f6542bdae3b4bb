// "export_game": an agent's export, checked at the call and then run as the
// operation slot's work. Windows, Android and Web are built here by the
// local pipeline as the pump's pending job, Android after its build tools;
// Mac and Android bundles go to the service's cloud build.
#include "editor/mcp/ZrvMcpTools.h"

#include "editor/dialogs/LocalExportService.h"
#include "editor/dialogs/RunningExport.h"
#include "editor/dialogs/SigningInputs.h"
#include "editor/mcp/McpArguments.h"
#include "editor/mcp/OperationTicket.h"
#include "engine/core/Zorvane3DEngine.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/export/ComponentManager.h"

#include <filesystem>
#include <utility>

namespace Zorvane3D {

using nlohmann::json;

namespace {

// Checks an agent's export request and starts it without waiting for its end. exportGame tests
// what the platforms share and hands over to one start method, which finishes its own checks
// before beginExport takes the export claim and the operation slot; a refusal before that leaves
// both untouched. Local starts leave a closure in pendingExport, while the cloud start calls the
// service at once. From then on progress and the end travel through the shared OperationTicket,
// and the closures keep the LocalExportJob alive for as long as they need its texts.
constexpr int kExportIconSide = 512;

// Begins with a spaced dash, written as its UTF-8 bytes, because it is appended directly to the
// zip's path.
constexpr const char* kWebServingHint =
    " \xe2\x80\x94 unzip it and serve the folder over HTTP (e.g. python3 -m http.server); opening index.html "
    "straight from disk won't work.";

// What a local export took at the tool call, so later edits never reach
// it. Its signing secrets are zeroed (SigningInputs) once the last callback
// holding it is gone.
struct LocalExportJob {
  std::string appName;
  std::string xml;
  ExportService::Options options;
  // Empty until the start method derives it from the app name.
  std::string outputPath;
  // Filled for Windows and Android; a web export leaves it at its defaults.
  SigningInputs signing;
};

// Leaves outputPath and signing to the caller. The job is shared because the closures that carry
// it are copied.
std::shared_ptr<LocalExportJob> newLocalExportJob(const std::string& appName, const std::string& xml,
                                                  const ExportService::Options& options) {
  auto job = std::make_shared<LocalExportJob>();
  job->appName = appName;
  job->xml = xml;
  job->options = options;
  return job;
}

// A text member copied straight into `into`, so no temporary holds a
// secret; absent leaves `into` as it is. A value that is no object throws
// the library's type error as value() does.
void copySigningText(const json& object, const char* key, std::string& into) {
  // A windowsSigning of null ends here with a type error when an installer is asked for, instead
  // of passing as an empty object.
  if (!object.is_object()) {
    into = object.value(key, std::string());
    return;
  }
  const auto found = object.find(key);
  // get_ref throws a type error when the member is no string, for instance a password of 7.
  if (found != object.end()) into = found->get_ref<const std::string&>();
}

// The callback holds its own share of the ticket, so it may outlive the method that made it.
LocalExportService::Progress exportProgressTo(const std::shared_ptr<OperationTicket>& ticket) {
  return [ticket](float fraction, const std::string& text) { ticket->progress(fraction, text); };
}

ExportService::Callback exportFinishOf(const std::shared_ptr<OperationTicket>& ticket) {
  return [ticket](bool success, const std::string& text) { ticket->finish(success, text); };
}

// A local deliverable's path, followed by what it is when it is not quite
// what was asked for.
std::string withNotice(const std::string& text, const std::string& notice) {
  // "Demo.zip" with no notice stays as it is; with one it becomes the path, a dash and the notice.
  return notice.empty() ? text : text + " \xe2\x80\x94 " + notice;
}

LocalExportService::Completion localExportFinishOf(const std::shared_ptr<OperationTicket>& ticket) {
  return [ticket](bool success, const std::string& text, const std::string& notice) {
    ticket->finish(success, withNotice(text, notice));
  };
}

// An agent's own export is its operation "export_game", which it polls.
json runningExportRefusal(const RunningExport& running) {
  // The agent is sent to get_operation_status for its own export. Any other starter's export is
  // described instead, since polling would not show it.
  if (running.starter == RunningExport::Starter::agent) return ZrvMcpTools::operationRunningRefusal("export_game");
  return ZrvMcpTools::errorResult("An export is already running (" + running.describe() +
                                  ") \xe2\x80\x94 wait until it finishes, then call export_game again.");
}

}  // namespace

// A look without taking anything; beginExport takes the claim itself and can still refuse.
std::optional<json> ZrvMcpTools::exportRunningRefusal() {
  const std::optional<RunningExport> running = ExportClaim::running();
  if (!running) return std::nullopt;
  return runningExportRefusal(*running);
}

// Takes the export claim first, then the operation slot. On false, refusal holds the answer for
// the agent and ticket is unchanged; on true, the caller must bring the ticket to an end, or the
// operation stays running.
bool ZrvMcpTools::beginExport(ExportService::Platform platform, const std::string& appName, json& refusal,
                              std::shared_ptr<OperationTicket>& ticket) {
  // take() describes the export in the way here when it gives no claim.
  RunningExport holder;
  std::shared_ptr<ExportClaim> claim = ExportClaim::take({RunningExport::Starter::agent, appName, platform}, holder);
  if (!claim) {
    refusal = runningExportRefusal(holder);
    return false;
  }
  // When another operation holds the slot, the local claim is dropped on return, so a refused call
  // does not keep it.
  if (!beginOperation("export_game", refusal)) return false;
  // Fetched after beginOperation, so that it belongs to the operation just begun.
  ticket = operationTicket();
  // The ticket now owns the claim, which so outlasts this call.
  ticket->holdExport(std::move(claim));
  return true;
}

// Order matters to the agent: name, platform, project, formats and version are checked before
// anything a single platform needs. Members of the wrong JSON type throw the library's type error,
// as does a value that is no object.
json ZrvMcpTools::exportGame(const json& arguments) {
  const std::string platformName = arguments.value("platform", std::string());
  const std::string appName = arguments.value("appName", std::string());
  if (appName.empty()) return errorResult("export_game requires a non-empty 'appName'.");

  // Left unset here: each branch below either assigns it or returns. The names are compared
  // exactly, so "Windows" is refused.
  ExportService::Platform platform;
  if (platformName == "windows") {
    platform = ExportService::Platform::win;
  } else if (platformName == "android") {
    platform = ExportService::Platform::android;
  } else if (platformName == "web") {
    platform = ExportService::Platform::web;
  } else if (platformName == "mac") {
    platform = ExportService::Platform::mac;
  } else {
    return errorResult("export_game requires platform windows | android | web | mac.");
  }

  // No engine gives the same empty text as an empty project. Past the next line engine is
  // therefore not null, which the thumbnail and the cloud checks rely on.
  const std::string xml = engine ? engine->getSourceXmlString(false, true) : std::string();
  if (xml.empty()) return errorResult("Project XML is empty \xe2\x80\x94 nothing to export.");

  // Both formats are checked whatever the platform: a web export with windowsFormat "exe" is
  // refused too.
  const std::string windowsFormat = arguments.value("windowsFormat", std::string("zip"));
  if (windowsFormat != "zip" && windowsFormat != "installer") {
    return errorResult("windowsFormat must be zip | installer.");
  }
  const std::string androidFormat = arguments.value("androidFormat", std::string("apk"));
  if (androidFormat != "apk" && androidFormat != "aab") return errorResult("androidFormat must be apk | aab.");

  ExportService::Options options;
  // Android games always run full screen: the key is not read for them.
  options.fullScreen = platform == ExportService::Platform::android || arguments.value("fullScreen", false);
  // Clamped first: a huge JSON number must reach the range check, not a cast.
  options.versionCode = McpArguments::intArgument(arguments, "versionCode", 1);
  // 1e30 arrives clamped to the int range, still above the maximum, and is refused.
  if (options.versionCode < 1 || options.versionCode > LocalExportService::kMaxVersionCode) {
    return errorResult("versionCode must be between 1 and " + std::to_string(LocalExportService::kMaxVersionCode) +
                       ".");
  }
  options.versionName = arguments.value("versionName", std::string("1.0"));
  // The formats travel as numbers: 1 is the installer here and the bundle for androidFormat, 0 the
  // ZIP or the APK.
  options.windowsFormat = windowsFormat == "installer" ? 1 : 0;
  options.desktopShortcut = arguments.value("windowsDesktopShortcut", true);
  options.androidFormat = androidFormat == "aab" ? 1 : 0;
  // Web and Mac exports get no icon; an Android bundle does, although it is built in the cloud.
  if (platform == ExportService::Platform::win || platform == ExportService::Platform::android) {
    options.iconJpeg = engine->captureSceneThumbnail(kExportIconSide, kExportIconSide);
  }

  // Mac leaves the switch for the final return, so the function ends in a return for any enum
  // value.
  switch (platform) {
    case ExportService::Platform::win:
      return startWindowsExport(arguments, appName, xml, options);
    case ExportService::Platform::android:
      // The bundle path drops the arguments, so androidSigning is not read for it.
      return options.androidFormat == 1 ? startCloudExport(platform, appName, xml, options)
                                        : startAndroidExport(arguments, appName, xml, options);
    case ExportService::Platform::web:
      return startWebExport(appName, xml, options);
    case ExportService::Platform::mac:
      break;
  }
  return startCloudExport(ExportService::Platform::mac, appName, xml, options);
}

json ZrvMcpTools::startWindowsExport(const json& arguments, const std::string& appName, const std::string& xml,
                                     const ExportService::Options& options) {
  if (!LocalExportService::isAvailable()) return errorResult("Windows export is not available in this build.");
  auto job = newLocalExportJob(appName, xml, options);
  const auto signingArgument = arguments.find("windowsSigning");
  if (arguments.is_object() && signingArgument != arguments.end()) {
    // Refused rather than ignored, even when the member is null: a ZIP would otherwise come back
    // unsigned without a word.
    if (options.windowsFormat != 1) return errorResult("windowsSigning applies only to windowsFormat 'installer'.");
    // A reference into the job, so the secrets are written where they will be zeroed and not into
    // a copy.
    WindowsSigningOptions& signing = job->signing.windows;
    signing.mode = 1;
    copySigningText(*signingArgument, "pfxPath", signing.pfxPath);
    copySigningText(*signingArgument, "password", signing.password);
    copySigningText(*signingArgument, "timestampUrl", signing.timestampUrl);
    // Covers a missing path and an empty one alike. The password and the timestamp URL may stay
    // empty.
    if (signing.pfxPath.empty()) return errorResult("windowsSigning requires 'pfxPath'.");
  }

  json refusal;
  std::shared_ptr<OperationTicket> ticket;
  // The last step that can refuse. Between here and the assignment of pendingExport nothing may
  // return, or the slot would run with no work behind it.
  if (!beginExport(ExportService::Platform::win, appName, refusal, ticket)) return refusal;
  // The name ends in .zip for an installer request as well.
  job->outputPath = LocalExportService::exportsOutputPath(appName, ".zip");
  // No tool is fetched first: an installer the machine cannot build (no
  // makensis) becomes the ZIP with a notice saying why.
  pendingExport = [engine = engine, ticket, job] {
    LocalExportService::exportWindows(engine, job->appName, job->xml, job->options, job->signing.windows,
                                      job->outputPath, exportProgressTo(ticket), localExportFinishOf(ticket));
  };
  return textResult(
      "Windows export started \xe2\x80\x94 poll get_operation_status; on success the result is the deliverable's "
      "absolute path.");
}

json ZrvMcpTools::startAndroidExport(const json& arguments, const std::string& appName, const std::string& xml,
                                     const ExportService::Options& options) {
  if (!LocalExportService::isAndroidExportAvailable()) {
    return errorResult("Android export is not available in this build.");
  }
  // Needs a name of its own: signingArguments below may refer to it for the rest of the method.
  const json noSigning = json::object();
  const auto signingArgument = arguments.is_object() ? arguments.find("androidSigning") : arguments.end();
  // Both sides are const json lvalues, so this binds a reference and copies no password.
  const json& signingArguments = signingArgument != arguments.end() ? *signingArgument : noSigning;
  // Without androidSigning the mode is "generate", and the call is then refused for the missing
  // alias.
  const std::string mode = signingArguments.value("mode", std::string("generate"));
  if (mode != "generate" && mode != "byok") return errorResult("androidSigning mode must be generate | byok.");

  auto job = newLocalExportJob(appName, xml, options);
  AndroidSigningOptions& signing = job->signing.android;
  // 1 creates a keystore, 0 signs with one that exists.
  signing.mode = mode == "generate" ? 1 : 0;
  copySigningText(signingArguments, "keyAlias", signing.keyAlias);
  copySigningText(signingArguments, "storePassword", signing.storePassword);
  copySigningText(signingArguments, "keyPassword", signing.keyPassword);
  // Both modes need these two; keyPassword may stay empty and is passed on that way.
  if (signing.keyAlias.empty() || signing.storePassword.empty()) {
    return errorResult(
        "androidSigning requires 'keyAlias' and 'storePassword' \xe2\x80\x94 an APK must be signed. Ask the user for "
        "them (or for permission to pick them) before exporting.");
  }
  // Set before the signing mode is settled, because the keystore's path is derived from it:
  // Demo.apk gives Demo.p12 beside it.
  job->outputPath = LocalExportService::exportsOutputPath(appName, ".apk");
  if (signing.mode == 1) {
    copySigningText(signingArguments, "publisherName", signing.publisherName);
    // The keystore of an earlier export of this app signs again: updates
    // must carry the same key, and one is never overwritten.
    signing.keystorePath = std::filesystem::path(job->outputPath).replace_extension(".p12").string();
    // With an error code a path that cannot be examined does not throw.
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link under that name also counts as a
    // keystore and is not written through.
    if (std::filesystem::exists(std::filesystem::symlink_status(signing.keystorePath, ignored))) signing.mode = 0;
  } else {
    copySigningText(signingArguments, "keystorePath", signing.keystorePath);
    if (signing.keystorePath.empty()) return errorResult("androidSigning mode 'byok' requires 'keystorePath'.");
  }

  json refusal;
  std::shared_ptr<OperationTicket> ticket;
  if (!beginExport(ExportService::Platform::android, appName, refusal, ticket)) return refusal;
  // The job waits for its tools, then exports. The pump calls this through the tools object, so
  // this is valid here; the inner continuation may run much later and takes the engine pointer
  // instead.
  pendingExport = [this, ticket, job] {
    ensureExportTools({"jdk17", "build-tools", "apktool"}, 0, ticket, [engine = engine, ticket, job] {
      // False as well for a "generate" request that found an earlier keystore, since the mode was
      // turned to 0.
      const bool generating = job->signing.android.mode == 1;
      LocalExportService::exportAndroid(
          engine, job->appName, job->xml, job->options, job->signing.android, job->outputPath, exportProgressTo(ticket),
          [ticket, generating, keystore = job->signing.android.keystorePath](
              bool success, const std::string& path, const std::string& notice) {
            const std::string text = withNotice(path, notice);
            // On failure path holds the reason. The keystore is mentioned only when this export
            // has just created it.
            if (!success || !generating) return ticket->finish(success, text);
            ticket->finish(true, text + " \xe2\x80\x94 the signing keystore was saved to " + keystore +
                                     "; the user must keep it (and its password) to publish updates.");
          });
    });
  };
  return textResult(
      "Android export started \xe2\x80\x94 poll get_operation_status; on success the result is the APK's absolute "
      "path.");
}

json ZrvMcpTools::startWebExport(const std::string& appName, const std::string& xml,
                                 const ExportService::Options& options) {
  if (!LocalExportService::isWebExportAvailable()) return errorResult("Web export is not available in this build.");
  json refusal;
  std::shared_ptr<OperationTicket> ticket;
  if (!beginExport(ExportService::Platform::web, appName, refusal, ticket)) return refusal;
  // Can follow beginExport because the web export has nothing left to check.
  auto job = newLocalExportJob(appName, xml, options);
  job->outputPath = LocalExportService::exportsOutputPath(appName, "-web.zip");
  pendingExport = [engine = engine, ticket, job] {
    LocalExportService::exportWeb(engine, job->appName, job->xml, job->options, job->outputPath,
                                  exportProgressTo(ticket),
                                  [ticket](bool success, const std::string& path, const std::string& notice) {
                                    // The hint belongs to the path; what the zip lacks follows both.
                                    ticket->finish(success, success ? withNotice(path + kWebServingHint, notice) : path);
                                  });
  };
  return textResult(
      "Web export started \xe2\x80\x94 poll get_operation_status; on success the result is the zip's absolute path.");
}

// Login, assets and client are checked before the slot is taken, so these refusals answer the call
// itself and leave the last operation's status readable.
json ZrvMcpTools::startCloudExport(ExportService::Platform platform, const std::string& appName, const std::string& xml,
                                   const ExportService::Options& options) {
  if (!AuthenticationManager::getInstance().isAuthenticated()) {
    return errorResult("Not logged in \xe2\x80\x94 cloud exports (mac / android aab) need the user to log in first.");
  }
  if (engine->sourceHasLocalAssets()) {
    return errorResult(
        "This project uses local: assets, which the cloud can't bundle. Export windows, web or android apk locally "
        "instead, or replace the local assets with cloud-hosted ones.");
  }
  std::shared_ptr<MyHttpClient> client = engine->getHttpClient();
  if (!client) return errorResult("No HTTP client available.");

  json refusal;
  std::shared_ptr<OperationTicket> ticket;
  if (!beginExport(platform, appName, refusal, ticket)) return refusal;
  // Must come before the service is called, which may already finish the ticket.
  ticket->progress(0.0f, "Uploading to the Zorvane3D cloud...");
  // A refusal of the service comes before this returns: the first poll
  // already reads "failed".
  ExportService::exportGame(std::move(client), platform, appName, xml, options, exportFinishOf(ticket));
  // Returned even when the service has refused by now; the agent learns of that from its first
  // poll.
  return textResult(
      "Cloud export started \xe2\x80\x94 poll get_operation_status; on success the result is a download URL to give "
      "the user.");
}

// Fetches the tools one after another and then runs continuation. With jdk17 present, index goes
// from 0 to 1, build-tools is downloaded, and its callback calls this again with 2. The parameters
// are taken by value because that callback runs after this call has returned.
void ZrvMcpTools::ensureExportTools(std::vector<std::string> tools, std::size_t index,
                                    std::shared_ptr<OperationTicket> ticket, std::function<void()> continuation) {
  // Debian's programs count as installed as much as a manifest install, as
  // in the export dialog.
  while (index < tools.size() && LocalExportService::findTool(tools[index]).found()) ++index;
  // With nothing left to fetch the continuation runs at once, inside this call.
  if (index >= tools.size()) return continuation();

  // A copy, because tools is moved into the completion callback below.
  const std::string name = tools[index];
  ticket->progress(0.0f, "Downloading " + name + "...");
  ComponentManager::ensureToolFromManifest(
      name, engine ? engine->getHttpClient() : nullptr,
      [ticket, name](float fraction, const std::string& text) {
        ticket->progress(fraction, text.empty() ? "Downloading " + name : text);
      },
      [ticket, name, tools = std::move(tools), index, continuation = std::move(continuation)](
          bool success, const std::string& message) {
        // One failed download ends the whole operation: the remaining tools are not fetched and
        // continuation does not run.
        if (!success) return ticket->finish(false, "Could not download the " + name + " build tool: " + message);
        // Only while this operation is still the slot's and its owner lives.
        if (ZrvMcpTools* owner = ticket->current()) owner->ensureExportTools(tools, index + 1, ticket, continuation);
      });
}

}  // namespace Zorvane3D
