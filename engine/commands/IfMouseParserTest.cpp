/*
 * Checks the Lua that an IfMouse element generates: a numbered table whose init registers a
 * listener on model, called through safeCall. The fixture sets the shared id counter to 9 before
 * each test, so table names such as ifMouse9 can be compared exactly. An element draws its number
 * before its children do, and a second script in the same test goes on counting from the first.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class IfMouseParserTest : public FlowGeneratorTest {
 protected:
  IfMouseParserTest() { Zorvane3DUtils::id = 9; }
};

}  // namespace

TEST_F(IfMouseParserTest, outsideLoopsTheListenerIsRegisteredEachTimeTheCodeRuns) {
  EXPECT_EQ(scriptOf(R"(<IfMouse eventType="Mouse Up"/>)").script.str(),
            "if isRunning() then\n"
            "ifMouse9 = {\n"
            "init = function(self)\n"
            "if model then\n"
            "model:onMouseReleased(function(event)\n"
            "safeCall(function()\n"
            "\n"
            "end)\n"
            "end)\n"
            "end\n"
            "end\n"
            "}\n"
            "safeCall(ifMouse9.init, ifMouse9)\n"
            "end\n");
}

// Captions match exactly: "mouse up" and "Mouse Up " with its trailing space both fall back to
// onMousePressed, as do an empty and a missing eventType.
TEST_F(IfMouseParserTest, eachCaptionSelectsItsRegistrationAndAnythingElseIsAPress) {
  const struct {
    const char* caption;
    const char* method;
  } cases[] = {
      {"Click", "onMousePressed"},       {"Mouse Down", "onMousePressed"},  {"Touch Begin", "onMousePressed"},
      {"Mouse Up", "onMouseReleased"},   {"Touch End", "onMouseReleased"},  {"Mouse Move", "onMouseMoved"},
      {"Touch Move", "onMouseMoved"},    {"Mouse Over", "onMouseOver"},     {"Mouse Out", "onMouseOut"},
      {"Mouse Wheel", "onMouseWheel"},   {"Double Click", "onDoubleClick"}, {"mouse up", "onMousePressed"},
      {"Mouse Up ", "onMousePressed"},   {"", "onMousePressed"},
  };
  for (const auto& row : cases) {
    const std::string xml = "<IfMouse eventType=\"" + std::string(row.caption) + "\"/>";
    EXPECT_THAT(scriptOf(xml).script.str(), ::testing::HasSubstr("\nmodel:" + std::string(row.method) + "(function(event)\n"))
        << xml;
  }
  EXPECT_THAT(scriptOf("<IfMouse/>").script.str(), ::testing::HasSubstr("\nmodel:onMousePressed("));
}

// The outer element takes 9 and the nested one 10; under one shared name the nested assignment
// would overwrite the outer's global table.
TEST_F(IfMouseParserTest, everyElementGetsItsOwnTable) {
  const ScriptResult result =
      commandOf(R"(<IfMouse><Increment var="a"/><IfMouse eventType="Mouse Over"/></IfMouse>)");
  const std::string lua = result.script.str();
  EXPECT_THAT(lua, ::testing::HasSubstr("if isRunning() then\nifMouse9 = {\n"));
  EXPECT_THAT(lua, ::testing::HasSubstr("ifMouse10 = {\n"));
  EXPECT_EQ(luacCheck(lua), "");
}

// The first script gives 9 to the loop and 10 to the listener, the second 11 and 12, hence the
// '12' in the last guard.
TEST_F(IfMouseParserTest, insideALoopTheRegistrationIsGuardedByObjectAndElement) {
  const std::string guarded = commandOf(R"(<Loop><IfMouse id="4"/></Loop>)").script.str();
  EXPECT_THAT(guarded, ::testing::HasSubstr("if isRunning() then\n" + parser->generator("IfMouse").getLoopSafeEventStart("4") +
                                            "ifMouse10 = {\n"));
  // One end closes the guard, the other the isRunning test; outside a loop there is only the
  // latter.
  EXPECT_THAT(guarded, ::testing::HasSubstr("safeCall(ifMouse10.init, ifMouse10)\nend\nend\n"));
  EXPECT_EQ(luacCheck(guarded), "");
  // Without an id the table's number keys the guard.
  EXPECT_THAT(commandOf(R"(<Loop><IfMouse/></Loop>)").script.str(), ::testing::HasSubstr("['12'] then\n"));
}
