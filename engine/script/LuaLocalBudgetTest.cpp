#include "engine/script/LuaLocalBudget.h"

#include "engine/script/ElementGeneratorTestFixture.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class LuaLocalBudgetTest : public ElementGeneratorTest {
 protected:
  LuaLocalBudgetTest() : ElementGeneratorTest(true) {}
};

}  // namespace

TEST_F(LuaLocalBudgetTest, localsAreCountedUpToTheElementThatOpensTheirFunction) {
  load(R"(<Quillmoor3D>
    <Var id="a" var="a"/>
    <If var="x" eq="1">
      <Var id="b" var="b"/>
      <ElseIf var="x" eq="2"><Var id="c" var="c"/></ElseIf>
    </If>
    <For var="i" from="1" to="2"><Var id="d" var="d"/></For>
    <Loop><Var id="e" var="e"/></Loop>
    <Function name="f"><Var id="f" var="f"/></Function>
    <Cube name="box"><If var="x" eq="1"><Var id="g" var="g"/></If></Cube>
    <Animate property="n" endValue="1"><Var id="h" var="h"/></Animate>
    <CameraController><Var id="k" var="k"/></CameraController>
  </Quillmoor3D>)");
  LuaLocalBudget& budget = parser->localBudget();
  budget.clear();
  EXPECT_TRUE(budget.declareInParentBlock(byId("a")));
  EXPECT_TRUE(budget.declareInParentBlock(byId("b")));
  struct Case {
    const char* id;
    int locals;
  };
  // An else branch sees the block around its If, not the first branch; a
  // counted loop holds four; an object's init five; a tween's completion
  // is a function of its own, and so is the camera controller's init, of
  // three.
  const Case cases[] = {{"a", 1}, {"b", 2}, {"c", 1}, {"d", 5}, {"e", 0},
                        {"f", 0}, {"g", 5}, {"h", 0}, {"k", 3}};
  for (const Case& c : cases) EXPECT_EQ(budget.localsAt(byId(c.id)), c.locals) << c.id;

  for (int declared = 1; declared < LuaLocalBudget::kMostDeclared; ++declared) {
    ASSERT_TRUE(budget.declareInParentBlock(byId("a")));
  }
  EXPECT_FALSE(budget.declareInParentBlock(byId("a")));
  EXPECT_FALSE(budget.fits(byId("d").parent(), 1));
  EXPECT_EQ(budget.localsAt(byId("e")), 0);
  budget.clear();
  EXPECT_EQ(budget.localsAt(byId("b")), 0);
}

TEST_F(LuaLocalBudgetTest, aBlockDeclaresEachNameAtItsStartOnceAndAsManyAsFit) {
  load(R"(<Quillmoor3D><Var id="a" var="a"/><Var id="b" var="b"/><Var id="a2" var="a"/>
    <Loop id="loop"><Var id="inner" var="a"/></Loop></Quillmoor3D>)");
  LuaLocalBudget& budget = parser->localBudget();
  budget.clear();
  pugi::xml_node block = byId("a").parent();
  const std::vector<LuaLocalBudget::StartLocal> wanted = {{byId("a"), "a"}, {byId("b"), "b"}, {byId("a2"), "a"}};
  const auto names = [](const std::vector<LuaLocalBudget::StartLocal>& locals) {
    std::vector<std::string> found;
    for (const auto& local : locals) found.push_back(local.name + "@" + local.element.attribute("id").value());
    return found;
  };
  // The first element of a name owns its line; the block counts two.
  EXPECT_EQ(names(budget.declareAtBlockStart(block, wanted)), (std::vector<std::string>{"a@a", "b@b"}));
  EXPECT_EQ(budget.localsAt(byId("loop")), 2);
  EXPECT_TRUE(budget.declaredAtBlockStart(byId("a2"), "a"));
  EXPECT_FALSE(budget.declaredAtBlockStart(byId("a"), "c"));
  EXPECT_FALSE(budget.declaredAtBlockStart(byId("inner"), "a")) << "the loop's body is a block of its own";
  // Generated again, the block declares the same names and counts none.
  EXPECT_EQ(names(budget.declareAtBlockStart(block, wanted)), (std::vector<std::string>{"a@a", "b@b"}));
  EXPECT_EQ(budget.localsAt(byId("loop")), 2);

  // A full block declares what fits, and says nothing of the rest.
  budget.clear();
  for (int declared = 1; declared < LuaLocalBudget::kMostDeclared; ++declared) {
    ASSERT_TRUE(budget.declareInParentBlock(byId("a")));
  }
  EXPECT_EQ(names(budget.declareAtBlockStart(block, wanted)), (std::vector<std::string>{"a@a"}));
  EXPECT_FALSE(budget.declaredAtBlockStart(byId("b"), "b"));
}
