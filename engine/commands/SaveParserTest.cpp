#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using SaveLoadParserTest = FlowGeneratorTest;

}  // namespace

TEST_F(SaveLoadParserTest, saveStoresTheValueAsTypedWithABooleanFlag) {
  EXPECT_EQ(scriptOf(R"(<Save file="scores" fileKey="best" value="42"/>)").script.str(),
            "engine.saveLoad:saveValue(\"scores\", \"best\", 42, false)\n");
  const struct {
    const char* attributes;
    const char* call;
  } cases[] = {
      {R"(fileKey="k" value="hello")", "engine.saveLoad:saveValue(\"save\", \"k\", \"hello\", false)\n"},
      {R"(fileKey="k" value="1.5" crossProject="1")", "engine.saveLoad:saveValue(\"save\", \"k\", 1.500000, true)\n"},
      {R"(fileKey="k" value="2 * 3" crossProject="true")", "engine.saveLoad:saveValue(\"save\", \"k\", 2 * 3, true)\n"},
      {R"(fileKey="k" value="1" crossProject="0")", "engine.saveLoad:saveValue(\"save\", \"k\", 1, false)\n"},
      {R"(fileKey="k")", ""},
      // The key renders as the empty string, which counts as given.
      {R"(value="1")", "engine.saveLoad:saveValue(\"save\", \"\", 1, false)\n"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(scriptOf("<Save " + std::string(row.attributes) + "/>").script.str(), row.call) << row.attributes;
  }
}

TEST_F(SaveLoadParserTest, loadReadsInItsOwnBlockWithAFallbackByTheTargetsType) {
  EXPECT_EQ(scriptOf(R"(<Load file="scores" fileKey="best" target="best"/>)").script.str(),
            "do\n"
            "local loadedValue = engine.saveLoad:loadValue(\"scores\", \"best\", false)\n"
            "if loadedValue == nil then loadedValue = 0 end\n"
            "best = loadedValue\n"
            "end\n");
  EXPECT_EQ(scriptOf(R"(<Load fileKey="best"/>)").script.str(), "");
  // A string property keeps its text when nothing is stored.
  const ScriptResult label = compiled(
      R"(<Quillmoor3D><Label name="title"><Load fileKey="t" target="text" crossProject="true"/></Label></Quillmoor3D>)");
  EXPECT_THAT(label.coroutineScript,
              ::testing::HasSubstr("loadValue(\"save\", \"t\", true)\n"
                                   "if loadedValue == nil then loadedValue = model.text end\n"
                                   "model.text = loadedValue\n"));
}

TEST_F(SaveLoadParserTest, manyLoadsInOneBlockStillLoadAsOneProgram) {
  std::string body;
  for (int index = 0; index < 250; ++index) {
    body += "<Load fileKey=\"k" + std::to_string(index) + "\" target=\"v" + std::to_string(index) + "\"/>";
  }
  const ScriptResult result = compiled("<Quillmoor3D>" + body + "</Quillmoor3D>");
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(luacCheck(result.coroutineScript), "");
}
