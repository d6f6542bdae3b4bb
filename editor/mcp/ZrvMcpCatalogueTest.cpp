/*
 * Checks the tool catalogue that ZrvMcpTools builds, both as data and as the protocol sends it.
 * One path goes through a configured protocol with stub handlers, so replies depend on the
 * catalogue and the protocol and no editor is needed. The other reads the definitions directly and
 * checks their order, the shape of their schemas and that two builds agree. A golden file pins the
 * listing to the byte, so a change to a tool's text has to be made in that file too.
 */
#include "editor/mcp/McpJson.h"
#include "editor/mcp/ZrvMcpProtocol.h"
#include "editor/mcp/ZrvMcpTools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// The "tools/list" result as agents must receive it, typed from the
// catalogue's texts, one compact line.
std::string goldenToolsList() {
  // Binary mode keeps line ends as they are stored, which a byte comparison needs. A file that
  // can't be opened gives an empty string, and the size check in the golden test then fails before
  // any comparison.
  std::ifstream file(ZRV_MCP_GOLDEN_DIR "/tools-list.json", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string golden = text.str();
  // One trailing newline is dropped, as an editor may end the file with it while the reply has
  // none.
  if (!golden.empty() && golden.back() == '\n') golden.pop_back();
  return golden;
}

ZrvMcpProtocol configuredProtocol() {
  ZrvMcpProtocol protocol;
  protocol.configure("2.2.1", "", ZrvMcpTools::definitions(), ZrvMcpTools::resourceDefinitions(),
                     [](const std::string&, const json&) { return json::object(); },
                     [](const std::string&) { return std::string(); });
  return protocol;
}

TEST(McpCatalogue, toolsListEqualsTheGoldenFileByteForByte) {
  const std::string golden = goldenToolsList();
  ASSERT_GT(golden.size(), 20000u);
  const auto reply = configuredProtocol().handleMessage(R"({"id":1,"method":"tools/list"})");
  EXPECT_EQ(reply.status, 200);
  // The reply is compared as text and not as parsed JSON, so key order and spacing count as well.
  // The request has no "jsonrpc" member, yet the reply carries one.
  EXPECT_EQ(reply.body, R"({"id":1,"jsonrpc":"2.0","result":)" + golden + "}");
}

TEST(McpCatalogue, holdsThirtyFiveToolsInOrder) {
  const auto tools = ZrvMcpTools::definitions();
  ASSERT_EQ(tools.size(), 35u);
  EXPECT_EQ(tools.front().name, "get_game_xml");
  EXPECT_EQ(tools.back().name, "get_documentation");
  int withoutArguments = 0;
  for (const auto& tool : tools) {
    const json& schema = tool.inputSchema;
    EXPECT_EQ(schema.size(), 3u) << tool.name;
    EXPECT_EQ(schema["type"], "object") << tool.name;
    ASSERT_TRUE(schema["properties"].is_object()) << tool.name;
    ASSERT_TRUE(schema["required"].is_array()) << tool.name;
    if (schema["properties"].empty()) {
      EXPECT_TRUE(schema["required"].empty()) << tool.name;
      ++withoutArguments;
    }
  }
  EXPECT_EQ(withoutArguments, 13);
  const auto& applyEdits = tools[1];
  EXPECT_NE(applyEdits.description.find("fix and retry. Edit ops (JSON array)"), std::string::npos);
  const std::string ops = applyEdits.inputSchema["properties"]["ops"]["description"];
  // The description must end with the very text of the ops argument, so the two can't drift apart.
  // If ops were the longer one, the unsigned subtraction would wrap and substr would throw.
  EXPECT_EQ(applyEdits.description.substr(applyEdits.description.size() - ops.size()), ops);
}

// Walks a schema without recursion, collecting every number or boolean
// value and every keyword outside the six the catalogue uses.
std::vector<std::string> schemaFaults(const json& schema) {
  std::vector<std::string> faults;
  // The pointers refer into the caller's schema, which must outlive the walk. The flag is needed
  // because the keys of a "properties" object are argument names and not keywords.
  std::vector<std::pair<const json*, bool>> pending{{&schema, false}};  // value, is a map of property names
  while (!pending.empty()) {
    const auto [value, isPropertyMap] = pending.back();
    pending.pop_back();
    if (value->is_number() || value->is_boolean()) faults.push_back("value " + value->dump());
    if (value->is_array()) {
      for (const json& item : *value) pending.push_back({&item, false});
    } else if (value->is_object()) {
      for (const auto& [key, member] : value->items()) {
        if (!isPropertyMap && key != "type" && key != "properties" && key != "required" && key != "description" &&
            key != "enum" && key != "items") {
          faults.push_back("keyword " + key);
        }
        // Inside a property map the flag goes back to false, so an argument that is itself named
        // "properties" is still walked as an ordinary schema.
        pending.push_back({&member, !isPropertyMap && key == "properties"});
      }
    }
  }
  return faults;
}

TEST(McpCatalogue, schemasHoldNoNumbersBooleansDefaultsOrLimits) {
  for (const auto& tool : ZrvMcpTools::definitions()) {
    EXPECT_EQ(schemaFaults(tool.inputSchema), std::vector<std::string>()) << tool.name;
  }
  // Proves that the walk can find something. "default" is an argument name here and passes, while
  // "minimum" one level down is reported as a keyword and its 1 as a value.
  EXPECT_EQ(schemaFaults(json{{"properties", {{"default", {{"type", "integer"}, {"minimum", 1}}}}}}),
            (std::vector<std::string>{"keyword minimum", "value 1"}));
}

TEST(McpCatalogue, everyCallBuildsTheSameCatalogue) {
  const auto first = ZrvMcpTools::definitions();
  const auto second = ZrvMcpTools::definitions();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, second[i].name);
    EXPECT_EQ(first[i].description, second[i].description);
    EXPECT_EQ(first[i].inputSchema, second[i].inputSchema);
  }
}

TEST(McpCatalogue, everyListedToolIsCalledThroughTheProtocol) {
  for (const auto& tool : ZrvMcpTools::definitions()) {
    const json reply = json::parse(configuredProtocol().handleMessage(
        McpJson::write(json{{"id", 1}, {"method", "tools/call"}, {"params", {{"name", tool.name}}}})).body);
    EXPECT_EQ(reply["result"], json::object()) << tool.name;
  }
}

}  // namespace
