// The Android export: a minimal apktool project built here becomes an APK
// with apktool, is aligned with zipalign and signed with apksigner, with a
// keystore made by keytool. The tools run for real and their results are
// read back with aapt, apksigner, zipalign, keytool and unzip. A recording
// stand-in takes the tools' place where the arguments themselves are
// checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/FileText.h"
#include "testing/LogRecorder.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/packagers/AndroidTemplateFixture.h"
#include "utils/desktop/UserRuntimeFolder.h"
#include "utils/export/SystemTools.h"
#include "utils/packagers/AndroidApkPackager.h"
#include "utils/packagers/AndroidSigner.h"
#include "utils/packagers/KeystoreManager.h"
#include "utils/storage/ImageResampler.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// A square picture of one opaque colour, so that one pixel is enough to tell which icon ended up
// in an APK. The size is widened before the multiplication, which then runs in size_t.
std::vector<std::uint8_t> solidPng(int size, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = red;
    rgba[i + 1] = green;
    rgba[i + 2] = blue;
    rgba[i + 3] = 255;
  }
  std::vector<std::uint8_t> png;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(ImageResampler::encodePng(rgba, size, size, png));
  return png;
}

std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// 0 for a file that is not there. The mask keeps the set-id and sticky bits, so comparing with
// 0600 rules those out as well.
unsigned modeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// The fixture redirects HOME, so the account's real home has to come from the password database.
// Java programs may go by that one too.
std::string passwordDatabaseHome() {
  const passwd* user = ::getpwuid(::getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// What lies in and below a folder, as relative names; empty when it is
// not there.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code forms do not throw: a missing folder gives the end iterator at once and so an
  // empty list.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().lexically_relative(folder).string());
  }
  // Directory order is unspecified; sorting makes two listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Records every argument it is given, and the mode of each password file
// among them, beside itself; creates the file that follows "--out" or
// "-keystore", and its last argument when that is missing (zipalign's
// output). apktool's output is left unmade.
constexpr const char* kRecorder = R"sh(#!/bin/sh
record="$(dirname "$0")/record.txt"
previous=
for argument in "$@"; do
  printf 'arg %s\n' "$argument" >> "$record"
  file="${argument#file:}"
  case "$file" in
    *pass) if [ -f "$file" ]; then printf 'mode %s %s\n' "$(stat -c %a "$file")" "$file" >> "$record"; fi ;;
  esac
  case "$previous" in --out|-keystore) : > "$argument" ;; esac
  previous="$argument"
done
[ -e "$previous" ] || : > "$previous"
exit 0
)sh";

// Gives each test a home folder of its own, holding a small template, a game and room for the
// results. Members are initialised in the order they are declared, so `home` must stay first: the
// environment values and paths below are built from it. The input helpers agree on their paths, so
// the packager's output is the signer's input and the generated keystore is the one used for
// signing.
class AndroidPackagerTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", std::nullopt};
  TestLogManager log;
  SystemTools::Location jdk = SystemTools::debian("jdk17");
  SystemTools::Location buildTools = SystemTools::debian("build-tools");
  SystemTools::Location apktool = SystemTools::debian("apktool");
  fs::path templateDir = home / "template";
  // Two levels below the home: the home itself or a folder holding the template would be refused
  // as a work folder.
  fs::path workDir = home / "work" / "apk";
  fs::path binDat = home / "game" / "bin.dat";
  fs::path assets = home / "game" / "media";
  fs::path unsignedApk = home / "out" / "unsigned.apk";
  fs::path signedApk = home / "out" / "Game.apk";
  fs::path recorder = home / "standin" / "tool";
  // A marker: tests of a successful call check that it is still there, since `error` must be
  // written on failure only.
  std::string error = "untouched";
  // Red, while the icon in packagerInput is green, so the colour in the APK tells whether it was
  // replaced.
  std::vector<std::uint8_t> drawableIcon = solidPng(144, 255, 0, 0);
  // A one-colour palette PNG in the form aapt's PNG optimisation writes, so
  // that a file left alone reaches the APK with its bytes unchanged.
  std::string mipmapIcon = std::string(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x48\x00\x00\x00\x48\x08\x03"
      "\x00\x00\x00\x62\x33\x43\x75\x00\x00\x00\x03\x50\x4c\x54\x45\x00\x00\xff\x8a\x78\xd2\x57\x00\x00\x00"
      "\x1c\x49\x44\x41\x54\x58\xc3\xed\xc1\x31\x01\x00\x00\x00\xc2\xa0\xf5\x4f\x6d\x0a\x3f\xa0\x00\x00\x00"
      "\x00\x00\xbe\x06\x14\x88\x00\x01\x92\xb3\x56\x3c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      100);

  // Lays out three string files: the default and the German one hold app_name, the French one does
  // not. The first two must be rewritten and the third left alone.
  void SetUp() override {
    ASSERT_TRUE(jdk.found() && buildTools.found() && apktool.found()) << "scripts/install-deps installs the tools";
    writeFileText(templateDir / "AndroidManifest.xml", kTemplateManifest);
    writeFileText(templateDir / "res/values/strings.xml",
               stringsXml("  <string name=\"app_name\">Template</string>\n  <string name=\"hello\">Hi</string>\n"));
    writeFileText(templateDir / "res/values-de/strings.xml",
               stringsXml("  <string name=\"app_name\">Vorlage</string>\n"));
    writeFileText(templateDir / "res/values-fr/strings.xml", stringsXml("  <string name=\"hello\">Salut</string>\n"));
    writeFileText(templateDir / "res/drawable-xxhdpi/ic_launcher.png", asText(drawableIcon));
    // Lies in a "mipmap" folder, not a "drawable" one, so the packager must pass it over.
    writeFileText(templateDir / "res/mipmap-hdpi/ic_launcher.png", mipmapIcon);
    writeFileText(templateDir / "apktool.yml", kTemplateApktoolYml);
    writeFileText(binDat, "game bytes");
    writeFileText(assets / "textures/wall.png", "wall");
    writeFileText(recorder, kRecorder);
    // The recorder is started as a program, so it needs the execute bit.
    fs::permissions(recorder, fs::perms::owner_all);
  }

  // The default name holds an apostrophe, an ampersand and angle brackets, so it needs both the
  // resource escaping and the XML escaping.
  AndroidApkPackager::Input packagerInput(const std::string& appName = "Bob's Game & <Co>") const {
    AndroidApkPackager::Input in;
    in.templateDir = templateDir.string();
    in.workDir = workDir.string();
    in.binDatPath = binDat.string();
    in.appJson = "{\"name\":\"Bob\"}";
    in.assetsDir = assets.string();
    in.packageName = "com.zorvane.bobs_game";
    in.appName = appName;
    // 32 pixels, unlike the 144 of the template's icon, so that a copy without resampling would
    // show.
    in.iconPng = solidPng(32, 0, 255, 0);
    in.versionCode = 42;
    // The quotes have to be doubled in apktool.yml and come out single in the APK.
    in.versionName = "1.0 'beta'";
    in.javaPath = jdk.path("java");
    in.apktoolJarPath = apktool.path("apktool");
    in.outputApkPath = unsignedApk.string();
    return in;
  }

  // The comma and the plus sign in the publisher's name separate parts of a distinguished name, so
  // the owner comes out right only if they are escaped.
  KeystoreManager::Input keystoreInput(const std::string& password = "secret-store") const {
    KeystoreManager::Input in;
    in.keytoolPath = jdk.path("keytool");
    in.publisherName = "A, B+C";
    in.organization = "Org";
    in.keyAlias = "release";
    in.password = password;
    in.outputPath = (home / "keys" / "release.keystore").string();
    return in;
  }

  // For a real signing run the files named here must exist first: buildUnsigned makes the input
  // APK, makeKeystore the keystore. keyPassword is left out, so the keystore's password has to
  // serve for the key too.
  AndroidSigner::Input signerInput(const std::string& keystorePassword = "secret-store") const {
    AndroidSigner::Input in;
    in.zipalignPath = buildTools.path("zipalign");
    in.javaPath = jdk.path("java");
    in.apksignerJarPath = buildTools.path("apksigner.jar");
    in.keystorePath = (home / "keys" / "release.keystore").string();
    in.keystorePassword = keystorePassword;
    in.keyAlias = "release";
    in.inputApkPath = unsignedApk.string();
    in.outputApkPath = signedApk.string();
    return in;
  }

  ProgramRun run(const std::string& program, const std::vector<std::string>& arguments) const {
    return runProgram(program, arguments, home.path());
  }

  std::string badging(const fs::path& apk) const { return run("/usr/bin/aapt", {"dump", "badging", apk.string()}).out; }

  // The app_name values aapt dumps, one line for each configuration.
  std::vector<std::string> dumpedAppNames(const fs::path& apk) const {
    const std::string dump = run("/usr/bin/aapt", {"dump", "--values", "resources", apk.string()}).out;
    std::vector<std::string> values;
    std::istringstream lines(dump);
    bool inAppName = false;
    for (std::string line; std::getline(lines, line);) {
      // A "resource 0x" line opens a new entry, and the values that follow belong to it until the
      // next such line. The flag therefore changes only on these lines.
      if (line.find("resource 0x") != std::string::npos) inAppName = line.find("string/app_name:") != std::string::npos;
      const std::size_t value = line.find("(string");
      // Keeps what follows the type in brackets: from (string8) "Bob" the part "Bob" remains, with
      // its quotes.
      if (inAppName && value != std::string::npos) values.push_back(line.substr(line.find(' ', value) + 1));
    }
    return values;
  }

  // What the recorder wrote, in the order of the calls: "arg" lines with an argument and "mode"
  // lines with a password file's mode and path. Runs add to the same file until it is removed.
  std::vector<std::string> recorded() const {
    std::vector<std::string> lines;
    std::istringstream text(readFileText(recorder.parent_path() / "record.txt"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // Names left by the password files in the runtime folder.
  std::vector<std::string> secretsLeft() const {
    // Stays empty when there is no runtime folder at all. Otherwise the names are searched for the
    // "zrv-secret-" marker at any depth.
    std::vector<std::string> left;
    const auto runtime = UserRuntimeFolder::path();
    if (!runtime) return left;
    for (const std::string& name : listing(*runtime)) {
      if (name.find("zrv-secret-") != std::string::npos) left.push_back(name);
    }
    return left;
  }

  bool logHolds(const std::string& fragment) {
    const std::vector<std::string> lines = log.recorder().lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
  }

  // Uses an error text of its own, so the member `error` keeps its marker for the step the test is
  // about.
  void buildUnsigned() {
    std::string buildError;
    ASSERT_TRUE(AndroidApkPackager::buildUnsignedApk(packagerInput(), buildError)) << buildError;
  }

  void makeKeystore(const std::string& password = "secret-store") {
    std::string keyError;
    ASSERT_TRUE(KeystoreManager::generate(keystoreInput(password), keyError)) << keyError;
  }

  // A password handed to keytool -list through a file of this test.
  std::string keystoreListing(const std::string& password, bool verbose) const {
    // The ":file" form of the option lets keytool read the password from a file, so it does not
    // appear among the arguments.
    writeFileText(home / "list.pass", password);
    std::vector<std::string> arguments = {"-list", "-storetype", "PKCS12", "-keystore",
                                          (home / "keys" / "release.keystore").string(), "-storepass:file",
                                          (home / "list.pass").string()};
    if (verbose) arguments.push_back("-v");
    const ProgramRun listed = run(jdk.path("keytool"), arguments);
    EXPECT_EQ(listed.exitCode, 0) << listed.out << listed.err;
    return listed.out;
  }
};

}  // namespace

// Follows the game's data through a real build and reads it back from the APK with aapt and unzip,
// not just from the staged files, so mistakes in escaping that only aapt would notice show up too.
TEST_F(AndroidPackagerTest, builtApkCarriesTheGamesPackageLabelVersionAndIcon) {
  const fs::path realFramework = fs::path(passwordDatabaseHome()) / ".local/share/apktool";
  // Taken before the build and compared at the end: apktool must use the framework folder it is
  // given and leave the account's own one as it was.
  const std::vector<std::string> realFrameworkBefore = listing(realFramework);

  ASSERT_TRUE(AndroidApkPackager::buildUnsignedApk(packagerInput(), error)) << error;
  EXPECT_EQ(error, "untouched");

  const std::string dumped = badging(unsignedApk);
  // aapt prints the version name without escaping, hence the inner quotes directly beside the
  // outer ones.
  EXPECT_NE(dumped.find("package: name='com.zorvane.bobs_game' versionCode='42' versionName='1.0 'beta''"),
            std::string::npos)
      << dumped;
  EXPECT_NE(dumped.find("application-label:'Bob's Game & <Co>'"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("application-label-de:'Bob's Game & <Co>'"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("launchable-activity: name='android.app.NativeActivity'  label='Bob's Game & <Co>'"),
            std::string::npos)
      << dumped;
  // One value for the default strings and one for the German ones; the French file defines none.
  EXPECT_EQ(dumpedAppNames(unsignedApk),
            (std::vector<std::string>{"\"Bob's Game & <Co>\"", "\"Bob's Game & <Co>\""}));

  // aapt adds "-v4" to folders with a density qualifier, so the path in the APK differs from the
  // template's.
  const ProgramRun drawable = run("/usr/bin/unzip", {"-p", unsignedApk.string(), "res/drawable-xxhdpi-v4/ic_launcher.png"});
  ImageResampler::RgbaImage icon;
  ASSERT_TRUE(ImageResampler::decodeRgba({drawable.out.begin(), drawable.out.end()}, icon));
  // 144 is the size of the template's icon; the picture handed in has 32.
  EXPECT_EQ(icon.width, 144);
  EXPECT_EQ(icon.height, 144);
  // The pixel in row 72 and column 72: 72 * 144 + 72 = 10440, times four bytes gives offset 41760.
  // In the middle, resampling at the edges cannot affect the colour.
  const std::size_t middle = (72u * 144u + 72u) * 4u;
  EXPECT_EQ(std::vector<int>(icon.pixels.get() + middle, icon.pixels.get() + middle + 4),
            (std::vector<int>{0, 255, 0, 255}));
  // Compared byte for byte, which shows that neither the packager nor aapt rewrote this file.
  EXPECT_EQ(run("/usr/bin/unzip", {"-p", unsignedApk.string(), "res/mipmap-hdpi-v4/ic_launcher.png"}).out,
            mipmapIcon);

  EXPECT_EQ(run("/usr/bin/unzip", {"-p", unsignedApk.string(), "assets/bin.dat"}).out, "game bytes");
  EXPECT_EQ(run("/usr/bin/unzip", {"-p", unsignedApk.string(), "assets/app.json"}).out, "{\"name\":\"Bob\"}");
  EXPECT_EQ(run("/usr/bin/unzip", {"-p", unsignedApk.string(), "assets/textures/wall.png"}).out, "wall");

  // The staged file holds the YAML spelling with doubled quotes, the counterpart of the plain
  // version name in the APK.
  EXPECT_NE(readFileText(workDir / "apktool.yml").find("  versionCode: 42\n  versionName: '1.0 ''beta'''\n"),
            std::string::npos);
  EXPECT_EQ(readFileText(workDir / "res/values-fr/strings.xml"),
            readFileText(templateDir / "res/values-fr/strings.xml"));

  EXPECT_TRUE(logHolds("AndroidApkPackager: building unsigned APK for com.zorvane.bobs_game"));
  EXPECT_TRUE(logHolds("AndroidApkPackager: built " + unsignedApk.string()));
  EXPECT_EQ(listing(realFramework), realFrameworkBefore);
}

// Quotes, backslashes and markup go through two layers of escaping and must come back as typed. A
// leading "@" or "?" would otherwise be read as a reference to a resource.
TEST_F(AndroidPackagerTest, appNamesWithQuotesBackslashesAndMarkupReachTheApkAsGiven) {
  // Each name, then how aapt quotes it in its dump.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Bob's", "\"Bob's\""},           {"Say \"hi\"", "\"Say \\\"hi\\\"\""},
      {"Back\\slash", "\"Back\\\\slash\""}, {"R&D <Co> > 1", "\"R&D <Co> > 1\""},
      {"@home", "\"@home\""},           {"?what", "\"?what\""},
  };
  // The builds share one work folder and one output path; the packager clears both, so no name can
  // be left over from the round before.
  for (const auto& [name, quoted] : names) {
    SCOPED_TRACE(name);
    error.clear();
    ASSERT_TRUE(AndroidApkPackager::buildUnsignedApk(packagerInput(name), error)) << error;
    // The same value twice, from the default and the German strings.
    EXPECT_EQ(dumpedAppNames(unsignedApk), (std::vector<std::string>{quoted, quoted}));
  }
}

TEST_F(AndroidPackagerTest, aFailingApktoolLeavesNoOlderApkAndLogsItsExitCode) {
  // Still a readable text file, so the packager's own checks pass and the unclosed element is
  // first met by the tools.
  writeFileText(templateDir / "AndroidManifest.xml", "<manifest package=\"x\"><broken");
  writeFileText(unsignedApk, "an older build");
  EXPECT_FALSE(AndroidApkPackager::buildUnsignedApk(packagerInput(), error));
  // What apktool said ends the sentence. apktool at times gives up on aapt
  // before aapt's own words reach it; when they do, they are in the reason.
  EXPECT_EQ(error.rfind("Building the APK failed: ", 0), 0u) << error;
  // A failing aapt is named in apktool's output, so its name must reach the user's sentence.
  EXPECT_NE(error.find("aapt"), std::string::npos) << error;
  // A condition on the log, as the text is there in some runs only; when it was logged, the user
  // must see it as well.
  if (logHolds("Error parsing XML: unclosed token")) {
    EXPECT_NE(error.find("Error parsing XML: unclosed token"), std::string::npos) << error;
  }
  // The older file was removed before apktool started, so it cannot pass for the result of this
  // run.
  EXPECT_FALSE(fs::exists(unsignedApk));
  EXPECT_TRUE(logHolds("AndroidApkPackager: apktool build failed (exit 1): "));
}

// Checks the command line for both ways of starting apktool. The recorder takes the place of java
// as well as of the launcher, so it receives the arguments in either form.
TEST_F(AndroidPackagerTest, apktoolRunsAsAJarOrAsDebiansLauncherWithAFrameworkFolderOfItsOwn) {
  // The packager checks that the jar exists; its content is not read, since the recorder runs
  // instead of java.
  writeFileText(home / "standin" / "apktool.jar", "jar");
  // apktool's path, then the arguments the recording stand-in receives
  // before the common ones.
  const std::vector<std::pair<std::string, std::vector<std::string>>> forms = {
      {recorder.string(), {}},
      {(home / "standin" / "apktool.jar").string(), {"arg -jar", "arg " + (home / "standin" / "apktool.jar").string()}},
  };
  for (const auto& [apktoolPath, leading] : forms) {
    SCOPED_TRACE(apktoolPath);
    // The recorder appends, so the record of the round before has to go.
    fs::remove(recorder.parent_path() / "record.txt");
    AndroidApkPackager::Input in = packagerInput();
    in.apktoolJarPath = apktoolPath;
    in.javaPath = recorder.string();
    // The recorder creates its last argument when that is missing, but here this is the framework
    // folder, which exists already. No APK appears.
    EXPECT_FALSE(AndroidApkPackager::buildUnsignedApk(in, error));
    // The stand-in exits with 0 and makes no APK.
    EXPECT_EQ(error, "Building the APK failed: apktool wrote no APK.");
    EXPECT_TRUE(logHolds("AndroidApkPackager: apktool build failed (exit 0): "));
    std::vector<std::string> arguments = recorded();
    // The six common arguments are "b", the work folder, "-o", the APK, "-p" and the framework
    // folder.
    ASSERT_EQ(arguments.size(), leading.size() + 6);
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + leading.size()), leading);
    // With the leading part gone, the positions below are the same for both forms.
    arguments.erase(arguments.begin(), arguments.begin() + leading.size());
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + 5),
              (std::vector<std::string>{"arg b", "arg " + workDir.string(), "arg -o", "arg " + unsignedApk.string(),
                                        "arg -p"}));
    // Drops the four characters of "arg " to leave the path itself.
    const fs::path framework = arguments[5].substr(4);
    EXPECT_EQ(fs::read_symlink(framework / "1.apk"), "/usr/share/android-framework-res/framework-res.apk");
  }
}

TEST_F(AndroidPackagerTest, inputsAreCheckedBeforeAnythingIsStaged) {
  // A witness: staging starts by emptying the work folder, so this file survives only if the call
  // was refused before that.
  writeFileText(workDir / "keep.txt", "kept");
  struct Case {
    std::string field;
    std::string value;
    std::string expected;
  };
  const std::string missing = (home / "nothing").string();
  // Each refused package name breaks a different rule: a quote, a single part, an empty part in
  // the middle, a digit in front, a hyphen, an empty part at the end and an underscore in front.
  const std::vector<Case> cases = {
      {"templateDir", "", "A required Android packaging input is missing ()."},
      {"templateDir", missing, "A required Android packaging input is missing (" + missing + ")."},
      {"binDatPath", missing, "A required Android packaging input is missing (" + missing + ")."},
      {"javaPath", "", "A required Android packaging input is missing ()."},
      {"apktoolJarPath", missing, "A required Android packaging input is missing (" + missing + ")."},
      {"outputApkPath", "", "Android packaging output paths are incomplete."},
      {"packageName", "", "Android packaging output paths are incomplete."},
      {"packageName", "com.example\"evil", "Invalid Android package name: com.example\"evil"},
      {"packageName", "game", "Invalid Android package name: game"},
      {"packageName", "com..game", "Invalid Android package name: com..game"},
      {"packageName", "com.1game", "Invalid Android package name: com.1game"},
      {"packageName", "com.my-game", "Invalid Android package name: com.my-game"},
      {"packageName", "com.game.", "Invalid Android package name: com.game."},
      {"packageName", "_com.game", "Invalid Android package name: _com.game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + "=" + c.value);
    // Starts from valid inputs and changes one field, so the message can only come from that
    // field.
    AndroidApkPackager::Input in = packagerInput();
    if (c.field == "templateDir") in.templateDir = c.value;
    if (c.field == "binDatPath") in.binDatPath = c.value;
    if (c.field == "javaPath") in.javaPath = c.value;
    if (c.field == "apktoolJarPath") in.apktoolJarPath = c.value;
    if (c.field == "outputApkPath") in.outputApkPath = c.value;
    if (c.field == "packageName") in.packageName = c.value;
    error.clear();
    EXPECT_FALSE(AndroidApkPackager::buildUnsignedApk(in, error));
    EXPECT_EQ(error, c.expected);
    // The one file is still there and nothing was added beside it.
    EXPECT_EQ(listing(workDir), std::vector<std::string>{"keep.txt"});
  }
}

// Covers the root, both homes, a parent of a home, a path with "..", folders holding an input, and
// relative paths. Several of them are real folders of the machine, among them the account's own
// home: the refusal is what keeps this test from emptying them.
TEST_F(AndroidPackagerTest, aWorkFolderWhoseRemovalLosesDataIsRefused) {
  writeFileText(home / "keep.txt", "kept");
  const std::vector<std::string> folders = {"/",
                                            home.path().string(),
                                            passwordDatabaseHome(),
                                            home.path().parent_path().string(),
                                            (home / "work" / ".." / "work").string(),
                                            templateDir.string(),
                                            (home / "game").string(),
                                            // The working folder's: the program's own.
                                            "work",
                                            "."};
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    AndroidApkPackager::Input in = packagerInput();
    in.workDir = folder;
    error.clear();
    EXPECT_FALSE(AndroidApkPackager::buildUnsignedApk(in, error));
    // The message gives the folder as the caller wrote it, not in its resolved form.
    EXPECT_EQ(error, "The Android work folder cannot be emptied safely (" + folder + ").");
  }
  // The files next to and below the refused folders must all have survived.
  EXPECT_EQ(readFileText(home / "keep.txt"), "kept");
  EXPECT_TRUE(fs::exists(templateDir / "AndroidManifest.xml"));
  EXPECT_TRUE(fs::exists(binDat));
}

// Checks the text scans at their edges through the staged files, without a real build. Texts of a
// megabyte would show a search that recurses for each character or slows down with the length of a
// line.
TEST_F(AndroidPackagerTest, templateTextsAreRewrittenLikeTheirPatternsWhateverTheirLength) {
  // 1 << 20 is 1048576 characters, in one line.
  const std::string longText(1 << 20, 'x');
  // Template text, then what the staged copy holds.
  struct Case {
    fs::path file;
    std::string text;
    std::string expected;
  };
  const std::string name = "com.zorvane.bobs_game";
  // Bob's Game & <Co> after both layers: the apostrophe gets a backslash and is then written as an
  // entity.
  const std::string label = "Bob\\&apos;s Game &amp; &lt;Co&gt;";
  // Some cases pin down where a match ends. In package="one package="two"> it runs to the next
  // quote, the one before two, and leaves two"> behind. An attribute or string that is not closed
  // stays as it is. A replaced version line loses its "\r", while the untouched "end" line keeps
  // it. A file without versionCode is not given a versionName.
  const std::vector<Case> cases = {
      {"AndroidManifest.xml", "<m package=\"" + longText + "\" android:label=\"" + longText + "\"/>",
       "<m package=\"" + name + "\" android:label=\"" + label + "\"/>"},
      {"AndroidManifest.xml", "<m app_package=\"a\" package=\"b\" android:label=\"open",
       "<m app_package=\"" + name + "\" package=\"" + name + "\" android:label=\"open"},
      {"AndroidManifest.xml", "<m package=\"one package=\"two\">", "<m package=\"" + name + "\"two\">"},
      {"res/values/strings.xml", "<string name=\"app_name\">" + longText + "</string>\n",
       "<string name=\"app_name\">" + label + "</string>\n"},
      {"res/values/strings.xml",
       "<string name=\"app_name\"><b>x</b></string><string name=\"app_name\">y</string>",
       "<string name=\"app_name\"><b>x</b></string><string name=\"app_name\">" + label + "</string>"},
      {"res/values/strings.xml", "<string name=\"app_name\">" + longText,
       "<string name=\"app_name\">" + longText},
      {"apktool.yml", "a:\n  versionCode: " + longText + "\n",
       "a:\n  versionCode: 42\n  versionName: '1.0 ''beta'''\n"},
      {"apktool.yml", "  versionCode: 7\r\n  versionName: '0.1'\r\nend\r\n",
       "  versionCode: 42\n  versionName: '1.0 ''beta'''\nend\r\n"},
      {"apktool.yml", "version: 2.7.0\n", "version: 2.7.0\n"},
  };
  AndroidApkPackager::Input in = packagerInput();
  // The recorder stands in for apktool, so even broken manifests get this far and the call ends
  // with the same message each time.
  in.apktoolJarPath = recorder.string();
  for (const Case& c : cases) {
    // Cut to 80 characters to keep the long texts out of the trace.
    SCOPED_TRACE(c.file.string() + ": " + c.expected.substr(0, 80));
    writeFileText(templateDir / c.file, c.text);
    EXPECT_FALSE(AndroidApkPackager::buildUnsignedApk(in, error));
    EXPECT_EQ(error, "Building the APK failed: apktool wrote no APK.");
    // The work folder is left in place after a failure, so the staged copy can still be read.
    EXPECT_EQ(readFileText(workDir / c.file), c.expected);
  }
}

// Runs the whole chain with the real tools: build, keystore, alignment, signature. The first two
// steps must come before signApk, which needs their files.
TEST_F(AndroidPackagerTest, aSignedApkVerifiesAndIsAlignedWithTheKeystorePasswordForTheKey) {
  buildUnsigned();
  makeKeystore();
  ASSERT_TRUE(AndroidSigner::signApk(signerInput(), error)) << error;
  EXPECT_EQ(error, "untouched");

  const ProgramRun verified =
      run(jdk.path("java"), {"-jar", buildTools.path("apksigner.jar"), "verify", "--verbose", signedApk.string()});
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find("Verifies"), std::string::npos) << verified.out;
  // "-c" checks the alignment without changing the file: 4 bytes for entries in general, and with
  // "-p" whole pages for shared libraries.
  EXPECT_EQ(run(buildTools.path("zipalign"), {"-c", "-p", "4", signedApk.string()}).exitCode, 0);
  EXPECT_EQ(run("/usr/bin/unzip", {"-tq", signedApk.string()}).exitCode, 0);
  EXPECT_NE(badging(signedApk).find("package: name='com.zorvane.bobs_game'"), std::string::npos);

  // No working folder was named in this input, so the aligned copy and the temporary file are
  // looked for beside the signed APK.
  EXPECT_FALSE(fs::exists(signedApk.parent_path() / "aligned.apk"));
  EXPECT_FALSE(fs::exists(signedApk.string() + ".tmp"));
  EXPECT_EQ(secretsLeft(), std::vector<std::string>{});
  EXPECT_TRUE(logHolds("AndroidSigner: signing " + signedApk.string() + " with alias release"));
  EXPECT_TRUE(logHolds("AndroidSigner: signed " + signedApk.string()));
}

// The APK and keystore are real and only the password is wrong, so the failure comes from
// apksigner, after the password file and the aligned copy have been needed.
TEST_F(AndroidPackagerTest, aWrongPasswordFailsAndLeavesNoPasswordFileNorAlignedCopy) {
  buildUnsigned();
  makeKeystore();
  AndroidSigner::Input in = signerInput("not-the-password");
  // An empty folder of its own, so that a file left behind by the signer shows in its listing.
  in.workDir = (home / "signing").string();
  fs::create_directories(in.workDir);
  // A failed signing must not cost the user the APK that was there before.
  writeFileText(signedApk, "an earlier APK");
  const std::vector<std::string> listingBeforeSigning = listing(signedApk.parent_path());
  EXPECT_FALSE(AndroidSigner::signApk(in, error));
  EXPECT_EQ(readFileText(signedApk), "an earlier APK");
  EXPECT_EQ(error.rfind("Signing the APK failed — check the keystore password and alias: ", 0), 0u) << error;
  EXPECT_NE(error.find("keystore password was incorrect"), std::string::npos) << error;
  // The reason is built from the tool's output, so it is checked that the password does not come
  // along with it; the log is checked in the same way below.
  EXPECT_EQ(error.find("not-the-password"), std::string::npos);
  EXPECT_EQ(listing(in.workDir), std::vector<std::string>{});
  // Nothing under the APK's name, nor a temporary one.
  EXPECT_EQ(listing(signedApk.parent_path()), listingBeforeSigning);
  EXPECT_EQ(secretsLeft(), std::vector<std::string>{});
  // The exit code is left open here; that it is reported is what counts.
  EXPECT_TRUE(logHolds("AndroidSigner: apksigner failed (exit "));
  EXPECT_FALSE(logHolds("not-the-password"));
}

TEST_F(AndroidPackagerTest, signingInputsAreCheckedInOrder) {
  // Neither file has valid content. The checks in the table ask for existence, so these are enough
  // to let the other fields be reached.
  writeFileText(unsignedApk, "apk");
  writeFileText(home / "keys" / "release.keystore", "keystore");
  const std::string missing = (home / "nothing").string();
  struct Case {
    std::string field;
    std::string value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"zipalignPath", "", "A required signing input is missing ()."},
      {"apksignerJarPath", missing, "A required signing input is missing (" + missing + ")."},
      {"keystorePath", missing, "A required signing input is missing (" + missing + ")."},
      {"inputApkPath", "", "A required signing input is missing ()."},
      {"keyAlias", "", "Key alias is empty."},
      {"outputApkPath", "", "Output APK path is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    AndroidSigner::Input in = signerInput();
    // Replaces the one field the case names; the others keep values that pass.
    if (c.field == "zipalignPath") in.zipalignPath = c.value;
    if (c.field == "apksignerJarPath") in.apksignerJarPath = c.value;
    if (c.field == "keystorePath") in.keystorePath = c.value;
    if (c.field == "inputApkPath") in.inputApkPath = c.value;
    if (c.field == "keyAlias") in.keyAlias = c.value;
    if (c.field == "outputApkPath") in.outputApkPath = c.value;
    error.clear();
    EXPECT_FALSE(AndroidSigner::signApk(in, error));
    EXPECT_EQ(error, c.expected);
  }
  // With each field filled in, the call gets as far as the tools. The keystore is no real one
  // either, yet the message is about aligning: zipalign runs before the keystore is used.
  AndroidSigner::Input broken = signerInput();
  EXPECT_FALSE(AndroidSigner::signApk(broken, error));
  EXPECT_EQ(error, "Aligning the APK failed: Unable to open '" + unsignedApk.string() + "' as zip archive.");
  EXPECT_TRUE(logHolds("AndroidSigner: zipalign failed (exit "));
}

// Reads the new keystore back with keytool itself and checks that the alias and the owner were
// stored as meant.
TEST_F(AndroidPackagerTest, aNewKeystoreHoldsTheAliasAndTheEscapedOwnerWithMode0600) {
  makeKeystore();
  const fs::path keystore = home / "keys" / "release.keystore";
  // The file holds a private key, so nobody but its owner may read it.
  EXPECT_EQ(modeOf(keystore), 0600u);
  EXPECT_NE(keystoreListing("secret-store", false).find("release,"), std::string::npos);
  const std::string verbose = keystoreListing("secret-store", true);
  // keytool prints the name in quotes because of the comma and the plus sign. Without escaping,
  // "B+C" would have been taken for a further part of the name.
  EXPECT_NE(verbose.find("Owner: CN=\"A, B+C\", O=Org"), std::string::npos) << verbose;
  // Nothing else may lie beside the keystore, neither a temporary copy nor a password file.
  EXPECT_EQ(listing(keystore.parent_path()), std::vector<std::string>{"release.keystore"});
  EXPECT_EQ(secretsLeft(), std::vector<std::string>{});
  EXPECT_TRUE(logHolds("KeystoreManager: generating keystore for CN=A, B+C alias=release"));
  EXPECT_TRUE(logHolds("KeystoreManager: keystore written to " + keystore.string()));
}

TEST_F(AndroidPackagerTest, thePasswordLengthIsCountedInBytes) {
  // Six bytes in three characters pass; keytool itself counts characters.
  KeystoreManager::Input in = keystoreInput("\xC3\xA4\xC3\xB6\xC3\xBC");  // äöü
  // The real keytool would refuse this password for its three characters, so the recorder takes
  // its place and only KeystoreManager's own count is tested.
  in.keytoolPath = recorder.string();
  EXPECT_TRUE(KeystoreManager::generate(in, error)) << error;
  // The recorder creates the file named after "-keystore", so there is one whose mode can be read.
  EXPECT_EQ(modeOf(in.outputPath), 0600u);
}

TEST_F(AndroidPackagerTest, aKeystoreKeytoolRefusesLeavesNoFileBehind) {
  // keytool counts characters: three of them are too few for it.
  EXPECT_FALSE(KeystoreManager::generate(keystoreInput("\xC3\xA4\xC3\xB6\xC3\xBC"), error));
  // The password has six bytes and passes KeystoreManager's own check, so the refusal is keytool's
  // and its words end the sentence.
  EXPECT_EQ(error, "Could not create the keystore — check the publisher name and try again: keytool error: "
                   "java.lang.Exception: Key password must be at least 6 characters.");
  EXPECT_TRUE(logHolds("KeystoreManager: keytool failed (exit 1): "));
  // Neither a half-made keystore nor a password file may stay behind; a leftover keystore would
  // block the next attempt, which refuses to replace one.
  EXPECT_EQ(listing(home / "keys"), std::vector<std::string>{});
  EXPECT_EQ(secretsLeft(), std::vector<std::string>{});
}

TEST_F(AndroidPackagerTest, aKeystoreFolderThatCannotBeMadeFailsWithTheKeystoreSentence) {
  // A plain file where the path needs a folder: making anything below it fails with "Not a
  // directory", whoever runs the test. Missing permissions would not stop root.
  writeFileText(home / "afile", "a file, not a folder");
  KeystoreManager::Input in = keystoreInput();
  in.outputPath = (home / "afile" / "release.keystore").string();
  EXPECT_FALSE(KeystoreManager::generate(in, error));
  EXPECT_EQ(error, "Could not create the keystore — check the publisher name and try again: cannot make a folder "
                   "beside " + in.outputPath + ": Not a directory.");
  EXPECT_TRUE(logHolds("KeystoreManager: could not make a folder beside " + in.outputPath + ": Not a directory"));
  EXPECT_EQ(readFileText(home / "afile"), "a file, not a folder");
  EXPECT_EQ(secretsLeft(), std::vector<std::string>{});
}

TEST_F(AndroidPackagerTest, anExistingKeystoreIsNeverReplaced) {
  const fs::path keystore = home / "keys" / "release.keystore";
  // Android accepts an update only when it is signed with the app's key, so overwriting a keystore
  // could end a published game's updates. Any content will do here, as the file is not opened as a
  // keystore.
  writeFileText(keystore, "the publisher's only key");
  EXPECT_FALSE(KeystoreManager::generate(keystoreInput(), error));
  EXPECT_EQ(error, "A keystore already exists at " + keystore.string() + ".");
  EXPECT_EQ(readFileText(keystore), "the publisher's only key");
  // The refusal comes without a temporary file left next to the keystore.
  EXPECT_EQ(listing(keystore.parent_path()), std::vector<std::string>{"release.keystore"});
}

TEST_F(AndroidPackagerTest, keystoreInputsAreCheckedBeforeAnyFileIsTouched) {
  struct Case {
    std::string field;
    std::string value;
    std::string expected;
  };
  // "12345" is one character short of six. The passwords with a line break show that the first
  // line alone is measured: a long second line does not help, and an empty first line counts as no
  // password.
  const std::vector<Case> cases = {
      {"keytoolPath", "", "The signing tool (keytool) is not available."},
      {"keytoolPath", (home / "nothing").string(), "The signing tool (keytool) is not available."},
      {"publisherName", "", "Publisher name is empty."},
      {"keyAlias", "", "Key alias is empty."},
      {"password", "", "Keystore password is empty."},
      {"password", "12345", "The keystore password must be at least 6 characters."},
      // keytool reads the first line: that is what is measured.
      {"password", "12345\nand a second line", "The keystore password must be at least 6 characters."},
      {"password", "\nsecond line only", "Keystore password is empty."},
      {"outputPath", "", "Output path is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + "=" + c.value);
    // Each case starts from inputs that would succeed, so the one changed field must be the cause.
    KeystoreManager::Input in = keystoreInput();
    if (c.field == "keytoolPath") in.keytoolPath = c.value;
    if (c.field == "publisherName") in.publisherName = c.value;
    if (c.field == "keyAlias") in.keyAlias = c.value;
    if (c.field == "password") in.password = c.value;
    if (c.field == "outputPath") in.outputPath = c.value;
    error.clear();
    EXPECT_FALSE(KeystoreManager::generate(in, error));
    EXPECT_EQ(error, c.expected);
    // The keystore's folder is not made either, so the checks run before the first change on disk.
    EXPECT_FALSE(fs::exists(home / "keys"));
  }
}

TEST_F(AndroidPackagerTest, keytoolGetsTheValidityAndEscapedNameButNoPassword) {
  // Validity given, then what keytool receives.
  const std::vector<std::pair<std::int32_t, std::string>> validities = {{0, "18250"}, {-5, "18250"}, {365, "365"}};
  // Zero and negative values fall back to 18250 days, which is 50 times 365; a positive value is
  // passed on as it is.
  for (const auto& [days, expected] : validities) {
    SCOPED_TRACE(days);
    // A keystore from the round before would be refused as existing, and the recorder would add to
    // its old record.
    fs::remove_all(home / "keys");
    fs::remove(recorder.parent_path() / "record.txt");
    KeystoreManager::Input in = keystoreInput();
    in.keytoolPath = recorder.string();
    // Holds the characters that have a meaning in a distinguished name, then "&" and "'", which
    // have none and must stay without a backslash.
    in.publisherName = "Q\"+,;<=>\\&'";
    in.organization = "";
    in.validityDays = days;
    ASSERT_TRUE(KeystoreManager::generate(in, error)) << error;
    const std::vector<std::string> arguments = recorded();
    // Gives the line recorded right after an option, which is that option's value.
    const auto at = [&](const std::string& option) {
      const auto found = std::find(arguments.begin(), arguments.end(), "arg " + option);
      return found + 1 < arguments.end() ? found[1] : std::string();
    };
    EXPECT_EQ(at("-validity"), "arg " + expected);
    // With an empty organisation the name consists of the CN part alone, without an empty "O=".
    EXPECT_EQ(at("-dname"), "arg CN=Q\\\"\\+\\,\\;\\<\\=\\>\\\\&'");
    EXPECT_EQ(at("-storetype"), "arg PKCS12");
    EXPECT_EQ(at("-keysize"), "arg 2048");
    EXPECT_EQ(modeOf(in.outputPath), 0600u);
  }
}

// Sends both the keystore and the signing step through the recorder, which sees what other users
// could see in the process list, and which notes the mode of the password files while they exist.
TEST_F(AndroidPackagerTest, noPasswordReachesAnArgumentOrALogLineAndPasswordFilesAreMode0600) {
  // Both passwords contain "-pw-", so one search finds either of them in an argument or a log
  // line.
  KeystoreManager::Input keys = keystoreInput("store-pw-Kx9");
  keys.keytoolPath = recorder.string();
  ASSERT_TRUE(KeystoreManager::generate(keys, error)) << error;

  writeFileText(unsignedApk, "apk");
  AndroidSigner::Input in = signerInput("store-pw-Kx9");
  in.keyPassword = "key-pw-Qz7";
  // The recorder plays two tools: as zipalign it creates its missing last argument, the aligned
  // APK, and as java it creates the file after "--out", the signed one. Both steps then find their
  // results.
  in.zipalignPath = recorder.string();
  in.javaPath = recorder.string();
  in.workDir = (home / "signing").string();
  fs::create_directories(in.workDir);
  ASSERT_TRUE(AndroidSigner::signApk(in, error)) << error;

  const std::vector<std::string> lines = recorded();
  std::vector<std::string> modes;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("-pw-"), std::string::npos) << line;
    // Shortens "mode 600 /some/folder/name" to "mode 600 name": the search from position 5 finds
    // the space behind the mode, and the path's last component is the file name.
    if (line.rfind("mode ", 0) == 0) modes.push_back(line.substr(0, line.find(' ', 5)) + " " + fs::path(line).filename().string());
  }
  // The keystore's password file appears twice because keytool is given it for two options; the
  // signer has one file for the store's and one for the key's password.
  EXPECT_EQ(modes, (std::vector<std::string>{"mode 600 .release.keystore.kspass", "mode 600 .release.keystore.kspass",
                                             "mode 600 .apk_store_pass", "mode 600 .apk_key_pass"}));
  EXPECT_FALSE(logHolds("-pw-"));
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "arg --ks-key-alias") != lines.end());
  // No "<apk>.idsig" beside the APK.
  const auto v4 = std::find(lines.begin(), lines.end(), "arg --v4-signing-enabled");
  // Makes sure that a line follows the option before it is read.
  ASSERT_TRUE(v4 != lines.end() && v4 + 1 != lines.end());
  EXPECT_EQ(v4[1], "arg false");
  // The modes above prove that the password files existed during the calls; now they must be gone.
  EXPECT_EQ(secretsLeft(), std::vector<std::string>{});
  EXPECT_EQ(listing(in.workDir), std::vector<std::string>{});
}
