// The installer builder's filling of the script template and its failures,
// with stand-ins for makensis where the real one is not the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "testing/TempDir.h"
#include "utils/packagers/NsisBuilder.h"

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

std::string nsisFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void putNsisFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class NsisBuilderTest : public ::testing::Test {
 protected:
  Testing::TempDir folder;
  fs::path work = folder / "work";
  fs::path installer = folder / "out" / "Game Setup.exe";
  std::string error = "untouched";

  NsisBuilder::Input input(const std::string& templateText) {
    putNsisFile(folder / "template.nsi", templateText);
    NsisBuilder::Input in;
    in.templatePath = (folder / "template.nsi").string();
    in.makensisPath = "/bin/true";  // writes no installer
    in.workDir = work.string();
    in.gameDir = (folder / "game").string();
    in.appName = "Game";
    in.cleanName = "Game";
    in.version = "1.0";
    in.exeName = "Game.exe";
    in.iconPath = (folder / "game" / "app.ico").string();
    in.outputPath = installer.string();
    return in;
  }

  // The script the builder wrote for `in`.
  std::string filled(const NsisBuilder::Input& in) {
    std::string ignored;
    NsisBuilder::build(in, ignored);
    return nsisFileText(work / (in.cleanName + ".nsi"));
  }
};

}  // namespace

TEST_F(NsisBuilderTest, theVersionQuadTakesFourNumbersOfTheVersionText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1.2", "1.2.0.0"},       {"1.2.3.4.5", "1.2.3.4"}, {"2.0-beta", "2.0.0.0"},
      {"1.2b.3", "1.2.3.0"},    {"1.x.3", "1.0.3.0"},     {"1..3", "1.0.3.0"},
      {"1.2.", "1.2.0.0"},      {"007.08", "7.8.0.0"},    {"70000", "65535.0.0.0"},
      {"1.99999999999999999999999", "1.65535.0.0"},        {"0", "0.0.0.0"},
      {"v1.2", "1.0.0.0"},      {".5", "1.0.0.0"},        {" 1.2", "1.0.0.0"},
      {"", "1.0.0.0"},
  };
  for (const auto& [version, quad] : cases) {
    NsisBuilder::Input in = input("[@VERSION_QUAD@]");
    in.version = version;
    EXPECT_EQ(filled(in), "[" + quad + "]") << "'" << version << "'";
  }
}

// makensis expands "${...}" and "$%...%" even after "$$": every "$" is
// written as the character code "${U+24}", which it expands no further,
// doubled where the installer reads the string when it runs.
TEST_F(NsisBuilderTest, shownValuesLoseControlCharactersAndKeepBackslashes) {
  NsisBuilder::Input in = input("@APP_NAME@|@EXE_NAME@|@VERSION@|@GAME_DIR@|@ICON_PATH@|@CLEAN_NAME@");
  in.appName = "a$b\"c\\d\te\nf\x7f\xC3\xA9";
  in.exeName = "G\"ame$.exe";
  in.version = "2.0\r\n-beta";
  in.gameDir = "C:\\Games\\$x\"y";
  in.iconPath = "/home/u/\xC3\xA9/app.ico";
  in.cleanName = "My_Game";
  EXPECT_EQ(filled(in),
            "a$${U+24}b$\\\"c\\def\x7f\xC3\xA9|G$\\\"ame$${U+24}.exe|2.0-beta|C:\\Games\\${U+24}x$\\\"y|"
            "/home/u/\xC3\xA9/app.ico|My_Game");
  // The version resource is written as it stands: its "$" stays single.
  in = input("@APP_NAME_VERSIONINFO@|@VERSION_VERSIONINFO@");
  in.appName = "a$b\"c\\d\te";
  in.version = "2$\"";
  EXPECT_EQ(filled(in), "a${U+24}b$\\\"c\\de|2${U+24}$\\\"");
}

TEST_F(NsisBuilderTest, placeholdersAreFilledInTheirOrderEverywhere) {
  NsisBuilder::Input in = input("@APP_NAME@ @APP_NAME@ [@VERSION@] @DESKTOP_SHORTCUT@ @UNKNOWN@");
  // A later placeholder inside a value is filled; an earlier one stays.
  in.appName = "x @VERSION@ @APP_NAME@";
  in.version = "3";
  EXPECT_EQ(filled(in), "x 3 @APP_NAME@ x 3 @APP_NAME@ [3] 0 @UNKNOWN@");
  in.desktopShortcut = true;
  EXPECT_EQ(filled(in), "x 3 @APP_NAME@ x 3 @APP_NAME@ [3] 1 @UNKNOWN@");
}

namespace {

// A makensis stand-in: a shell script run as makensis is, whose OUT_FILE is
// its first argument after "-DOUT_FILE=".
std::string nsisStandIn(const fs::path& folder, const std::string& body) {
  const fs::path program = folder / "makensis";
  putNsisFile(program, "#!/bin/sh\nout=\"${1#-DOUT_FILE=}\"\n" + body);
  fs::permissions(program, fs::perms::owner_all);
  return program.string();
}

std::vector<std::string> installerFolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// However makensis ends without a whole installer (no file, a failure, a
// run stopped half way), the sentence says why in makensis's own last
// words, nothing stands under the installer's name or a temporary one,
// and an earlier installer stays as it was.
TEST_F(NsisBuilderTest, aMakensisRunWithoutAWholeInstallerSaysWhyAndLeavesTheOlderInstaller) {
  const std::string writesHalf = "printf 'MZ half' > \"$out\"\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/bin/true", "Installer build failed (makensis exit 0): it wrote no installer."},
      {"/bin/false", "Installer build failed (makensis exit 1)."},
      {"/nonexistent/makensis", "Failed to launch makensis at /nonexistent/makensis"},
      {nsisStandIn(folder / "full", writesHalf +
                                    "printf 'Output: \"%s\"\\nError: can'\\''t write 155648 bytes to output\\n' \"$out\"\n"
                                    "echo 'Error - aborting creation process' >&2\necho >&2\nexit 1\n"),
       "Installer build failed (makensis exit 1): Output: \"" + installer.string() +
           ".tmp\"; Error: can't write 155648 bytes to output; Error - aborting creation process."},
      // Killed half way, as a stop of the editor's export would.
      {nsisStandIn(folder / "killed", writesHalf + "echo 'Processing script file'\nkill -9 $$\n"),
       "Installer build failed (makensis exit 137): Processing script file."},
  };
  for (const auto& [program, sentence] : cases) {
    putNsisFile(installer, "older installer");
    NsisBuilder::Input in = input("OutFile \"${OUT_FILE}\"\n");
    in.makensisPath = program;
    EXPECT_FALSE(NsisBuilder::build(in, error));
    EXPECT_EQ(error, sentence);
    EXPECT_EQ(nsisFileText(installer), "older installer") << program;
    EXPECT_EQ(installerFolderNames(installer.parent_path()), std::vector<std::string>{"Game Setup.exe"}) << program;
    EXPECT_EQ(nsisFileText(work / "Game.nsi"), "OutFile \"${OUT_FILE}\"\n") << "the script stays";
  }
}

// The installer takes its name only once makensis is done and the
// finishing step (the export's signing) has run on it under the temporary
// name; a temporary a killed run left is gone.
TEST_F(NsisBuilderTest, aWholeInstallerTakesItsNameAfterItsFinishingStep) {
  putNsisFile(installer, "older installer");
  putNsisFile(installer.string() + ".tmp.tmp", "a killed signing's copy");
  NsisBuilder::Input in = input("OutFile \"${OUT_FILE}\"\n");
  in.makensisPath = nsisStandIn(folder / "good", "printf 'MZ whole' > \"$out\"\n");
  std::string finishedAt;
  in.finishInstaller = [&](const std::string& built, std::string&) {
    finishedAt = built;
    EXPECT_EQ(nsisFileText(installer), "older installer");
    putNsisFile(built, "MZ whole, signed");
    return true;
  };
  ASSERT_TRUE(NsisBuilder::build(in, error)) << error;
  EXPECT_EQ(finishedAt, installer.string() + ".tmp");
  EXPECT_EQ(nsisFileText(installer), "MZ whole, signed");
  EXPECT_EQ(installerFolderNames(installer.parent_path()), std::vector<std::string>{"Game Setup.exe"});

  // A finishing step that fails fails the build with its sentence.
  putNsisFile(installer, "older installer");
  in.finishInstaller = [](const std::string&, std::string& why) {
    why = "Signing failed.";
    return false;
  };
  EXPECT_FALSE(NsisBuilder::build(in, error));
  EXPECT_EQ(error, "Signing failed.");
  EXPECT_EQ(nsisFileText(installer), "older installer");
  EXPECT_EQ(installerFolderNames(installer.parent_path()), std::vector<std::string>{"Game Setup.exe"});
}

// A whole installer that cannot take its name (a folder stands there) says
// why, and leaves no temporary behind.
TEST_F(NsisBuilderTest, anInstallerThatCannotTakeItsNameSaysWhy) {
  putNsisFile(installer / "held", "a folder where the installer goes");
  NsisBuilder::Input in = input("OutFile \"${OUT_FILE}\"\n");
  in.makensisPath = nsisStandIn(folder / "good", "printf 'MZ whole' > \"$out\"\n");
  EXPECT_FALSE(NsisBuilder::build(in, error));
  EXPECT_EQ(error, "Failed to put the installer in place: cannot rename " + installer.string() + ".tmp to " +
                       installer.string() + ": Is a directory.");
  EXPECT_EQ(installerFolderNames(installer.parent_path()), std::vector<std::string>{"Game Setup.exe"});
  EXPECT_TRUE(fs::is_directory(installer));
}

TEST_F(NsisBuilderTest, failuresBeforeTheScriptKeepTheOlderInstaller) {
  putNsisFile(installer, "older installer");
  NsisBuilder::Input in = input("x");
  in.templatePath = (folder / "missing.nsi").string();
  EXPECT_FALSE(NsisBuilder::build(in, error));
  EXPECT_EQ(error, "NSIS installer template not found at " + in.templatePath);

  in = input("x");
  putNsisFile(work, "a file where the work folder should be");
  EXPECT_FALSE(NsisBuilder::build(in, error));
  EXPECT_EQ(error, "Failed to write the installer script to " + work.string() + "/Game.nsi");
  EXPECT_EQ(nsisFileText(installer), "older installer");
}

TEST_F(NsisBuilderTest, aScriptNameThatIsNotOnePlainFileNameIsRefused) {
  for (const std::string name : {"", ".", "..", "a/b", "../Game", "/tmp/Game", "a\\b", "a:b"}) {
    NsisBuilder::Input in = input("x");
    in.cleanName = name;
    EXPECT_FALSE(NsisBuilder::build(in, error)) << name;
    EXPECT_EQ(error, "Game name is not a valid file name.") << name;
  }
  EXPECT_FALSE(fs::exists(work));
  EXPECT_FALSE(fs::exists(folder / "Game.nsi"));
}

// A path ending the script's line would let the next line be a command that
// makensis runs while it compiles.
TEST_F(NsisBuilderTest, aPathHoldingAControlCharacterIsRefusedBeforeAnyScriptIsWritten) {
  const fs::path sentinel = folder / "sentinel";
  // Single quotes: escaping takes care of double ones.
  const std::string attack = "\n!system '/usr/bin/touch " + sentinel.string() + "'\n";
  const std::vector<std::pair<std::string, std::string NsisBuilder::Input::*>> fields = {
      {"gameDir", &NsisBuilder::Input::gameDir},
      {"iconPath", &NsisBuilder::Input::iconPath},
      {"outputPath", &NsisBuilder::Input::outputPath},
      {"cleanName", &NsisBuilder::Input::cleanName},
  };
  for (const auto& [name, field] : fields) {
    for (const std::string& tail : {attack, std::string("\r"), std::string("\t"), std::string(1, '\x1f')}) {
      // Values in a comment: a line break there starts a line of its own.
      NsisBuilder::Input in = input("; @GAME_DIR@ @ICON_PATH@ @CLEAN_NAME@\nName \"@APP_NAME@\"\n"
                                    "OutFile \"${OUT_FILE}\"\nSection\nSectionEnd\n");
      in.makensisPath = "/usr/bin/makensis";
      in.*field += tail;
      EXPECT_FALSE(NsisBuilder::build(in, error)) << name;
      EXPECT_EQ(error, "A path for the installer holds a control character.") << name;
    }
  }
  EXPECT_FALSE(fs::exists(work));
  EXPECT_FALSE(fs::exists(sentinel));
}
