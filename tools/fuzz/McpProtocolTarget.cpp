// One request body for the editor's MCP message handler, configured with
// the real catalogue and resources and a tool that echoes its arguments
// (bytes that are not UTF-8 included). Whatever the body, the answer is a
// 202 without a body or a 200 holding one compact JSON-RPC answer.
#include "editor/mcp/McpJson.h"
#include "editor/mcp/ZrvMcpProtocol.h"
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
  }

  void run(std::string_view input) override {
    check(protocol.handleMessage(std::string(input)));
    if (protocol.handleMessage(R"({"id":1,"method":"ping"})").body != R"({"id":1,"jsonrpc":"2.0","result":{}})") {
      throw FuzzFailure("the next ping is not answered");
    }
  }

 private:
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
};

}  // namespace

FuzzTargetInfo mcpProtocolTarget() {
  return {"mcp-protocol",
          {"\"jsonrpc\":\"2.0\"", "\"id\":", "\"method\":", "\"params\":", "\"initialize\"", "\"tools/list\"",
           "\"tools/call\"", "\"resources/read\"", "\"resources/list\"", "\"prompts/list\"", "\"ping\"", "\"name\":",
           "\"arguments\":", "\"uri\":", "\"protocolVersion\":", "\"get_documentation\"", "\"zorvane3d://docs/rules\"",
           "null", "[", "{", "]", "}", "\\u0000", "\\ud800", "\xff"},
          [] { return std::make_unique<McpProtocolTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
