/*
 * Checks that a Comment yields nothing by itself and leaves no trace in the generated program,
 * which is then run on mocks.
 */
#include "engine/script/CommentParser.h"

#include "engine/script/ElementGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::Not;
using ::testing::HasSubstr;

namespace {

using CommentParserTest = ElementGeneratorTest;

TEST_F(CommentParserTest, aCommentTakesItsWholeSubtreeOutOfTheProgram) {
  // The Probe text is not valid Lua, so visiting the children would put broken code into the
  // program.
  load(R"(<Quillmoor3D>
            <Comment id="1" text="later"><Cube id="2"/><Set/><Probe lua="x = = 1"/></Comment>
            <Cube id="3"/>
          </Quillmoor3D>)");
  const ScriptResult result = generate("1");
  EXPECT_EQ(result.script, "");
  EXPECT_TRUE(result.errors.empty());
  EXPECT_TRUE(result.lines.empty());
  EXPECT_TRUE(result.codeBlocks.empty());
  EXPECT_EQ(result.yieldCount, 0);

  const std::string text = program();
  EXPECT_THAT(text, Not(HasSubstr("objects[2]")));
  EXPECT_THAT(text, HasSubstr("objects[3]"));
  // Running the text shows that it is valid and creates only the Cube outside the Comment.
  const std::vector<std::string> calls = runWithMocks(text);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Cube.new()"), 1);
}

}  // namespace
