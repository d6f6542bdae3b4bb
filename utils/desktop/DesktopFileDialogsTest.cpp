#include "utils/desktop/DesktopFileDialogs.h"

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

// Stand-ins for zenity and kdialog on a private PATH: they write their
// arguments, one a line, to $ZRV_FAKE_ARGS, print $ZRV_FAKE_CHOICE and exit
// with $ZRV_FAKE_EXIT.
class DesktopFileDialogsTest : public ::testing::Test {
 protected:
  TempDir bin;
  TempDir work;
  ScopedEnv path{"PATH", bin.path().string()};
  ScopedEnv argsEnv{"ZRV_FAKE_ARGS", (work / "args").string()};
  ScopedEnv choiceEnv{"ZRV_FAKE_CHOICE", "/home/user/pick.png"};
  ScopedEnv exitEnv{"ZRV_FAKE_EXIT", "0"};
  DesktopFileDialogs dialogs;

  void installFake(const std::string& program) {
    const fs::path script = bin / program;
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ZRV_FAKE_ARGS\"\n"
                             "printf '%s\\n' \"$ZRV_FAKE_CHOICE\"\n"
                             "exit \"$ZRV_FAKE_EXIT\"\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  std::vector<std::string> arguments() const {
    std::ifstream file(work / "args");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
};

}  // namespace

TEST_F(DesktopFileDialogsTest, zenityGetsEachValueAsOneArgument) {
  installFake("zenity");
  installFake("kdialog");
  EXPECT_EQ(dialogs.openFile("Select Image", "", {"*.png", "*.jpg"}, "Image files"), "/home/user/pick.png");
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--file-selection", "--title=Select Image",
                                                   "--file-filter=Image files | *.png *.jpg"}));

  const std::string hostile = "$(touch " + (work / "pwned").string() + "); `id` \"x\" | y";
  EXPECT_TRUE(dialogs.saveFile(hostile, "/home/user/my game.zip", {}, "").has_value());
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--file-selection", "--title=" + hostile, "--save",
                                                   "--confirm-overwrite", "--filename=/home/user/my game.zip"}));
  EXPECT_FALSE(fs::exists(work / "pwned"));

  dialogs.openFile("Pick", "", {"*.wav"}, "");
  EXPECT_EQ(arguments().back(), "--file-filter=*.wav");
}

TEST_F(DesktopFileDialogsTest, kdialogIsUsedWhenZenityIsMissing) {
  installFake("kdialog");
  EXPECT_EQ(dialogs.openFile("Select Sound", "", {"*.wav", "*.ogg"}, "Sound files"), "/home/user/pick.png");
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--title", "Select Sound", "--getopenfilename", ".",
                                                   "Sound files (*.wav *.ogg)"}));
  dialogs.saveFile("Save", "/home/user/a.zrv", {}, "");
  EXPECT_EQ(arguments(), (std::vector<std::string>{"--title", "Save", "--getsavefilename", "/home/user/a.zrv"}));
}

TEST_F(DesktopFileDialogsTest, cancelAndFailureGiveNoPath) {
  installFake("zenity");
  for (const auto& [exitCode, choice] : std::vector<std::pair<std::string, std::string>>{
           {"1", ""}, {"1", "/home/user/pick.png"}, {"5", "/x"}, {"0", ""}}) {
    ScopedEnv exitCodeEnv("ZRV_FAKE_EXIT", exitCode);
    ScopedEnv choiceValue("ZRV_FAKE_CHOICE", choice);
    EXPECT_EQ(dialogs.openFile("Pick", "", {}, ""), std::nullopt) << exitCode << " " << choice;
  }
}

TEST_F(DesktopFileDialogsTest, missingProgramsAreReportedAndCountAsCancelled) {
  HeadlessOgre ogre;
  EXPECT_EQ(dialogs.openFile("Select Image", "", {"*.png"}, "Image files"), std::nullopt);
  EXPECT_EQ(dialogs.saveFile("Save", "", {}, ""), std::nullopt);
  EXPECT_TRUE(ogre.log().contains(
      "Error in FileDialogUtils::showDialog: no file dialog can be shown: neither zenity nor kdialog is installed"));
}
