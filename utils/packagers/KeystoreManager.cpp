/*
 * Checks the request, has keytool write a PKCS12 keystore into a private staging folder, then
 * renames the result to the requested path. Input that fails a check is refused before anything is
 * written to disk. The password file and the staging folder are local objects in generate, so each
 * later return, failed or not, ends their lifetime. Every refusal leaves a sentence in `error`,
 * while some failures also log detail.
 */
#include "utils/packagers/KeystoreManager.h"

#include "utils/core/FailureReason.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/ProcessRunner.h"
#include "utils/export/SecretFile.h"
#include "utils/storage/FileManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Passed to ProcessRunner as the limit for one keytool run.
constexpr std::chrono::seconds kKeytoolTimeout{120};
constexpr std::size_t kMinimumPasswordBytes = 6;
// 50 years of 365 days, used when the caller gives no positive validity.
constexpr std::int32_t kDefaultValidityDays = 18250;
constexpr const char* kNotCreated = "Could not create the keystore \u2014 check the publisher name and try again.";

void logKeystore(const std::string& message) { ZrvLog::message("KeystoreManager: " + message); }

// A value of a distinguished name: the characters that separate or quote
// its parts carry a backslash.
std::string escapeDnValue(const std::string& value) {
  // For example, "Acme, Inc" becomes "Acme\, Inc", so the comma does not start another part of the
  // name. The test for '\0' is needed because strchr also finds the terminator of its search
  // string.
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    if (std::strchr("\"+,;<=>\\", c) != nullptr && c != '\0') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A folder of mode 0700 beside the keystore, where keytool writes it before
// it is moved into place; removed with what is left in it.
class StagingFolder {
 public:
  // mkdtemp replaces the six trailing X's in place, so `pattern` must be a writable string and
  // holds the real name afterwards. For "/k/my.p12" the folder is "/k/.my.p12." plus six generated
  // characters.
  explicit StagingFolder(const fs::path& keystore) {
    std::string pattern = (keystore.parent_path() / ("." + keystore.filename().string() + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      reason_ = std::strerror(errno);
    }
  }
  // After a successful move the folder is already empty. The error code keeps remove_all from
  // throwing filesystem errors out of the destructor.
  ~StagingFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Each folder has one owner; a copy would remove it while the other still used it.
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  const fs::path& path() const { return path_; }
  // Why the folder could not be made.
  const std::string& reason() const { return reason_; }

 private:
  // Empty when mkdtemp failed, which is how generate detects the failure.
  fs::path path_;
  std::string reason_;
};

}  // namespace

bool KeystoreManager::generate(const Input& input, std::string& error) {
  if (input.keytoolPath.empty() || !FileManager::fileSystemFileExists(input.keytoolPath)) {
    error = "The signing tool (keytool) is not available.";
    return false;
  }
  if (input.publisherName.empty()) {
    error = "Publisher name is empty.";
    return false;
  }
  if (input.keyAlias.empty()) {
    error = "Key alias is empty.";
    return false;
  }
  // keytool reads the first line of its password file: that line is the
  // password, and what the length rule measures.
  const std::string_view password = firstLineOf(input.password);
  if (password.empty()) {
    error = "Keystore password is empty.";
    return false;
  }
  if (password.size() < kMinimumPasswordBytes) {
    error = "The keystore password must be at least " + std::to_string(kMinimumPasswordBytes) + " characters.";
    return false;
  }
  if (input.outputPath.empty()) {
    error = "Output path is empty.";
    return false;
  }
  // An app signed with a lost key can never be updated: an existing
  // keystore is only ever removed by the user.
  const fs::path output(input.outputPath);
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link at the output path counts as
  // existing.
  if (fs::exists(fs::symlink_status(output, ec))) {
    error = "A keystore already exists at " + input.outputPath + ".";
    return false;
  }
  const SecretFile passwordFile("." + output.filename().string() + ".kspass", password);
  if (!passwordFile.ok()) {
    error = "Could not stage the keystore password.";
    return false;
  }
  // The result in `ec` is not examined here: if the parent is still missing, making the staging
  // folder fails next and reports the reason.
  if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);
  const StagingFolder staging(output);
  if (staging.path().empty()) {
    error = withReason(kNotCreated, "cannot make a folder beside " + input.outputPath + ": " + staging.reason());
    logKeystore("could not make a folder beside " + input.outputPath + ": " + staging.reason());
    return false;
  }
  // Staging beside the target normally keeps both on one filesystem, which the final rename
  // requires.
  const fs::path written = staging.path() / output.filename();

  std::string dname = "CN=" + escapeDnValue(input.publisherName);
  if (!input.organization.empty()) dname += ", O=" + escapeDnValue(input.organization);
  const std::int32_t validity = input.validityDays > 0 ? input.validityDays : kDefaultValidityDays;
  logKeystore("generating keystore for CN=" + input.publisherName + " alias=" + input.keyAlias);
  // Both password options name the same file, so keystore and key share one password.
  const std::vector<std::string> arguments = {
      "-genkeypair", "-keystore", written.string(), "-storetype", "PKCS12", "-alias", input.keyAlias,
      "-keyalg", "RSA", "-keysize", "2048", "-validity", std::to_string(validity), "-dname", dname,
      "-storepass:file", passwordFile.path().string(), "-keypass:file", passwordFile.path().string()};
  std::int32_t exitCode = -1;
  std::string toolOutput;
  ProcessRunOptions options;
  options.timeout = kKeytoolTimeout;
  if (!ProcessRunner::run(input.keytoolPath, arguments, &exitCode, &toolOutput, nullptr, nullptr, options)) {
    error = "Could not launch the keystore tool (keytool).";
    return false;
  }
  if (exitCode != 0) {
    // Hiding comes first because this text goes into both the log and `error`.
    toolOutput = withSecretsHidden(std::move(toolOutput), {password});
    logKeystore("keytool failed (exit " + std::to_string(exitCode) + "): " + toolOutput);
    error = withReason(kNotCreated, toolOutputReason(toolOutput));
    return false;
  }
  // Into place without replacing a keystore that appeared meanwhile.
  if (::chmod(written.c_str(), 0600) != 0 ||
      ::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, output.c_str(), RENAME_NOREPLACE) != 0) {
    // Saved at once, since the string building and logging below may change errno.
    const int reason = errno;
    if (reason == EEXIST) {
      error = "A keystore already exists at " + input.outputPath + ".";
    } else {
      logKeystore("could not move the new keystore to " + input.outputPath + ": " + std::strerror(reason));
      error = withReason(kNotCreated, systemReason("rename " + written.string() + " to", input.outputPath, reason));
    }
    return false;
  }
  logKeystore("keystore written to " + input.outputPath);
  return true;
}

}  // namespace Zorvane3D
