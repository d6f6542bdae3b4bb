// getDocumentation and readResource read the knowledge base, which loads
// once per process: those cases run in a fresh copy of this program.
#include "editor/mcp/McpJson.h"
#include "editor/mcp/ZrvMcpProtocol.h"
#include "editor/mcp/ZrvMcpTools.h"
#include "editor/shell/ZrvLogRingBuffer.h"
#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"
#include "tools/media/KnowledgeBasePacking.h"
#include "utils/ai/AiKnowledgeBase.h"

#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

using namespace Zorvane3D;
using nlohmann::json;

namespace {

// Expects a result whose first content item holds text; both success and error results are read
// this way.
std::string resultText(const json& result) { return result["content"][0]["text"]; }

// Mixes the cases the splitter must handle: CRLF and LF endings, text before the first heading, a
// description over two lines, a five-character separator beside a three-character one, trailing
// blank lines, and an entry with no description.
const std::string kExamples =
    "# Example games\r\n"
    "Text before the first heading.\n"
    "## Spinning Cube\r\n"
    "A cube that turns\n"
    "on its own.\n"
    "\n"
    "```xml\n"
    "<Quillmoor3D/>\n"
    "```\n"
    "After the fence.\n"
    "=====\n"
    "===\n"
    "\n"
    "\n"
    "## Bare\n"
    "```\n"
    "x\n"
    "```\n"
    "\n";

// The two description lines are joined by a space. "Bare" goes straight from heading to fence, so
// its line has no dash.
TEST(McpExamples, noNameGivesEveryTitleWithItsDescription) {
  const json result = ZrvMcpTools::getExamples(kExamples, "");
  EXPECT_FALSE(result.contains("isError"));
  EXPECT_EQ(resultText(result),
            "Example games available (call get_documentation section:\"examples\" name:\"<Title>\" to fetch one's "
            "full XML):\n"
            "- Spinning Cube \u2014 A cube that turns on its own.\n"
            "- Bare\n");
}

// The body is not a byte copy of the source: the carriage returns and the "=====" line are gone,
// "===" stays because it is too short to be a separator, and the trailing newlines are trimmed.
// "After the fence." appears here although the description stopped at the fence.
TEST(McpExamples, aTitleInOtherLetterCaseGivesTheWholeEntry) {
  const json result = ZrvMcpTools::getExamples(kExamples, "spinning CUBE");
  EXPECT_FALSE(result.contains("isError"));
  EXPECT_EQ(resultText(result),
            "## Spinning Cube\n"
            "A cube that turns\n"
            "on its own.\n"
            "\n"
            "```xml\n"
            "<Quillmoor3D/>\n"
            "```\n"
            "After the fence.\n"
            "===");
  EXPECT_EQ(resultText(ZrvMcpTools::getExamples(kExamples, "Bare")), "## Bare\n```\nx\n```");
}

TEST(McpExamples, aNameThatIsNotATitleListsTheTitles) {
  // A prefix, a trailing space and a trailing carriage return each change the length, so none
  // matches; the name is not trimmed first.
  for (const char* name : {"Spinning", "Spinning Cube ", "Bare\r"}) {
    EXPECT_EQ(ZrvMcpTools::getExamples(kExamples, name),
              ZrvMcpTools::errorResult(std::string("No example named \"") + name +
                                       "\". Available: Spinning Cube, Bare."));
  }
}

TEST(McpExamples, aSectionWithoutHeadingsIsGivenWhole) {
  // Neither "# Examples" nor "#Not a heading" starts with "## ", so no entry is found and even the
  // final newline is kept.
  const std::string text = "# Examples\n#Not a heading\n```\n<Quillmoor3D/>\n```\n";
  for (const char* name : {"", "Anything"}) EXPECT_EQ(ZrvMcpTools::getExamples(text, name), ZrvMcpTools::textResult(text));
}

TEST(McpResources, areTheFiveDocumentationResources) {
  const auto resources = ZrvMcpTools::resourceDefinitions();
  // Fatal on purpose: the loop below indexes uris by the size of resources, and a longer list
  // would read past its end. The comparison also fixes the order.
  ASSERT_EQ(resources.size(), 5u);
  const char* uris[] = {"zorvane3d://docs/rules", "zorvane3d://docs/schema", "zorvane3d://docs/assets",
                        "zorvane3d://docs/protocol", "zorvane3d://docs/examples"};
  for (std::size_t i = 0; i < resources.size(); ++i) {
    EXPECT_EQ(resources[i].uri, uris[i]);
    EXPECT_EQ(resources[i].mimeType, "text/markdown");
  }
  EXPECT_EQ(resources[0].description,
            "The Zorvane3D game-building rules and hard-won conventions \u2014 read before building");
}

// The "threadsafe" style starts the test program again for the child, so the body sees a knowledge
// base that has not been loaded yet. Failures recorded in the child do not reach the parent by
// themselves; they are turned into exit code 1, which the parent reports as a failed expectation.
// The empty pattern accepts whatever the child prints.
void inFreshProcess(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A knowledge base of the given sections in a folder of the group "General".
void installKnowledgeBase(const Testing::TempDir& folder, const std::vector<KnowledgeBasePacking::Section>& sections) {
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before its folder is registered. Binary mode keeps the packed bytes unchanged on every
  // platform.
  std::ofstream(folder / "ai_kb.dat", std::ios::binary)
      << KnowledgeBasePacking::packFile(KnowledgeBasePacking::sectionTable(sections));
  Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General");
}

// The tool handler holds a reference to tools, so tools must outlive the returned protocol.
ZrvMcpProtocol documentationProtocol(ZrvMcpTools& tools) {
  ZrvMcpProtocol protocol;
  protocol.configure("2.2.1", "", ZrvMcpTools::definitions(), ZrvMcpTools::resourceDefinitions(),
                     [&tools](const std::string& name, const json& arguments) { return tools.call(name, arguments); },
                     ZrvMcpTools::readResource);
  return protocol;
}

TEST(McpDocumentation, sectionsAreServedByNameAndAsResources) {
  inFreshProcess([] {
    Testing::HeadlessOgre ogre;
    Testing::TempDir folder;
    // "assets" and "protocol" are left out on purpose, to have valid names without content.
    installKnowledgeBase(folder, {{"instructions", "# Rules"}, {"schema", "# Schema"}, {"mcp", "Orientation."},
                                  {"examples", kExamples}});
    ZrvLogRingBuffer logs;
    ZrvMcpTools tools(nullptr, logs);
    EXPECT_EQ(tools.getDocumentation(json{{"section", "rules"}}), ZrvMcpTools::textResult("# Rules"));
    EXPECT_EQ(tools.getDocumentation(json{{"section", "mcp"}}), ZrvMcpTools::textResult("Orientation."));
    const json unknown =
        ZrvMcpTools::errorResult("Unknown section \u2014 use rules | schema | assets | protocol | examples | mcp.");
    // These are a wrong case, the internal key, an empty name and a missing member; all end in the
    // same message.
    for (const json& arguments : {json{{"section", "RULES"}}, json{{"section", "instructions"}}, json{{"section", ""}},
                                  json::object()}) {
      EXPECT_EQ(tools.getDocumentation(arguments), unknown) << arguments;
    }
    EXPECT_EQ(tools.getDocumentation(json{{"section", "assets"}}),
              ZrvMcpTools::errorResult("Documentation is unavailable (knowledge base missing from this build)."));
    // The tool must give the same result as a direct getExamples call, both without a name and
    // with one in another letter case.
    EXPECT_EQ(tools.getDocumentation(json{{"section", "examples"}}), ZrvMcpTools::getExamples(kExamples, ""));
    EXPECT_EQ(tools.getDocumentation(json{{"section", "examples"}, {"name", "bare"}}),
              ZrvMcpTools::getExamples(kExamples, "Bare"));

    // A resource read does not split the examples, so the text comes back exact, with its carriage
    // returns and separators.
    EXPECT_EQ(ZrvMcpTools::readResource("zorvane3d://docs/examples"), kExamples);
    EXPECT_EQ(ZrvMcpTools::readResource("zorvane3d://docs/rules"), "# Rules");
    // In turn: no name, a valid name without content, the internal key, a foreign scheme, a prefix
    // in another case, and an empty URI. All give the same empty string.
    for (const char* uri : {"zorvane3d://docs/", "zorvane3d://docs/assets",
                            "zorvane3d://docs/instructions", "other://docs/rules", "zorvane3d://DOCS/rules", ""}) {
      EXPECT_EQ(ZrvMcpTools::readResource(uri), "") << uri;
    }
    const ZrvMcpProtocol protocol = documentationProtocol(tools);
    EXPECT_EQ(json::parse(protocol.handleMessage(
                  R"({"id":1,"method":"resources/read","params":{"uri":"zorvane3d://docs/examples"}})")
                              .body)["result"]["contents"][0]["text"],
              kExamples);
    // "mcp" is documentation but no resource.
    EXPECT_EQ(protocol.handleMessage(R"({"id":1,"method":"resources/read","params":{"uri":"zorvane3d://docs/mcp"}})")
                  .body,
              R"({"error":{"code":-32002,"message":"Resource not found: zorvane3d://docs/mcp"},"id":1,"jsonrpc":"2.0"})");
    // Goes through the handler and tools.call rather than calling getDocumentation directly. The
    // exact string can be compared because nlohmann::json sorts object keys by default; a
    // successful result carries no "isError".
    EXPECT_EQ(protocol.handleMessage(R"({"id":1,"method":"tools/call","params":{"name":"get_documentation",)"
                                     R"("arguments":{"section":"rules"}}})")
                  .body,
              R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"# Rules","type":"text"}]}})");
  });
}

// No knowledge base is installed here. The rules resource is still among the definitions, yet its
// empty text makes the protocol answer that it was not found, while the tool reports missing
// documentation.
TEST(McpDocumentation, withoutAKnowledgeBaseNothingIsServed) {
  inFreshProcess([] {
    Testing::HeadlessOgre ogre;
    ZrvLogRingBuffer logs;
    ZrvMcpTools tools(nullptr, logs);
    const ZrvMcpProtocol protocol = documentationProtocol(tools);
    EXPECT_EQ(protocol.handleMessage(R"({"id":1,"method":"resources/read","params":{"uri":"zorvane3d://docs/rules"}})")
                  .body,
              R"({"error":{"code":-32002,"message":"Resource not found: zorvane3d://docs/rules"},"id":1,)"
              R"("jsonrpc":"2.0"})");
    // "examples" belongs here because the check for empty text comes before the splitting, which
    // would otherwise return an empty success.
    for (const char* section : {"rules", "mcp", "examples"}) {
      EXPECT_EQ(tools.getDocumentation(json{{"section", section}}),
                ZrvMcpTools::errorResult("Documentation is unavailable (knowledge base missing from this build)."));
    }
  });
}

TEST(McpDocumentation, theShippedKnowledgeBaseHasOrientationAndSplittableExamples) {
  std::ifstream file(ZRV_TEST_MEDIA_DIR "/ai_kb.dat", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  // Decodes the file directly instead of going through the loader, so this test needs neither Ogre
  // nor a fresh process.
  const auto content = AiKnowledgeBase::decode(bytes.str());
  ASSERT_FALSE(content.sections.empty());
  const std::string& orientation = content.sections.at("mcp");
  // These phrases are matched literally, so rewording them in the shipped text means updating this
  // test.
  EXPECT_NE(orientation.find("by their `id` attribute, in edit operations and in select_object alike"),
            std::string::npos);
  EXPECT_NE(orientation.find("(\"Position X\", \"Rotation Y\"), so type_text reaches them"), std::string::npos);
  const std::string& examples = content.sections.at("examples");
  const std::string listing = resultText(ZrvMcpTools::getExamples(examples, ""));
  std::istringstream lines(listing);
  std::string line;
  // The listing's heading is a single line; taking it off first leaves one line for each example.
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("Example games available", 0), 0u);
  int entries = 0;
  while (std::getline(lines, line)) {
    ++entries;
    const auto dash = line.find(" \u2014 ");
    ASSERT_NE(dash, std::string::npos) << "an example without a description: " << line;
    const std::string title = line.substr(2, dash - 2);
    const json entry = ZrvMcpTools::getExamples(examples, title);
    EXPECT_FALSE(entry.contains("isError")) << title;
    const std::string body = resultText(entry);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // body opens with its own heading.
    EXPECT_EQ(body.rfind("## " + title + "\n", 0), 0u) << title;
    EXPECT_NE(body.find("```xml\n<Quillmoor3D"), std::string::npos) << title;
  }
  EXPECT_GE(entries, 3);
}

}  // namespace
