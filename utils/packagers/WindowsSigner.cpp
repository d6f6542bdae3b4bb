#include "utils/packagers/WindowsSigner.h"

#include "utils/core/FailureReason.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/ProcessRunner.h"
#include "utils/export/SecretFile.h"
#include "utils/storage/FileManager.h"

#include <cerrno>
#include <chrono>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Zorvane3D {

namespace {

constexpr std::chrono::seconds kToolTimeout{120};

void logSigning(const std::string& message) { ZrvLog::message("WindowsSigner: " + message); }

struct SignRun {
  bool ok = false;
  std::string reason;
  std::string output;
};

// One osslsigncode run writing the signed copy to `signedPath`, with a
// timestamp from `timestampUrl` unless it is empty. A failed run leaves no
// copy behind.
SignRun signInto(const WindowsSigner::Input& input, const std::string& passwordFile, const std::string& timestampUrl,
                 const std::string& signedPath) {
  std::vector<std::string> arguments = {"sign", "-pkcs12", input.pfxPath, "-readpass", passwordFile, "-h", "sha256"};
  if (!timestampUrl.empty()) arguments.insert(arguments.end(), {"-ts", timestampUrl});
  arguments.insert(arguments.end(), {"-in", input.targetPath, "-out", signedPath});
  ::unlink(signedPath.c_str());
  SignRun run;
  std::int32_t exitCode = -1;
  ProcessRunOptions options;
  options.timeout = kToolTimeout;
  const bool started =
      ProcessRunner::run(input.osslsigncodePath, arguments, &exitCode, &run.output, nullptr, nullptr, options);
  run.output = withSecretsHidden(std::move(run.output), {firstLineOf(input.password)});
  if (!started) {
    run.reason = "could not start " + input.osslsigncodePath;
  } else if (exitCode != 0) {
    const std::string said = toolOutputReason(run.output);
    run.reason = "osslsigncode exit " + std::to_string(exitCode) + (said.empty() ? "" : ": " + said);
  } else {
    run.ok = true;
  }
  if (!run.ok) ::unlink(signedPath.c_str());
  return run;
}

// The signed copy takes the target's place and mode.
SignRun replaceTarget(const std::string& target, const std::string& signedPath) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0 || ::chmod(signedPath.c_str(), status.st_mode & 07777) != 0 ||
      ::rename(signedPath.c_str(), target.c_str()) != 0) {
    const std::string reason = systemReason("replace", target, errno);
    ::unlink(signedPath.c_str());
    return {false, reason, ""};
  }
  return {true, "", ""};
}

// Why a first attempt with a timestamp failed where one without succeeded:
// whether osslsigncode's output of the timestamped attempt tells that the
// server could not be reached; else it answered without a timestamp.
bool timestampServerUnreachable(const std::string& output) {
  return output.find("HTTP failure") != std::string::npos || output.find("Failed to get data") != std::string::npos ||
         output.find("connect") != std::string::npos;
}

}  // namespace

bool WindowsSigner::sign(const Input& input, std::string& error, std::string* withoutTimestamp) {
  if (input.pfxPath.empty() || !FileManager::fileSystemFileExists(input.pfxPath)) {
    error = "Signing certificate (.pfx) not found.";
    return false;
  }
  if (input.targetPath.empty() || !FileManager::fileSystemFileExists(input.targetPath)) {
    error = "Nothing to sign \u2014 the target executable is missing.";
    return false;
  }
  const std::string timestampUrl = input.timestampUrl.empty() ? kDefaultTimestampUrl : input.timestampUrl;
  logSigning("signing " + input.targetPath + " with " + input.pfxPath + " (timestamp " + timestampUrl + ")");

  const std::string signedPath = input.targetPath + ".tmp";
  SignRun run;
  bool timestamped = false;
  std::string timestampOutput;
  {
    const SecretFile password("signing_pass", firstLineOf(input.password));
    if (!password.ok()) {
      run.reason = "no private file for the password";
    } else {
      run = signInto(input, password.path().string(), timestampUrl, signedPath);
      timestamped = run.ok;
      // Whatever made the first attempt fail, an untimestamped signature
      // is still worth having.
      if (!run.ok) {
        timestampOutput = run.output;
        run = signInto(input, password.path().string(), "", signedPath);
      }
    }
  }
  if (run.ok) run = replaceTarget(input.targetPath, signedPath);
  if (!run.ok) {
    logSigning("signing failed: " + run.reason + " | " + run.output);
    error = withReason("Signing failed \u2014 check the certificate and password.", run.reason);
    return false;
  }
  if (timestamped) {
    logSigning("signed " + input.targetPath);
  } else {
    // One reason for the log and the caller.
    const bool unreachable = timestampServerUnreachable(timestampOutput);
    logSigning("signed " + input.targetPath + " WITHOUT a trusted timestamp (timestamp server " +
               (unreachable ? "unreachable" : "gave no timestamp") + ")");
    if (withoutTimestamp) {
      *withoutTimestamp =
          "the timestamp server " + timestampUrl + (unreachable ? " could not be reached" : " gave no timestamp");
    }
  }
  return true;
}

}  // namespace Zorvane3D
