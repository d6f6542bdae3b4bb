/*
 * Aligns an APK with zipalign and then signs the result with apksigner, run as a jar under Java.
 * signApk goes through the steps in order and stops at the first failure, returning false with a
 * message in error. The aligned copy is a scratch file between the two tools, and the signed APK
 * goes through a PendingFile that is committed at the end. Alignment has to come first, because
 * changing an APK's bytes after signing breaks signatures that cover the whole file.
 */
#include "utils/packagers/AndroidSigner.h"

#include "utils/core/FailureReason.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/PendingFile.h"
#include "utils/export/ProcessRunner.h"
#include "utils/export/SecretFile.h"
#include "utils/storage/FileManager.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Applies to each tool run separately, so aligning and signing together may take up to twice this.
constexpr std::chrono::seconds kSignerTimeout{120};

void logApkSigning(const std::string& message) { ZrvLog::message("AndroidSigner: " + message); }

bool runTool(const std::string& program, const std::vector<std::string>& arguments, std::int32_t& exitCode,
             std::string& output) {
  ProcessRunOptions options;
  options.timeout = kSignerTimeout;
  // Starts at a failing value, so a run that sets no exit code is not mistaken for success.
  exitCode = -1;
  return ProcessRunner::run(program, arguments, &exitCode, &output, nullptr, nullptr, options);
}

}  // namespace

bool AndroidSigner::signApk(const Input& input, std::string& error) {
  // The first path that is empty or not on disk ends the call; an empty one shows as "()" in the
  // message.
  for (const std::string* required : {&input.zipalignPath, &input.javaPath, &input.apksignerJarPath,
                                      &input.keystorePath, &input.inputApkPath}) {
    if (required->empty() || !FileManager::fileSystemFileExists(*required)) {
      error = "A required signing input is missing (" + *required + ").";
      return false;
    }
  }
  if (input.keyAlias.empty()) {
    error = "Key alias is empty.";
    return false;
  }
  if (input.outputApkPath.empty()) {
    error = "Output APK path is empty.";
    return false;
  }
  // With no work directory the scratch file goes beside the output APK. Its name is fixed, so
  // signings that run at the same time need separate directories.
  const fs::path work = input.workDir.empty() ? fs::path(input.outputApkPath).parent_path() : fs::path(input.workDir);
  const fs::path aligned = work / "aligned.apk";
  std::error_code ec;
  // Clears any leftover from an earlier run, so that the existence check after zipalign speaks for
  // this run. The error code overload keeps a failed removal from throwing.
  fs::remove(aligned, ec);

  std::int32_t exitCode = -1;
  std::string output;
  if (!runTool(input.zipalignPath, {"-f", "-p", "4", input.inputApkPath, aligned.string()}, exitCode, output)) {
    error = "Could not launch zipalign.";
    return false;
  }
  if (exitCode != 0 || !FileManager::fileSystemFileExists(aligned.string())) {
    logApkSigning("zipalign failed (exit " + std::to_string(exitCode) + "): " + output);
    const std::string said = toolOutputReason(output);
    error = withReason("Aligning the APK failed.", exitCode == 0 && said.empty() ? "zipalign wrote no APK" : said);
    fs::remove(aligned, ec);
    return false;
  }

  // Two files: Debian's apksigner reads the key password from the second
  // line of a file that both options name. Each holds the first line of
  // its password, all that the tools read of one.
  const SecretFile storePassword(".apk_store_pass", firstLineOf(input.keystorePassword));
  // An empty key password means the key shares the keystore's password.
  const SecretFile keyPassword(".apk_key_pass", firstLineOf(input.keyPassword.empty() ? input.keystorePassword
                                                                                       : input.keyPassword));
  if (!storePassword.ok() || !keyPassword.ok()) {
    fs::remove(aligned, ec);
    error = "Could not stage the signing password.";
    return false;
  }
  logApkSigning("signing " + input.outputApkPath + " with alias " + input.keyAlias);
  // The string still holds zipalign's output, which must not turn up in a report about apksigner.
  output.clear();
  // apksigner writes the signed APK as it goes: it takes its name only
  // once apksigner is done with it.
  PendingFile signedApk(input.outputApkPath);
  // The passwords go in as file paths, which keeps them out of the argument list that other
  // processes may be able to read.
  const bool started = runTool(input.javaPath,
                               {"-jar", input.apksignerJarPath, "sign", "--ks", input.keystorePath, "--ks-pass",
                                "file:" + storePassword.path().string(), "--key-pass",
                                "file:" + keyPassword.path().string(), "--ks-key-alias", input.keyAlias,
                                // No "<apk>.idsig" beside the APK: the v4
                                // scheme's signature is a file of its own.
                                "--v4-signing-enabled", "false", "--out", signedApk.path(), aligned.string()},
                               exitCode, output);
  // Done before the result is looked at, so one call covers the launch failure, the signing
  // failure and success.
  fs::remove(aligned, ec);
  if (!started) {
    error = "Could not launch apksigner.";
    return false;
  }
  if (exitCode == 0 && FileManager::fileSystemFileExists(signedApk.path())) {
    std::string reason;
    if (!signedApk.commit(reason)) {
      logApkSigning("could not put the signed APK in place: " + reason);
      error = withReason("Failed to put the signed APK in place", reason);
      return false;
    }
    logApkSigning("signed " + input.outputApkPath);
    return true;
  }
  // Must come before the log line and the error text, since both are built from this output.
  output = withSecretsHidden(std::move(output), {input.keystorePassword, input.keyPassword});
  logApkSigning("apksigner failed (exit " + std::to_string(exitCode) + "): " + output);
  const std::string said = toolOutputReason(output);
  error = withReason("Signing the APK failed \u2014 check the keystore password and alias.",
                     exitCode == 0 && said.empty() ? "apksigner wrote no APK" : said);
  return false;
}

}  // namespace Zorvane3D
