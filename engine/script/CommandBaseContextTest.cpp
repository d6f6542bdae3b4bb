/*
 * Runs the scope, condition, loop, camera and event-guard methods of the command base on small
 * inputs and compares the exact results. Where a scene is needed, it is loaded from inline XML and
 * elements are fetched by id. Elements go into named variables first, because methods such as
 * analyzeContext take a non-const reference, to which a temporary does not bind. The event guards
 * are also run as Lua, since their text alone does not show how often a body runs.
 */
#include "engine/script/GeneratorTestFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ContextTest : public GeneratorTest {};

}  // namespace

TEST_F(ContextTest, theNearestEnclosingModelNamesTheContext) {
  load(R"(<Quillmoor3D>
    <Cube><Group><Model><Set id="deep"/></Model></Group></Cube>
    <Set id="top"/>
  </Quillmoor3D>)");
  pugi::xml_node deep = byId("deep");
  // Cube is an ancestor as well, but a model type replaces the class name taken from outside it,
  // so the innermost one wins. Group is no model type and would only pass the outer name on.
  const ContextInfo nested = probe->analyzeContext(deep);
  EXPECT_EQ(nested.className, "Model");
  EXPECT_TRUE(nested.insideObject);
  pugi::xml_node top = byId("top");
  const ContextInfo outside = probe->analyzeContext(top);
  EXPECT_EQ(outside.className, "");
  EXPECT_FALSE(outside.insideObject);
}

TEST_F(ContextTest, variablesAreVisibleBelowTheirScope) {
  load(R"(<Quillmoor3D>
    <Group>
      <Set id="before"/>
      <Var var="count"/>
      <For var="i"><Set id="inLoop"/></For>
      <Var var=""/>
      <Set id="after"/>
    </Group>
    <Set id="outside"/>
  </Quillmoor3D>)");
  using Names = std::vector<std::string>;
  // The order of siblings does not matter: "before" stands ahead of the Var and still sees count,
  // because the scope is collected from the whole parent. The Var with the empty name adds
  // nothing.
  for (const char* id : {"before", "after"}) {
    pugi::xml_node element = byId(id);
    EXPECT_EQ(probe->analyzeContext(element).variables, Names{"count"}) << id;
  }
  pugi::xml_node inLoop = byId("inLoop");
  // A parent's own names come ahead of the inherited ones, hence i before count.
  EXPECT_EQ(probe->analyzeContext(inLoop).variables, (Names{"i", "count"}));
  pugi::xml_node outside = byId("outside");
  EXPECT_TRUE(probe->analyzeContext(outside).variables.empty());
  // The For does not see its own i: its scope comes from Group, and only the children of the For
  // get the loop variable.
  pugi::xml_node loop = document.document_element().child("Group").child("For");
  EXPECT_EQ(probe->analyzeContext(loop).variables, Names{"count"});
}

TEST_F(ContextTest, comparisonsBecomeOneConditionJoinedWithOr) {
  load(R"(<Quillmoor3D>
    <Cube name="Door"/>
    <Var var="x"/>
    <If id="a" var="score" gt="10" ls="3"/>
    <If id="b" var="x" eq="5"/>
    <If id="c" var="x" eq="5" ne="7"/>
    <If id="d" var="x"/>
    <If id="e" var="x" lt="3"/>
    <If id="f" gt="1"/>
    <If id="g" var="Door.color" eq="red"/>
    <If id="h" var="Door.x" eq="5"/>
  </Quillmoor3D>)");
  parser->collectAllGlobalNames(document);
  parser->addMainVarible("score");
  // Clauses follow the order of the attributes, so "a" has gt before ls. In "e", lt is not in the
  // comparison table and adds no clause. In "f" there is no var, so the left side is empty and the
  // text begins with the operator's own space.
  const std::pair<const char*, const char*> cases[] = {
      {"a", R"(main.globalVars["score"] > 10 or main.globalVars["score"] < 3)"},
      {"b", "x == 5"},
      {"c", "x == 5 or x ~= 7"},
      {"d", ""},
      {"e", ""},
      {"f", " > 1"},
      {"g", R"(main.globalVars["Door"].color == "red")"},
      {"h", R"(main.globalVars["Door"].x == 5)"},
  };
  for (const auto& [id, lua] : cases) {
    pugi::xml_node element = byId(id);
    EXPECT_EQ(probe->getConditionScript(element, "var"), lua) << id;
  }
}

TEST_F(ContextTest, loopsAreFoundAmongTheAncestors) {
  load(R"(<Quillmoor3D><Loop id="loop"><If><Cube><IfMouse id="event"/></Cube></If></Loop></Quillmoor3D>)");
  pugi::xml_node event = byId("event");
  pugi::xml_node loop = byId("loop");
  EXPECT_TRUE(probe->isInsideLoop(event));
  // The search starts at the parent, so a Loop does not count as being inside itself.
  EXPECT_FALSE(probe->isInsideLoop(loop));
}

TEST_F(ContextTest, cameraChangesAreSoughtAmongTheDescendantsOnly) {
  // The root handed in is not examined, which is why a lone SetCamera gives false. The prefix must
  // stand at the very start, and Animate is judged by property, not by var.
  const std::pair<const char*, bool> cases[] = {
      {"<Loop><If><Set var=\"camera.x\"/></If></Loop>", true},
      {"<Loop><Set var=\"mycamera.x\"/></Loop>", false},
      {"<SetCamera/>", false},
      {"<Loop><Group><MoveCamera/></Group></Loop>", true},
      {"<Loop><Animate property=\"camera.y\"/></Loop>", true},
      {"<Loop><Increment var=\"camera.z\"/></Loop>", true},
      {"<Loop><Animate var=\"camera.y\"/></Loop>", false},
  };
  for (const auto& [xml, expected] : cases) {
    EXPECT_EQ(CommandBase::hasCameraManipulation(load(xml)), expected) << xml;
  }
}

TEST_F(ContextTest, loopSafeEventsRegisterOncePerObjectAndKey) {
  EXPECT_EQ(probe->getLoopSafeEventStart("12"),
            "if not _G._mouseEvents then _G._mouseEvents = setmetatable({}, {__mode = 'k'}) end\n"
            "if model and not (_G._mouseEvents[model] or {})['12'] then\n"
            "_G._mouseEvents[model] = _G._mouseEvents[model] or {}\n"
            "_G._mouseEvents[model]['12'] = true\n");
  EXPECT_NE(probe->getLoopSafeEventStart("a'b\\").find("['a\\'b\\\\']"), std::string::npos);
  // The guard runs its body once per object and key, however often the loop
  // runs; two objects of one element (one document id) each run it once.
  const std::string program = "calls = 0\nlocal clones = {{xmlId = 7}, {xmlId = 7}}\nfor pass = 1, 3 do\n"
                              "for _, clone in ipairs(clones) do\nlocal model = clone\n" +
                              probe->getLoopSafeEventStart("12") + "calls = calls + 1\nend\n" +
                              probe->getLoopSafeEventStart("13") + "calls = calls + 10\nend\nend\nend\n";
  std::string calls;
  EXPECT_EQ(runLua(program, "calls", &calls), "");
  // Two clones each add 1 and 10 once, which gives 22. Without the guard, three passes would give
  // 66.
  EXPECT_EQ(calls, "22");
}
