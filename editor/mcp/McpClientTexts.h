#pragma once

#include <string>
#include <vector>

namespace Zorvane3D::McpClientTexts {

// One outside MCP client's set-up: its section title, the steps and the
// text to paste.
struct Client {
  std::string name;
  std::string description;
  std::string snippet;
};

// The six clients in the settings dialog's order, for the bridge program in
// `bridgeFolder` and the endpoint at `port`.
std::vector<Client> clients(const std::string& bridgeFolder, int port);

// The folder of the running editor program: the bridge is delivered beside
// it. "." when the program's path cannot be read.
std::string editorFolder();

// The text as a JSON or TOML string body: backslashes and double quotes
// escaped.
std::string quoted(const std::string& text);

// A snippet box's height in text lines: one per line, and some air.
float boxLines(const std::string& snippet);

}  // namespace Zorvane3D::McpClientTexts
