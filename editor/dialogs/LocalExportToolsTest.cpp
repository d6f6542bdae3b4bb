// Local exports through the real outside tools: a signed Windows installer
// checked by osslsigncode, and a signed APK checked by apksigner, zipalign,
// aapt and keytool.
#include "editor/dialogs/ExportSigningOptions.h"
#include "editor/dialogs/LocalExportTestFixture.h"
#include "testing/FileSizeLimit.h"
#include "testing/FullDisk.h"
#include "utils/packagers/AndroidTemplateFixture.h"
#include "utils/packagers/LocalCertGenerator.h"
#include "utils/storage/ImageResampler.h"

#include <optional>

#include <sys/statvfs.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

using Platform = ExportService::Platform;

// The space in it has to survive each hand-over to a tool, and the log checks search for this
// exact text.
const std::string kCertificatePassword = "c0de-Sign pw";
const std::string kStorePassword = "secret-store";

// A 64 by 64 opaque PNG. Red, blue and alpha stay at 255 and only green changes: i steps by 4, so
// green runs 0, 4, ... 196 and starts again at pixel 50 (i = 200). A row has 64 pixels, so the
// pattern shifts from row to row and the picture is not one flat colour.
std::vector<std::uint8_t> iconPicture() {
  std::vector<std::uint8_t> rgba(64 * 64 * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = static_cast<std::uint8_t>(i % 200);
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(ImageResampler::encodePng(rgba, 64, 64, png));
  return png;
}

// Keeps the reported order and any repeats, so a step reported twice shows up in a test's
// comparison. The tests pass 0.88f, the first report of the packaging stage, and compare floats
// exactly because the service reports the same literals.
std::vector<float> fractionsFrom(const ExportRun& run, float from) {
  std::vector<float> fractions;
  for (const float fraction : run.fractions()) {
    if (fraction >= from) fractions.push_back(fraction);
  }
  return fractions;
}

// Exports signed with a throwaway certificate and checked by osslsigncode. SetUp makes the
// certificate and serves a template with a real program in it; exportInstaller runs one export
// into `run`, and the expect... helpers judge the files and logs it leaves.
class LocalExportWindowsToolsTest : public LocalExportTest {
 protected:
  fs::path pfx = home / "signing" / "cert.pfx";
  // Chosen once per test, so the address handed to the export and the one timestampNotice()
  // expects are the same.
  std::string timestampUrl = closedPortUrl();
  fs::path certificate = home / "signing" / "cert.pem";
  std::string osslsigncode = SystemTools::debian("osslsigncode").path("osslsigncode");

  void SetUp() override {
    LocalExportTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked for
    // here before anything builds on the fixture.
    if (HasFatalFailure()) return;
    const std::string openssl = SystemTools::debian("openssl").path("openssl");
    ASSERT_FALSE(openssl.empty() || osslsigncode.empty()) << "scripts/install-deps installs openssl and osslsigncode";
    fs::create_directories(pfx.parent_path());
    LocalCertGenerator::Input cert;
    cert.publisherName = "Export Test";
    cert.password = kCertificatePassword;
    cert.outputPath = pfx.string();
    cert.opensslPath = openssl;
    std::string error;
    ASSERT_TRUE(LocalCertGenerator::generate(cert, error)) << error;
    // openssl runs in this folder, which is how the relative "file:pass.txt" below finds the
    // password without it standing on the command line.
    writeFileText(pfx.parent_path() / "pass.txt", kCertificatePassword);
    // Takes the certificate alone out of the PFX: -nokeys leaves the private key behind and
    // -clcerts drops any CA certificates. The PEM is what expectSignedAndWhole later gives
    // osslsigncode as its CA file.
    const ProgramRun pem = runProgram(openssl,
                                      {"pkcs12", "-in", pfx.string(), "-passin", "file:pass.txt", "-nokeys", "-clcerts",
                                       "-out", certificate.string()},
                                      pfx.parent_path());
    ASSERT_EQ(pem.exitCode, 0) << pem.err;
    serveTemplate(Platform::win, windowsTemplate(smallProgram()));
  }

  // A real Windows program, for something osslsigncode can sign.
  std::string smallProgram() {
    const fs::path folder = home / "player";
    writeFileText(folder / "player.nsi",
                  "Unicode true\nName \"Player\"\nOutFile \"player.exe\"\nRequestExecutionLevel user\n"
                  "SilentInstall silent\nSection\nSectionEnd\n");
    const ProgramRun built = runProgram(SystemTools::debian("nsis").path("makensis"), {"-V1", "player.nsi"}, folder);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
    // form. The output goes into the message, since makensis explains its failures there.
    EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
    return readFileText(folder / "player.exe");
  }

  // A port nobody listens on: signing goes on without a timestamp.
  static std::string closedPortUrl() {
    int port = 0;
    {
      // The stub server takes a free port and gives it up at the end of this block; only the
      // number is kept.
      const StubHttpServer closed;
      port = closed.port();
    }
    return "http://127.0.0.1:" + std::to_string(port) + "/";
  }

  // Runs one signed installer export of "My Game!" to its completion. The caller passes the ZIP's
  // path; the service derives the installer's from it, in the same folder and under the cleaned
  // name, so the two files are "My Game_.zip" and "My Game_.exe". Tests must still check
  // run->success, as a wrong password is a valid use of this helper.
  void exportInstaller(const std::string& password) {
    ExportService::Options options;
    options.windowsFormat = 1;
    options.versionName = "1.2.3";
    options.iconJpeg = iconPicture();
    WindowsSigningOptions signing;
    // Any mode but 0 makes signsGame() true when an installer is asked for, so both the game and
    // the installer get signed.
    signing.mode = 1;
    signing.pfxPath = pfx.string();
    signing.password = password;
    signing.timestampUrl = timestampUrl;
    putGameMedia();
    LocalExportService::exportWindows(engine.get(), "My Game!", kGame, options, signing,
                                      LocalExportService::exportsOutputPath("My Game!", ".zip"), progress(),
                                      completion());
    // Ends only this helper when it fails. The two checks after it hold for failed exports as
    // well: one completion, and no report once it has come.
    ASSERT_TRUE(awaitCompletion());
    EXPECT_EQ(run->completions, 1);
    EXPECT_EQ(run->lateReports, 0);
  }

  // The game's program as the ZIP holds it, written out for the tools.
  fs::path zippedGame() {
    // Written to the scratch folder, because the tests check which files stand in the exports
    // folder and an extra "My Game_.exe" there would pass for an installer.
    const fs::path out = scratch() / "zipped" / "My Game_.exe";
    fs::create_directories(out.parent_path());
    writeFileText(out, archiveEntry(exportsDir() / "My Game_.zip", "My Game_.exe"));
    return out;
  }
  // osslsigncode's check of a signed program with the test certificate as
  // its CA, the image checksum included.
  void expectSignedAndWhole(const fs::path& program) {
    // The exit code alone is not enough: the output must also say that the signature is ok and
    // must hold neither of the two checksum complaints, which would point to a file changed
    // without its header being brought up to date.
    const ProgramRun verified =
        runProgram(osslsigncode, {"verify", "-CAfile", certificate.string(), "-in", program.string()}, scratch());
    EXPECT_EQ(verified.exitCode, 0) << program << "\n" << verified.out << verified.err;
    EXPECT_NE(verified.out.find("Signature verification: ok"), std::string::npos) << verified.out;
    EXPECT_EQ(verified.out.find("invalid PE checksum"), std::string::npos) << verified.out;
    EXPECT_EQ(verified.out.find("Calculated PE checksum"), std::string::npos) << verified.out;
  }

  // What the completion says of a signature made while the timestamp
  // server at the closed port did not answer.
  std::string timestampNotice() const {
    // Has to match the text signBinary() builds around the signer's reason, word for word. An
    // installer export signs twice, the game and then the installer, and both signatures lack a
    // timestamp, yet the tests expect this sentence once in the notice.
    return "Signed without a timestamp: the timestamp server " + timestampUrl +
           " could not be reached, so the signature stops being trusted when the certificate expires.";
  }

  // No password in OGRE's log or the export log.
  void expectNoPasswordLogged(const std::string& password) {
    // Each line is checked by itself, so a failure prints the line that holds the password.
    for (const std::string& line : ogre.log().lines()) EXPECT_EQ(line.find(password), std::string::npos) << line;
    EXPECT_EQ(readFileText(home / "data/Temp/Zorvane3D/zrv_export.log").find(password), std::string::npos);
  }
};

}  // namespace

// The full path through runWindowsPackaging and runInstaller with nothing failing but the
// timestamp.
TEST_F(LocalExportWindowsToolsTest, aSignedInstallerReportsEachStepAndVerifies) {
  exportInstaller(kCertificatePassword);
  ASSERT_TRUE(run->success) << run->text;
  const fs::path installer = exportsDir() / "My Game_.exe";
  // The result is the installer's path, although the export was started with the ZIP's.
  EXPECT_EQ(run->text, installer.string());
  // One value for each step: 0.88 packaging, 0.9 signing the game, 0.92 building the installer,
  // 0.97 signing it, 1.0 done. A missing 0.9 or 0.97 would mean that a file went out without its
  // signing step.
  EXPECT_EQ(fractionsFrom(*run, 0.88f), (std::vector<float>{0.88f, 0.9f, 0.92f, 0.97f, 1.0f}));
  EXPECT_TRUE(run->neverFalls());
  expectSignedAndWhole(installer);
  // The ZIP beside it holds the signed game too: it was signed before
  // anything was zipped.
  expectSignedAndWhole(zippedGame());
  EXPECT_TRUE(logged("LocalExportService: installer complete -> " + installer.string()));
  // The timestamp server did not answer: the completion says so.
  EXPECT_EQ(run->notice, timestampNotice());
  expectNoPasswordLogged(kCertificatePassword);
}

// makensis fails: the user gets the ZIP, told why, and its game is signed
// and whole.
TEST_F(LocalExportWindowsToolsTest, aFailedInstallerBuildDeliversTheZipOfTheSignedGameAndSaysSo) {
  const fs::path makensis = home / "broken" / "makensis";
  writeFileText(makensis, "#!/bin/sh\necho broken >&2\nexit 3\n");
  fs::permissions(makensis, fs::perms::owner_all);
  // Only "nsis" is diverted; the other tools, osslsigncode among them, are still found as usual,
  // so signing works. The location must count as found, or runInstaller would take its "not
  // installed" branch and never start the script.
  LocalExportService::setToolLookup([makensis](const std::string& tool) {
    if (tool != "nsis") return SystemTools::find(tool);
    SystemTools::Location broken;
    broken.source = SystemTools::Location::Source::manifest;
    broken.folder = makensis.parent_path().string();
    broken.programs = {{"makensis", makensis.string()}};
    return broken;
  });
  exportInstaller(kCertificatePassword);
  // Put back before the first ASSERT of the test, which could return early and leave the broken
  // makensis to the tests that follow. A fatal failure inside exportInstaller returns to this line
  // too.
  LocalExportService::setToolLookup({});
  ASSERT_TRUE(run->success) << run->text;
  const fs::path zip = exportsDir() / "My Game_.zip";
  EXPECT_EQ(run->text, zip.string());
  // The installer would have been signed and named only after a successful build, so nothing may
  // stand here.
  EXPECT_FALSE(fs::exists(exportsDir() / "My Game_.exe"));
  // Two notes joined by a space: the one from signing the game, then the one from
  // finishWithZipFallback. That function adds the closing stop itself, and withoutFinalStop()
  // removes one from the builder's error, so the sentence ends in a single stop.
  EXPECT_EQ(run->notice, timestampNotice() + " Installer skipped: Installer build failed (makensis exit 3): broken.");
  expectSignedAndWhole(zippedGame());
  expectNoPasswordLogged(kCertificatePassword);
}

// A machine without Debian's nsis: no tool is fetched, the signed ZIP is
// the deliverable and the notice says why, once.
TEST_F(LocalExportWindowsToolsTest, withoutMakensisTheSignedZipIsDeliveredAndTheNoticeSaysWhyOnce) {
  // The export looks no program up on the search path; an empty one makes
  // sure nothing there stands in for the hidden makensis.
  const fs::path emptyFolder = home / "empty-path";
  fs::create_directories(emptyFolder);
  // This and the hidden tool below last until the end of the test, so they cover the whole export
  // and are undone even if an ASSERT returns early.
  const ScopedEnv path("PATH", emptyFolder.string());
  const HiddenTools hidden({"nsis"});
  exportInstaller(kCertificatePassword);
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->text, (exportsDir() / "My Game_.zip").string());
  EXPECT_EQ(run->notice, timestampNotice() + " Installer skipped: makensis is not installed (Debian package nsis).");
  // No 0.92: runInstaller looks for makensis before it reports the building step, and goes
  // straight to the ZIP when there is none.
  EXPECT_EQ(fractionsFrom(*run, 0.88f), (std::vector<float>{0.88f, 0.9f, 1.0f}));
  EXPECT_FALSE(fs::exists(exportsDir() / "My Game_.exe"));
  expectSignedAndWhole(zippedGame());
  // The stub server records what was asked of it, so a download of a tool would show as a request
  // with "/tools" in its path.
  for (const StubRequest& request : server.requests()) EXPECT_EQ(request.path.find("/tools"), std::string::npos);
  expectNoPasswordLogged(kCertificatePassword);
}

// Signing happens inside the packager, through the signExecutable callback. When that returns
// false the packager stops before the ZIP is written, and the signingFailed flag turns the message
// from "Packaging failed" into "Signing failed".
TEST_F(LocalExportWindowsToolsTest, aWrongCertificatePasswordFailsBeforeTheInstallerIsBuilt) {
  exportInstaller("not the password");
  EXPECT_FALSE(run->success);
  // rfind with position 0 can match only at the start, so this is a test for the prefix; the rest
  // is the signer's own reason.
  EXPECT_EQ(run->text.rfind("Signing failed: ", 0), 0u) << run->text;
  // The steps end at the signing of the game: neither the installer's 0.92 nor the final 1.0 may
  // be reported.
  EXPECT_EQ(fractionsFrom(*run, 0.88f), (std::vector<float>{0.88f, 0.9f}));
  EXPECT_FALSE(fs::exists(exportsDir() / "My Game_.exe"));
  EXPECT_FALSE(fs::exists(exportsDir() / "My Game_.zip")) << "no archive of an unsigned game";
  expectNoPasswordLogged("not the password");
}

// The real makensis on a disk that fills up while it writes the installer:
// the ZIP (already written) is delivered, the notice ends with makensis's
// own words, and nothing stands under the installer's name.
TEST_F(LocalExportWindowsToolsTest, anInstallerOnADiskThatFillsUpLeavesNoInstallerAndSaysWhatMakensisSaid) {
  // Tries to put a small file system of 8 MiB under the exports folder. Where mounting is not
  // possible, mounted() is false and the test falls back on a file size limit.
  const FullDisk disk(exportsDir(), 8 * 1024 * 1024);
  // Empty at first, because the limit may only start in the middle of the export: set earlier, it
  // would hit the ZIP as well.
  std::optional<ScopedFileSizeLimit> limit;
  const fs::path filler = exportsDir() / "filler";
  const LocalExportService::Progress reports = progress();
  // Once the ZIP is in, the disk keeps 16 KiB free (or, without a mount,
  // no file of this process or its children may grow past 16 KiB).
  const auto fillWhenBuilding = [&](float fraction, const std::string& text) {
    // 0.92 is reported after the ZIP is written and just before NsisBuilder runs, which makes it
    // the moment to take the space away.
    if (fraction == 0.92f) {
      if (disk.mounted()) {
        struct statvfs free {};
        ASSERT_EQ(::statvfs(exportsDir().c_str(), &free), 0);
        // Free blocks times block size gives the bytes an ordinary user can still write. With 1000
        // blocks of 4096 bytes that is 4,096,000, and the filler takes 4,079,616 of them, leaving
        // 16,384.
        const std::uint64_t left = static_cast<std::uint64_t>(free.f_bavail) * free.f_frsize;
        writeFileText(filler, std::string(left - 16 * 1024, 'f'));
      } else {
        limit.emplace(16 * 1024);
      }
    }
    // Passed on in both cases, so `run` still records each step.
    reports(fraction, text);
  };
  ExportService::Options options;
  options.windowsFormat = 1;
  options.versionName = "1.2.3";
  options.iconJpeg = iconPicture();
  putGameMedia();
  // Exported without signing, so no timestamp note comes first and the notice can be checked from
  // its start.
  LocalExportService::exportWindows(engine.get(), "My Game!", kGame, options, {},
                                    LocalExportService::exportsOutputPath("My Game!", ".zip"), fillWhenBuilding,
                                    completion());
  ASSERT_TRUE(awaitCompletion());
  // Lifted before the results are looked at, so that it no longer binds this process; on a mounted
  // disk there is nothing to lift.
  limit.reset();
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->text, (exportsDir() / "My Game_.zip").string());
  // The two ways of running out of space end makensis differently. On a full disk its write fails,
  // it says so and exits with 1. Under the limit a signal kills it, and 153 is 128 plus 25, the
  // number of SIGXFSZ on Linux.
  if (disk.mounted()) {
    EXPECT_EQ(run->notice.rfind("Installer skipped: Installer build failed (makensis exit 1): ", 0), 0u)
        << run->notice;
    EXPECT_NE(run->notice.find("Error: can't write"), std::string::npos) << run->notice;
  } else {
    // The limit's signal (SIGXFSZ) ends makensis half way: its last lines
    // say where it was.
    EXPECT_EQ(run->notice.rfind("Installer skipped: Installer build failed (makensis exit 153): ", 0), 0u)
        << run->notice;
    // The path shows that makensis writes to a ".tmp" name and not to the installer's own, so a
    // half-written file never bears the final name.
    EXPECT_NE(run->notice.find("Output: \"" + (exportsDir() / "My Game_.exe.tmp").string() + "\""), std::string::npos)
        << run->notice;
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(exportsDir())) names.push_back(entry.path().filename());
  // A directory is listed in no fixed order, so the names are sorted first. Upper case sorts
  // before lower case, which puts "My Game_.zip" ahead of "filler". The comparison also proves
  // that the ".tmp" file is gone.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (disk.mounted() ? std::vector<std::string>{"My Game_.zip", "filler"}
                                   : std::vector<std::string>{"My Game_.zip"}));
}

namespace {

// Exports an APK with the real build tools. SetUp serves a minimal template and fixes the output
// path; exportApk runs one export, and tool() starts the outside programs that judge it.
class LocalExportAndroidToolsTest : public LocalExportTest {
 protected:
  SystemTools::Location jdk = SystemTools::debian("jdk17");
  fs::path keystore = home / "keys" / "release.keystore";
  std::string output;

  void SetUp() override {
    LocalExportTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(jdk.found() && SystemTools::debian("build-tools").found() && SystemTools::debian("apktool").found())
        << "scripts/install-deps installs the tools";
    // Only the folder is made. The keystore itself must not exist yet, since an export that makes
    // a new one refuses a path that is taken.
    fs::create_directories(keystore.parent_path());
    const std::vector<std::uint8_t> icon = iconPicture();
    serveTemplate(Platform::android,
                  {{"AndroidManifest.xml", kTemplateManifest},
                   {"res/values/strings.xml", stringsXml("  <string name=\"app_name\">Template</string>\n")},
                   {"res/drawable-xxhdpi/ic_launcher.png", std::string(icon.begin(), icon.end())},
                   {"apktool.yml", kTemplateApktoolYml}});
    output = LocalExportService::exportsOutputPath("My Game!", ".apk");
  }

  // The run is a parameter so that one test can export twice and keep the results apart. The
  // version code and name set here are read back from the finished APK with aapt.
  void exportApk(const AndroidSigningOptions& signing, const std::shared_ptr<ExportRun>& into) {
    ExportService::Options options;
    options.versionCode = 7;
    options.versionName = "1.7";
    options.iconJpeg = iconPicture();
    putGameMedia();
    LocalExportService::exportAndroid(engine.get(), "My Game!", kGame, options, signing, output, progress(into),
                                      completion(into));
    ASSERT_TRUE(awaitCompletion(into));
    EXPECT_EQ(into->completions, 1);
  }
  // Mode 1 asks for a new keystore at the path. The key password stays unset, which means the
  // store's password is used for the key too.
  static AndroidSigningOptions newKeystore(const fs::path& path) {
    AndroidSigningOptions signing;
    signing.mode = 1;
    signing.keystorePath = path.string();
    signing.keyAlias = "release";
    signing.storePassword = kStorePassword;
    return signing;
  }
  // Runs in the scratch folder, so a relative argument such as "store.pass" names a file written
  // there.
  ProgramRun tool(const std::string& program, const std::vector<std::string>& arguments) {
    return runProgram(program, arguments, scratch());
  }
};

}  // namespace

TEST_F(LocalExportAndroidToolsTest, aNewKeystoreSignsAnAlignedApkOfTheGame) {
  exportApk(newKeystore(keystore), run);
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->text, output);
  EXPECT_EQ(fractionsFrom(*run, 0.88f), (std::vector<float>{0.88f, 0.94f, 1.0f}));

  const ProgramRun verified = tool("/usr/bin/apksigner", {"verify", output});
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  // With -c zipalign only checks and changes nothing; 4 is the alignment in bytes, and -p also
  // asks for page alignment of shared libraries.
  const ProgramRun aligned = tool("/usr/bin/zipalign", {"-c", "-p", "4", output});
  EXPECT_EQ(aligned.exitCode, 0) << aligned.out << aligned.err;
  const ProgramRun badging = tool("/usr/bin/aapt", {"dump", "badging", output});
  // The package name comes from the game's: "My Game!" in lower case, with the space and the
  // exclamation mark turned into underscores. The label below keeps the name as it was typed.
  EXPECT_NE(badging.out.find("package: name='com.zorvane3d.export.my_game_' versionCode='7' versionName='1.7'"),
            std::string::npos)
      << badging.out;
  EXPECT_NE(badging.out.find("application-label:'My Game!'"), std::string::npos) << badging.out;
  // The unsigned APK is a step on the way and must not outlive a successful export.
  EXPECT_FALSE(fs::exists(workDir("My Game_") / "My Game_-unsigned.apk"));
  const ProgramRun entries = tool("/usr/bin/unzip", {"-Z1", output});
  EXPECT_NE(entries.out.find("assets/bin.dat"), std::string::npos) << entries.out;
  EXPECT_NE(entries.out.find("assets/videos/clip.mp4"), std::string::npos) << entries.out;

  // keytool reads the password from this file, so it does not appear among the arguments.
  writeFileText(scratch() / "store.pass", kStorePassword);
  const ProgramRun listed =
      tool(jdk.path("keytool"), {"-list", "-v", "-keystore", keystore.string(), "-storepass:file", "store.pass"});
  EXPECT_NE(listed.out.find("Owner: CN=My Game!"), std::string::npos) << listed.out;
  for (const std::string& line : ogre.log().lines()) EXPECT_EQ(line.find(kStorePassword), std::string::npos) << line;

  // The keystore just made signs the next export; no key password means
  // the store's.
  AndroidSigningOptions existing = newKeystore(keystore);
  existing.mode = 0;
  // A fresh run, because `run` already holds a success and a completion, which would hide a second
  // export that failed.
  auto again = std::make_shared<ExportRun>();
  exportApk(existing, again);
  ASSERT_TRUE(again->success) << again->text;
  // The second export wrote to the same path, so this checks the APK signed with the existing
  // keystore.
  EXPECT_EQ(tool("/usr/bin/apksigner", {"verify", output}).exitCode, 0);
}

// What the user finds in the Exports folder: the APK and the keystore it
// was signed with, nothing beside them.
TEST_F(LocalExportAndroidToolsTest, theExportsFolderHoldsTheApkAndItsKeystoreOnly) {
  // Same folder and same stem as the APK, giving "My Game_.p12", so the listing below has to show
  // exactly these two files.
  const fs::path keystoreBeside = fs::path(output).replace_extension(".p12");
  AndroidSigningOptions signing = newKeystore(keystoreBeside);
  // A pasted password: the tools read its first line, which counts.
  signing.storePassword = kStorePassword + "\nsecond line";
  exportApk(signing, run);
  ASSERT_TRUE(run->success) << run->text;
  EXPECT_EQ(run->notice, "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(exportsDir())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"My Game_.apk", "My Game_.p12"}));
  EXPECT_EQ(tool("/usr/bin/apksigner", {"verify", output}).exitCode, 0);
  const ProgramRun aligned = tool("/usr/bin/zipalign", {"-c", "4", output});
  EXPECT_EQ(aligned.exitCode, 0) << aligned.out << aligned.err;
  // Only the first line goes into the file. If the export had used the pasted text whole, keytool
  // could not open the keystore with it and the exit code below would not be 0.
  writeFileText(scratch() / "store.pass", kStorePassword);
  const ProgramRun listed = tool(jdk.path("keytool"),
                                 {"-list", "-keystore", keystoreBeside.string(), "-storepass:file", "store.pass"});
  EXPECT_EQ(listed.exitCode, 0) << listed.out << listed.err;
}

TEST_F(LocalExportAndroidToolsTest, aNewKeystoreNeverReplacesAFileThatIsThere) {
  // Not a keystore at all, only a known text: finding it unchanged afterwards proves that the file
  // was not written to.
  writeFileText(keystore, "the user's own keystore");
  exportApk(newKeystore(keystore), run);
  EXPECT_FALSE(run->success);
  EXPECT_EQ(run->text.rfind("Keystore generation failed: ", 0), 0u) << run->text;
  EXPECT_EQ(readFileText(keystore), "the user's own keystore");
  // The failure ends the export before anything is delivered, so there is no APK and, below, no
  // report of 1.0.
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(run->reported(1.0f));
}

namespace {

// Every deliverable made from templates as the service's install leaves
// them: each template root holds the install's record "version.json".
class LocalExportDeliverablesTest : public LocalExportTest {
 protected:
  void SetUp() override {
    LocalExportTest::SetUp();
    if (HasFatalFailure()) return;
    // Checked one by one so the message names the tool that is missing; without nsis, for
    // instance, the installer case would quietly deliver a ZIP.
    for (const char* tool : {"nsis", "jdk17", "build-tools", "apktool"}) {
      ASSERT_TRUE(SystemTools::debian(tool).found()) << tool << ": scripts/install-deps installs it";
    }
    const std::vector<std::uint8_t> icon = iconPicture();
    serveTemplate(Platform::win, windowsTemplate());
    serveTemplate(Platform::web, webTemplate());
    serveTemplate(Platform::android,
                  {{"AndroidManifest.xml", kTemplateManifest},
                   {"res/values/strings.xml", stringsXml("  <string name=\"app_name\">Template</string>\n")},
                   {"res/drawable-xxhdpi/ic_launcher.png", std::string(icon.begin(), icon.end())},
                   {"apktool.yml", kTemplateApktoolYml}});
  }

  // Runs one export to its completion; true when it made its file.
  bool exported(const std::function<void(LocalExportService::Progress, LocalExportService::Completion)>& start) {
    // Each export gets its own run. Its success is read only after awaitCompletion() has returned
    // true, so an export that never finishes counts as not made.
    auto into = std::make_shared<ExportRun>();
    start(progress(into), completion(into));
    return awaitCompletion(into) && into->success;
  }
  // Every file below `folder`, named relative to it.
  static std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(folder).string());
    }
    return names;
  }
};

}  // namespace

TEST_F(LocalExportDeliverablesTest, noDeliverableHoldsTheTemplatesVersionRecord) {
  // One row of the table: how to make the deliverable, how to list its contents, and an entry that
  // must be among them. A null `start` means that an earlier row has already made it.
  struct Case {
    const char* deliverable;
    Platform platform;
    std::function<void(LocalExportService::Progress, LocalExportService::Completion)> start;
    // The entry names the deliverable holds, and one of them it must hold.
    std::function<std::vector<std::string>()> entries;
    std::string expected;
  };
  // The lambdas below hold these paths by reference, so they have to live as long as the table.
  // Each game has its own name, which keeps the outputs apart.
  const std::string windowsZip = LocalExportService::exportsOutputPath("Zip Game", ".zip");
  const std::string installerZip = LocalExportService::exportsOutputPath("Setup Game", ".zip");
  const std::string webZip = LocalExportService::exportsOutputPath("Web Game", "-web.zip");
  const std::string apk = LocalExportService::exportsOutputPath("Apk Game", ".apk");
  ExportService::Options installer;
  installer.windowsFormat = 1;
  installer.iconJpeg = iconPicture();
  AndroidSigningOptions signing;
  signing.mode = 1;
  signing.keystorePath = (home / "keys" / "release.p12").string();
  signing.keyAlias = "release";
  signing.storePassword = kStorePassword;
  fs::create_directories(home / "keys");
  // The order matters: "APK staging" starts no export and lists the work folder that the "APK" row
  // before it leaves behind.
  const std::vector<Case> cases = {
      {"Windows ZIP", Platform::win,
       [&](auto progress, auto completion) {
         LocalExportService::exportWindows(engine.get(), "Zip Game", kGame, {}, {}, windowsZip, progress, completion);
       },
       [&] { return unzipListing(windowsZip); }, "bin.dat"},
      {"Windows installer", Platform::win,
       [&](auto progress, auto completion) {
         LocalExportService::exportWindows(engine.get(), "Setup Game", kGame, installer, {}, installerZip, progress,
                                           completion);
       },
       [&] { return sevenZipListing(exportsDir() / "Setup Game.exe"); }, "bin.dat"},
      {"Web ZIP", Platform::web,
       [&](auto progress, auto completion) {
         LocalExportService::exportWeb(engine.get(), "Web Game", kGame, {}, webZip, progress, completion);
       },
       [&] { return unzipListing(webZip); }, "index.html"},
      {"APK", Platform::android,
       [&](auto progress, auto completion) {
         LocalExportService::exportAndroid(engine.get(), "Apk Game", kGame, {}, signing, apk, progress, completion);
       },
       [&] { return unzipListing(apk); }, "assets/bin.dat"},
      {"APK staging", Platform::android, nullptr, [&] { return filesBelow(workDir("Apk Game") / "apk"); },
       "apktool.yml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deliverable);
    if (c.start) ASSERT_TRUE(exported(c.start));
    // The record has to be in the template, or its absence from the deliverable would prove
    // nothing.
    EXPECT_TRUE(fs::exists(fs::path(TemplateManager::getTemplateRoot(c.platform)) / "version.json"));
    const std::vector<std::string> entries = c.entries();
    // Guards against an empty or failed listing, in which the loop below would find nothing to
    // object to.
    EXPECT_TRUE(std::count(entries.begin(), entries.end(), c.expected)) << c.expected;
    // Compares the last part of the path only, so a record in a subfolder, such as
    // "assets/version.json", is caught as well.
    for (const std::string& entry : entries) EXPECT_NE(fs::path(entry).filename().string(), "version.json");
  }
}
