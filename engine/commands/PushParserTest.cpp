#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using PushParserTest = FlowGeneratorTest;

}  // namespace

TEST_F(PushParserTest, theLocalFlagIsSetOnlyWhenNoWorldComponentIsGiven) {
  const struct {
    const char* xml;
    const char* lua;
  } cases[] = {
      {R"(<Force y="10"/>)", "if model then model:applyCentralForce(0,10,0,0,0,0,1,0, \"\") end\n"},
      {R"(<Impulse/>)", "if model then model:applyCenteralImpulse(0,0,0,0,0,0,1,1, \"\") end\n"},
      {R"(<Force localZ="1"/>)", "if model then model:applyCentralForce(0,0,0,0,0,1,1,1, \"\") end\n"},
      {R"(<Force x="1" localY="1" power="2.5"/>)", "if model then model:applyCentralForce(1,0,0,0,1,0,2.500000,0, \"\") end\n"},
      {R"(<Impulse y="2 * 3" power="" targetObject="Cam&quot;era"/>)",
       "if model then model:applyCenteralImpulse(0,2 * 3,0,0,0,0,1,0, \"Cam\\\"era\") end\n"},
      // Children of a push are no part of it.
      {R"(<Impulse power="0"><Increment var="n"/></Impulse>)",
       "if model then model:applyCenteralImpulse(0,0,0,0,0,0,0,1, \"\") end\n"},
  };
  for (const auto& row : cases) {
    const std::string lua = scriptOf(row.xml).script.str();
    EXPECT_EQ(lua, row.lua) << row.xml;
    EXPECT_EQ(luacCheck(lua), "") << row.xml;
  }
}
