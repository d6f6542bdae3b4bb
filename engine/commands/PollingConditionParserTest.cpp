#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using PollingConditionTest = FlowGeneratorTest;

}  // namespace

TEST_F(PollingConditionTest, eachConditionWrapsItsChildrenInItsTest) {
  const struct {
    const char* xml;
    const char* lua;
  } cases[] = {
      {R"(<IfKey key="Space"/>)", "if isKeyDown(\"Space\") then\n\nend\n"},
      // The schema's default key is not taken: no key is never held.
      {R"(<IfKey/>)", "if isKeyDown(\"\") then\n\nend\n"},
      {R"(<IfKey key="a&quot;b\"/>)", "if isKeyDown(\"a\\\"b\\\\\") then\n\nend\n"},
      {R"(<IfJoyPressed joyName="stick" joyKey="Left"/>)",
       "do\nlocal joy = engine.getJoystickByName(\"stick\")\nif joy ~= nil and joy.Left then\n\nend\nend\n"},
      {R"(<IfJoyPressed joyName="st&quot;ick" joyKey="None"/>)",
       "do\nlocal joy = engine.getJoystickByName(\"st\\\"ick\")\nif joy ~= nil and joy.None then\n\nend\nend\n"},
      // A direction that is no Lua name is read as a member all the same:
      // nil, so never true.
      {R"(<IfJoyPressed joyName="stick" joyKey="up then x"/>)",
       "do\nlocal joy = engine.getJoystickByName(\"stick\")\nif joy ~= nil and joy[\"up then x\"] then\n\nend\nend\n"},
      {R"(<IfJoyPressed joyName="stick"/>)", ""},
      {R"(<IfJoyPressed joyKey="Up"><Increment var="n"/></IfJoyPressed>)", ""},
      {R"(<IfButtonPressed buttonName="fire"/>)",
       "do\nlocal btn = engine.getButtonByName(\"fire\")\nif btn ~= nil and btn.pressed then\n\nend\nend\n"},
      {R"(<IfButtonPressed><Increment var="n"/></IfButtonPressed>)", ""},
      {R"(<IfCollision name="floor"/>)", "if model and model:isCollidingWith(\"floor\") then\n\nend\n"},
      {R"(<IfCollision/>)", "if model and model:isCollidingWith(\"\") then\n\nend\n"},
      {R"(<IfCollision name="C:\floor &quot;1&quot;"/>)",
       "if model and model:isCollidingWith(\"C:\\\\floor \\\"1\\\"\") then\n\nend\n"},
      {R"(<IfRayHit/>)", "if model and model.rayHitObject ~= \"\" then\n\nend\n"},
      {R"(<IfRayHit name=" Floor"/>)", "if model and model.rayHitObject == \" Floor\" then\n\nend\n"},
      {R"(<IfRayHit name="a\b"/>)", "if model and model.rayHitObject == \"a\\\\b\" then\n\nend\n"},
      {R"(<IfMyPlayer/>)", "if engine.multiplayer:isMyPlayer(model) then\n\nend\n"},
      // It reads no attribute: the object around it is the one tested.
      {R"(<IfMyPlayer name="Other"/>)", "if engine.multiplayer:isMyPlayer(model) then\n\nend\n"},
  };
  for (const auto& row : cases) {
    const std::string lua = scriptOf(row.xml).script.str();
    EXPECT_EQ(lua, row.lua) << row.xml;
    EXPECT_EQ(luacCheck(lua), "") << row.xml;
  }
}

TEST_F(PollingConditionTest, branchesOfTheSecondPassFollowTheOtherChildren) {
  for (const char* condition : {R"(IfKey key="A")", R"(IfJoyPressed joyName="j" joyKey="Up")",
                                R"(IfButtonPressed buttonName="b")", "IfCollision", "IfRayHit", "IfMyPlayer"}) {
    const std::string element = condition;
    const std::string closing = element.substr(0, element.find(' '));
    const std::string lua = commandOf("<" + element + "><Else><Increment var=\"e\"/></Else><Increment var=\"n\"/></" +
                                      closing + ">")
                                .script.str();
    const std::size_t own = lua.find("n = (n or 0) + 1");
    const std::size_t branch = lua.find("else");
    ASSERT_NE(own, std::string::npos) << lua;
    ASSERT_NE(branch, std::string::npos) << lua;
    EXPECT_LT(own, branch) << lua;
    EXPECT_EQ(luacCheck(lua), "") << lua;
  }
}

TEST_F(PollingConditionTest, twoHundredJoystickAndButtonTestsInOneBlockStillLoad) {
  std::string body;
  for (int index = 0; index < 200; ++index) {
    body += "<IfJoyPressed joyName=\"j\" joyKey=\"Up\"/><IfButtonPressed buttonName=\"b\"/>";
  }
  const ScriptResult result = compiled("<Quillmoor3D>" + body + "</Quillmoor3D>");
  EXPECT_TRUE(result.errors.empty());
  EXPECT_THAT(result.coroutineScript, ::testing::Not(::testing::HasSubstr("-- [")));
  EXPECT_EQ(luacCheck(result.coroutineScript), "");
}
