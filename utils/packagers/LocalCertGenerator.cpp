#include "utils/packagers/LocalCertGenerator.h"

#include "utils/core/FailureReason.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/PrivateFolder.h"
#include "utils/export/ProcessRunner.h"
#include "utils/export/SecretFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* kFailed = "Could not create the certificate \u2014 check the publisher name and try again.";
constexpr std::chrono::seconds kOpensslTimeout{120};
// X.509 dates end with the year 9999.
constexpr int kLastYear = 9999;

void logCert(const std::string& message) { ZrvLog::message("LocalCertGenerator: " + message); }

// The days from today to the same date `years` calendar years on (29
// February goes to the 28th); 0 when that lies past the last X.509 year.
long daysFor(std::int32_t years) {
  using namespace std::chrono;
  const sys_days today = floor<days>(system_clock::now());
  const year_month_day start{today};
  if (years > kLastYear - static_cast<int>(start.year())) return 0;
  year_month_day end = start + std::chrono::years{years};
  if (!end.ok()) end = end.year() / end.month() / last;
  return (sys_days{end} - today).count();
}

// The common name for openssl's -subj, where "/" starts another attribute
// and "+" joins one: both, and the escape itself, stand escaped so the
// whole name stays one CN.
std::string subjectFor(const std::string& name) {
  std::string subject = "/CN=";
  for (const char c : name) {
    if (c == '\\' || c == '/' || c == '+') subject += '\\';
    subject += c;
  }
  return subject;
}

// The certificate's extensions come from this file alone, not from the
// machine's openssl.cnf: an end-entity certificate for code signing.
constexpr const char* kRequestConfig =
    "[req]\n"
    "distinguished_name = dn\n"
    "x509_extensions = ext\n"
    "[dn]\n"
    "[ext]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "subjectKeyIdentifier = hash\n";

struct ToolRun {
  bool ok = false;
  std::string reason;
  std::string output;
};

ToolRun runOpenssl(const std::string& program, const std::vector<std::string>& arguments, const std::string& input) {
  ToolRun run;
  std::int32_t exitCode = -1;
  ProcessRunOptions options;
  options.timeout = kOpensslTimeout;
  const bool started = ProcessRunner::run(program, arguments, &exitCode, &run.output, &input, nullptr, options);
  // `input` is the password, a line for each time openssl reads it.
  run.output = withSecretsHidden(std::move(run.output), {firstLineOf(input)});
  if (!started) {
    run.reason = "could not start " + program;
  } else if (exitCode != 0) {
    run.reason = "openssl " + arguments.front() + " exit " + std::to_string(exitCode);
    const std::string said = toolOutputReason(run.output);
    if (!said.empty()) run.reason += ": " + said;
  } else {
    run.ok = true;
  }
  return run;
}

// The password `times` times, a line each, as openssl reads it from stdin;
// reserved up front so growing it leaves no partial copy in freed memory.
// The caller wipes it.
std::string passwordLines(std::string_view password, int times) {
  std::string lines;
  lines.reserve((password.size() + 1) * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) lines.append(password).push_back('\n');
  return lines;
}

// Makes the certificate and key in `folder`, then the PFX in a private
// temporary file beside the output, renamed over it when complete.
ToolRun makeCertificate(const LocalCertGenerator::Input& input, std::string_view password, long days,
                        const fs::path& folder) {
  const fs::path config = folder / "request.cnf";
  const fs::path key = folder / "key.pem";
  const fs::path certificate = folder / "certificate.pem";
  std::ofstream(config, std::ios::binary) << kRequestConfig;
  std::string stdinText = passwordLines(password, 1);
  ToolRun run = runOpenssl(input.opensslPath,
                           {"req", "-config", config.string(), "-x509", "-newkey", "rsa:3072", "-sha256", "-utf8",
                            "-days", std::to_string(days), "-subj", subjectFor(input.publisherName), "-addext",
                            "extendedKeyUsage=codeSigning", "-addext", "keyUsage=critical,digitalSignature",
                            "-keyout", key.string(), "-passout", "stdin", "-out", certificate.string()},
                           stdinText);
  wipeSecret(stdinText);
  if (!run.ok) return run;

  std::string temporary = input.outputPath + ".XXXXXX.tmp";
  const int fd = ::mkstemps(temporary.data(), 4);  // mode 0600
  if (fd < 0) return {false, systemReason("write", temporary, errno), ""};
  ::close(fd);
  stdinText = passwordLines(password, 2);
  run = runOpenssl(input.opensslPath,
                   {"pkcs12", "-export", "-in", certificate.string(), "-inkey", key.string(), "-passin", "stdin",
                    "-passout", "stdin", "-out", temporary},
                   stdinText);
  wipeSecret(stdinText);
  if (run.ok && (::chmod(temporary.c_str(), 0600) != 0 || ::rename(temporary.c_str(), input.outputPath.c_str()) != 0)) {
    run = {false, systemReason("write", input.outputPath, errno), run.output};
  }
  if (!run.ok) ::unlink(temporary.c_str());
  return run;
}

}  // namespace

bool LocalCertGenerator::generate(const Input& input, std::string& error) {
  const std::string_view password = firstLineOf(input.password);
  if (input.publisherName.empty()) {
    error = "Publisher name is empty.";
    return false;
  }
  // A password whose first line is empty would protect nothing.
  if (password.empty()) {
    error = "Certificate password is empty.";
    return false;
  }
  if (input.outputPath.empty()) {
    error = "Output path is empty.";
    return false;
  }
  logCert("generating code-signing certificate for CN=" + ZrvLog::printable(input.publisherName));
  const long days = daysFor(input.validityYears > 0 ? input.validityYears : 10);
  ToolRun run;
  if (days == 0) {
    run.reason = "a validity of " + std::to_string(input.validityYears) + " years ends after the year 9999";
  } else {
    // The key is written encrypted, in a folder only this user can enter,
    // removed with everything in it on every way out.
    const PrivateFolder folder;
    if (folder.ok()) {
      run = makeCertificate(input, password, days, folder.path());
    } else {
      run.reason = "no private folder for the key";
    }
  }
  if (!run.ok) {
    logCert("certificate generation failed: " + run.reason + " | " + run.output);
    error = withReason(kFailed, run.reason);
    return false;
  }
  logCert("certificate written to " + input.outputPath);
  return true;
}

}  // namespace Zorvane3D
