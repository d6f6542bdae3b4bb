#pragma once

#include <map>
#include <string>

namespace Zorvane3D {

class ZrvCommandLine;

// An app link "Zorvane3DApp://path?query": the path without trailing
// slashes and the query's pairs, taken as written (nothing decoded).
struct UrlSchemeArgs {
  std::string path;
  std::map<std::string, std::string> query;
  bool valid = false;
};

// Valid when the scheme (any letter case) is followed by a path or a query
// with at least one pair.
UrlSchemeArgs parseZorvane3DAppUrl(const std::string& text);

// Absent: false. Given: false for exactly "off", "0" or "false", true for
// any other value, the empty one included.
bool commandLineFlagEnabled(const ZrvCommandLine& commandLine, const std::string& name);

// What the editor takes from its launch.
struct EditorLaunchValues {
  std::string resourceId;
  std::string mcpCommand;
  std::string mcpPort;
  bool multiSession = false;
  bool powerSave = false;
  bool minimized = false;
  // "--recover-autosave": a relaunch kept unsaved work in the autosave.
  bool recoverAutoSave = false;
  std::string powerSaveText;
  int displayIndex = 0;
};

// The cloud project of the first argument's link ("resId", else "resID"),
// and the options. An invalid link, or one without an id, gives no project.
EditorLaunchValues readEditorLaunchValues(int argc, const char* const* argv);

// The single-instance key: empty (one editor per executable), or in
// multi-session mode one per MCP port (49222 when none is given).
std::string editorInstanceKey(const EditorLaunchValues& values, const std::string& executableKey);

// What a second launch hands to the running editor.
std::string editorForwardPayload(const EditorLaunchValues& values);

}  // namespace Zorvane3D
