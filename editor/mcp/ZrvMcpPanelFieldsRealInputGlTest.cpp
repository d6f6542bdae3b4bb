// The properties panel's fields as agents reach them, in the editor on
// screens of 1280 x 720 and 1920 x 1080: the block picked with the id
// get_game_xml writes, its fields listed by get_editor_ui under the
// captions the user reads ("Position X"), a value typed with type_text and
// one with the real keyboard after a real click at the field found by that
// name.
#include "editor/shell/EditorOnScreenFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "engine/engineui/DrawnTextTestSupport.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <string>
#include <string_view>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

class McpPanelFieldsGlTest : public EditorOnScreenAgentGlTest {
 protected:
  // The id attribute get_game_xml writes on the element named `name`.
  std::string writtenId(const char* name) {
    const std::string read = textOf(agentCall("get_game_xml", json::object()));
    const std::size_t blank = read.find("\n\n");
    pugi::xml_document document;
    if (blank == std::string::npos || !document.load_string(read.c_str() + blank + 2)) return "";
    const pugi::xml_node found = document.find_node(
        [name](const pugi::xml_node& node) { return std::string_view(node.attribute("name").value()) == name; });
    return found.attribute("id").value();
  }
  // The characters the panel drew last frame inside `bounds` (left, top,
  // right, bottom).
  static std::string drawnWithin(const json& bounds) {
    const ImRect box(bounds["left"].get<float>(), bounds["top"].get<float>(), bounds["right"].get<float>(),
                     bounds["bottom"].get<float>());
    std::string text;
    DrawnGlyphs().forEach(attributesRegion(), [&](const ImDrawVert& corner, const ImFontGlyph& glyph) {
      if (box.Contains(corner.pos)) text += static_cast<char>(glyph.Codepoint);
    });
    return text;
  }
  std::string boxValue(const char* attribute) { return element("box").attribute(attribute).value(); }
};

}  // namespace

TEST_P(McpPanelFieldsGlTest, fieldsAreReachedByTheCaptionsTheUserReads) {
  const std::string id = writtenId("box");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(textOf(agentCall("select_object", {{"id", id}})), "Selection requested for " + id + ".");
  AttributesEditor& panel = *editor->allUI->attributesEditor;
  ASSERT_TRUE(framesUntil([&] { return panel.isVisible() && panel.getShownNode() == element("box"); }))
      << "the block of id " << id << " is not shown";

  // Each under its group's name and its own caption, as the panel shows it.
  for (const char* name : {"Position X", "Position Y", "Position Z", "Rotation Y", "Scale Z"}) {
    SCOPED_TRACE(name);
    const json result = agentCall("get_editor_ui", {{"name", name}});
    ASSERT_FALSE(result.value("isError", false)) << textOf(result);
    const json field = json::parse(textOf(result))["components"][0];
    EXPECT_EQ(field["name"], name);
    EXPECT_EQ(field["type"], "input");
  }

  const json listed = json::parse(textOf(agentCall("get_editor_ui", {{"name", "Position X"}})))["components"][0];
  ASSERT_TRUE(listed["visible"].get<bool>()) << listed.dump();
  EXPECT_EQ(textOf(agentCall("type_text", {{"name", "Position X"}, {"text", "42"}})),
            "Typing into Position X: \"42\". Queued. Poll get_status for inputActive:false before the next action or "
            "a screenshot.");
  ASSERT_TRUE(framesUntil([&] { return boxValue("x") == "42" && !editor->isSyntheticInputActive(); }))
      << "x is " << boxValue("x");
  EXPECT_TRUE(framesUntil([&] { return drawnWithin(listed["screenBounds"]).rfind("42", 0) == 0; }))
      << "the field shows " << drawnWithin(listed["screenBounds"]);
  EXPECT_NE(persisted().find("x=\"42\""), std::string::npos);

  // The user's own click lands on the field the name finds.
  tracker.arm();
  ZrvImguiUiTracker::UiTarget turn;
  ASSERT_TRUE(framesUntil([&] {
    turn = tracker.findTarget("Rotation Y", 0, false, false);
    return turn.found && turn.isInput && turn.visible;
  }));
  userClickAt(turn.center);
  ASSERT_TRUE(framesUntil([] { return ImGui::GetActiveID() != 0; })) << "the field took no keyboard";
  x.type("30");
  x.tap("Return");
  EXPECT_TRUE(framesUntil([&] { return boxValue("rotationY") == "30"; })) << "rotationY is " << boxValue("rotationY");
  EXPECT_EQ(boxValue("x"), "42");
}

INSTANTIATE_TEST_SUITE_P(Screens, McpPanelFieldsGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}), screenSizeName);
