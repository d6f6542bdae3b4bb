// The Web and Windows ZIP exports, with template folders built here and a
// player made by the PE fixture. Archives are read with unzip and the
// executables with wrestool and icotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "testing/FileText.h"
#include "testing/LogRecorder.h"
#include "testing/PeFixture.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/packagers/WebZipPackager.h"
#include "utils/packagers/WindowsZipPackager.h"
#include "utils/storage/ImageResampler.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> archiveNames(const fs::path& archive) {
  std::vector<std::string> names = unzipListing(archive);
  EXPECT_FALSE(names.empty()) << archive;
  std::sort(names.begin(), names.end());
  return names;
}

bool archiveHolds(const fs::path& archive, const std::string& name) {
  const std::vector<std::string> names = archiveNames(archive);
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::uint8_t> greenPicture() {
  std::vector<std::uint8_t> rgba(32 * 32 * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = rgba[i + 3] = 255;
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(ImageResampler::encodePng(rgba, 32, 32, png));
  return png;
}

// A player with icon slots large enough for the frames of a plain picture.
std::string playerExe() {
  PeFixture fixture;
  fixture.icons = {{1, 20000, 0xA1}, {2, 6000, 0xA2}};
  fixture.groups = {{1}};
  const std::vector<std::uint8_t> bytes = fixture.build().bytes;
  return std::string(bytes.begin(), bytes.end());
}

class ZipPackagerTest : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
  TestLogManager log;
  fs::path product = home / "Documents" / "Zorvane3D";
  fs::path templateDir = home / "template";
  fs::path binDat = home / "work" / "bin.dat";
  fs::path assets = home / "media";
  fs::path output = home / "out" / "Game.zip";
  std::string error = "stale";

  void SetUp() override {
    writeFileText(binDat, "game bytes");
    writeFileText(assets / "textures" / "wall.png", "png");
  }

  std::vector<std::string> linesFrom(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : log.recorder().lines()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  WebPackageInput webInput(const std::string& name = "Game") const {
    return {templateDir.string(), binDat.string(), "{}", assets.string(), name, output.string()};
  }
  WindowsPackageInput windowsInput(const std::string& name = "Game") const {
    WindowsPackageInput in;
    in.templateDir = templateDir.string();
    in.binDatPath = binDat.string();
    in.appJson = "{}";
    in.assetsDir = assets.string();
    in.gameName = name;
    in.outputZipPath = output.string();
    in.iconImage = greenPicture();
    return in;
  }

  // The archived executable, taken out with unzip -p, read by wrestool and
  // icotool: the frame widths of its icon group.
  std::string archivedIconListing(const std::string& exeName) const {
    const ProgramRun copy = runProgram("/usr/bin/unzip", {"-p", output.string(), exeName}, home.path());
    EXPECT_EQ(copy.exitCode, 0) << copy.err;
    writeFileText(home / "check" / "archived.exe", copy.out);
    const ProgramRun group =
        runProgram("/usr/bin/wrestool", {"-x", "-t14", "-o", "group.ico", "archived.exe"}, home / "check");
    EXPECT_EQ(group.exitCode, 0) << group.err;
    return runProgram("/usr/bin/icotool", {"-l", "group.ico"}, home / "check").out;
  }
};

}  // namespace

TEST_F(ZipPackagerTest, theWebPageIsServedAsIndexHtmlBesideTheGameAndItsAssets) {
  writeFileText(templateDir / "ZrvExportedPlayer.html", "the player page");
  writeFileText(templateDir / "index.html", "template index");
  writeFileText(templateDir / "player.wasm", "wasm");
  ASSERT_TRUE(WebZipPackager::package(webInput(), error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(archiveNames(output),
            (std::vector<std::string>{"app.json", "bin.dat", "index.html", "player.wasm", "textures/wall.png"}));
  EXPECT_EQ(runProgram("/usr/bin/unzip", {"-p", output.string(), "index.html"}, home.path()).out, "the player page");
  EXPECT_EQ(runProgram("/usr/bin/unzip", {"-tq", output.string()}, home.path()).exitCode, 0);
  EXPECT_EQ(linesFrom("WebZipPackager: "),
            std::vector<std::string>{"WebZipPackager: packaged 'Game' -> " + output.string()});
  EXPECT_TRUE(fs::exists(product / "exports_web" / "Game" / "index.html"));
}

TEST_F(ZipPackagerTest, aWebTemplateWithoutThePageNeedsNoRename) {
  writeFileText(templateDir / "player.js", "js");
  ASSERT_TRUE(WebZipPackager::package(webInput(), error)) << error;
  EXPECT_FALSE(archiveHolds(output, "index.html"));
  EXPECT_EQ(linesFrom("WebZipPackager: ").size(), 1u);
  EXPECT_TRUE(linesFrom("ExportStaging: ").empty());
}

TEST_F(ZipPackagerTest, aSecondWebExportOfTheSameNameLeavesOutTheFirstsExtraFiles) {
  writeFileText(templateDir / "ZrvExportedPlayer.html", "page");
  ASSERT_TRUE(WebZipPackager::package(webInput(), error)) << error;
  EXPECT_TRUE(archiveHolds(output, "textures/wall.png"));
  fs::remove_all(assets);
  ASSERT_TRUE(WebZipPackager::package(webInput(), error)) << error;
  EXPECT_EQ(archiveNames(output), (std::vector<std::string>{"app.json", "bin.dat", "index.html"}));
}

TEST_F(ZipPackagerTest, inputChecksComeInOrderForBothPackagers) {
  writeFileText(templateDir / "ZrvExportedPlayer.html", "page");
  struct Case {
    std::string templateDir, binDat, name, output, sentence;
  };
  const std::string t = templateDir.string(), b = binDat.string(), o = output.string();
  const std::vector<Case> cases = {
      {"", "", "", "", "Export template not found. Please make sure the template was downloaded."},
      {(home / "none").string(), b, "Game", o, "Export template not found. Please make sure the template was downloaded."},
      {t, "", "Game", o, "Compiled game data (bin.dat) not found."},
      {t, (home / "none").string(), "Game", o, "Compiled game data (bin.dat) not found."},
      {t, b, "", "", "Game name is empty."},
      {t, b, "Game", "", "Output zip path is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence + " " + c.templateDir + " " + c.binDat);
    WebPackageInput web{c.templateDir, c.binDat, "{}", "", c.name, c.output};
    EXPECT_FALSE(WebZipPackager::package(web, error));
    EXPECT_EQ(error, c.sentence);
    WindowsPackageInput win = windowsInput(c.name);
    win.templateDir = c.templateDir;
    win.binDatPath = c.binDat;
    win.outputZipPath = c.output;
    EXPECT_FALSE(WindowsZipPackager::package(win, error));
    EXPECT_EQ(error, c.sentence);
  }
  EXPECT_FALSE(fs::exists(product / "exports_web"));
  EXPECT_FALSE(fs::exists(product / "exports_win"));
  EXPECT_TRUE(linesFrom("WebZipPackager: ").empty());
  EXPECT_TRUE(linesFrom("WindowsZipPackager: ").empty());
}

TEST_F(ZipPackagerTest, aGameNameThatIsNotOnePlainFileNameIsRefusedBeforeAnythingIsTouched) {
  writeFileText(templateDir / "ZrvExportedPlayer.html", "page");
  writeFileText(templateDir / "ZrvExportedPlayer.exe", playerExe());
  const fs::path sentinel = product / "Projects" / "p1" / "game.xml";
  writeFileText(sentinel, "my project");
  writeFileText(product / "exports_web" / "Other" / "bin.dat", "other game");
  writeFileText(product / "exports_win" / "Other" / "bin.dat", "other game");
  const fs::path victim = home / "victim";
  writeFileText(victim / "keep.txt", "keep");
  for (const std::string& name : {std::string(".."), std::string("."), std::string("a/b"), victim.string(),
                                  std::string("..\\x")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WebZipPackager::package(webInput(name), error));
    EXPECT_EQ(error, "Game name is not a valid file name.");
    EXPECT_FALSE(WindowsZipPackager::package(windowsInput(name), error));
    EXPECT_EQ(error, "Game name is not a valid file name.");
  }
  EXPECT_EQ(readFileText(sentinel), "my project");
  EXPECT_EQ(readFileText(product / "exports_web" / "Other" / "bin.dat"), "other game");
  EXPECT_EQ(readFileText(product / "exports_win" / "Other" / "bin.dat"), "other game");
  EXPECT_EQ(readFileText(victim / "keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(output));
}

TEST_F(ZipPackagerTest, theWindowsPlayerIsRenamedAfterTheGameAndCarriesItsIcon) {
  writeFileText(templateDir / "ZrvExportedPlayer.exe", playerExe());
  WindowsPackageResult result;
  ASSERT_TRUE(WindowsZipPackager::package(windowsInput(), error, &result)) << error;
  EXPECT_EQ(error, "");
  const fs::path staging = product / "exports_win" / "Game";
  EXPECT_EQ(result.stagingDir, staging.string());
  EXPECT_EQ(result.iconPath, (staging / "app.ico").string());
  EXPECT_TRUE(fs::exists(staging / "Game.exe"));
  EXPECT_FALSE(fs::exists(staging / "ZrvExportedPlayer.exe"));
  EXPECT_TRUE(fs::exists(staging / "app.ico"));
  EXPECT_EQ(archiveNames(output),
            (std::vector<std::string>{"Game.exe", "app.ico", "app.json", "bin.dat", "textures/wall.png"}));
  EXPECT_NE(archivedIconListing("Game.exe").find("--width=256"), std::string::npos);
  EXPECT_EQ(linesFrom("WindowsZipPackager: "),
            std::vector<std::string>{"WindowsZipPackager: packaged 'Game' -> " + output.string()});
}

TEST_F(ZipPackagerTest, withoutAResultRecordTheIconFileStaysOutOfTheArchive) {
  writeFileText(templateDir / "ZrvExportedPlayer.exe", playerExe());
  ASSERT_TRUE(WindowsZipPackager::package(windowsInput(), error)) << error;
  EXPECT_EQ(archiveNames(output), (std::vector<std::string>{"Game.exe", "app.json", "bin.dat", "textures/wall.png"}));
  EXPECT_FALSE(fs::exists(product / "exports_win" / "Game" / "app.ico"));
  EXPECT_NE(archivedIconListing("Game.exe").find("--width=256"), std::string::npos);
}

TEST_F(ZipPackagerTest, anEmptyPictureKeepsTheTemplatesIconAndMakesNoIconFile) {
  const std::string player = playerExe();
  writeFileText(templateDir / "ZrvExportedPlayer.exe", player);
  WindowsPackageInput in = windowsInput();
  in.iconImage.clear();
  WindowsPackageResult result;
  ASSERT_TRUE(WindowsZipPackager::package(in, error, &result)) << error;
  EXPECT_EQ(result.iconPath, "");
  EXPECT_FALSE(fs::exists(product / "exports_win" / "Game" / "app.ico"));
  EXPECT_FALSE(archiveHolds(output, "app.ico"));
  EXPECT_EQ(runProgram("/usr/bin/unzip", {"-p", output.string(), "Game.exe"}, home.path()).out, player);
}

TEST_F(ZipPackagerTest, aGameNamedLikeThePlayerKeepsItsNameAndGetsTheIcon) {
  writeFileText(templateDir / "ZrvExportedPlayer.exe", playerExe());
  ASSERT_TRUE(WindowsZipPackager::package(windowsInput("ZrvExportedPlayer"), error)) << error;
  EXPECT_EQ(archiveNames(output),
            (std::vector<std::string>{"ZrvExportedPlayer.exe", "app.json", "bin.dat", "textures/wall.png"}));
  EXPECT_NE(archivedIconListing("ZrvExportedPlayer.exe").find("--width=256"), std::string::npos);
  EXPECT_EQ(linesFrom("WindowsZipPackager: ").size(), 1u);
}

TEST_F(ZipPackagerTest, aTemplateWithoutThePlayerLogsTheSkippedIconAndStillSucceeds) {
  writeFileText(templateDir / "readme.txt", "no player here");
  WindowsPackageResult result;
  ASSERT_TRUE(WindowsZipPackager::package(windowsInput(), error, &result)) << error;
  EXPECT_EQ(linesFrom("WindowsZipPackager: "),
            (std::vector<std::string>{"WindowsZipPackager: icon embed skipped: cannot read exe",
                                      "WindowsZipPackager: packaged 'Game' -> " + output.string()}));
  // The icon file was built, so it is kept for the caller even so.
  EXPECT_EQ(result.iconPath, (product / "exports_win" / "Game" / "app.ico").string());
  EXPECT_TRUE(archiveHolds(output, "app.ico"));
}
