// A condition that does not compile, as an agent leaves it in the game: the
// error names the field its text is in, and the properties panel outlines
// that field, not the one beside it; mended, the outline goes. In windows
// of 1280 x 720 and 1920 x 1080.
#include "editor/shell/PanelChecksGlFixture.h"

#include "editor/blocks/ScriptFaults.h"
#include "editor/shell/ScreenSizeParam.h"

#include <nlohmann/json.hpp>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

constexpr const char* kEmptyLevel = R"(<Quillmoor3D name="cond"><Level name="A">
  <Cube name="box" x="3000" y="0" z="-3000"/>
</Level></Quillmoor3D>)";

// Its "equal" is no expression; "score", longer, stands beside it in the
// same line of Lua.
constexpr const char* kBrokenCondition = R"xml(<Quillmoor3D name="cond"><Level name="A">
  <Cube name="box" x="3000" y="0" z="-3000"/>
  <Cube name="shown" x="0" y="0" z="0"/>
  <If var="score" eq="1 +"><Set var="score" value="2"/></If>
</Level></Quillmoor3D>)xml";

constexpr const char* kMessage = "unexpected symbol near ')'";

class ConditionFaultGlTest : public PanelChecksGlTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  int windowWidth() const override { return GetParam().width; }
  int windowHeight() const override { return GetParam().height; }
  std::string startupGame() const override { return kEmptyLevel; }

  pugi::xml_node condition() { return editor->getSourceXml()->select_node("//If").node(); }
  // Whether the field beside `caption` is outlined in red: its two
  // outermost columns of pixels on the left, half way down.
  bool outlined(const std::string& caption) {
    ImRect field;
    if (!itemBeside(caption, field)) return false;
    const float middle = (field.Min.y + field.Max.y) / 2;
    return redAt(ImVec2(field.Min.x, middle)) || redAt(ImVec2(field.Min.x + 1, middle));
  }
};

TEST_P(ConditionFaultGlTest, aConditionThatDoesNotCompileOutlinesItsOwnFieldUntilItIsMended) {
  ASSERT_NO_FATAL_FAILURE(setGame(kBrokenCondition, "shown"));
  ASSERT_TRUE(framesUntil([this] { return editor->getScriptFaults().find(condition()) != nullptr; })) << "no fault";
  const ScriptFaults::Fault& fault = *editor->getScriptFaults().find(condition());
  EXPECT_EQ(fault.attribute, "eq");
  EXPECT_EQ(fault.message, kMessage);
  EXPECT_TRUE(toastShows(std::string("If: eq: ") + kMessage)) << "the toast does not name the field: " << toastText();

  editor->selectBlockByXmlId(idOf("//If"), true);
  EXPECT_TRUE(framesUntil([this] { return drawnThisFrame(std::string("eq: ") + kMessage); }))
      << "the panel does not name the field";
  EXPECT_TRUE(framesUntil([this] { return outlined("equal"); })) << "the field of \"equal\" is not outlined";
  EXPECT_FALSE(outlined("var")) << "the field beside it is outlined";

  const json mended = agentCall(
      "apply_edits",
      {{"ops", json::array({{{"op", "update"}, {"id", std::to_string(idOf("//If"))}, {"attrs", {{"eq", "1"}}}}})}});
  ASSERT_FALSE(mended.value("isError", false)) << textOf(mended);
  EXPECT_TRUE(framesUntil([this] { return !editor->reloading() && !editor->getScriptFaults().find(condition()); }))
      << "the fault stayed";
  editor->selectBlockByXmlId(idOf("//If"), true);
  ImVec2 field;
  ASSERT_TRUE(fieldBeside("equal", field));
  EXPECT_TRUE(framesUntil([this] { return !outlined("equal"); })) << "the outline stayed";
}

INSTANTIATE_TEST_SUITE_P(Screens, ConditionFaultGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);

}  // namespace
