// The editor program with its MCP server on, reached as outside agents reach
// it: the official SDK client over HTTP and through the zrv-mcp bridge, and
// raw HTTP.
#include "editor/mcp/McpHttpTestClient.h"
#include "testing/FramesUntil.h"
#include "testing/TempDir.h"
#include "testing/NodeScript.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnv.h"
#include "testing/SpawnedProgram.h"
#include "testing/StubHttpServer.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/Base64.h"
#include "utils/storage/StbImagePrivate.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <cinttypes>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

using namespace Zorvane3D::Testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPingBody = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
// The start-up game's one object, as get_game_xml shows it.
constexpr const char* kStartupBox = "<Cube name=\"box\"";

// No reply and any status but 200 both count as not answering, so this can be polled while the
// server starts or after it stops.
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
  // Folders are tried in PATH order and empty entries are skipped. If none holds an executable
  // node, the bare name is returned and starting it is left to fail or succeed by itself.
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
  // The kernel tables write ports as four uppercase hex digits, so 8080 is looked for as "1F90".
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
      // State 0A is a listening TCP socket. The local field is address:port, so its last four
      // characters are the port. The table's heading row drops out because its fourth field is not
      // 0A.
      if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == hexPort) found.push_back(local);
    }
  }
  return found;
}

// The revision as an agent computes it: FNV-1a, 64 bits, 16 hex digits.
std::string fnv1a(const std::string& text) {
  // Each byte is XORed in before the multiplication, which wraps at 64 bits. The loop reads
  // unsigned char, since a signed byte above 0x7F would be sign-extended and change the upper
  // bits. An empty text gives the start value, cbf29ce484222325.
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
    // Entries of /proc that are not processes, such as "self", turn into 0 through atoi and are
    // skipped here.
    if (pid <= 0 || pid == except) continue;
    const std::vector<std::string> args = processArguments(pid);
    // A flag counts only with a value after it. Writing the bound as i + 1 < size also keeps an
    // empty argument list out of the loop, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "--mcp-port" && args[i + 1] == std::to_string(port)) found = pid;
    }
  }
  if (folder) closedir(folder);
  return found;
}

// Gives each test its own home folder, stub web service and port, and runs real editor processes
// against them. Tests talk to the editor through callTools, which runs the Node.js peer, which in
// turn starts the bridge. Editors are held in locals of the test body, so they are gone before the
// folder and the service are destroyed.
class McpPeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing package shows up as
    // this message and not as a string of failed calls.
    ASSERT_TRUE(std::filesystem::exists(testNodeModules() / "@modelcontextprotocol" / "sdk" / "package.json"))
        << "the npm package @modelcontextprotocol/sdk is not installed in " << testNodeModules().string()
        << ": run scripts/test, which installs it (or set ZRV_TEST_NODE_MODULES)";
    std::filesystem::create_directories(home / "startup");
    port = freeLoopbackPort();
  }
  std::vector<std::string> environment() const {
    std::vector<std::string> values = privateEnvironment(home.path(), service.baseUrl());
    // The start-up game is read from this folder, so a test that wants a known game must write
    // src.xml there before it launches the editor.
    values.push_back("ZRV_EDITOR_STARTUP_DIR=" + (home / "startup").string());
    return values;
  }
  std::unique_ptr<SpawnedProgram> launch(const std::vector<std::string>& args, const std::string& name) {
    // Standard error and standard output go to files named after `name`. Two editors alive in one
    // test need different names, or logOf would read a file both write to.
    return std::make_unique<SpawnedProgram>(ZRV_EDITOR, args, environment(), home / (name + ".err"),
                                            home / (name + ".out"));
  }
  // The editor's log, which goes to its standard output.
  std::string logOf(const std::string& name) { return readWhole(home / (name + ".out")); }
  bool waitFor(const std::function<bool()>& done) { return waitUntil(done, 60s); }
  // The document holds `text` and no game load is under way: an edit sent
  // earlier is refused while a load runs ("A game load is already in
  // progress"), and a starting editor's first load is the start-up game.
  bool loaded(const std::string& text) {
    // Both calls travel in one batch. An empty result, which callTools gives on a failure, reads
    // as not loaded yet, so a wait goes on polling.
    const std::vector<std::string> seen =
        callTools(json::array({{{"name", "get_game_xml"}}, {{"name", "get_status"}}}));
    return seen.size() == 2 && seen[0].find(text) != std::string::npos &&
           json::parse(seen[1])["loadInFlight"] == false;
  }
  // What every test waits for before it edits a starting editor's game.
  bool waitForStartupGame() { return waitFor([&] { return loaded(kStartupBox); }); }
  // The text of each tool result, through the bridge; empty on a failure.
  std::vector<std::string> callTools(const json& calls) {
    // Each use starts one peer process and one session, and the calls of the array share it.
    // Results are matched to calls by position, so tests check the size before they index.
    const json seen = peer({"calls", ZRV_MCP_BRIDGE, std::to_string(port), calls.dump()});
    std::vector<std::string> texts;
    if (seen.is_discarded() || seen.contains("failure")) return texts;
    for (const json& result : seen["results"]) texts.push_back(result["content"][0]["text"].get<std::string>());
    return texts;
  }
  json peer(const std::vector<std::string>& arguments) {
    // The peer script takes the node_modules folder first, then the mode ("http", "stdio" or
    // "calls") with its own arguments.
    std::vector<std::string> all = {std::string(ZRV_MCP_SDK_PEER), testNodeModules().string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const ProgramRun run = runProgram(nodeProgram(), all, home.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // With exceptions turned off, output that is not JSON comes back as a discarded value. Callers
    // must ask is_discarded before they read members.
    return json::parse(run.out, nullptr, false);
  }
  // Run once for plain HTTP and once for the bridge, so both ways in are held to the same results.
  // A failed ASSERT leaves only this helper; the test goes on with its next line.
  void expectAgentSession(const json& seen) {
    ASSERT_FALSE(seen.is_discarded());
    ASSERT_FALSE(seen.contains("failure")) << seen["failure"].get<std::string>();
    // The client asks for a newer protocol version than the one it ends up accepting, so the
    // session below also depends on version negotiation working.
    EXPECT_EQ(seen["askedVersion"], "2025-11-25");
    EXPECT_EQ(seen["firstId"], 0);
    EXPECT_EQ(seen["acceptedVersion"], "2025-06-18");
    EXPECT_EQ(seen["serverName"], "zorvane3d-editor");
    // The program ships its knowledge base: its "mcp" section is served.
    EXPECT_EQ(seen["instructions"], readWhole(ZRV_MCP_KB_SECTION));
    // The size must be asserted before the entries are read: indexing a const json array past its
    // end is undefined, and index 34 is the last of 35.
    ASSERT_EQ(seen["tools"].size(), 35u);
    EXPECT_EQ(seen["tools"][0], "get_game_xml");
    EXPECT_EQ(seen["tools"][34], "get_documentation");
    EXPECT_EQ(seen["resources"], json({"zorvane3d://docs/rules", "zorvane3d://docs/schema", "zorvane3d://docs/assets",
                                       "zorvane3d://docs/protocol", "zorvane3d://docs/examples"}));
    EXPECT_GT(seen["rulesLength"].get<int>(), 0);
    // An unknown resource address is refused with the code MCP gives for a resource not found.
    EXPECT_EQ(seen["unknownUri"], -32002);
    EXPECT_EQ(seen["documentationText"], "text");
    EXPECT_EQ(seen["ping"], json::object());
    // The live camera's picture, fitted into 1280 x 800 at the window's aspect.
    ASSERT_EQ(seen["screenshot"].size(), 1u);
    EXPECT_EQ(seen["screenshot"][0]["type"], "image");
    EXPECT_EQ(seen["screenshot"][0]["mimeType"], "image/jpeg");
    const std::vector<unsigned char> jpeg = Zorvane3D::base64_decode(seen["screenshot"][0].value("data", ""));
    int width = 0, height = 0, channels = 0;
    // The last argument asks for three channels per pixel whatever the file holds. Only a full
    // decode shows that the base64 text and the JPEG data both came through whole.
    stbi_uc* pixels = stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "the image decodes";
    stbi_image_free(pixels);
    // Fitting keeps the aspect, so at least one side meets its limit: a 16:9 window gives 1280 x
    // 720 and passes by the first half, a square one gives 800 x 800 and passes by the second.
    EXPECT_TRUE((width == 1280 && height <= 800) || (height == 800 && width <= 1280)) << width << "x" << height;
    // Half a viewpoint must come back as a tool result marked isError, with a text the agent can
    // act on, and not as a picture from the live camera.
    EXPECT_EQ(seen["halfViewpoint"],
              (json{{"isError", true},
                    {"text", "Provide both 'cameraPosition' and 'lookAt' together, or neither (to use the live editor "
                             "camera)."}}));
  }

  // Declared before the service so that it is destroyed after it.
  TempDir home;
  StubHttpServer service;
  int port = 0;
};

// Covers the server's whole life in one editor: start on the given port, a session over each
// transport, a move to another port and a stop.
TEST_F(McpPeersTest, theSdkClientWorksOverHttpAndThroughTheBridge) {
  auto editor = launch({"--mcp", "on", "--mcp-port", std::to_string(port)}, "editor");
  // The wait also ends when the editor exits, so a crash at start-up is reported at once instead
  // of after 60 s. The next line then tells the two outcomes apart.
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
  // The switches take effect in the editor already running: this process ends with code 0, and it
  // is the first editor's log that shows the new port.
  auto second = launch({"--mcp-port", std::to_string(moved), "--mcp", "off"}, "second");
  EXPECT_EQ(second->waitExit(30s), std::optional<int>(0));
  ASSERT_TRUE(waitFor([&] {
    const std::string errors = logOf("editor");
    return errors.find("MCP server listening on http://127.0.0.1:" + std::to_string(moved) + "/mcp") !=
               std::string::npos &&
           errors.rfind("MCP server stopped") > errors.rfind("listening on http://127.0.0.1:" + std::to_string(moved));
  })) << logOf("editor");
  // Neither port may answer now: the old one was given up by the move, the new one by the stop.
  EXPECT_FALSE(answers(port));
  EXPECT_FALSE(answers(moved));
  editor.reset();
}

TEST_F(McpPeersTest, anAgentEditsTheGameAndRestartsTheEditorOnItsPort) {
  // The restarted editor is started by the old one, which then exits. As subreaper the test
  // process inherits that orphan and can wait for it; this must be set before the old editor ends.
  becomeChildSubreaper();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the editor can read it.
  std::ofstream(home / "startup" / "src.xml") << R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box"/></Level></Quillmoor3D>)";
  // The run tools are approved, so restart_editor asks nobody.
  const std::filesystem::path settings = home / "data" / "Temp" / "Zorvane3D" / "DataPersist" / "zrvEditor" / "settings";
  std::filesystem::create_directories(settings.parent_path());
  std::ofstream(settings) << R"({"mcpPermRun": 1})";
  auto editor = launch({"--mcp", "on", "--mcp-port", std::to_string(port), "--multi-session", "--minimized"}, "editor");
  ASSERT_TRUE(waitFor([&] { return answers(port) || !editor->running(); })) << editor->errors();
  ASSERT_TRUE(waitForStartupGame()) << logOf("editor");

  const std::vector<std::string> read = callTools(json::array({{{"name", "get_game_xml"}}}));
  ASSERT_EQ(read.size(), 1u);
  // The reply is a header starting with "revision: ", a blank line, then the XML. The prefix is 10
  // characters long, so the 16 hex digits sit at positions 10 to 25.
  const std::size_t blank = read[0].find("\n\n");
  ASSERT_NE(blank, std::string::npos) << read[0];
  const std::string base = read[0].substr(std::string("revision: ").size(), 16);
  EXPECT_EQ(read[0].rfind("revision: ", 0), 0u);
  // The revision covers exactly the text after the blank line. An agent can therefore recompute it
  // from what it was sent, and a changed byte in between would show here.
  EXPECT_EQ(base, fnv1a(read[0].substr(blank + 2)));
  // The search starts at the Cube, so ids of the elements before it are passed over. If there is
  // no Cube, it starts at npos, finds nothing and the assertion stops the test.
  const std::size_t idAt = read[0].find(" id=\"", read[0].find("<Cube"));
  ASSERT_NE(idAt, std::string::npos) << read[0];
  // The marker is 5 characters long, so the value begins at idAt + 5 and runs to the next quote.
  // For id="7" that quote is at idAt + 6, which gives a length of 1.
  const std::string boxId = read[0].substr(idAt + 5, read[0].find('"', idAt + 5) - idAt - 5);
  // Kept as one value because the same call is sent twice: first with a current base revision,
  // later with an outdated one.
  const json edit = {{"name", "apply_edits"},
                     {"arguments",
                      {{"baseRevision", base},
                       {"ops", json::array({{{"op", "update"}, {"id", boxId}, {"attrs", {{"x", "5"}}}}})}}}};
  const std::vector<std::string> edited = callTools(json::array({edit, {{"name", "get_status"}}}));
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[0].rfind("Applied. New revision: ", 0), 0u) << edited[0];
  const std::string next = edited[0].substr(std::string("Applied. New revision: ").size(), 16);
  // The revision announced by the edit must be the one the status reports, or an agent would build
  // its next edit on a wrong base.
  EXPECT_EQ(json::parse(edited[1])["revision"], next);
  // The same revision again, once the load has finished.
  ASSERT_TRUE(waitFor([&] { return loaded("x=\"5\""); }));
  // The call still names the revision read at the start, which the first edit replaced, so it must
  // be refused rather than applied again.
  EXPECT_EQ(callTools(json::array({edit})),
            std::vector<std::string>{"Stale revision: the document changed since you read it. Call get_game_xml and "
                                     "re-derive your edits."});

  const std::vector<std::string> restart = callTools(json::array({{{"name", "restart_editor"}}}));
  ASSERT_EQ(restart.size(), 1u);
  EXPECT_EQ(restart[0].rfind("Editor is restarting on port " + std::to_string(port) + " ", 0), 0u) << restart[0];
  // The old editor has to end cleanly by itself; the search for its successor begins only after
  // that.
  EXPECT_EQ(editor->waitExit(30s), std::optional<int>(0)) << editor->errors();
  std::optional<pid_t> fresh;
  // The old pid is left out because both editors carry the same port argument.
  ASSERT_TRUE(waitFor([&] { return (fresh = editorOnPort(port, editor->pid)).has_value(); }));
  // The test did not start this process, so it takes it over by pid in order to wait for its end
  // below.
  auto relaunched = SpawnedProgram::adopt(*fresh, home / "relaunched.err");
  std::vector<std::string> args = processArguments(*fresh);
  ASSERT_FALSE(args.empty());
  // The first argument is the program itself; the comparison is about the switches handed on.
  args.erase(args.begin());
  // The agent's edit was never saved: the new editor offers it back,
  // multi-session as it is.
  EXPECT_EQ(args, (std::vector<std::string>{"--mcp", "on", "--mcp-port", std::to_string(port), "--multi-session",
                                            "--minimized", "--recover-autosave"}));
  EXPECT_TRUE(waitFor([&] { return logOf("editor").find("Offering the autosave of") != std::string::npos; }))
      << logOf("editor");
  std::vector<std::string> status;
  const auto restarted = std::chrono::steady_clock::now();
  // The process exists before its server answers, so the status is asked for again until a reply
  // arrives or 30 s have passed.
  while (status.empty() && std::chrono::steady_clock::now() - restarted < 30s) {
    status = callTools(json::array({{{"name", "get_status"}}}));
  }
  ASSERT_EQ(status.size(), 1u) << logOf("editor");
  EXPECT_EQ(json::parse(status[0])["playStatus"], "stopped");
  // Killing and then waiting ends the relaunched editor before the fixture, and the home folder it
  // uses, goes away.
  kill(*fresh, SIGKILL);
  relaunched->waitExit(30s);
}

// The agent's project work: what it saves, lists and opens, and the names
// that would reach outside the local project store.
class McpProjectPeersTest : public McpPeersTest {
 protected:
  void SetUp() override {
    // Runs first because it creates the startup folder written to below and picks the port.
    McpPeersTest::SetUp();
    std::ofstream(home / "startup" / "src.xml")
        << R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box"/></Level></Quillmoor3D>)";
    // The project tools are approved, so nobody is asked.
    const std::filesystem::path settings =
        home / "data" / "Temp" / "Zorvane3D" / "DataPersist" / "zrvEditor" / "settings";
    std::filesystem::create_directories(settings.parent_path());
    std::ofstream(settings) << R"({"mcpPermProjects": 1})";
  }
  std::unique_ptr<SpawnedProgram> start() {
    auto editor =
        launch({"--mcp", "on", "--mcp-port", std::to_string(port), "--multi-session", "--minimized"}, "editor");
    // An EXPECT, since a function that returns a value cannot use ASSERT. Tests therefore assert
    // answers(port) again before they go on.
    EXPECT_TRUE(waitFor([&] { return answers(port) || !editor->running(); })) << editor->errors();
    return editor;
  }
  json operationStatus() {
    const std::vector<std::string> status = callTools(json::array({{{"name", "get_operation_status"}}}));
    // A failed call gives a null value, whose "state" is null as well, so a wait for anything but
    // "running" ends on it.
    return status.size() == 1 ? json::parse(status[0]) : json();
  }
  std::filesystem::path documents() const { return home / "Documents" / "Zorvane3D"; }
  // Every file below the documents folder but the project store, with its text.
  std::map<std::string, std::string> filesOutsideTheStore() const {
    std::map<std::string, std::string> files;
    // The Documents folder must exist, as iterating a missing one throws. The test creates a
    // folder in it before the first call.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home / "Documents")) {
      const std::string path = entry.path().string();
      if (entry.is_regular_file() && path.rfind((documents() / "Projects").string(), 0) != 0) {
        // Keyed by path with the text as value, so comparing two snapshots shows files added,
        // removed and rewritten.
        files[path] = readWhole(entry.path());
      }
    }
    return files;
  }
};

TEST_F(McpProjectPeersTest, anAgentSavesListsAndOpensLocalProjectsAndNamesStayInTheStore) {
  auto editor = start();
  ASSERT_TRUE(answers(port)) << editor->errors();
  ASSERT_TRUE(waitForStartupGame()) << logOf("editor");

  // The calls run in this order in one session. "Local" with a capital is refused because the
  // location is matched exactly; the same call with "local" succeeds.
  const std::vector<std::string> saved = callTools(json::array({
      {{"name", "save_project"}},
      {{"name", "get_operation_status"}},
      {{"name", "save_project_as"}, {"arguments", {{"name", "Demo"}, {"location", "Local"}}}},
      {{"name", "get_operation_status"}},
      {{"name", "save_project_as"}, {"arguments", {{"name", "Demo"}, {"location", "local"}}}},
      {{"name", "list_projects"}},
  }));
  ASSERT_EQ(saved.size(), 6u) << logOf("editor");
  EXPECT_EQ(saved[0], "The project was never saved \xe2\x80\x94 use save_project_as with a name.");
  EXPECT_EQ(json::parse(saved[1]), (json{{"operation", "none"}, {"state", "idle"}}));
  EXPECT_EQ(saved[2], "save_project_as requires 'name' and location local | cloud.");
  // The refused save leaves the operation slot as it was, still idle.
  EXPECT_EQ(saved[3], saved[1]);
  EXPECT_EQ(saved[4], "Saved: saved locally as 'Demo'");
  EXPECT_EQ(saved[5], "{\n  \"cloudProjects\": \"skipped \xe2\x80\x94 not logged in\",\n  \"localProjects\": [\n    "
                      "\"Demo\"\n  ]\n}");
  // The reply alone does not prove a save, so the stored file is read as well.
  EXPECT_NE(readWhole(documents() / "Projects" / "Demo" / "src.xml").find("<Cube name=\"box\""), std::string::npos);

  // A change the agent made is not thrown away unasked.
  const json changedXml = {{"xml", R"(<Quillmoor3D name="changed"><Level name="A"/></Quillmoor3D>)"}};
  const std::vector<std::string> changed =
      callTools(json::array({{{"name", "set_game_xml"}, {"arguments", changedXml}}}));
  ASSERT_EQ(changed.size(), 1u);
  // The new game must have finished loading first; otherwise the refusals tested next could come
  // from the load under way.
  ASSERT_TRUE(waitFor([&] { return loaded("name=\"changed\""); }));
  const json openDemo = {{"nameOrId", "Demo"}, {"location", "local"}};
  // The same call with and without force, sent one after the other: the first must be refused and
  // leave the project alone, the second discards the change.
  json forcedDemo = openDemo;
  forcedDemo["force"] = true;
  const std::vector<std::string> opened = callTools(json::array({
      {{"name", "open_project"}, {"arguments", openDemo}},
      {{"name", "open_project"}, {"arguments", forcedDemo}},
  }));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0],
            "The current project has unsaved changes. Save it first (save_project / save_project_as) or pass "
            "force:true to discard them.");
  EXPECT_EQ(opened[1], "Opened local project 'Demo'. Call get_game_xml to read it.");
  // The replaced game held no Cube, so the box can only be back once the saved project has loaded.
  ASSERT_TRUE(waitFor([&] { return loaded(kStartupBox); }));
  const std::vector<std::string> read = callTools(json::array({{{"name", "get_game_xml"}}}));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_NE(read[0].find("<Quillmoor3D name=\"g\""), std::string::npos) << read[0];

  // Names that climb out of the store reach nothing there: a project beside
  // the store is neither opened nor overwritten.
  std::filesystem::create_directories(documents() / "Demo");
  std::ofstream(documents() / "Demo" / "src.xml") << R"(<Quillmoor3D name="outside"/>)";
  // Taken after the outside project is written, so that overwriting it would show as a difference.
  const std::map<std::string, std::string> before = filesOutsideTheStore();
  const auto openLocal = [](const std::string& name) {
    // force is set so that unsaved changes can never be the reason for a refusal; what is left to
    // refuse is the name.
    return json{{"name", "open_project"}, {"arguments", {{"nameOrId", name}, {"location", "local"}, {"force", true}}}};
  };
  const auto saveLocal = [](const std::string& name) {
    return json{{"name", "save_project_as"}, {"arguments", {{"name", name}, {"location", "local"}}}};
  };
  // Seen from the Projects folder, "../Demo" is the project just written beside it and
  // "../../Escape" is a folder in Documents. The absolute names matter because joining a path with
  // an absolute one drops the folder in front.
  const std::vector<std::string> names = callTools(json::array({
      openLocal("../Demo"),
      openLocal((documents() / "Demo").string()),
      saveLocal("../Demo"),
      saveLocal("../../Escape"),
      saveLocal((home / "Escape").string()),
      {{"name", "list_projects"}},
  }));
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], "Local project not found: ../Demo");
  EXPECT_EQ(names[1], "Local project not found: " + (documents() / "Demo").string());
  EXPECT_EQ(names[2], "Save failed: Invalid project name: ../Demo");
  EXPECT_EQ(names[3], "Save failed: Invalid project name: ../../Escape");
  EXPECT_EQ(names[4], "Save failed: Invalid project name: " + (home / "Escape").string());
  EXPECT_EQ(names[5], saved[5]);
  EXPECT_EQ(filesOutsideTheStore(), before);
  // Looked for separately: the snapshot covers only Documents, and it lists regular files, so an
  // empty Escape folder inside it would go unnoticed too.
  EXPECT_FALSE(std::filesystem::exists(home / "Escape"));
  EXPECT_FALSE(std::filesystem::exists(home / "Documents" / "Escape"));
  const std::vector<std::string> still = callTools(json::array({{{"name", "get_game_xml"}}}));
  ASSERT_EQ(still.size(), 1u);
  // The failed opens must also have left the loaded game in place.
  EXPECT_NE(still[0].find("<Quillmoor3D name=\"g\""), std::string::npos) << still[0];
  editor.reset();
}

TEST_F(McpProjectPeersTest, signedInACloudOpenHoldsTheSlotUntilItsProjectArrives) {
  // The session an earlier run saved, which the start-up restores.
  {
    // The token is saved by this process, not by the editor, so its own environment points to the
    // private folders during the call. The block restores it at the end, and the editor starts
    // only afterwards.
    ScopedEnv homeEnv("HOME", home.path().string());
    ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
    Zorvane3D::AuthenticationManager::getInstance().saveToken("saved", 4102444800, 0);
  }
  // The project's reply waits until the test has seen the refusal.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  // Shared ownership, because the handler is kept by the service, a fixture member that outlives
  // the locals of this test.
  const auto gate = std::make_shared<Gate>();
  const std::string cloudList = R"({"resources": [ {"id": "42", "name": "Cloud 42"} ], "success": true})";
  // Stands in for the web service: it confirms the token, lists one project and delivers that
  // project's text only when the gate opens. Other resource requests get an empty list, other
  // paths a 404.
  service.setHandler([gate, cloudList](const StubRequest& request) {
    if (request.path == "/api/validate_token_api.php") {
      return StubReply::text(200, R"({"success":true,"user":{"id":3,"username":"bob"}})");
    }
    if (request.path != "/api/resources.php") return StubReply::text(404, "");
    if (request.body.rfind("action=getResource", 0) == 0) {
      std::unique_lock<std::mutex> lock(gate->mutex);
      // Returns at once if the gate is already open. The 20 s limit keeps a test that failed
      // before release() from blocking the reply for good.
      gate->opened.wait_for(lock, 20s, [&] { return gate->open; });
      // The reply is one line of JSON with the name, followed by the project's XML.
      return StubReply::text(200, std::string(R"({"resource_name":"Cloud 42"})") + "\n" +
                                      R"(<Quillmoor3D name="cloud"><Level name="Main"/></Quillmoor3D>)");
    }
    if (request.body.rfind("action=list&resource_type=project", 0) == 0) return StubReply::text(200, cloudList);
    return StubReply::text(200, "[]");
  });
  const auto release = [gate] {
    // The flag changes under the mutex, so the handler cannot miss the notification between
    // checking the flag and going to sleep.
    std::lock_guard<std::mutex> lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
  };
  auto editor = start();
  ASSERT_TRUE(answers(port)) << editor->errors();
  ASSERT_TRUE(waitForStartupGame()) << logOf("editor");

  // Signed in once the cloud list is fetched; it ends in the slot as sent.
  ASSERT_TRUE(waitFor([&] {
    // Restoring the session takes a while, and until then the list reports the cloud part as
    // skipped. The call is repeated until it says a fetch has begun.
    const std::vector<std::string> listed = callTools(json::array({{{"name", "list_projects"}}}));
    return listed.size() == 1 &&
           json::parse(listed[0])["cloudProjects"] == "fetching \xe2\x80\x94 poll get_operation_status";
  })) << logOf("editor");
  ASSERT_TRUE(waitFor([&] { return operationStatus()["state"] != "running"; }));
  // The result is the service's reply as one string, with its spacing kept, not a parsed or
  // rewritten list.
  EXPECT_EQ(operationStatus(), (json{{"operation", "list_projects"}, {"result", cloudList}, {"state", "done"}}));

  // One batch while the gate is shut, so the open cannot finish between the calls: the status must
  // show it running, and the save after it must be turned away. The local save comes first because
  // the open is sent without force.
  const std::vector<std::string> opening = callTools(json::array({
      {{"name", "save_project_as"}, {"arguments", {{"name", "Demo"}, {"location", "local"}}}},
      {{"name", "open_project"}, {"arguments", {{"nameOrId", "42"}, {"location", "cloud"}}}},
      {{"name", "get_operation_status"}},
      {{"name", "save_project"}},
  }));
  // Released before the first assertion, so that a failure below does not leave the handler
  // waiting out its 20 s.
  release();
  ASSERT_EQ(opening.size(), 4u) << logOf("editor");
  EXPECT_EQ(opening[0], "Saved: saved locally as 'Demo'");
  EXPECT_EQ(opening[1], "Cloud open started \xe2\x80\x94 poll get_operation_status, then get_game_xml.");
  EXPECT_EQ(json::parse(opening[2]), (json{{"operation", "open_project"}, {"progress", 0.0}, {"state", "running"}}));
  EXPECT_EQ(opening[3],
            "Another operation (open_project) is still running \xe2\x80\x94 poll get_operation_status first.");

  ASSERT_TRUE(waitFor([&] { return operationStatus()["state"] != "running"; }));
  EXPECT_EQ(operationStatus(),
            (json{{"operation", "open_project"}, {"result", "opened 'Cloud 42'"}, {"state", "done"}}));
  const std::vector<std::string> read = callTools(json::array({{{"name", "get_game_xml"}}}));
  ASSERT_EQ(read.size(), 1u);
  // "done" must mean the cloud game is in the editor, so the document is read without a further
  // wait.
  EXPECT_NE(read[0].find("<Quillmoor3D name=\"cloud\""), std::string::npos) << read[0];
  editor.reset();
}

}  // namespace

// Ends an editor by signal while it holds an unsaved change, then checks the exit code, the log
// and the autosave files on disk.
TEST_F(McpPeersTest, aStopSignalEndsAnEditorWithUnsavedWorkAndKeepsItsAutosave) {
  std::ofstream(home / "startup" / "src.xml") << R"(<Quillmoor3D name="g"><Level name="A"><Cube name="box"/></Level></Quillmoor3D>)";
  auto editor = launch({"--mcp", "on", "--mcp-port", std::to_string(port), "--minimized"}, "signalled");
  ASSERT_TRUE(waitFor([&] { return answers(port) || !editor->running(); })) << editor->errors();
  ASSERT_TRUE(waitForStartupGame()) << "the startup game was never loaded";
  const std::string changed = R"(<Quillmoor3D name="g"><Level name="A"><Cube name="moved" x="40"/></Level></Quillmoor3D>)";
  const std::vector<std::string> set = callTools(json::array({{{"name", "set_game_xml"}, {"arguments", {{"xml", changed}}}}}));
  ASSERT_EQ(set.size(), 1u);
  // The signal may go out only once the change is in the document, or there would be no unsaved
  // work to keep.
  ASSERT_TRUE(waitFor([&] { return loaded("moved"); })) << set[0];
  // Unsaved work would make File > Exit ask; a signal asks nobody.
  ASSERT_EQ(kill(editor->pid, SIGTERM), 0);
  // Gives no value when the time runs out, so the assertion must come before the code is read. The
  // short limit is part of the test: an editor that stopped to ask would run past it.
  const std::optional<int> code = editor->waitExit(5s);
  ASSERT_TRUE(code.has_value()) << "still running 5 s after SIGTERM";
  EXPECT_EQ(*code, 0) << editor->errors();
  EXPECT_NE(editor->errors().find("Stop signal received: closing"), std::string::npos) << editor->errors();
  const std::filesystem::path store = home / "data" / "Temp" / "Zorvane3D" / "DataPersist" / "zrvAutoSave";
  EXPECT_TRUE(std::filesystem::exists(store / "xml")) << "the unsaved work is kept for recovery";
  // A dismissed copy would mean the shutdown had treated the autosave as dealt with.
  EXPECT_FALSE(std::filesystem::exists(store / "xml.dismissed"));
}
