// The launch session of the editor and its relaunch.
#include "editor/shell/Zorvane3DEditor.h"

#include "engine/document/ZrvSourceFiles.h"

#include <cstdlib>

namespace Zorvane3D {

// Keeps the raw power-save text beside the number parsed from it, since launchSessionArgs puts the
// text back unchanged. Text with no leading number parses to 0: both "" and "soon" do.
void Zorvane3DEditor::setLaunchSessionFlags(bool multi, bool powerSave, bool minimized,
                                            const std::string& powerSaveText, int display) {
  multiSession = multi;
  powerSaveEnabled = powerSave;
  launchMinimized = minimized;
  powerSaveArg = powerSaveText;
  idleTimeoutMinutes = std::strtod(powerSaveText.c_str(), nullptr);
  displayIndex = display;
  ZrvAppContext::startMinimized = minimized;
  ZrvAppContext::startMonitorIndex = display;
  standby.setEnabled(powerSave);
  standby.setIdleTimeoutMinutes(idleTimeoutMinutes);
}

// Turns the stored flags back into command-line options, leaving out those at their defaults.
// Power save with "3" gives --power-save=3, with "-1" the bare --power-save; display 0 adds
// nothing.
std::vector<std::string> Zorvane3DEditor::launchSessionArgs() const {
  std::vector<std::string> args;
  if (multiSession) args.emplace_back("--multi-session");
  if (powerSaveEnabled) args.push_back(idleTimeoutMinutes > 0 ? "--power-save=" + powerSaveArg : "--power-save");
  if (launchMinimized) args.emplace_back("--minimized");
  if (displayIndex > 0) args.push_back("--display=" + std::to_string(displayIndex));
  return args;
}

SaveOutcome Zorvane3DEditor::keepUnsavedWorkInAutoSave() {
  return sourceFiles ? sourceFiles->writeAutoBackupNow() : SaveOutcome::failed("the auto-save", "no document store");
}

// Records the arguments and sets the countdown; no process starts in this call.
void Zorvane3DEditor::scheduleProcessRelaunch(const std::vector<std::string>& args) {
  relaunchArgs = args;
  relaunchCountdown = 2;
}

}  // namespace Zorvane3D
