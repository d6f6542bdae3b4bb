#pragma once

#include <functional>
#include <string>

namespace Zorvane3D {

// A staged Windows game folder turned into one installer program: an NSIS
// script template filled with the game's values, written to a work folder
// and compiled by makensis.
class NsisBuilder {
 public:
  NsisBuilder() = delete;

  // Paths are UTF-8. gameDir, iconPath, outputPath and cleanName may hold
  // no control character: a line break would end the script's line and
  // let the next one be a command makensis runs while it builds. Every
  // value reaches the installer as it stands, whatever it holds ("$",
  // "${...}", "$(...)", "$%...%", quotes, backslashes); shown values lose
  // their control characters.
  struct Input {
    std::string templatePath;
    // Full path of makensis (SystemTools "nsis").
    std::string makensisPath;
    // Receives the filled script "<cleanName>.nsi", left there afterwards.
    std::string workDir;
    // The staged game ("@GAME_DIR@").
    std::string gameDir;
    // "@APP_NAME@" in the strings the installer shows, and
    // "@APP_NAME_VERSIONINFO@" in its version resource.
    std::string appName;
    // One plain file name ("@CLEAN_NAME@"); it names the script.
    std::string cleanName;
    // "@VERSION@" (and "@VERSION_VERSIONINFO@") as entered, and four
    // numbers made of it ("@VERSION_QUAD@").
    std::string version;
    // The game's executable inside gameDir ("@EXE_NAME@").
    std::string exeName;
    // The game's "app.ico" ("@ICON_PATH@").
    std::string iconPath;
    // "@DESKTOP_SHORTCUT@": "1" or "0".
    bool desktopShortcut = false;
    // The installer. makensis writes it as outputPath + ".tmp" (the
    // symbol OUT_FILE, escaped as the script's values are); it is renamed
    // to outputPath once whole, so an older installer there stays until
    // then, and a failed or stopped build leaves nothing under the name.
    std::string outputPath;
    // When set, runs on the whole installer under its temporary name
    // before it takes its name (the export signs it there); false fails
    // the build with the sentence it left in `error`.
    std::function<bool(const std::string& installer, std::string& error)> finishInstaller;
  };

  // True when makensis exited with 0 and the installer is in place. On
  // false `error` holds one sentence for the user; a failed makensis run's
  // sentence ends with the last lines makensis wrote, all of its output
  // goes to the log.
  static bool build(const Input& input, std::string& error);
};

}  // namespace Zorvane3D
