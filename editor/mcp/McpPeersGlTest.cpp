// The editor program with its MCP server on, reached as outside agents reach
// it: the official SDK client over HTTP and through the zrv-mcp bridge, and
// raw HTTP.
#include "editor/mcp/McpHttpTestClient.h"
#include "testing/TempDir.h"
#include "testing/NodeScript.h"
#include "testing/RunProgram.h"
#include "testing/SpawnedProgram.h"
#include "testing/StubHttpServer.h"
#include "utils/net/Base64.h"
#include "utils/storage/StbImagePrivate.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <cinttypes>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace Zorvane3D::Testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPingBody = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

bool answers(int port) {
  const auto reply = mcpRequest(port, kPingBody);
  return reply && reply->status == 200;
}

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Node.js as the PATH finds it.
std::string nodeProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / "node";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "node";
}

// The listening rows of the kernel's IPv4 and IPv6 tables for the port.
std::vector<std::string> listeners(int port) {
  char hexPort[8];
  std::snprintf(hexPort, sizeof hexPort, "%04X", port);
  std::vector<std::string> found;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(readWhole(table));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == hexPort) found.push_back(local);
    }
  }
  return found;
}

// The revision as an agent computes it: FNV-1a, 64 bits, 16 hex digits.
std::string fnv1a(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const unsigned char byte : text) hash = (hash ^ byte) * 1099511628211ULL;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
  return digits;
}

// An editor other than `except` whose arguments name the MCP port.
std::optional<pid_t> editorOnPort(int port, pid_t except) {
  DIR* folder = opendir("/proc");
  std::optional<pid_t> found;
  while (dirent* entry = folder ? readdir(folder) : nullptr) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0 || pid == except) continue;
    const std::vector<std::string> args = processArguments(pid);
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "--mcp-port" && args[i + 1] == std::to_string(port)) found = pid;
    }
  }
  if (folder) closedir(folder);
  return found;
}

class McpPeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(testNodeModules() / "@modelcontextprotocol" / "sdk" / "package.json"))
        << "the npm package @modelcontextprotocol/sdk is not installed in " << testNodeModules().string()
        << ": run scripts/test, which installs it (or set ZRV_TEST_NODE_MODULES)";
    std::filesystem::create_directories(home / "startup");
    port = freeLoopbackPort();
  }
  std::vector<std::string> environment() const {
    std::vector<std::string> values = privateEnvironment(home.path(), service.baseUrl());
    values.push_back("ZRV_EDITOR_STARTUP_DIR=" + (home / "startup").string());
    return values;
  }
  std::unique_ptr<SpawnedProgram> launch(const std::vector<std::string>& args, const std::string& name) {
    return std::make_unique<SpawnedProgram>(ZRV_EDITOR, args, environment(), home / (name + ".err"),
                                            home / (name + ".out"));
  }
  // The editor's log, which goes to its standard output.
  std::string logOf(const std::string& name) { return readWhole(home / (name + ".out")); }
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) std::this_thread::sleep_for(100ms);
    return done();
  }
  // The text of each tool result, through the bridge; empty on a failure.
  std::vector<std::string> callTools(const json& calls) {
    const json seen = peer({"calls", ZRV_MCP_BRIDGE, std::to_string(port), calls.dump()});
    std::vector<std::string> texts;
    if (seen.is_discarded() || seen.contains("failure")) return texts;
    for (const json& result : seen["results"]) texts.push_back(result["content"][0]["text"].get<std::string>());
    return texts;
  }
  json peer(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {std::string(ZRV_MCP_SDK_PEER), testNodeModules().string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const ProgramRun run = runProgram(nodeProgram(), all, home.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out, nullptr, false);
  }
  void expectAgentSession(const json& seen) {
    ASSERT_FALSE(seen.is_discarded());
    ASSERT_FALSE(seen.contains("failure")) << seen["failure"].get<std::string>();
    EXPECT_EQ(seen["askedVersion"], "2025-11-25");
    EXPECT_EQ(seen["firstId"], 0);
    EXPECT_EQ(seen["acceptedVersion"], "2025-06-18");
    EXPECT_EQ(seen["serverName"], "zorvane3d-editor");
    // The program ships its knowledge base: its "mcp" section is served.
    EXPECT_EQ(seen["instructions"], readWhole(ZRV_MCP_KB_SECTION));
    ASSERT_EQ(seen["tools"].size(), 35u);
    EXPECT_EQ(seen["tools"][0], "get_game_xml");
    EXPECT_EQ(seen["tools"][34], "get_documentation");
    EXPECT_EQ(seen["resources"], json({"zorvane3d://docs/rules", "zorvane3d://docs/schema", "zorvane3d://docs/assets",
                                       "zorvane3d://docs/protocol", "zorvane3d://docs/examples"}));
    EXPECT_GT(seen["rulesLength"].get<int>(), 0);
    EXPECT_EQ(seen["unknownUri"], -32002);
    EXPECT_EQ(seen["documentationText"], "text");
    EXPECT_EQ(seen["ping"], json::object());
    // The live camera's picture, fitted into 1280 x 800 at the window's aspect.
    ASSERT_EQ(seen["screenshot"].size(), 1u);
    EXPECT_EQ(seen["screenshot"][0]["type"], "image");
    EXPECT_EQ(seen["screenshot"][0]["mimeType"], "image/jpeg");
    const std::vector<unsigned char> jpeg = Zorvane3D::base64_decode(seen["screenshot"][0].value("data", ""));
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "the image decodes";
    stbi_image_free(pixels);
    EXPECT_TRUE((width == 1280 && height <= 800) || (height == 800 && width <= 1280)) << width << "x" << height;
    EXPECT_EQ(seen["halfViewpoint"],
              (json{{"isError", true},
                    {"text", "Provide both 'cameraPosition' and 'lookAt' together, or neither (to use the live editor "
                             "camera)."}}));
  }

  TempDir home;
  StubHttpServer service;
  int port = 0;
};

TEST_F(McpPeersTest, theSdkClientWorksOverHttpAndThroughTheBridge) {
  auto editor = launch({"--mcp", "on", "--mcp-port", std::to_string(port)}, "editor");
  ASSERT_TRUE(waitFor([&] { return answers(port) || !editor->running(); })) << editor->errors();
  ASSERT_TRUE(answers(port)) << editor->errors();

  // Bound to the loopback address alone.
  EXPECT_EQ(listeners(port), std::vector<std::string>{"0100007F:" + [&] {
              char hex[8];
              std::snprintf(hex, sizeof hex, "%04X", port);
              return std::string(hex);
            }()});

  expectAgentSession(peer({"http", std::to_string(port)}));
  expectAgentSession(peer({"stdio", ZRV_MCP_BRIDGE, std::to_string(port)}));

  // A second launch moves the server, then stops it.
  const int moved = freeLoopbackPort();
  auto second = launch({"--mcp-port", std::to_string(moved), "--mcp", "off"}, "second");
  EXPECT_EQ(second->waitExit(30s), std::optional<int>(0));
  ASSERT_TRUE(waitFor([&] {
    const std::string errors = logOf("editor");
    return errors.find("MCP server listening on http://127.0.0.1:" + std::to_string(moved) + "/mcp") !=
               std::string::npos &&
           errors.rfind("MCP server stopped") > errors.rfind("listening on http://127.0.0.1:" + std::to_string(moved));
  })) << logOf("editor");
  EXPECT_FALSE(answers(port));
  EXPECT_FALSE(answers(moved));
  editor.reset();
}

TEST_F(McpPeersTest, anAgentEditsTheGameAndRestartsTheEditorOnItsPort) {
  becomeChildSubreaper();
  std::ofstream(home / "startup" / "src.xml") << R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box"/></Level></Quillmoor3D>)";
  // The run tools are approved, so restart_editor asks nobody.
  const std::filesystem::path settings = home / "data" / "Temp" / "Zorvane3D" / "DataPersist" / "zrvEditor" / "settings";
  std::filesystem::create_directories(settings.parent_path());
  std::ofstream(settings) << R"({"mcpPermRun": 1})";
  auto editor = launch({"--mcp", "on", "--mcp-port", std::to_string(port), "--multi-session", "--minimized"}, "editor");
  ASSERT_TRUE(waitFor([&] { return answers(port) || !editor->running(); })) << editor->errors();

  const std::vector<std::string> read = callTools(json::array({{{"name", "get_game_xml"}}}));
  ASSERT_EQ(read.size(), 1u);
  const std::size_t blank = read[0].find("\n\n");
  ASSERT_NE(blank, std::string::npos) << read[0];
  const std::string base = read[0].substr(std::string("revision: ").size(), 16);
  EXPECT_EQ(read[0].rfind("revision: ", 0), 0u);
  EXPECT_EQ(base, fnv1a(read[0].substr(blank + 2)));
  const std::size_t idAt = read[0].find(" id=\"", read[0].find("<Cube"));
  ASSERT_NE(idAt, std::string::npos) << read[0];
  const std::string boxId = read[0].substr(idAt + 5, read[0].find('"', idAt + 5) - idAt - 5);
  const json edit = {{"name", "apply_edits"},
                     {"arguments",
                      {{"baseRevision", base},
                       {"ops", json::array({{{"op", "update"}, {"id", boxId}, {"attrs", {{"x", "5"}}}}})}}}};
  const std::vector<std::string> edited = callTools(json::array({edit, {{"name", "get_status"}}}));
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[0].rfind("Applied. New revision: ", 0), 0u) << edited[0];
  const std::string next = edited[0].substr(std::string("Applied. New revision: ").size(), 16);
  EXPECT_EQ(json::parse(edited[1])["revision"], next);
  // The same revision again, once the load has finished.
  ASSERT_TRUE(waitFor([&] {
    const std::vector<std::string> status = callTools(json::array({{{"name", "get_status"}}}));
    return status.size() == 1 && json::parse(status[0])["loadInFlight"] == false;
  }));
  EXPECT_EQ(callTools(json::array({edit})),
            std::vector<std::string>{"Stale revision: the document changed since you read it. Call get_game_xml and "
                                     "re-derive your edits."});

  const std::vector<std::string> restart = callTools(json::array({{{"name", "restart_editor"}}}));
  ASSERT_EQ(restart.size(), 1u);
  EXPECT_EQ(restart[0].rfind("Editor is restarting on port " + std::to_string(port) + " ", 0), 0u) << restart[0];
  EXPECT_EQ(editor->waitExit(30s), std::optional<int>(0)) << editor->errors();
  std::optional<pid_t> fresh;
  ASSERT_TRUE(waitFor([&] { return (fresh = editorOnPort(port, editor->pid)).has_value(); }));
  auto relaunched = SpawnedProgram::adopt(*fresh, home / "relaunched.err");
  std::vector<std::string> args = processArguments(*fresh);
  ASSERT_FALSE(args.empty());
  args.erase(args.begin());
  EXPECT_EQ(args, (std::vector<std::string>{"--mcp", "on", "--mcp-port", std::to_string(port), "--multi-session",
                                            "--minimized"}));
  std::vector<std::string> status;
  const auto restarted = std::chrono::steady_clock::now();
  while (status.empty() && std::chrono::steady_clock::now() - restarted < 30s) {
    status = callTools(json::array({{{"name", "get_status"}}}));
  }
  ASSERT_EQ(status.size(), 1u) << logOf("editor");
  EXPECT_EQ(json::parse(status[0])["playStatus"], "stopped");
  kill(*fresh, SIGKILL);
  relaunched->waitExit(30s);
}

}  // namespace
