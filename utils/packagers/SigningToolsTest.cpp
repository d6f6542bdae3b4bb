// Certificates, signatures and installers made by the real tools and read
// back by them: openssl, osslsigncode verify, makensis, wrestool, icotool
// and 7z.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "testing/InstallerReadBack.h"
#include "testing/LogRecorder.h"
#include "testing/PeFixture.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnv.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "utils/export/SystemTools.h"
#include "utils/packagers/LocalCertGenerator.h"
#include "utils/packagers/NsisBuilder.h"
#include "utils/packagers/WindowsIconEmbedder.h"
#include "utils/packagers/WindowsSigner.h"
#include "utils/packagers/WindowsZipPackager.h"
#include "utils/storage/ImageResampler.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// The space shows whether the password stays in one piece on its way to the tools.
const std::string kPassword = "c0de-Sign pw";
// Commas, slashes, equals signs and plus signs can separate the parts of a subject name. Taken as
// syntax, `/O=Other` would become an organization field of its own instead of staying inside the
// common name.
const std::string kPublisher = "Test, Inc. \"Q\" $x/O=Other+";

// A missing file reads as an empty string, so comparing two files proves something only when one
// of them is known to have content.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates missing parent folders and replaces earlier content. The stream closes at the end of the
// statement, so a tool started next sees the whole file.
void putFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

ProgramRun run(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder) {
  return runProgram(program, arguments, folder);
}

std::string openssl() { return SystemTools::debian("openssl").path("openssl"); }
std::string osslsigncode() { return SystemTools::debian("osslsigncode").path("osslsigncode"); }
std::string makensis() { return SystemTools::debian("nsis").path("makensis"); }

// Seconds from now to the certificate's end date.
double secondsToExpiry(const fs::path& certificate) {
  const ProgramRun dates = run(openssl(), {"x509", "-in", certificate.string(), "-noout", "-enddate"},
                               certificate.parent_path());
  EXPECT_EQ(dates.exitCode, 0) << dates.err;
  // strptime sets just the fields it parses, so the rest have to start at zero.
  std::tm end{};
  // A space in the format matches a run of spaces, so a day padded to two columns is parsed as
  // well.
  EXPECT_NE(::strptime(dates.out.c_str(), "notAfter=%b %d %H:%M:%S %Y GMT", &end), nullptr) << dates.out;
  // The printed date is in GMT. timegm reads it as such, where mktime would shift it by the local
  // time zone.
  return std::difftime(::timegm(&end), std::time(nullptr));
}

// Now plus `years` calendar years, in seconds from now.
double secondsInYears(int years) {
  const std::time_t now = std::time(nullptr);
  std::tm later{};
  ::gmtime_r(&now, &later);
  // Adds to the calendar year instead of multiplying days, so leap days are counted. timegm
  // carries a date that does not exist forward: 29 February 2028 plus one year becomes 1 March
  // 2029.
  later.tm_year += years;
  return std::difftime(::timegm(&later), now);
}

// The suite makes one certificate with its PEM copy, and the tests share both read-only; each test
// has its own folder, runtime directory and log for everything it writes. Tests sign with
// signInput and check the result with verify, which trusts the PEM copy of that same certificate.
class SigningToolsTest : public ::testing::Test {
 protected:
  TempDir folder;
  // Built from `folder`, which therefore has to be declared above it.
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", (folder / "run").string()};
  TestLogManager log;
  std::string error = "untouched";

  // One certificate for the whole program: an RSA key takes a moment.
  static TempDir* shared;
  // A function and not a stored path, because `shared` is null until SetUpTestSuite has run.
  static fs::path pfx() { return *shared / "cert.pfx"; }
  static fs::path certificatePem() { return *shared / "cert.pem"; }

  static void SetUpTestSuite() {
    shared = new TempDir;
    // No test object exists yet, so the fixture's own variable is not in place. This one lasts
    // until the end of the function, which covers the generator call.
    ScopedEnv runtime("XDG_RUNTIME_DIR", shared->path().string());
    fs::permissions(shared->path(), fs::perms::owner_all);
    std::string reason;
    LocalCertGenerator::Input in;
    in.publisherName = kPublisher;
    in.password = kPassword;
    in.outputPath = pfx().string();
    in.validityYears = 0;  // ten years
    in.opensslPath = openssl();
    ASSERT_TRUE(LocalCertGenerator::generate(in, reason)) << reason;
    // The file is named without a folder in the next command, which works because that command
    // runs in the shared folder.
    putFile(*shared / "pass.txt", kPassword);
    // Takes the certificate alone out of the PFX, without the private key. It is what verify needs
    // as its trust anchor.
    const ProgramRun pem = runProgram(openssl(),
                                      {"pkcs12", "-in", pfx().string(), "-passin", "file:pass.txt", "-nokeys",
                                       "-clcerts", "-out", certificatePem().string()},
                                      shared->path());
    ASSERT_EQ(pem.exitCode, 0) << pem.err;
  }
  static void TearDownTestSuite() {
    delete shared;
    // Back to null, so the paths built from it cannot refer to the deleted folder.
    shared = nullptr;
  }

  void SetUp() override {
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all);
  }

  // A small real installer, for something to sign.
  fs::path smallInstaller(const std::string& name = "setup.exe") {
    // makensis refuses a script with no section, hence the empty one. OutFile has no folder, so
    // the installer lands beside the script.
    putFile(folder / "small.nsi",
            "Unicode true\nName \"Small\"\nOutFile \"" + name +
                "\"\nRequestExecutionLevel user\nSilentInstall silent\nSection\nSectionEnd\n");
    const ProgramRun built = run(makensis(), {"-V1", "small.nsi"}, folder.path());
    EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
    return folder / name;
  }

  // Signs with the suite's certificate. The timestamp address is left to the caller, as it decides
  // which way through the signer a test takes.
  WindowsSigner::Input signInput(const fs::path& target, const std::string& timestampUrl) const {
    WindowsSigner::Input in;
    in.pfxPath = pfx().string();
    in.password = kPassword;
    in.timestampUrl = timestampUrl;
    in.targetPath = target.string();
    in.osslsigncodePath = osslsigncode();
    return in;
  }

  ProgramRun verify(const fs::path& target, const std::vector<std::string>& extra = {}) {
    // The certificate is self-signed, so it serves as its own authority here. `extra` takes
    // further options, such as the authority for a timestamp.
    std::vector<std::string> arguments = {"verify", "-CAfile", certificatePem().string(), "-in", target.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return run(osslsigncode(), arguments, folder.path());
  }

  bool logged(const std::string& fragment) { return log.recorder().contains(fragment); }

  // A port nobody listens on.
  static std::string closedPortUrl() {
    int port = 0;
    {
      // The inner block ends the server before the address is returned, so the port was a real one
      // but has no listener when the signer tries it.
      const StubHttpServer server;
      port = server.port();
    }
    return "http://127.0.0.1:" + std::to_string(port) + "/";
  }
};

TempDir* SigningToolsTest::shared = nullptr;

}  // namespace

TEST_F(SigningToolsTest, theCertificateIsAPrivateCodeSigningPfxForExactlyThePublisher) {
  struct stat info {};
  ASSERT_EQ(::stat(pfx().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  putFile(folder / "pass.txt", kPassword);
  const ProgramRun opened =
      run(openssl(), {"pkcs12", "-info", "-noout", "-in", pfx().string(), "-passin", "file:pass.txt"}, folder.path());
  EXPECT_EQ(opened.exitCode, 0) << opened.err;
  // The same command with another password has to fail. Without this, a PFX that opens with
  // whatever it is given would pass the check above.
  putFile(folder / "pass.txt", "wrong");
  EXPECT_NE(run(openssl(), {"pkcs12", "-info", "-noout", "-in", pfx().string(), "-passin", "file:pass.txt"},
                folder.path())
                .exitCode,
            0);

  const ProgramRun usage = run(openssl(), {"x509", "-in", certificatePem().string(), "-noout", "-ext",
                                           "extendedKeyUsage,keyUsage,basicConstraints"},
                               folder.path());
  EXPECT_NE(usage.out.find("Code Signing"), std::string::npos) << usage.out;
  EXPECT_NE(usage.out.find("Digital Signature"), std::string::npos) << usage.out;
  EXPECT_NE(usage.out.find("CA:FALSE"), std::string::npos) << usage.out;
  const ProgramRun subject = run(openssl(), {"x509", "-in", certificatePem().string(), "-noout", "-subject",
                                             "-nameopt", "sep_multiline,utf8,-esc_msb"},
                                 folder.path());
  // With sep_multiline each part of the name gets a line of its own. Comparing the whole output
  // therefore shows that there is one CN and nothing split off from it.
  EXPECT_EQ(subject.out, "subject=\n    CN=" + kPublisher + "\n");
  // The suite asked for 0 years and got ten. The margin of one day covers the time since the
  // certificate was made and a shifted leap day.
  EXPECT_NEAR(secondsToExpiry(certificatePem()), secondsInYears(10), 86400.0);
}

TEST_F(SigningToolsTest, theValidityCountsCalendarYearsAndZeroOrLessMeansTen) {
  // Each pair is the years asked for and the years expected: -3 gives 10, while 1 and 3 are taken
  // as they are. Zero is covered by the suite's own certificate. Every round writes over the same
  // files.
  for (const auto& [years, expected] : std::vector<std::pair<int, int>>{{1, 1}, {-3, 10}, {3, 3}}) {
    LocalCertGenerator::Input in;
    in.publisherName = "Ein Verlag \xC3\xA4";
    in.password = kPassword;
    in.outputPath = (folder / "short.pfx").string();
    in.validityYears = years;
    in.opensslPath = openssl();
    ASSERT_TRUE(LocalCertGenerator::generate(in, error)) << error;
    putFile(folder / "pass.txt", kPassword);
    const ProgramRun pem = run(openssl(),
                               {"pkcs12", "-in", in.outputPath, "-passin", "file:pass.txt", "-nokeys", "-clcerts",
                                "-out", "short.pem"},
                               folder.path());
    ASSERT_EQ(pem.exitCode, 0) << pem.err;
    EXPECT_NEAR(secondsToExpiry(folder / "short.pem"), secondsInYears(expected), 86400.0) << years;
  }
}

TEST_F(SigningToolsTest, anInstallerSignedWhenTheTimestampServerIsClosedVerifiesWithoutTimestamp) {
  const fs::path target = smallInstaller();
  // Mode 0750 is set on purpose: signing writes a new file and puts it in the target's place, and
  // a mode that was not carried over would show below.
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(WindowsSigner::sign(signInput(target, closedPortUrl()), error)) << error;
  EXPECT_EQ(error, "untouched");
  const ProgramRun verified = verify(target);
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find("Signature verification: ok"), std::string::npos) << verified.out;
  // The signer still succeeds, but its log line has to say that the timestamp is absent.
  EXPECT_TRUE(logged("WindowsSigner: signed " + target.string() +
                     " WITHOUT a trusted timestamp (timestamp server unreachable)"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u) << "the target keeps its mode";
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

TEST_F(SigningToolsTest, aTimestampFromTheServerIsAcceptedByVerify) {
  // A time-stamping authority of the test's own, answering with openssl ts.
  const fs::path tsa = folder / "tsa";
  fs::create_directories(tsa);
  // A timestamp certificate must carry timeStamping as its sole extended use, marked critical;
  // openssl ts rejects a signer certificate without it.
  putFile(tsa / "request.cnf", "[req]\ndistinguished_name = dn\nx509_extensions = ext\n[dn]\n[ext]\n"
                               "basicConstraints = critical,CA:FALSE\nsubjectKeyIdentifier = hash\n"
                               "keyUsage = critical,digitalSignature\nextendedKeyUsage = critical,timeStamping\n");
  // An elliptic curve key is made much faster than an RSA key. It is left unencrypted so that the
  // server's handler can use it without a password prompt.
  const ProgramRun made = run(openssl(),
                              {"req", "-config", "request.cnf", "-x509", "-newkey", "ec", "-pkeyopt",
                               "ec_paramgen_curve:P-256", "-noenc", "-days", "2", "-subj", "/CN=Test TSA",
                               "-keyout", "tsa.key", "-out", "tsa.crt"},
                              tsa);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // openssl ts reads the next serial number from this file and writes the following one back.
  putFile(tsa / "serial", "01\n");
  // The paths are absolute because the handler runs openssl from the `answer` folder below this
  // one. The default policy applies when a request names none.
  putFile(tsa / "ts.cnf", "[tsa]\ndefault_tsa = tsa_config\n[tsa_config]\nserial = " + (tsa / "serial").string() +
                              "\nsigner_cert = " + (tsa / "tsa.crt").string() +
                              "\nsigner_key = " + (tsa / "tsa.key").string() +
                              "\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
                              "digests = sha256, sha384, sha512\ness_cert_id_alg = sha256\n");
  StubHttpServer server;
  // Runs while the signer waits for its reply: the posted query is saved, answered by openssl and
  // sent back. The handler refers to `tsa`, which is declared before the server and so outlives
  // it.
  server.setHandler([&](const StubRequest& request) {
    const fs::path answer = tsa / "answer";
    fs::create_directories(answer);
    putFile(answer / "query.tsq", request.body);
    const ProgramRun reply = runProgram(
        openssl(), {"ts", "-reply", "-config", "../ts.cnf", "-queryfile", "query.tsq", "-out", "reply.tsr"}, answer);
    // If openssl fails, the signer gets a 500 instead of a broken timestamp.
    StubReply stub = StubReply::text(reply.exitCode == 0 ? 200 : 500, fileText(answer / "reply.tsr"));
    stub.headers = {{"Content-Type", "application/timestamp-reply"}};
    return stub;
  });

  const fs::path target = smallInstaller();
  ASSERT_TRUE(WindowsSigner::sign(signInput(target, server.baseUrl() + "/ts"), error)) << error;
  EXPECT_EQ(server.requestCount(), 1u);
  EXPECT_TRUE(logged("WindowsSigner: signed " + target.string()));
  // Needed beside the check above, because the message about a missing timestamp begins with the
  // same words and would satisfy that one too.
  EXPECT_FALSE(logged("WITHOUT"));
  // The timestamp certificate is self-signed as well and is passed as its own authority, apart
  // from the one for the signature.
  const ProgramRun verified = verify(target, {"-TSA-CAfile", (tsa / "tsa.crt").string()});
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find("Timestamp time:"), std::string::npos) << verified.out;
}

TEST_F(SigningToolsTest, aWrongPasswordFailsAndLeavesTheTargetByteIdentical) {
  const fs::path target = smallInstaller();
  // Kept in memory, so the target can be compared byte for byte after the failed attempt.
  const std::string before = fileText(target);
  WindowsSigner::Input in = signInput(target, closedPortUrl());
  in.password = "not the password";
  EXPECT_FALSE(WindowsSigner::sign(in, error));
  // osslsigncode's own words end the sentence, without the password.
  EXPECT_EQ(error.rfind("Signing failed \u2014 check the certificate and password: osslsigncode exit ", 0), 0u) << error;
  EXPECT_NE(error.find("mac verify failure"), std::string::npos) << error;
  EXPECT_EQ(error.find(in.password), std::string::npos) << error;
  EXPECT_EQ(fileText(target), before);
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
  EXPECT_TRUE(logged("WindowsSigner: signing failed: osslsigncode exit"));
}

namespace {

std::vector<std::uint8_t> iconPicture() {
  // The fixed seed gives the same picture in every run.
  std::mt19937 random(3);
  std::vector<std::uint8_t> rgba(64 * 64 * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // The green value varies from 0 to 63, the other channels are constant, and alpha 255 makes
    // every pixel opaque.
    rgba[i] = 200, rgba[i + 1] = static_cast<std::uint8_t>(random() % 64), rgba[i + 2] = 40, rgba[i + 3] = 255;
  }
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(ImageResampler::encodePng(rgba, 64, 64, png));
  return png;
}

std::vector<std::string> archiveListing(const fs::path& installer) {
  std::vector<std::string> names = sevenZipListing(installer);
  // Sorted by byte value, so capitals come before small letters: `Uninstall.exe` stands ahead of
  // `app.ico` in the expected lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(SigningToolsTest, theShippedTemplateMakesAnInstallerOfTheStagedGame) {
  // The space in the folder's name tests that paths are quoted in the script.
  const fs::path game = folder / "staged game";
  putFile(game / "bin.dat", "game bytes");
  putFile(game / "media" / "textures" / "wall.png", "png");
  putFile(game / "Game.exe", fileText(smallInstaller("player.exe")));
  ASSERT_TRUE(WindowsIconEmbedder::buildIco(iconPicture(), (game / "app.ico").string(), error)) << error;

  // The second round reuses the work folder and the output path, so the build also has to cope
  // with its own earlier files. The shortcut choice must not change which files are packed.
  for (const bool desktop : {false, true}) {
    NsisBuilder::Input in;
    in.templatePath = ZRV_NSIS_TEMPLATE;
    in.makensisPath = makensis();
    in.workDir = (folder / "work").string();
    in.gameDir = game.string();
    // `$1` is a variable in an NSIS script and the quotes would end a string there, so neither may
    // reach makensis unescaped.
    in.appName = "My \"Game\" $1 \xC3\xA9";
    in.cleanName = "My Game";
    in.version = "2.0-beta";
    in.exeName = "Game.exe";
    in.iconPath = (game / "app.ico").string();
    in.desktopShortcut = desktop;
    in.outputPath = (folder / "out" / "My Game Setup.exe").string();
    fs::create_directories(folder / "out");
    ASSERT_TRUE(NsisBuilder::build(in, error)) << error << "\n" << fileText(folder / "work" / "My Game.nsi");
    EXPECT_EQ(error, "untouched");
    EXPECT_TRUE(logged("NsisBuilder: installer built at " + in.outputPath));
    // A Windows program starts with these two letters.
    EXPECT_EQ(fileText(in.outputPath).substr(0, 2), "MZ");
    EXPECT_EQ(archiveListing(in.outputPath),
              (std::vector<std::string>{"Game.exe", "Uninstall.exe", "app.ico", "bin.dat", "media/textures/wall.png"}));
    const std::string frames = iconListing(game / "app.ico");
    // Two empty listings would be equal, so the icon's own frames are checked first.
    EXPECT_FALSE(frames.empty());
    EXPECT_EQ(programIconListing(in.outputPath), frames);
  }
}

namespace {

// The values makensis -V4 echoes for a line beginning with `command`: what
// follows the command, one entry per such line.
std::vector<std::string> echoed(const std::string& output, const std::string& command) {
  std::vector<std::string> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The match is at the start of the line, and the command is passed with its colon and space.
    // For "Name: " the line `Name: "Small"` gives `"Small"`, quotes included.
    if (line.rfind(command, 0) == 0) values.push_back(line.substr(command.size()));
  }
  return values;
}

}  // namespace

// makensis's own echo of the filled shipped template: the name arrives as
// the user wrote it, backslash, quotes and dollar sign included, and
// makensis warns about nothing it reads in it.
TEST_F(SigningToolsTest, theShippedTemplateHandsMakensisTheNameAsTheUserWroteIt) {
  const std::string name = "A\\B \"q\" $x";
  const fs::path game = folder / "game";
  putFile(game / "Game.exe", "program");
  ASSERT_TRUE(WindowsIconEmbedder::buildIco(iconPicture(), (game / "app.ico").string(), error)) << error;
  NsisBuilder::Input in;
  in.templatePath = ZRV_NSIS_TEMPLATE;
  in.makensisPath = makensis();
  in.workDir = (folder / "work").string();
  in.gameDir = game.string();
  in.appName = name;
  in.cleanName = "AB";
  in.version = "1.0 $v";
  in.exeName = "Game.exe";
  in.iconPath = (game / "app.ico").string();
  in.outputPath = (folder / "AB Setup.exe").string();
  ASSERT_TRUE(NsisBuilder::build(in, error)) << error;

  // Runs makensis again on the script the build left in the work folder. OUT_FILE is set to
  // another path, so this run does not write over the installer just built.
  const ProgramRun echo = run(makensis(), {"-V4", "-DOUT_FILE=" + (folder / "again.exe").string(), "AB.nsi"},
                              folder / "work");
  ASSERT_EQ(echo.exitCode, 0) << echo.out << echo.err;
  EXPECT_EQ(echo.out.find("warning 6000"), std::string::npos) << echo.out;
  // NSIS writes its escapes as a dollar sign followed by a backslash. The name has both characters
  // but never side by side, so finding the pair would mean an escape was left unresolved.
  EXPECT_EQ(echo.out.find("$\\"), std::string::npos) << echo.out;
  // The version resource is written as it stands.
  EXPECT_EQ(echoed(echo.out, "VIAddVersionKey: "),
            (std::vector<std::string>{"\"ProductName\" \"" + name + "\"", "\"ProductVersion\" \"1.0 $v\"",
                                      "\"FileVersion\" \"1.0.0.0\"", "\"FileDescription\" \"" + name + " Setup\""}));
  // The strings the installer reads when it runs carry "$$", its own way of
  // writing one dollar sign; everything else stays as the user wrote it.
  const std::string shown = "A\\B \"q\" $$x";
  // Comparing whole lists also shows that the script sets the name once.
  EXPECT_EQ(echoed(echo.out, "Name: "), (std::vector<std::string>{"\"" + shown + "\""}));
  EXPECT_EQ(echoed(echo.out, "Caption: "), (std::vector<std::string>{"\"" + shown + " 1.0 $$v Setup\""}));
  const std::vector<std::string> registry = echoed(echo.out, "WriteRegStr: ");
  // Searches for one entry among the registry lines, without fixing how many others the template
  // writes or in what order.
  EXPECT_NE(std::find(registry.begin(), registry.end(),
                      "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AB\\DisplayName=" + shown),
            registry.end())
      << echo.out;
}

TEST_F(SigningToolsTest, aStagedWindowsGameIsSignedBuiltIntoAnInstallerAndThatIsSigned) {
  TempDir home;
  // Keeps lookups through HOME and the XDG data folder inside this test's own folder.
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  // A real Windows program, since the file is signed later and a signature needs a valid
  // executable to go into.
  putFile(home / "template" / "ZrvExportedPlayer.exe", fileText(smallInstaller("player.exe")));
  putFile(home / "template" / "plugins.cfg", "plugins");
  putFile(home / "work" / "bin.dat", "game bytes");

  WindowsPackageInput package;
  package.templateDir = (home / "template").string();
  package.binDatPath = (home / "work" / "bin.dat").string();
  package.appJson = "{}";
  package.gameName = "Signed Game";
  package.outputZipPath = (home / "out" / "Signed Game.zip").string();
  package.iconImage = iconPicture();
  // Receives the staging folder and icon path that the signer and the installer builder go on
  // with.
  WindowsPackageResult staged;
  ASSERT_TRUE(WindowsZipPackager::package(package, error, &staged)) << error;
  ASSERT_FALSE(staged.iconPath.empty());
  const fs::path exe = fs::path(staged.stagingDir) / "Signed Game.exe";
  // The game has to be signed before the installer is built, because the installer packs the file
  // as it is at that moment. The installer is signed last, as a change after signing would break
  // its signature.
  ASSERT_TRUE(WindowsSigner::sign(signInput(exe, closedPortUrl()), error)) << error;

  NsisBuilder::Input in;
  in.templatePath = ZRV_NSIS_TEMPLATE;
  in.makensisPath = makensis();
  in.workDir = (home / "work").string();
  in.gameDir = staged.stagingDir;
  in.appName = "Signed Game";
  in.cleanName = "Signed Game";
  in.version = "1.2";
  in.exeName = "Signed Game.exe";
  in.iconPath = staged.iconPath;
  in.desktopShortcut = true;
  in.outputPath = (home / "out" / "Signed Game Setup.exe").string();
  ASSERT_TRUE(NsisBuilder::build(in, error)) << error;
  ASSERT_TRUE(WindowsSigner::sign(signInput(in.outputPath, closedPortUrl()), error)) << error;

  // Both are checked at the end, which also shows that building the installer left the signed game
  // in the staging folder intact.
  for (const fs::path& signedFile : {exe, fs::path(in.outputPath)}) {
    const ProgramRun verified = verify(signedFile);
    EXPECT_EQ(verified.exitCode, 0) << signedFile << "\n" << verified.out << verified.err;
  }
  // The installer carries the signed game.
  const ProgramRun extracted = runProgram("/usr/bin/7z", {"e", "-y", "-oextracted", in.outputPath, "Signed Game.exe"},
                                          home.path());
  ASSERT_EQ(extracted.exitCode, 0) << extracted.out << extracted.err;
  // The signature is part of the file, so equal bytes mean that the packed copy is the signed one.
  // An extracted file that was missing would read as empty and fail here.
  EXPECT_EQ(fileText(home / "extracted" / "Signed Game.exe"), fileText(exe));
}
