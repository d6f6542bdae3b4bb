// Names that mean something to makensis ("$", "${...}", "$(...)", "$%...%",
// quotes, backslashes) reach the installer the shipped template makes as
// the user wrote them: read back from the installer's own strings, from
// the uninstaller inside it and from its version resource.
#include <gtest/gtest.h>

#include <algorithm>

#include "testing/FileText.h"
#include "testing/InstallerReadBack.h"
#include "testing/RunProgram.h"
#include "testing/TempDir.h"
#include "utils/export/SystemTools.h"
#include "utils/packagers/NsisBuilder.h"
#include "utils/packagers/WindowsIconEmbedder.h"
#include "utils/storage/ImageResampler.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> installerIconPicture() {
  std::vector<std::uint8_t> rgba(64 * 64 * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<std::uint8_t>(i % 251);
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(ImageResampler::encodePng(rgba, 64, 64, png));
  return png;
}

bool holds(const std::vector<std::string>& strings, const std::string& text) {
  return std::find(strings.begin(), strings.end(), text) != strings.end();
}

std::string listed(const std::vector<std::string>& strings) {
  std::string text;
  for (const std::string& string : strings) text += "\n  [" + string + "]";
  return text;
}

}  // namespace

TEST(NsisInstallerText, theInstallerSaysEveryNameAsTheUserWroteIt) {
  struct Case {
    std::string appName;
    // The name made safe for files: the game's folder, program, shortcuts,
    // registry key and installer are named after it.
    std::string cleanName;
    std::string version;
    std::string versionQuad;
  };
  const std::vector<Case> cases = {
      {"Pay$ Day ${OUT_FILE} \\", "Pay$ Day ${OUT_FILE} _", "1.0 ${NSISDIR}", "1.0.0.0"},
      {"A\\B $INSTDIR", "A_B $INSTDIR", "2.5 $%HOME% $$", "2.5.0.0"},
      {"$(^Name) \"q\" $\\n $\\\" ${U+24} $%PATH% ;#`' \xC3\xA9 \xF0\x9F\x98\x80 $",
       "$(^Name) $%HOME% ${U+24} \xC3\xA9", "3$\\t\"${__FILE__}\\", "3.0.0.0"},
  };
  const char* home = std::getenv("HOME");
  const std::string makensis = SystemTools::debian("nsis").path("makensis");
  ASSERT_FALSE(makensis.empty()) << "scripts/install-deps installs nsis";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appName);
    const TempDir folder;
    // Laid out as an export lays it out, so the paths hold the name too,
    // below a documents folder with a name of its own.
    const fs::path documents = folder / "My \"Documents\" $HOME";
    const fs::path game = documents / "exports_win" / c.cleanName;
    const std::string exeName = c.cleanName + ".exe";
    writeFileText(game / exeName, "the game's program");
    writeFileText(game / "bin.dat", "game bytes");
    std::string error;
    ASSERT_TRUE(WindowsIconEmbedder::buildIco(installerIconPicture(), (game / "app.ico").string(), error)) << error;
    NsisBuilder::Input in;
    in.templatePath = ZRV_NSIS_TEMPLATE;
    in.makensisPath = makensis;
    in.workDir = (folder / "work").string();
    in.gameDir = game.string();
    in.appName = c.appName;
    in.cleanName = c.cleanName;
    in.version = c.version;
    in.exeName = exeName;
    in.iconPath = (game / "app.ico").string();
    in.desktopShortcut = true;
    const fs::path installer = documents / "Exports" / exeName;
    in.outputPath = installer.string();
    fs::create_directories(installer.parent_path());
    ASSERT_TRUE(NsisBuilder::build(in, error)) << error << "\n" << readFileText(folder / "work" / (c.cleanName + ".nsi"));
    ASSERT_TRUE(fs::is_regular_file(installer)) << "makensis wrote it where it was told";

    std::vector<std::string> files = sevenZipListing(installer);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{exeName, "Uninstall.exe", "app.ico", "bin.dat"}));
    // The game's icon, not NSIS's own.
    const std::string frames = iconListing(game / "app.ico");
    EXPECT_FALSE(frames.empty());
    EXPECT_EQ(programIconListing(installer), frames);

    const std::optional<NsisStrings> setup = readNsisStrings(installer, error);
    ASSERT_TRUE(setup) << error;
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + c.cleanName;
    for (const std::string& text : {
             c.appName,                                     // the uninstall entry's DisplayName
             c.appName + " " + c.version + " Setup",        // the caption
             c.version,                                     // DisplayVersion
             key,                                           // the uninstall entry
             "$LOCALAPPDATA\\Programs\\" + c.cleanName,     // the install folder
             "$SMPROGRAMS\\" + c.cleanName + ".lnk",        // the shortcuts
             "$DESKTOP\\" + c.cleanName + ".lnk",
             "$INSTDIR\\" + exeName,                        // their target, and DisplayIcon
         }) {
      EXPECT_TRUE(holds(setup->strings, text)) << "[" << text << "] among" << listed(setup->strings);
    }
    // Nothing of the machine that built it: no build path, no home folder.
    for (const std::string& string : setup->strings) {
      EXPECT_EQ(string.find(folder.path().string()), std::string::npos) << string;
      if (home != nullptr && std::string(home).size() > 1) {
        EXPECT_EQ(string.find(home), std::string::npos) << string;
      }
    }

    const ProgramRun extracted =
        runProgram("/usr/bin/7z", {"e", "-y", "-ouninstaller", installer.string(), "Uninstall.exe"}, folder.path());
    ASSERT_EQ(extracted.exitCode, 0) << extracted.out << extracted.err;
    const std::optional<NsisStrings> uninstaller = readNsisStrings(folder / "uninstaller" / "Uninstall.exe", error);
    ASSERT_TRUE(uninstaller) << error;
    ASSERT_GT(uninstaller->languageStrings.size(), kNsisNameString);
    EXPECT_EQ(uninstaller->languageStrings[kNsisNameString], c.appName) << "the Name";
    for (const std::string& text : {c.appName + " Uninstall", key, "$SMPROGRAMS\\" + c.cleanName + ".lnk"}) {
      EXPECT_TRUE(holds(uninstaller->strings, text)) << "[" << text << "] among" << listed(uninstaller->strings);
    }

    const std::map<std::string, std::string> version = versionResourceStrings(installer);
    EXPECT_EQ(version, (std::map<std::string, std::string>{{"FileDescription", c.appName + " Setup"},
                                                           {"FileVersion", c.versionQuad},
                                                           {"ProductName", c.appName},
                                                           {"ProductVersion", c.version}}));
  }
}
