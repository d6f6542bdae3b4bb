// Where the signing password goes: the certificate generator and the signer
// run a recording stand-in in place of openssl and osslsigncode, which
// saves its arguments, its standard input and the password file it is
// named, so each place the password could reach is looked at.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/packagers/LocalCertGenerator.h"
#include "utils/packagers/WindowsSigner.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// The two lines of the password are told apart so that a recording shows how much of it a tool
// got: a tool handed the whole text would also record the second line.
const std::string kPasswordLine = "Sekr1t pw";
const std::string kSecondLine = "2nd-line";

// Reads in binary, so line ends come back as they were written. A file that does not exist reads
// as an empty string, the same as an empty file.
std::string recordedText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline after the last line adds no empty entry, so the size is the number of lines written.
// A missing file gives an empty list.
std::vector<std::string> recordedLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(recordedText(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SigningSecretsTest : public ::testing::Test {
 protected:
  TempDir folder;
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", (folder / "run").string()};
  TestLogManager log;
  fs::path record = folder / "record";
  fs::path out = folder / "out";
  // A marker, not a message: the success tests check that it is still there, which shows that a
  // successful call does not write to the error.
  std::string error = "untouched";

  void SetUp() override {
    fs::create_directories(folder / "run");
    // Mode 0700, as the XDG convention asks of a runtime directory.
    fs::permissions(folder / "run", fs::perms::owner_all);
    fs::create_directories(record);
    fs::create_directories(out);
  }

  // A tool that records what it gets and exits with `exitCode`; on success
  // it copies "-in" to "-out" as a signer would.
  std::string standIn(int exitCode, bool echoesThePassword = false) {
    const fs::path script = folder / ("tool-" + std::to_string(exitCode) + (echoesThePassword ? "-echo" : ""));
    // The script counts its runs in `count`. Arguments, paths and standard input are appended
    // across runs, but each password file is copied to its own `passfile.N`, so a second run gives
    // `passfile.2`. `prev` holds the argument before the current one, which is how a value is
    // matched to its option. `cat` reads standard input to its end, so the caller has to close it
    // or the script never exits. The temporary stream closes at the end of this statement, so the
    // script is complete before it is run.
    std::ofstream(script) << "#!/bin/sh\n"
                             "r='" << record.string() << "'\n"
                             "n=$(($(cat \"$r/count\" 2>/dev/null || echo 0) + 1)); echo $n > \"$r/count\"\n"
                             "prev=; in=; out=\n"
                             "for a in \"$@\"; do\n"
                             "  printf '%s\\n' \"$a\" >> \"$r/args\"\n"
                             "  case \"$prev\" in\n"
                             "    -readpass) cat \"$a\" > \"$r/passfile.$n\"; printf '%s\\n' \"$a\" >> \"$r/paths\";;\n"
                             "    -keyout|-inkey) printf '%s\\n' \"$a\" >> \"$r/paths\";;\n"
                             "    -in) in=$a;; -out) out=$a;;\n"
                             "  esac\n"
                             "  prev=$a\n"
                             "done\n"
                             "cat >> \"$r/stdin\"\n"
                             "echo 'tool output'\n"
                          << (echoesThePassword ? "echo \"bad password: $(cat \"$r/passfile.$n\" 2>/dev/null || "
                                                  "head -n1 \"$r/stdin\")\"\n"
                                                : "")
                          << "if [ " << exitCode << " -eq 0 ] && [ -n \"$out\" ] && [ -f \"$in\" ]; then cp \"$in\" \"$out\"; fi\n"
                             "exit " << exitCode << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }

  // The first run creates the counter, so no file means no run. Emptying `record` sets the count
  // back to zero.
  int runs() const { return fs::exists(record / "count") ? std::stoi(recordedText(record / "count")) : 0; }

  // Nothing of the password in the arguments or the log, and every private
  // file it was handed in gone with its folder.
  void expectNoLeak() {
    // Searches inside each argument, so a password behind a prefix or within a longer argument is
    // found too. With no recorded run there are no lines and the loop checks nothing, which is why
    // the tests check runs() as well.
    for (const std::string& argument : recordedLines(record / "args")) {
      EXPECT_EQ(argument.find("Sekr1t"), std::string::npos) << argument;
      EXPECT_EQ(argument.find(kSecondLine), std::string::npos) << argument;
    }
    for (const std::string& line : log.recorder().lines()) {
      EXPECT_EQ(line.find("Sekr1t"), std::string::npos) << line;
      EXPECT_EQ(line.find(kSecondLine), std::string::npos) << line;
    }
    // The paths are those given after -readpass, -keyout and -inkey. The parent folder is checked,
    // since deleting just the file would leave the folder behind.
    for (const std::string& path : recordedLines(record / "paths")) {
      EXPECT_FALSE(fs::exists(fs::path(path).parent_path())) << path;
    }
    // Also catches a leftover that no recorded argument named.
    EXPECT_TRUE(fs::is_empty(folder / "run"));
  }

  // A valid input that tests change field by field. The password's lines are parted by a bare
  // newline here and by a carriage return and newline in signInput, so both kinds of line end are
  // covered.
  LocalCertGenerator::Input certInput(const std::string& tool) const {
    LocalCertGenerator::Input in;
    in.publisherName = "Publisher";
    in.password = kPasswordLine + "\n" + kSecondLine;
    in.outputPath = (out / "cert.pfx").string();
    in.validityYears = 0;
    in.opensslPath = tool;
    return in;
  }

  WindowsSigner::Input signInput(const std::string& tool) const {
    WindowsSigner::Input in;
    in.pfxPath = (out / "cert.pfx").string();
    in.password = kPasswordLine + "\r\n" + kSecondLine;
    in.timestampUrl = "http://127.0.0.1:9/ts";
    in.targetPath = (out / "Game.exe").string();
    in.osslsigncodePath = tool;
    return in;
  }
};

// The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits. If
// stat fails the result is 0, because `info` starts zeroed.
mode_t modeOfSigned(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

}  // namespace

TEST_F(SigningSecretsTest, theCertificatePasswordReachesOpensslOnStandardInputOnly) {
  // The older file can be read by group and others (0644), so the 0600 checked below cannot simply
  // be left over from it.
  std::ofstream(out / "cert.pfx") << "an older certificate";
  fs::permissions(out / "cert.pfx", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
  ASSERT_TRUE(LocalCertGenerator::generate(certInput(standIn(0)), error));
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(runs(), 2);
  // One line for the key, then two for the PFX (reading the key, writing
  // the PFX).
  EXPECT_EQ(recordedText(record / "stdin"), kPasswordLine + "\n" + kPasswordLine + "\n" + kPasswordLine + "\n");
  // Two recorded paths mean that expectNoLeak has real folders to look for and does not pass on an
  // empty list.
  EXPECT_EQ(recordedLines(record / "paths").size(), 2u);
  expectNoLeak();
  EXPECT_EQ(modeOfSigned(out / "cert.pfx"), 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << "no temporary file left";
  EXPECT_TRUE(log.recorder().contains("LocalCertGenerator: generating code-signing certificate for CN=Publisher"));
  EXPECT_TRUE(log.recorder().contains("LocalCertGenerator: certificate written to " + (out / "cert.pfx").string()));
}

TEST_F(SigningSecretsTest, aFailingOpensslGivesOneSentenceAndLeavesNothingBehind) {
  std::ofstream(out / "cert.pfx") << "an older certificate";
  EXPECT_FALSE(LocalCertGenerator::generate(certInput(standIn(1)), error));
  // What openssl said last ends the sentence.
  EXPECT_EQ(error, "Could not create the certificate \u2014 check the publisher name and try again: openssl req exit 1: "
                   "tool output.");
  // The failure of the first run ends the work: the PFX step is not started, so standard input
  // holds one line instead of three.
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(recordedText(record / "stdin"), kPasswordLine + "\n");
  expectNoLeak();
  EXPECT_EQ(recordedText(out / "cert.pfx"), "an older certificate");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  EXPECT_TRUE(log.recorder().contains("LocalCertGenerator: certificate generation failed: openssl req exit 1: "
                                      "tool output | tool output"));
}

TEST_F(SigningSecretsTest, theCertificateInputIsCheckedBeforeAnyToolRuns) {
  const std::string tool = standIn(0);
  // Each case spoils an otherwise valid input. The first empties three fields at once and so fixes
  // the order of the checks: the publisher is reported first. A password that starts with a
  // newline has an empty first line and counts as empty.
  const std::vector<std::pair<std::function<void(LocalCertGenerator::Input&)>, std::string>> cases = {
      {[](auto& in) { in.publisherName = in.password = in.outputPath = ""; }, "Publisher name is empty."},
      {[](auto& in) { in.password = ""; }, "Certificate password is empty."},
      {[](auto& in) { in.password = "\nsecond line"; }, "Certificate password is empty."},
      {[](auto& in) { in.outputPath = ""; }, "Output path is empty."},
      {[](auto& in) { in.validityYears = 100000; },
       "Could not create the certificate \u2014 check the publisher name and try again: a validity of 100000 years "
       "ends after the year 9999."},
      {[](auto& in) { in.opensslPath = "/nonexistent/openssl"; },
       "Could not create the certificate \u2014 check the publisher name and try again: could not start "
       "/nonexistent/openssl."},
  };
  for (const auto& [change, sentence] : cases) {
    LocalCertGenerator::Input in = certInput(tool);
    change(in);
    EXPECT_FALSE(LocalCertGenerator::generate(in, error)) << sentence;
    EXPECT_EQ(error, sentence);
  }
  EXPECT_EQ(runs(), 0);
  EXPECT_TRUE(fs::is_empty(folder / "run"));
}

TEST_F(SigningSecretsTest, theSigningPasswordReachesOsslsigncodeInAPrivateFileThatIsGoneAfterwards) {
  // Both files must exist, as the signer refuses a missing certificate or target before it starts
  // the tool.
  std::ofstream(out / "cert.pfx") << "pfx";
  std::ofstream(out / "Game.exe") << "unsigned";
  ASSERT_TRUE(WindowsSigner::sign(signInput(standIn(0)), error));
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(recordedText(record / "passfile.1"), kPasswordLine) << "the first line, as a one-line reader gets it";
  EXPECT_EQ(recordedText(record / "stdin"), "");
  expectNoLeak();
  const std::vector<std::string> arguments = recordedLines(record / "args");
  // The whole list is compared, so one additional argument fails the test. The password file's
  // path is chosen during the run and has to be taken from the recording. The output is a `.tmp`
  // file beside the target, not the target itself.
  const std::vector<std::string> expected = {"sign", "-pkcs12", (out / "cert.pfx").string(), "-readpass",
                                             recordedLines(record / "paths").at(0), "-h", "sha256", "-ts",
                                             "http://127.0.0.1:9/ts", "-in", (out / "Game.exe").string(), "-out",
                                             (out / "Game.exe.tmp").string()};
  EXPECT_EQ(arguments, expected);
  EXPECT_TRUE(log.recorder().contains("WindowsSigner: signing " + (out / "Game.exe").string() + " with " +
                                      (out / "cert.pfx").string() + " (timestamp http://127.0.0.1:9/ts)"));
  EXPECT_TRUE(log.recorder().contains("WindowsSigner: signed " + (out / "Game.exe").string()));
}

TEST_F(SigningSecretsTest, aFailingSignerTriesWithoutTimestampThenFailsLeavingTheTargetAsItWas) {
  std::ofstream(out / "cert.pfx") << "pfx";
  std::ofstream(out / "Game.exe") << "unsigned";
  // A leftover under the temporary name must not stop the signer, and it must be gone after the
  // failure too.
  std::ofstream(out / "Game.exe.tmp") << "left by a crash";
  EXPECT_FALSE(WindowsSigner::sign(signInput(standIn(1)), error));
  EXPECT_EQ(error, "Signing failed \u2014 check the certificate and password: osslsigncode exit 1: tool output.");
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(recordedText(record / "passfile.2"), kPasswordLine);
  const std::vector<std::string> arguments = recordedLines(record / "args");
  // The recorded arguments hold both runs, so a count of 1 means that one of the two attempts went
  // without the option.
  EXPECT_EQ(std::count(arguments.begin(), arguments.end(), "-ts"), 1) << "the second attempt has no timestamp";
  expectNoLeak();
  EXPECT_EQ(recordedText(out / "Game.exe"), "unsigned");
  EXPECT_FALSE(fs::exists(out / "Game.exe.tmp"));
  EXPECT_TRUE(log.recorder().contains("WindowsSigner: signing failed: osslsigncode exit 1: tool output | tool output"));
}

// A tool that echoes the password it was given: the sentence and the log
// show "(hidden)" in its place.
TEST_F(SigningSecretsTest, aPasswordAToolEchoesIsHiddenInTheSentenceAndTheLog) {
  std::ofstream(out / "cert.pfx") << "pfx";
  std::ofstream(out / "Game.exe") << "unsigned";
  EXPECT_FALSE(WindowsSigner::sign(signInput(standIn(1, true)), error));
  EXPECT_EQ(error, "Signing failed \u2014 check the certificate and password: osslsigncode exit 1: tool output; bad "
                   "password: (hidden).");
  expectNoLeak();

  fs::remove_all(record);
  fs::create_directories(record);
  EXPECT_FALSE(LocalCertGenerator::generate(certInput(standIn(1, true)), error));
  EXPECT_EQ(error, "Could not create the certificate \u2014 check the publisher name and try again: openssl req exit 1: "
                   "tool output; bad password: (hidden).");
  expectNoLeak();
}

TEST_F(SigningSecretsTest, aMissingCertificateOrTargetIsRefusedBeforeAnyToolRuns) {
  std::ofstream(out / "present") << "x";
  const std::string present = (out / "present").string();
  const std::string missing = (out / "missing").string();
  const std::string noCertificate = "Signing certificate (.pfx) not found.";
  const std::string noTarget = "Nothing to sign \u2014 the target executable is missing.";
  // Certificate path, target path and expected sentence. An empty path and a missing file give the
  // same sentence, and with both absent the certificate is reported first.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"", "", noCertificate},
      {missing, present, noCertificate},
      {present, "", noTarget},
      {present, missing, noTarget},
  };
  for (const auto& [pfx, target, sentence] : cases) {
    WindowsSigner::Input in = signInput(standIn(0));
    in.pfxPath = pfx;
    in.targetPath = target;
    EXPECT_FALSE(WindowsSigner::sign(in, error));
    EXPECT_EQ(error, sentence) << pfx << " " << target;
  }
  EXPECT_EQ(runs(), 0);
}
