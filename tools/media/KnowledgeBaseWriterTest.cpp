/*
 * Tests the knowledge base from both ends. The built file is read through AiKnowledgeBase on a
 * headless OGRE, using the resource locations the programs use. The writer is run as a separate
 * process with damaged inputs, to see that it fails, names the culprit and leaves no output. The
 * last test holds the example games in the section texts to the code schema.
 */
#include <OgreConfigFile.h>
#include <OgreResourceGroupManager.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/document/CodeSchema.h"
#include "engine/document/SchemaValidator.h"
#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"
#include "utils/ai/AiKnowledgeBase.h"

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

// The same names in the same order as in the writer; the prompt comparison below depends on that
// order.
const char* const kSectionNames[] = {"instructions", "protocol", "schema", "assets", "examples", "mcp"};

// A file that cannot be opened gives an empty string, not an error.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// exitCode stays -1 if the writer could not be started or was ended by a signal, so neither can
// pass for a real exit code.
struct WriterRun {
  int exitCode = -1;
  std::string err;
};

// Runs the build's knowledge-base writer; its standard error goes to a file.
WriterRun runWriter(const fs::path& sections, const fs::path& schema, const fs::path& output, const fs::path& folder) {
  const fs::path errFile = folder / "writer.err";
  // posix_spawn wants writable char pointers, so the strings live in this array, which must
  // outlast the call; the null pointer ends the list.
  std::string words[] = {ZRV_KB_WRITER, sections.string(), schema.string(), output.string()};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is the child's standard error. Truncating the file means that a second run in the
  // same folder shows only its own messages.
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, ZRV_KB_WRITER, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  WriterRun run;
  int status = 0;
  // The order of the tests matters: pid is valid only after a successful spawn, and status only
  // after waitpid. The wait also ensures that the error file is complete before it is read.
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.err = readWhole(errFile);
  return run;
}

// The programs' resource locations, as the programs read resources.cfg
// beside them.
void addProjectResources() {
  const fs::path bin = fs::path(ZRV_TEST_MEDIA_DIR).parent_path();
  Ogre::ConfigFile config;
  config.load((bin / "resources.cfg").string());
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  for (const auto& [group, settings] : config.getSettingsBySection()) {
    for (const auto& [type, location] : settings) {
      const fs::path path(location);
      // Relative locations are resolved against the folder that holds the media folder, not the
      // working directory of the test. Locations that do not exist are skipped.
      if (fs::exists(path.is_relative() ? bin / path : path)) {
        groups.addResourceLocation((path.is_relative() ? bin / path : path).string(), type, group);
      }
    }
  }
}

}  // namespace

// The prompt must equal the first five sections joined without separators, with "mcp" left out.
// Lookup is by exact name: "MCP" and unknown names give an empty string.
TEST(KnowledgeBaseFile, builtFileServesThePromptAndAllSixSections) {
  Testing::HeadlessOgre ogre;
  addProjectResources();
  std::string firstFive;
  for (const char* name : kSectionNames) {
    EXPECT_FALSE(AiKnowledgeBase::section(name).empty()) << name;
    if (std::string(name) != "mcp") firstFive += AiKnowledgeBase::section(name);
  }
  const std::string& prompt = AiKnowledgeBase::systemPrompt();
  EXPECT_FALSE(prompt.empty());
  EXPECT_EQ(prompt, firstFive);
  EXPECT_EQ(prompt.find(AiKnowledgeBase::section("mcp")), std::string::npos);
  EXPECT_EQ(AiKnowledgeBase::section("MCP"), "");
  EXPECT_EQ(AiKnowledgeBase::section(""), "");
  EXPECT_EQ(AiKnowledgeBase::section("rules"), "");

  const std::string& schema = AiKnowledgeBase::section("schema");
  for (const char* expected :
       {"\n## Cube\n", "- `width`: number, default `100`\n", "- `shadowType`: string, one of `None`, `Shadows`\n",
        "\n## Material\n", "\n## PointLight\n", "- `fileKey`: string, literal\n"}) {
    EXPECT_NE(schema.find(expected), std::string::npos) << expected;
  }
  // Each command's attributes follow its heading, before the next command.
  const std::size_t light = schema.find("\n## PointLight\n");
  ASSERT_NE(light, std::string::npos);
  // The search starts one past the heading so that it finds the next one and not the same again.
  // If this is the last command, find returns npos and substr runs to the end of the text.
  const std::string lightPart = schema.substr(light, schema.find("\n## ", light + 1) - light);
  EXPECT_NE(lightPart.find("- `x`: number"), std::string::npos) << lightPart;
}

TEST(KnowledgeBaseFile, writerRefusesAMissingSectionFileNamingIt) {
  const Testing::TempDir folder;
  fs::create_directory(folder / "kb");
  for (const auto& entry : fs::directory_iterator(ZRV_KB_SECTIONS)) {
    // The other files are copied, so protocol.md is the one section file the writer can miss.
    if (entry.path().filename() != "protocol.md") fs::copy_file(entry.path(), folder / "kb" / entry.path().filename());
  }
  const WriterRun run =
      runWriter(folder / "kb", fs::path(ZRV_TEST_MEDIA_DIR) / "codeSchema.xml", folder / "ai_kb.dat", folder.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("protocol.md"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder / "ai_kb.dat"));
}

TEST(KnowledgeBaseFile, writerRefusesAnUnreadableSchemaNamingIt) {
  const Testing::TempDir folder;
  std::ofstream(folder / "broken.xml") << "<Zorvane3D><commands><command name=\"Cube\">";
  // One schema has unclosed elements and the other was never created; both have to be reported by
  // path.
  for (const fs::path& schema : {folder / "broken.xml", folder / "absent.xml"}) {
    const WriterRun run = runWriter(ZRV_KB_SECTIONS, schema, folder / "ai_kb.dat", folder.path());
    EXPECT_EQ(run.exitCode, 1) << schema;
    EXPECT_NE(run.err.find(schema.string()), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "ai_kb.dat"));
  }
}

TEST(KnowledgeBaseFile, exampleGamesKeepToTheCodeSchema) {
  const auto schema = CodeSchema::fromFile((fs::path(ZRV_TEST_MEDIA_DIR) / "codeSchema.xml").string());
  const std::string examples = readWhole(fs::path(ZRV_KB_SECTIONS) / "examples.md");
  int games = 0;
  for (std::size_t start = examples.find("```xml\n"); start != std::string::npos;
       start = examples.find("```xml\n", start + 1)) {
    // 7 is the length of the opening fence with its line feed: three backticks, "xml" and the line
    // end. The game runs from there to the next three backticks.
    const std::size_t begin = start + 7;
    const std::string xml = examples.substr(begin, examples.find("```", begin) - begin);
    ++games;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str())) << xml;
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.name(), "Quillmoor3D");
    EXPECT_EQ(SchemaValidator::validate(root, *schema, 20), std::vector<std::string>()) << xml;
    // The path selects the elements below the root, so the root's own attributes are not looked up
    // here.
    for (const pugi::xpath_node& found : root.select_nodes(".//*")) {
      for (const pugi::xml_attribute& attribute : found.node().attributes()) {
        EXPECT_TRUE(schema->isAttributeExists(found.node().name(), attribute.name()))
            << found.node().name() << " " << attribute.name();
      }
    }
  }
  // Without this count the test would pass with nothing checked if the file were missing or its
  // fences were written differently.
  EXPECT_GE(games, 3);
}
