/*
 * Runs DesktopFileDialogs against fake dialog programs and checks the argument list the program
 * got, the path returned and the sentences passed to the unavailable handler. The fixture points
 * PATH at a temporary folder, so a test decides which programs exist by installing them there.
 * Environment variables tell the fake where to record its arguments, what to choose and which
 * status to exit with. They must be set before the dialog call, because a child process gets its
 * environment when it starts.
 */
#include "utils/desktop/DesktopFileDialogs.h"

#include "testing/DialogProgramStandIn.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Stand-ins for zenity and kdialog on a private PATH (DialogProgramStandIn).
class DesktopFileDialogsTest : public ::testing::Test {
 protected:
  TempDir bin;
  TempDir work;
  // Replaces the whole PATH, so a zenity or kdialog installed on the machine is not found. bin
  // must be declared earlier, because this initializer reads its path.
  ScopedEnv path{"PATH", bin.path().string()};
  ScopedEnv argsEnv{"ZRV_FAKE_ARGS", (work / "args").string()};
  ScopedEnv choiceEnv{"ZRV_FAKE_CHOICE", "/home/user/pick.png"};
  ScopedEnv exitEnv{"ZRV_FAKE_EXIT", "0"};
  // What the user was told, one sentence a failure.
  std::vector<std::string> said;
  DesktopFileDialogs dialogs{[this](const std::string& sentence) { said.push_back(sentence); }};

  void installFake(const std::string& program) { installDialogStandIn(bin.path(), program); }

  std::vector<std::string> arguments() const { return dialogStandInArguments(work / "args"); }
};

}  // namespace

TEST_F(DesktopFileDialogsTest, zenityGetsEachValueAsOneArgument) {
  installFake("zenity");
  installFake("kdialog");
  EXPECT_EQ(dialogs.openFile("Select Image", "", {"*.png", "*.jpg"}, "Image files"), "/home/user/pick.png");
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--file-selection", "--title=Select Image",
                                                   "--file-filter=Image files | *.[pP][nN][gG] *.[jJ][pP][gG]"}));

  // The title holds command substitutions, quotes and a pipe, and must arrive as one unchanged
  // argument. With no patterns there is no --file-filter, so its "|" is not replaced by "/" as one
  // in a filter name would be.
  const std::string hostile = "$(touch " + (work / "pwned").string() + "); `id` \"x\" | y";
  EXPECT_TRUE(dialogs.saveFile(hostile, "/home/user/my game.zip", {}, "").has_value());
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--file-selection", "--title=" + hostile, "--save",
                                                   "--confirm-overwrite", "--filename=/home/user/my game.zip"}));
  EXPECT_FALSE(fs::exists(work / "pwned"));

  // Without a description the patterns name the filter as written; only the part after " | " gets
  // the brackets.
  dialogs.openFile("Pick", "", {"*.wav"}, "");
  EXPECT_EQ(arguments().back(), "--file-filter=*.wav | *.[wW][aA][vV]");
}

// GTK matches filter patterns case-sensitively: every "*.ext" reaches
// zenity in both cases of each letter, for the open and the save dialog,
// and the filter keeps its readable name.
TEST_F(DesktopFileDialogsTest, zenityFiltersTakeEveryExtensionInAnyLetterCase) {
  installFake("zenity");
  // Each pair is a pattern and what zenity must receive. Only ASCII letters are bracketed, so in
  // "*.md5mesh" the 5 passes through, as does the second dot of "*.tar.gz". "*." has nothing after
  // its prefix, and "*.tar.*" has a further wildcard, so both come back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"*.obj", "*.[oO][bB][jJ]"},
      {"*.GLB", "*.[gG][lL][bB]"},
      {"*.Png", "*.[pP][nN][gG]"},
      {"*.md5mesh", "*.[mM][dD]5[mM][eE][sS][hH]"},
      {"*.3ds", "*.3[dD][sS]"},
      {"*.tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"*.m2ts", "*.[mM]2[tT][sS]"},
      // Not "*.ext": the caller's own pattern, as written.
      {"*", "*"},
      {"*.", "*."},
      {"Makefile", "Makefile"},
      {"scene*.xml", "scene*.xml"},
      {"*.[oO]bj", "*.[oO]bj"},
      {"*.tar.*", "*.tar.*"},
      {"*.m?d", "*.m?d"},
  };
  std::vector<std::string> patterns;
  std::string written;
  std::string matched;
  // All patterns go into one filter, joined by single spaces, so one dialog call checks the whole
  // table.
  for (const auto& [pattern, expected] : cases) {
    patterns.push_back(pattern);
    written += (written.empty() ? "" : " ") + pattern;
    matched += (matched.empty() ? "" : " ") + expected;
  }
  dialogs.openFile("Pick", "", patterns, "3D Model files");
  EXPECT_EQ(arguments().back(), "--file-filter=3D Model files | " + matched);
  dialogs.saveFile("Save", "/home/user/a.zrv", patterns, "");
  EXPECT_EQ(arguments().back(), "--file-filter=" + written + " | " + matched);
}

TEST_F(DesktopFileDialogsTest, kdialogIsUsedWhenZenityIsMissing) {
  installFake("kdialog");
  EXPECT_EQ(dialogs.openFile("Select Sound", "", {"*.wav", "*.ogg"}, "Sound files"), "/home/user/pick.png");
  // Qt and KDE match name filters in any case: the patterns stay as written.
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--title", "Select Sound", "--getopenfilename", ".",
                                                   "Sound files (*.wav *.ogg)"}));
  // An empty default path became "." above; a given one is passed as it is. Without patterns the
  // filter argument is left out, which leaves four arguments instead of five.
  dialogs.saveFile("Save", "/home/user/a.zrv", {}, "");
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--title", "Save", "--getsavefilename", "/home/user/a.zrv"}));
}

TEST_F(DesktopFileDialogsTest, cancelAndFailureGiveNoPathAndOnlyAFailureIsSaid) {
  HeadlessOgre ogre;
  installFake("zenity");
  struct Case {
    std::string exitCode;
    std::string choice;
    // What the user is told; "" for nothing.
    std::string said;
  };
  const std::string failed = "No file can be chosen: the file dialog program zenity failed (exit status ";
  // Status 1 is a cancel even when a path was printed, and status 5 discards the printed "/x".
  // Status 0 with nothing printed also gives no path, but counts as no failure, so nothing is
  // said.
  for (const Case& c : std::vector<Case>{{"1", "", ""},
                                         {"1", "/home/user/pick.png", ""},
                                         {"5", "/x", failed + "5)."},
                                         {"255", "", failed + "255)."},
                                         {"0", "", ""}}) {
    // The handler appends to the fixture's list, so sentences of the previous case must go first.
    said.clear();
    ScopedEnv exitCodeEnv("ZRV_FAKE_EXIT", c.exitCode);
    ScopedEnv choiceValue("ZRV_FAKE_CHOICE", c.choice);
    EXPECT_EQ(dialogs.openFile("Pick", "", {}, ""), std::nullopt) << c.exitCode << " " << c.choice;
    EXPECT_EQ(said, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said}) << c.exitCode;
  }
  // The log names the program by its full path, while the sentence for the user gives only its
  // file name.
  EXPECT_TRUE(ogre.log().contains("Error in FileDialogUtils::showDialog: " + (bin / "zenity").string() +
                                  ": ended with exit status 255"));
}

TEST_F(DesktopFileDialogsTest, missingProgramsAreSaidByNameAndCountAsCancelled) {
  HeadlessOgre ogre;
  // Nothing was installed, so both lookups fail. The notice is repeated for each call, hence two
  // equal sentences below.
  EXPECT_EQ(dialogs.openFile("Select Image", "", {"*.png"}, "Image files"), std::nullopt);
  EXPECT_EQ(dialogs.saveFile("Save", "", {}, ""), std::nullopt);
  EXPECT_TRUE(ogre.log().contains(
      "Error in FileDialogUtils::showDialog: no file dialog can be shown: neither zenity nor kdialog is installed"));
  const std::string missing =
      "No file can be chosen: the file dialog program zenity is not installed (kdialog would also do). Install "
      "zenity, for example with \"sudo apt install zenity\", then try again.";
  EXPECT_EQ(said, (std::vector<std::string>{missing, missing}));
}

TEST_F(DesktopFileDialogsTest, aProgramThatCannotBeStartedIsSaidWithItsPath) {
  HeadlessOgre ogre;
  const fs::path program = bin / "zenity";
  // Executable, but no program the system can start.
  std::ofstream(program) << "\x7f" "ELF not really";
  // The expected sentence is the one for a failed start, not for a missing program, so the search
  // has to accept this file first.
  fs::permissions(program, fs::perms::owner_all);
  EXPECT_EQ(dialogs.openFile("Select Sound", "", {"*.wav"}, "Sound files"), std::nullopt);
  EXPECT_EQ(said, (std::vector<std::string>{"No file can be chosen: the file dialog program zenity (" +
                                            program.string() + ") could not be started."}));
}
