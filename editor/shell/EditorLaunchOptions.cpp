/*
 * Turns the command line into launch values, then derives from them the key that tells editor
 * instances apart and the payload for forwarding. A link in the first argument supplies the
 * resource id; the named options supply the rest.
 */
#include "editor/shell/EditorLaunchOptions.h"

#include "utils/desktop/ZrvCommandLine.h"
#include "utils/desktop/ZrvSingleInstance.h"
#include "utils/net/UrlUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Zorvane3D {

namespace {

constexpr const char* kScheme = "Zorvane3DApp://";
// The characters of kScheme without its terminator: 12 for the name and 3 for "://".
constexpr std::size_t kSchemeLength = 15;

bool startsWithScheme(const std::string& text) {
  // std::equal reads this many characters from the text, so shorter text must be turned away
  // first.
  if (text.size() < kSchemeLength) return false;
  return std::equal(kScheme, kScheme + kSchemeLength, text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

UrlSchemeArgs parseZorvane3DAppUrl(const std::string& text) {
  UrlSchemeArgs result;
  if (!startsWithScheme(text)) return result;
  // Trailing slashes go before the split, so they are also cut from the last query value:
  // "open?resId=42/" gives path "open" and resId "42".
  std::string rest = text.substr(kSchemeLength);
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  const std::size_t question = rest.find('?');
  if (question == std::string::npos) {
    result.path = rest;
  } else {
    result.path = rest.substr(0, question);
    for (auto& [key, value] : UrlUtils::parseQuery(rest.substr(question + 1))) result.query[key] = value;
  }
  // The scheme alone, or followed only by slashes, stays invalid.
  result.valid = !result.path.empty() || !result.query.empty();
  return result;
}

bool commandLineFlagEnabled(const ZrvCommandLine& commandLine, const std::string& name) {
  if (!commandLine.has(name)) return false;
  const std::string value = commandLine.get(name, "");
  // Any other value, the empty one included, leaves a present flag on.
  return value != "off" && value != "0" && value != "false";
}

EditorLaunchValues readEditorLaunchValues(int argc, const char* const* argv) {
  EditorLaunchValues values;
  if (argc >= 2 && argv[1]) {
    const UrlSchemeArgs link = parseZorvane3DAppUrl(argv[1]);
    if (link.valid) {
      auto found = link.query.find("resId");
      // The spelling "resId" wins when a link carries both.
      if (found == link.query.end()) found = link.query.find("resID");
      if (found != link.query.end()) values.resourceId = found->second;
    }
  }
  const ZrvCommandLine commandLine(argc, argv);
  values.mcpCommand = commandLine.get("mcp", "");
  values.mcpPort = commandLine.get("mcp-port", "");
  values.multiSession = commandLineFlagEnabled(commandLine, "multi-session");
  // atoi gives 0 for empty or non-numeric text, and max lifts negatives to 0, so "-2" selects
  // display 0.
  values.displayIndex = std::max(0, std::atoi(commandLine.get("display", "").c_str()));
  values.powerSaveText = commandLine.get("power-save", "");
  values.minimized = commandLineFlagEnabled(commandLine, "minimized");
  values.recoverAutoSave = commandLineFlagEnabled(commandLine, "recover-autosave");
  values.powerSave = commandLineFlagEnabled(commandLine, "power-save");
  return values;
}

std::string editorInstanceKey(const EditorLaunchValues& values, const std::string& executableKey) {
  if (!values.multiSession) return {};
  // With no port given, key "app" becomes "app:mcp:49222", the same as when 49222 is named
  // outright.
  return executableKey + ":mcp:" + (values.mcpPort.empty() ? std::string("49222") : values.mcpPort);
}

std::string editorForwardPayload(const EditorLaunchValues& values) {
  return ZrvSingleInstance::buildPayload(
      {{"resId", values.resourceId}, {"mcp", values.mcpCommand}, {"mcpPort", values.mcpPort}},
      {"resId", "mcp", "mcpPort"});
}

}  // namespace Zorvane3D
