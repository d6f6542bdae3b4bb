/*
 * Pins the text generated for `SetRandom` and what the compile check does with a seed that is not
 * Lua.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using SetRandomParserTest = FlowGeneratorTest;

}  // namespace

// Order comes from the generator: `max` is written first in the first row, yet `seed` leads. A
// flag that is present but empty gives 0, whereas an empty seed gives no line. Ranges pass
// unchecked, even 5 to 2.
TEST_F(SetRandomParserTest, attributesBecomeAssignmentsInAFixedOrderAndFlagsOnlyOneOrTrue) {
  const struct {
    const char* xml;
    const char* lua;
  } cases[] = {
      {R"(<SetRandom max="6" seed="42" integerNumbers="true" uniqueNumbers="yes"/>)",
       "random.seed = 42\nrandom.max = 6\nrandom.integerNumbers = 1\nrandom.uniqueNumbers = 0\n"},
      {R"(<SetRandom/>)", ""},
      {R"(<SetRandom max="10"/>)", "random.max = 10\n"},
      {R"(<SetRandom uniqueNumbers="1" min="5" max="2" seed=""/>)",
       "random.min = 5\nrandom.max = 2\nrandom.uniqueNumbers = 1\n"},
      {R"(<SetRandom integerNumbers="" uniqueNumbers="TRUE"/>)", "random.integerNumbers = 0\nrandom.uniqueNumbers = 0\n"},
      {R"(<SetRandom seed=" n * 2"/>)", "random.seed =  n * 2\n"},
  };
  for (const auto& row : cases) EXPECT_EQ(scriptOf(row.xml).script.str(), row.lua) << row.xml;
}

// `random.seed = two words` has two names in a row, which Lua cannot parse.
TEST_F(SetRandomParserTest, aSeedThatIsNoLuaExpressionIsCommentedOut) {
  const ScriptResult result = commandOf(R"(<SetRandom seed="two words"/>)");
  EXPECT_EQ(result.script.str().rfind("-- [ERROR at SetRandom:", 0), 0u) << result.script.str();
}
