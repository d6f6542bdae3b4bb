#include "editor/mcp/McpClientTexts.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Zorvane3D;

namespace {

const McpClientTexts::Client& client(const std::vector<McpClientTexts::Client>& all, const std::string& name) {
  for (const auto& one : all) {
    if (one.name == name) return one;
  }
  throw std::runtime_error("no client " + name);
}

TEST(McpClientTexts, theBridgePathIsEscapedInJsonAndTomlOnly) {
  const auto all = McpClientTexts::clients("/opt/a\"b", 49300);
  ASSERT_EQ(all.size(), 6u);
  const char* order[] = {"Claude Code (CLI)", "Claude Desktop", "Claude Cowork", "Codex CLI", "VS Code (Copilot)",
                         "Cursor"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(all[i].name, order[i]);
  const std::string json = client(all, "Cursor").snippet;
  EXPECT_NE(json.find("      \"command\": \"/opt/a\\\"b/zrv-mcp\",\n"), std::string::npos) << json;
  EXPECT_EQ(json, client(all, "Claude Desktop").snippet);
  EXPECT_EQ(json, client(all, "Claude Cowork").snippet);
  EXPECT_EQ(json,
            "{\n  \"mcpServers\": {\n    \"zorvane3d\": {\n      \"command\": \"/opt/a\\\"b/zrv-mcp\",\n      \"args\": "
            "[\"--port\", \"49300\"]\n    }\n  }\n}");
  EXPECT_EQ(client(all, "Codex CLI").snippet,
            "[mcp_servers.zorvane3d]\ncommand = \"/opt/a\\\"b/zrv-mcp\"\nargs = [\"--port\", \"49300\"]");
  EXPECT_EQ(client(all, "Codex CLI").description,
            "Add to ~/.codex/config.toml (or run: codex mcp add zorvane3d -- \"/opt/a\"b/zrv-mcp\" --port 49300):");
  EXPECT_EQ(client(all, "Claude Code (CLI)").snippet,
            "claude mcp add zorvane3d -- \"/opt/a\"b/zrv-mcp\" --port 49300\n\n# or direct HTTP (if your client "
            "accepts it):\nclaude mcp add --transport http zorvane3d http://127.0.0.1:49300/mcp");
  EXPECT_EQ(client(all, "VS Code (Copilot)").snippet,
            "{\n  \"servers\": {\n    \"zorvane3d\": {\n      \"type\": \"http\",\n      \"url\": "
            "\"http://127.0.0.1:49300/mcp\"\n    }\n  }\n}");
  EXPECT_EQ(McpClientTexts::quoted("C:\\a\"b"), "C:\\\\a\\\"b");
}

TEST(McpClientTexts, boxesAreAsManyLinesHighAsTheSnippetPlusAir) {
  const auto all = McpClientTexts::clients("/x", 1);
  EXPECT_FLOAT_EQ(McpClientTexts::boxLines(client(all, "Cursor").snippet), 8.4f);
  EXPECT_FLOAT_EQ(McpClientTexts::boxLines(client(all, "Claude Code (CLI)").snippet), 4.4f);
}

TEST(McpClientTexts, theBridgeIsLookedForBesideTheRunningProgram) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  ASSERT_GT(length, 0);
  const std::string self(path, static_cast<std::size_t>(length));
  EXPECT_EQ(McpClientTexts::editorFolder(), self.substr(0, self.rfind('/')));
}

}  // namespace
