/*
 * Checks where the merge call lands in a Merge element's generated Lua. Some tests compare the
 * text itself, others run the whole program against mocks that log each call, which proves the
 * order at run time. Tests that compare class names first set the shared id counter, since the
 * generated names are numbered from it.
 */
#include "engine/script/MergeParser.h"

#include "engine/script/ElementGeneratorTestFixture.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

using MergeParserTest = ElementGeneratorTest;

// Compared as exact text, line break included, so it has to change together with the line
// MergeParser inserts.
constexpr const char* kMergeLine = "safeCall(function() model:mergeChildren() end)\n";

std::size_t occurrences(const std::string& text, const std::string& fragment) {
  std::size_t count = 0;
  // The search resumes one character after each match's start, so overlapping matches count too:
  // "aa" is found twice in "aaa".
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
  return count;
}

TEST_F(MergeParserTest, mergingIsTheLastStepOfTheMergeObjectsInit) {
  load(R"(<Quillmoor3D>
            <Merge id="1" x="1" finish="2"><Cube id="2" x="3"/><Cube id="3" x="4"/></Merge>
          </Quillmoor3D>)");
  const std::vector<std::string> calls = runWithMocks(program());
  // Both cubes are attached under "node1" before the merge runs, and even the late "finish"
  // property is set ahead of it.
  EXPECT_THAT(calls, ElementsAreArray({
                         "Merge.new()", "Merge.level = \"\"", "Merge.xmlId = 1", "Merge.x = 1",
                         "Merge.gizmoEnabled = 1", "Merge:init()", "Merge:addToScene(nil)",
                         "Cube.new()", "Cube.level = \"\"", "Cube.xmlId = 2", "Cube.x = 3", "Cube.gizmoEnabled = 1",
                         "Cube:init()", "Cube:addToScene(\"node1\")",
                         "Cube.new()", "Cube.level = \"\"", "Cube.xmlId = 3", "Cube.x = 4", "Cube.gizmoEnabled = 1",
                         "Cube:init()", "Cube:addToScene(\"node1\")",
                         "Merge.finish = 2", "Merge:mergeChildren()",
                     }));
}

TEST_F(MergeParserTest, aMergeWithoutChildrenStillMergesJustBeforeItsClosing) {
  load(R"(<Quillmoor3D><Merge id="1" finish="2"/></Quillmoor3D>)");
  // The next class takes this number, which gives Merge9 below.
  Zorvane3DUtils::id = 9;
  EXPECT_THAT(generate("1").script,
              EndsWith("model:addToScene(self.parentNode)\n\nsafeCall(function() model.finish = 2 end)\n" +
                       std::string(kMergeLine) + "end\n}\nsafeCall(Merge9.init, Merge9, self)\n"));
}

TEST_F(MergeParserTest, theTemplateLineAndInitCallStayAfterTheClosing) {
  load(R"(<Quillmoor3D><Merge id="1" guidId="g-1"/></Quillmoor3D>)");
  Zorvane3DUtils::id = 9;
  // The insertion looks for the last "end\n}\n", so the template line that a guidId adds behind it
  // must not shift the merge call.
  EXPECT_THAT(generate("1").script, EndsWith(std::string(kMergeLine) +
                                             "end\n}\nmultiplayerTemplates[\"g-1\"] = {classObj = Merge9}\n"
                                             "safeCall(Merge9.init, Merge9, self)\n"));
}

TEST_F(MergeParserTest, aNestedMergeGetsItsOwnLineAndTheOuterOneOnlyOne) {
  load(R"(<Quillmoor3D><Merge id="1"><Merge id="2"><Cube id="3"/></Merge></Merge></Quillmoor3D>)");
  Zorvane3DUtils::id = 1;
  const std::string text = generate("1").script;
  // Both classes close with the same text, so an insertion at the wrong closing would show here as
  // a missing or misplaced line. Counting from 1, the outer class is Merge1 and the nested one
  // Merge2.
  EXPECT_EQ(occurrences(text, kMergeLine), 2u);
  EXPECT_THAT(text, HasSubstr(std::string(kMergeLine) + "end\n}\nsafeCall(Merge2.init, Merge2, self)\n"));
  EXPECT_THAT(text, EndsWith(std::string(kMergeLine) + "end\n}\nsafeCall(Merge1.init, Merge1, self)\n"));

  const std::vector<std::string> calls = runWithMocks(program());
  EXPECT_EQ(calls.back(), "Merge:mergeChildren()");
  // The log names both objects "Merge", so only the count shows that each merged once.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Merge:mergeChildren()"), 2);
}

TEST_F(MergeParserTest, aMergeTheSchemaDoesNotKnowGivesNothing) {
  load(R"(<Quillmoor3D><Merge id="1"/></Quillmoor3D>)");
  pugi::xml_node merge = byId("1");
  // The name passed in decides, not the element's own: the base generator yields no text, and the
  // insertion must add none when there is no closing to find.
  const ScriptResult result = parser->generator("Merge").getScript("Unlisted", merge);
  EXPECT_EQ(result.script, "");
  EXPECT_TRUE(result.errors.empty());
}

}  // namespace
