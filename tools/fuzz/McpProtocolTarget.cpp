// One request body for the editor's MCP message handler, configured with
// the real catalogue and resources and a tool that echoes its arguments
// (bytes that are not UTF-8 included). Whatever the body, the answer is a
// 202 without a body or a 200 holding one compact JSON-RPC answer. The same
// input is then a whole HTTP request to the editor's endpoint (first line
// the Origin, second the path, the rest the body), answered only with the
// endpoint's statuses and never with a failure.
#include "editor/mcp/McpJson.h"
#include "editor/mcp/ZrvMcpProtocol.h"
#include "editor/mcp/ZrvMcpServer.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "utils/net/Utf8Validator.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D::Fuzz {

namespace {

using nlohmann::json;

class McpProtocolTarget final : public FuzzTarget {
 public:
  McpProtocolTarget() {
    protocol.configure(
        "2.2.1", "Fuzzing.", ZrvMcpTools::definitions(), ZrvMcpTools::resourceDefinitions(),
        [](const std::string& name, const json& arguments) {
          // A tool text ending in a stray byte, as a log line may.
          return ZrvMcpTools::textResult(name + ": " + McpJson::write(arguments) + "\xff");
        },
        [](const std::string& uri) { return uri.size() % 2 == 0 ? std::string() : "# " + uri; });
    // No sockets here (a connection's owner is checked when it is
    // accepted); main-thread tools, whose pump never runs, answer at once.
    server.jobLimitMs = 0;
    server.start(0);
  }

  void run(std::string_view input) override {
    check(protocol.handleMessage(std::string(input)));
    checkRequest(input);
    if (protocol.handleMessage(R"({"id":1,"method":"ping"})").body != R"({"id":1,"jsonrpc":"2.0","result":{}})") {
      throw FuzzFailure("the next ping is not answered");
    }
  }

 private:
  void checkRequest(std::string_view input) {
    ZrvLocalHttpServer::Request request;
    request.method = "POST";
    request.localPort = 49300;
    request.host = "127.0.0.1:49300";
    const std::size_t originEnd = input.find('\n');
    const std::size_t pathEnd = originEnd == std::string_view::npos ? originEnd : input.find('\n', originEnd + 1);
    request.origin = std::string(input.substr(0, originEnd));
    request.uri = originEnd == std::string_view::npos ? "/mcp" : std::string(input.substr(originEnd + 1, pathEnd - originEnd - 1));
    request.body = pathEnd == std::string_view::npos ? std::string() : std::string(input.substr(pathEnd + 1));
    const ZrvLocalHttpServer::Response response = server.handleHttp(request);
    if (response.contentType != "application/json") throw FuzzFailure("a reply that is not JSON");
    if (response.status == 403 || response.status == 404) {
      json refusal;
      if (McpJson::parse(response.body, refusal) != McpJson::ParseStatus::ok || !refusal.contains("error")) {
        throw FuzzFailure("a refusal without its error body");
      }
      return;
    }
    if (response.status != 200 && response.status != 202) throw FuzzFailure("endpoint status " + std::to_string(response.status));
    if (request.uri != "/mcp") throw FuzzFailure("a path other than /mcp was served");
    check({response.status, response.body});
  }

  static void check(const ZrvMcpProtocol::Reply& reply) {
    if (reply.status == 202) {
      if (!reply.body.empty()) throw FuzzFailure("a 202 reply has a body");
      return;
    }
    if (reply.status != 200) throw FuzzFailure("status " + std::to_string(reply.status));
    if (reply.body.find('\n') != std::string::npos || reply.body.find('\r') != std::string::npos) {
      throw FuzzFailure("the reply is not one line");
    }
    if (!Utf8Validator::isValid(reply.body)) throw FuzzFailure("the reply is not valid UTF-8");
    json answer;
    if (McpJson::parse(reply.body, answer) != McpJson::ParseStatus::ok) throw FuzzFailure("the reply does not parse");
    if (!answer.is_object()) throw FuzzFailure("the reply is not an object");
    if (answer.value("jsonrpc", "") != "2.0") throw FuzzFailure("the reply's jsonrpc is not \"2.0\"");
    if (answer.contains("result") == answer.contains("error")) {
      throw FuzzFailure("the reply does not hold exactly one of result and error");
    }
    if (McpJson::write(answer) != reply.body) throw FuzzFailure("the reply is not written compactly");
  }

  ZrvMcpProtocol protocol;
  ZrvMcpServer server{nullptr, nullptr};
};

}  // namespace

FuzzTargetInfo mcpProtocolTarget() {
  return {"mcp-protocol",
          {"\"jsonrpc\":\"2.0\"", "\"id\":", "\"method\":", "\"params\":", "\"initialize\"", "\"tools/list\"",
           "\"tools/call\"", "\"resources/read\"", "\"resources/list\"", "\"prompts/list\"", "\"ping\"", "\"name\":",
           "\"arguments\":", "\"uri\":", "\"protocolVersion\":", "\"get_documentation\"", "\"zorvane3d://docs/rules\"",
           "null", "[", "{", "]", "}", "\\u0000", "\\ud800", "\xff", "http://localhost\n/mcp\n",
           "https://127.0.0.1:8080/x\n/mcp\n", "\n/mcp\n", "null\n/mcp\n", "http://\n", "\n/mcp/\n",
           "http://127.0.0.1.evil.example\n"},
          [] { return std::make_unique<McpProtocolTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
