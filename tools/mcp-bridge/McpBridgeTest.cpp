/*
 * Checks the MCP bridge at two levels. Port choice, id extraction and error text are tested by
 * calling the McpBridge functions directly. The line-by-line forwarding is tested by running the
 * built zrv-mcp program through runBridge, which feeds it a file and returns its output, error
 * text and exit code. Those runs talk either to a StubHttpServer that records what it received or
 * to port 1, where no editor is expected to answer.
 */
#include "tools/mcp-bridge/McpBridge.h"

#include "testing/StubHttpServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// What one finished run left behind; exitCode stays -1 until the process has been waited for.
struct BridgeRun {
  std::string out;
  std::string err;
  int exitCode = -1;
};

// Runs the built zrv-mcp with `input` on its standard input.
BridgeRun runBridge(const std::string& input, const std::string& arguments, const std::string& environment = {}) {
  // The program is looked up beside the test binary, not in the working directory, so both must be
  // built into the same folder.
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // The process id keeps test processes running at the same time apart. Calls within one process
  // reuse both names, so they must run one after another.
  const auto inputFile = std::filesystem::temp_directory_path() / ("zrv-mcp-in-" + std::to_string(::getpid()));
  const auto errorFile = std::filesystem::temp_directory_path() / ("zrv-mcp-err-" + std::to_string(::getpid()));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell opens it.
  std::ofstream(inputFile, std::ios::binary) << input;
  // An inherited ZRV_MCP_PORT is removed first, because it would override the --port option under
  // test; `environment` can then set it again. The strings go to the shell unquoted, so paths and
  // arguments must not contain spaces or shell characters.
  const std::string command = "env -u ZRV_MCP_PORT " + environment + " " + (folder / "zrv-mcp").string() + " " +
                              arguments + " < " + inputFile.string() + " 2> " + errorFile.string();
  BridgeRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // pclose waits for the program to end, so the error file is complete when it is read below.
  run.exitCode = WEXITSTATUS(::pclose(pipe));
  std::ifstream errors(errorFile);
  run.err.assign(std::istreambuf_iterator<char>(errors), {});
  std::filesystem::remove(inputFile);
  std::filesystem::remove(errorFile);
  return run;
}

}  // namespace

// A positive number in the variable beats the option, and "0" or "text" falls back to it. Of two
// options the last one counts. An option without a value, or one above the port range such as
// 70000, gives the default 49222. Parsing skips leading blanks and stops at the first non-digit,
// so " 7x" is 7.
TEST(McpBridge, portComesFromTheLastOptionThenAPositiveVariable) {
  struct Case {
    std::vector<const char*> arguments;
    const char* environment;
    int port;
  };
  const Case cases[] = {
      {{"zrv-mcp"}, nullptr, 49222},
      {{"zrv-mcp", "--port", "50000"}, "51000", 51000},
      {{"zrv-mcp", "--port", "50000"}, "0", 50000},
      {{"zrv-mcp", "--port", "50000"}, "text", 50000},
      {{"zrv-mcp", "--port", "50000", "--port", "50001"}, nullptr, 50001},
      {{"zrv-mcp", "--port"}, nullptr, 49222},
      {{"zrv-mcp", "--other", "--port", " 7x"}, nullptr, 7},
      {{"zrv-mcp", "--port", "70000"}, nullptr, 49222},
  };
  for (const auto& c : cases) {
    // Unlike a real argv, the vector has no null pointer after its last element, so resolvePort
    // has to stop at the count, above all when "--port" comes last.
    EXPECT_EQ(McpBridge::resolvePort(static_cast<int>(c.arguments.size()), c.arguments.data(), c.environment), c.port);
  }
}

// The id comes back as JSON text, quotes and escapes included, so that it can be pasted into a
// reply unchanged. An id without a method is a response, and an id inside params belongs to the
// parameters; neither gives a value.
TEST(McpBridge, onlyRequestsHaveAnId) {
  EXPECT_EQ(McpBridge::requestId(R"({"jsonrpc":"2.0","id":7,"method":"ping"})"), "7");
  EXPECT_EQ(McpBridge::requestId(R"({"jsonrpc":"2.0","id":"a\"b","method":"ping"})"), R"("a\"b")");
  EXPECT_EQ(McpBridge::requestId(R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{"id":3}})"),
            std::nullopt);
  EXPECT_EQ(McpBridge::requestId(R"({"jsonrpc":"2.0","id":1,"result":{}})"), std::nullopt);
  EXPECT_EQ(McpBridge::requestId("not json \"id\": 5"), std::nullopt);
}

TEST(McpBridge, structuredIdsAreAnsweredAsNullHoweverDeep) {
  EXPECT_EQ(McpBridge::requestId(R"({"id":{"a":1},"method":"ping"})"), "null");
  // A million levels once overflowed the stack while the id was written out.
  const std::string depth(1000000, '[');
  // The brackets are balanced, so the line is valid JSON and has to get through parsing as well as
  // the writing of the id.
  const std::string line = R"({"method":"ping","id":)" + depth + std::string(depth.size(), ']') + "}";
  ASSERT_EQ(McpBridge::requestId(line), "null");
  EXPECT_EQ(McpBridge::errorResponse("null", -32000, "x"),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"x"}})");
}

TEST(McpBridge, errorResponseIsCompactJsonInMemberOrder) {
  EXPECT_EQ(McpBridge::errorResponse("7", -32000, "down \"now\""),
            R"({"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":"down \"now\""}})");
  // An empty id is written as null, which keeps the reply valid JSON.
  EXPECT_EQ(McpBridge::errorResponse("", -1, "x"), R"({"jsonrpc":"2.0","id":null,"error":{"code":-1,"message":"x"}})");
}

// The request gets an error reply on standard output, while the notification, which has no id,
// shows up only as the second line on standard error. The blank line causes neither. Failed sends
// do not change the exit code.
TEST(McpBridge, unreachableEditorAnswersRequestsWithAnError) {
  auto run = runBridge("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"ping\"}\n"
                       "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n\n",
                       "--port 1");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string(R"({"jsonrpc":"2.0","id":7,"error":{"code":-32000,"message":")") +
                         McpBridge::kUnreachableMessage + "\"}}\n");
  EXPECT_EQ(run.err, "zrv-mcp: editor unreachable on 127.0.0.1:1\nzrv-mcp: editor unreachable on 127.0.0.1:1\n");
}

TEST(McpBridge, replyBodiesBecomeLinesAndEmptyBodiesNothing) {
  StubHttpServer editor;
  editor.setHandler([](const StubRequest& request) {
    if (request.body.find("notifications/") != std::string::npos) return StubReply::text(202, "");
    return StubReply::text(200, "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}");
  });
  // The option names port 1 and the variable names the stub's port, so the requests arrive only if
  // the variable wins.
  auto run = runBridge("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n"
                       "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                       "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"unsent\"}",
                       "--port 1", "ZRV_MCP_PORT=" + std::to_string(editor.port()));
  // The stub's body has no line feed; the bridge adds it. The empty 202 reply must not produce a
  // blank line, which a client reading line by line would take for a message.
  EXPECT_EQ(run.out, "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n");
  EXPECT_EQ(run.err, "");
  auto requests = editor.requests();
  ASSERT_EQ(requests.size(), 2u) << "a last line without a line feed is not sent";
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/mcp");
  EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(editor.port())) << "the editor checks the port";
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}");
}

TEST(McpBridge, shortReplyCountsAsUnreachable) {
  StubHttpServer editor;
  StubReply truncated = StubReply::text(200, std::string(300, 'x'));
  // The header promises 500 bytes but the body has 300, so the reply ends early. Passing the
  // partial body on would hand the client broken JSON.
  truncated.headers.push_back({"Content-Length", "500"});
  editor.setHandler([&](const StubRequest&) { return truncated; });
  auto run = runBridge("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}\n",
                       "--port " + std::to_string(editor.port()));
  EXPECT_NE(run.out.find("\"id\":3,\"error\""), std::string::npos);
}

TEST(McpBridge, aLineThatIsNotJsonIsAnsweredWithAParseErrorAndNeverSent) {
  StubHttpServer editor;
  editor.setHandler([](const StubRequest&) { return StubReply::text(200, "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}"); });
  // The second line is cut off after its id. Since it does not parse, the reply carries null and
  // not 1. The valid third line shows that bad input does not end the run.
  auto run = runBridge("not json\n{\"id\":1,\n{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n",
                       "--port " + std::to_string(editor.port()));
  const std::string parseError = std::string(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":")") +
                                 McpBridge::kParseErrorMessage + "\"}}\n";
  EXPECT_EQ(run.out, parseError + parseError + "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n");
  EXPECT_EQ(editor.requests().size(), 1u);
}
