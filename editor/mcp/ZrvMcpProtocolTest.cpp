/*
 * Checks the protocol handler from outside, by sending raw message bodies and comparing the
 * replies, mostly byte for byte, so that member order and spacing count as well as content. Each
 * test gets a fresh fixture whose protocol is configured with small callbacks; the tool callback
 * notes its calls in a shared list, which lets a test prove that a refused message ran nothing.
 * Two tests configure the protocol again with callbacks of their own to bring in bad bytes and an
 * exception. The last test calls McpJson::write directly.
 */
#include "editor/mcp/McpJson.h"
#include "editor/mcp/ZrvMcpProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// A protocol with two tools, one resource that has text and one that has
// none; the tool-call function records its calls and echoes the arguments.
class McpProtocolTest : public ::testing::Test {
 protected:
  // The schema resource is listed but its callback returns empty text, which gives the tests a URI
  // that appears in "resources/list" and still cannot be read.
  void SetUp() override {
    protocol.configure(
        "2.2.1", "Serve well.",
        {{"get_game_xml", "Read.", json::object()}, {"echo", "Echo.", json::object()}},
        {{"zorvane3d://docs/rules", "Rules", "The rules", "text/markdown"},
         {"zorvane3d://docs/schema", "Schema", "The schema", "text/markdown"}},
        [this](const std::string& name, const json& arguments) {
          // Recorded before the answer is chosen, so every call that reaches the callback is
          // counted, whatever its arguments.
          calls.push_back({name, arguments});
          if (name == "echo" && arguments.is_object() && arguments.contains("text")) {
            return json{{"content", json::array({{{"text", arguments["text"]}, {"type", "text"}}})}};
          }
          return json{{"echo", arguments}};
        },
        [](const std::string& uri) { return uri == "zorvane3d://docs/rules" ? std::string("# Rules") : std::string(); });
  }

  ZrvMcpProtocol::Reply send(const std::string& body) { return protocol.handleMessage(body); }

  // For requests that must be answered: a 202 fails the status check, and its empty body then
  // makes json::parse throw, which also fails the test.
  json sendForJson(const std::string& body) {
    const auto reply = send(body);
    EXPECT_EQ(reply.status, 200) << body;
    return json::parse(reply.body);
  }

  ZrvMcpProtocol protocol;
  // Filled through the this pointer captured in SetUp. GoogleTest builds a new fixture for each
  // test, so the list starts empty.
  std::vector<std::pair<std::string, json>> calls;
};

TEST_F(McpProtocolTest, pingIsAnsweredCompactlyWithSortedMembers) {
  const auto reply = send(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

// Covers an absent id and an explicit null, and both known and unknown methods: without an id even
// "no/such" is acknowledged rather than reported. The empty call list shows that neither
// "tools/call" reached the tool.
TEST_F(McpProtocolTest, notificationsAreAcknowledgedWithoutRunningAnything) {
  for (const char* body : {R"({"method":"tools/call","params":{"name":"echo"}})",
                           R"({"id":null,"method":"tools/call","params":{"name":"echo"}})",
                           R"({"method":"notifications/initialized"})", R"({"method":"no/such"})"}) {
    const auto reply = send(body);
    EXPECT_EQ(reply.status, 202) << body;
    EXPECT_EQ(reply.body, "") << body;
  }
  EXPECT_TRUE(calls.empty());
}

// 0, false and the empty text are real ids; only null marks a notification, so a check for "falsy"
// ids would break these. In the last case the id's own members come back sorted, {"b":2,"a":1} as
// {"a":1,"b":2}, because nlohmann::json keeps object members in key order.
TEST_F(McpProtocolTest, idsComeBackWithTheirOwnTypes) {
  EXPECT_EQ(send(R"({"id":0,"method":"ping"})").body, R"({"id":0,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(send(R"({"id":false,"method":"ping"})").body, R"({"id":false,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(send(R"({"id":"","method":"ping"})").body, R"({"id":"","jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(send(R"({"id":[1,{"b":2,"a":1}],"method":"ping"})").body,
            R"({"id":[1,{"a":1,"b":2}],"jsonrpc":"2.0","result":{}})");
}

// Each listed version is echoed. Anything else, whether newer, older, empty or absent, gets the
// first in the list, "2025-06-18".
TEST_F(McpProtocolTest, initializeNegotiatesTheVersion) {
  const struct {
    const char* params;
    const char* answered;
  } cases[] = {
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"}, {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"}, {R"({})", "2025-06-18"},
      {R"({"protocolVersion":"2099-01-01"})", "2025-06-18"}, {R"({"protocolVersion":"2025-11-25"})", "2025-06-18"},
      {R"({"protocolVersion":"2024-10-07"})", "2025-06-18"}, {R"({"protocolVersion":""})", "2025-06-18"},
  };
  for (const auto& c : cases) {
    const json reply = sendForJson(std::string(R"({"id":1,"method":"initialize","params":)") + c.params + "}");
    EXPECT_EQ(reply["result"]["protocolVersion"], c.answered) << c.params;
  }
  // Without params the handler puts an empty object in their place, so this succeeds where
  // "params":null would be refused.
  const auto reply = send(R"({"id":1,"method":"initialize"})");
  EXPECT_EQ(reply.body,
            R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"resources":{},"tools":{}},"instructions":)"
            R"("Serve well.","protocolVersion":"2025-06-18","serverInfo":{"name":"zorvane3d-editor",)"
            R"("title":"Zorvane3D Editor","version":"2.2.1"}}})");
}

// The expected id shows how far each message got. It is null where parsing failed or the message
// is not an object, even when the text contains an id, and it is the sender's own once an object
// has been read. Comments, trailing text and a byte that is not UTF-8 count as syntax errors, and
// an array of requests is refused whole, so the "tools/call" inside it does not run.
TEST_F(McpProtocolTest, malformedMessagesGetTheirErrors) {
  const struct {
    const char* body;
    int code;
    const char* message;
    json id;
  } cases[] = {
      {"", -32700, "Parse error: request body is not valid JSON", nullptr},
      {"   ", -32700, "Parse error: request body is not valid JSON", nullptr},
      {R"({"id":1,"method":"ping"} x)", -32700, "Parse error: request body is not valid JSON", nullptr},
      {R"({"id":1,"method":"ping"}{})", -32700, "Parse error: request body is not valid JSON", nullptr},
      {"/* c */ {\"id\":1,\"method\":\"ping\"}", -32700, "Parse error: request body is not valid JSON", nullptr},
      {"{\"id\":1,\"method\":\"ping\" // c\n}", -32700, "Parse error: request body is not valid JSON", nullptr},
      {"{\"id\":\"\xff\",\"method\":\"ping\"}", -32700, "Parse error: request body is not valid JSON", nullptr},
      {R"([{"id":1,"method":"ping"},{"id":2,"method":"tools/call","params":{"name":"echo"}}])", -32600,
       "Invalid request: expected a single JSON-RPC object", nullptr},
      {R"("ping")", -32600, "Invalid request: expected a single JSON-RPC object", nullptr},
      {"null", -32600, "Invalid request: expected a single JSON-RPC object", nullptr},
      {R"({"id":7})", -32600, "Invalid request: missing method", 7},
      {R"({"id":7,"method":""})", -32600, "Invalid request: missing method", 7},
      {R"({})", -32600, "Invalid request: missing method", nullptr},
      {R"({"id":null})", -32600, "Invalid request: missing method", nullptr},
      {R"({"id":3,"method":5})", -32600, "Invalid request: method must be a string", 3},
      {R"({"method":["ping"]})", -32600, "Invalid request: method must be a string", nullptr},
      {R"({"id":2,"method":"resources/templates/list"})", -32601, "Method not found: resources/templates/list", 2},
      {R"({"id":2,"method":"PING"})", -32601, "Method not found: PING", 2},
      {R"({"id":2,"method":"tools/call","params":{"name":"Get_Game_Xml"}})", -32602, "Unknown tool: Get_Game_Xml", 2},
      {R"({"id":2,"method":"tools/call","params":{}})", -32602, "Unknown tool: ", 2},
      {R"({"id":2,"method":"tools/call"})", -32602, "Unknown tool: ", 2},
      {R"({"id":2,"method":"tools/call","params":[1]})", -32602, "Invalid params: params must be an object", 2},
      {R"({"id":2,"method":"tools/call","params":{"name":7}})", -32602, "Invalid params: name must be a string", 2},
      {R"({"id":2,"method":"initialize","params":"x"})", -32602, "Invalid params: params must be an object", 2},
      {R"({"id":2,"method":"initialize","params":{"protocolVersion":20250618}})", -32602,
       "Invalid params: protocolVersion must be a string", 2},
      {R"({"id":2,"method":"resources/read","params":null})", -32602, "Invalid params: params must be an object", 2},
      {R"({"id":2,"method":"resources/read","params":{"uri":{}}})", -32602, "Invalid params: uri must be a string",
       2},
      {R"({"id":2,"method":"resources/read","params":{"uri":"zorvane3d://docs/schema"}})", -32002,
       "Resource not found: zorvane3d://docs/schema", 2},
      {R"({"id":2,"method":"resources/read","params":{"uri":"zorvane3d://docs/other"}})", -32002,
       "Resource not found: zorvane3d://docs/other", 2},
  };
  for (const auto& c : cases) {
    const auto reply = send(c.body);
    ASSERT_EQ(reply.status, 200) << c.body;
    const json expected = {{"error", {{"code", c.code}, {"message", c.message}}}, {"id", c.id}, {"jsonrpc", "2.0"}};
    // The expected object goes through the same writer as the reply, so the comparison covers
    // exact bytes without spelling out each body by hand.
    EXPECT_EQ(reply.body, McpJson::write(expected)) << c.body;
  }
  EXPECT_TRUE(calls.empty());
}

// Three ways to send arguments that must stay distinct: left out, they become an empty object; an
// explicit null stays null; an array is passed on unchanged, since the protocol does not check
// their type.
TEST_F(McpProtocolTest, toolCallHandsOverTheArgumentsAsSent) {
  sendForJson(R"({"id":1,"method":"tools/call","params":{"name":"echo"}})");
  sendForJson(R"({"id":1,"method":"tools/call","params":{"name":"echo","arguments":null}})");
  sendForJson(R"({"id":1,"method":"tools/call","params":{"name":"echo","arguments":[1,"a"]}})");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].second, json::object());
  EXPECT_TRUE(calls[1].second.is_null());
  EXPECT_EQ(calls[2].second, json::array({1, "a"}));
  EXPECT_EQ(send(R"({"id":"a","method":"tools/call","params":{"name":"echo","arguments":{"k":1}}})").body,
            R"({"id":"a","jsonrpc":"2.0","result":{"echo":{"k":1}}})");
}

// No "initialize" is sent first, because the handler keeps no session state. The "tools/list"
// reply is joined from ready-made text, so comparing it in full also proves that the pieces form
// valid JSON with sorted members.
TEST_F(McpProtocolTest, listsAndReadsAreServedBeforeAnyInitialize) {
  EXPECT_EQ(send(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})").body,
            R"({"id":1,"jsonrpc":"2.0","result":{"tools":[{"description":"Read.","inputSchema":{},)"
            R"("name":"get_game_xml"},{"description":"Echo.","inputSchema":{},"name":"echo"}]}})");
  EXPECT_EQ(send(R"({"id":1,"method":"resources/list"})").body,
            R"({"id":1,"jsonrpc":"2.0","result":{"resources":[{"description":"The rules","mimeType":"text/markdown",)"
            R"("name":"Rules","uri":"zorvane3d://docs/rules"},{"description":"The schema","mimeType":"text/markdown",)"
            R"("name":"Schema","uri":"zorvane3d://docs/schema"}]}})");
  EXPECT_EQ(send(R"({"id":1,"method":"resources/read","params":{"uri":"zorvane3d://docs/rules"}})").body,
            R"({"id":1,"jsonrpc":"2.0","result":{"contents":[{"mimeType":"text/markdown","text":"# Rules",)"
            R"("uri":"zorvane3d://docs/rules"}]}})");
  EXPECT_EQ(send(R"({"id":1,"method":"prompts/list"})").body, R"({"id":1,"jsonrpc":"2.0","result":{"prompts":[]}})");
  // The request's "jsonrpc" member is not examined: "1.0" is accepted and the reply still says
  // "2.0".
  EXPECT_EQ(send(R"({"jsonrpc":"1.0","id":1,"method":"ping"})").body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

// Wraps the number 1 in depth pairs of brackets: nested("[", "]", 2) gives "[[1]]". With "{\"a\":"
// as the opening text it nests objects instead.
std::string nested(const std::string& open, const std::string& close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += "1";
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Places the nesting in the id, the arguments, the params and the bare body, since the limit
// applies to the whole message. The "ping" case sits just past the edge: 64 arrays inside the
// message object make 65 levels. The refusal has a null id even where the body says 1, because the
// message was not read that far.
TEST_F(McpProtocolTest, deeplyNestedBodiesAreRefusedAndTheNextMessageServed) {
  const std::string refused = R"({"error":{"code":-32600,"message":"Invalid request: nested deeper than 64 levels"},)"
                              R"("id":null,"jsonrpc":"2.0"})";
  for (const std::string& body :
       {R"({"id":)" + nested("[", "]", 100000) + R"(,"method":"ping"})",
        R"({"id":1,"method":"tools/call","params":{"name":"echo","arguments":)" + nested("{\"a\":", "}", 100000) + "}}",
        R"({"id":1,"method":"tools/call","params":{"name":"echo","arguments":)" + nested("[", "]", 100000) + "}}",
        R"({"id":1,"method":"ping","params":)" + nested("[", "]", 64) + "}", nested("[", "]", 100000)}) {
    const auto reply = send(body);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, refused);
  }
  EXPECT_TRUE(calls.empty());
  // 64 levels in all (the message's own object is the first) are served.
  EXPECT_EQ(send(R"({"id":)" + nested("[", "]", 63) + R"(,"method":"ping"})").status, 200);
  // Status 200 alone proves little, as refusals carry it too; the "result" member shows that the
  // request was served.
  EXPECT_EQ(json::parse(send(R"({"id":)" + nested("[", "]", 63) + R"(,"method":"ping"})").body).count("result"), 1u);
  EXPECT_EQ(send(R"({"id":1,"method":"ping"})").body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

// \xff cannot occur in UTF-8 and \xc3 begins a two-byte character that is cut off, so each becomes
// U+FFFD, written as the bytes EF BF BD. The string literals are split before "b" because it is a
// hex digit and would otherwise be read as part of the \xff escape.
TEST_F(McpProtocolTest, toolTextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  protocol.configure("1", "", {{"echo", "", json::object()}}, {},
                     [](const std::string&, const json&) { return json{{"text", std::string("a\xff" "b\xc3")}}; },
                     [](const std::string&) { return std::string(); });
  const auto reply = send(R"({"id":1,"method":"tools/call","params":{"name":"echo"}})");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{\"text\":\"a\xef\xbf\xbd" "b\xef\xbf\xbd\"}}");
  EXPECT_EQ(send(R"({"id":1,"method":"ping"})").body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST_F(McpProtocolTest, aThrowingToolFunctionStillGetsAnAnswer) {
  protocol.configure("1", "", {{"boom", "", json::object()}}, {},
                     [](const std::string&, const json&) -> json { throw std::runtime_error("gone"); },
                     [](const std::string&) { return std::string(); });
  // The reply still carries id 4, because the id was stored before the tool ran and outlives the
  // exception.
  EXPECT_EQ(send(R"({"id":4,"method":"tools/call","params":{"name":"boom"}})").body,
            R"({"error":{"code":-32603,"message":"Internal error: gone"},"id":4,"jsonrpc":"2.0"})");
}

TEST(McpJsonWrite, writesRawUtf8CompactlyAndRepairsBadBytes) {
  EXPECT_EQ(McpJson::write(json{{"b", "\xe2\x80\x94"}, {"a", {1, 2.5, true}}}),
            "{\"a\":[1,2.5,true],\"b\":\"\xe2\x80\x94\"}");
  EXPECT_EQ(McpJson::write(json(std::string("\xff\xfe"))), "\"\xef\xbf\xbd\xef\xbf\xbd\"");
}

}  // namespace
