#include "engine/commands/FlowGeneratorTestFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using LevelCommandsTest = FlowGeneratorTest;

}  // namespace

TEST_F(LevelCommandsTest, levelAndRestartCommandsAreOneLineEach) {
  const struct {
    const char* xml;
    const char* lua;
  } cases[] = {
      {R"(<SetLevel name="Level 2"/>)", "setLevel(\"Level 2\")\n"},
      {R"(<SetLevel name="say &quot;x&quot;"/>)", "setLevel(\"say \\\"x\\\"\")\n"},
      {R"(<SetLevel/>)", "setLevel(\"\")\n"},
      {R"(<IncrementLevel/>)", "incrementLevel()\n"},
      {R"(<IncrementLevel name="x"><Increment var="n"/></IncrementLevel>)", "incrementLevel()\n"},
      {R"(<Restart/>)", "pcall(function() engine.restart() end)\n"},
      {R"(<Restart seconds="2"/>)", "pcall(function() engine.restart() end)\n"},
  };
  for (const auto& row : cases) EXPECT_EQ(scriptOf(row.xml).script.str(), row.lua) << row.xml;
}
