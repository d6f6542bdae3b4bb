#include "editor/mcp/McpClientTexts.h"

#include <algorithm>
#include <climits>

#include <unistd.h>

namespace Zorvane3D::McpClientTexts {

namespace {

std::string bridgeJson(const std::string& bridge, const std::string& port) {
  return "{\n"
         "  \"mcpServers\": {\n"
         "    \"zorvane3d\": {\n"
         "      \"command\": \"" + quoted(bridge) + "\",\n"
         "      \"args\": [\"--port\", \"" + port + "\"]\n"
         "    }\n"
         "  }\n"
         "}";
}

}  // namespace

std::string quoted(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string editorFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) return ".";
  const std::string whole(path, static_cast<std::size_t>(length));
  const std::size_t slash = whole.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return whole.substr(0, slash);
}

std::vector<Client> clients(const std::string& bridgeFolder, int port) {
  const std::string portText = std::to_string(port);
  const std::string url = "http://127.0.0.1:" + portText + "/mcp";
  const std::string bridge = bridgeFolder + "/zrv-mcp";
  const std::string json = bridgeJson(bridge, portText);
  return {
      {"Claude Code (CLI)",
       "Run in a terminal \xe2\x80\x94 no config file, no restart. The bridge is the reliable path (direct HTTP can "
       "fail to connect):",
       "claude mcp add zorvane3d -- \"" + bridge + "\" --port " + portText +
           "\n\n# or direct HTTP (if your client accepts it):\nclaude mcp add --transport http zorvane3d " + url},
      {"Claude Desktop",
       "Settings > Developer > Edit Config opens claude_desktop_config.json. Paste this at the TOP LEVEL, save, then "
       "fully Quit and reopen Claude. Do NOT use Settings > Connectors (it requires HTTPS).",
       json},
      {"Claude Cowork",
       "Cowork reads the SAME file as Claude Desktop. Settings > Developer > Edit Config, paste this at the top "
       "level, save, then restart Claude.",
       json},
      {"Codex CLI",
       "Add to ~/.codex/config.toml (or run: codex mcp add zorvane3d -- \"" + bridge + "\" --port " + portText + "):",
       "[mcp_servers.zorvane3d]\ncommand = \"" + quoted(bridge) + "\"\nargs = [\"--port\", \"" + portText + "\"]"},
      {"VS Code (Copilot)",
       "Create .vscode/mcp.json. Note the root key is \"servers\" (not mcpServers). VS Code accepts the local HTTP "
       "endpoint directly:",
       "{\n  \"servers\": {\n    \"zorvane3d\": {\n      \"type\": \"http\",\n      \"url\": \"" + url +
           "\"\n    }\n  }\n}"},
      {"Cursor", "Add to ~/.cursor/mcp.json (global) or .cursor/mcp.json (project):", json},
  };
}

float boxLines(const std::string& snippet) {
  return static_cast<float>(std::count(snippet.begin(), snippet.end(), '\n')) + 1.4f;
}

}  // namespace Zorvane3D::McpClientTexts
