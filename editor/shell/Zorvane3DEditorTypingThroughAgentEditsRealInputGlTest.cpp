// A user typing into the properties panel while an agent edits the game,
// in the editor on screens of 1280 x 720 and 1600 x 900 under real X input:
// "456" typed key by key into the box's Position X between twelve of the
// agent's edits (each reloading the game, the first putting a cube before
// the box, so the box's id changes) keeps the field's text and keyboard
// focus throughout; after Enter the game holds x="456" and every edit of
// the agent's, the user's commit is one undo step and the agent's last edit
// the one before it.
#include "editor/shell/EditorOnScreenFixture.h"

#include "editor/attributes/AttributesEditor.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/input/ImGuiCapture.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using nlohmann::json;

namespace {

const char* const kTwoCubes = R"(<Quillmoor3D name="start"><Level name="A">
  <Cube name="box" x="0" y="0" z="0"/>
  <Cube name="crate" x="200" y="0" z="0"/>
</Level></Quillmoor3D>)";

// One of the agent's small edits: an attribute of a named element.
struct AgentEdit {
  const char* element;
  const char* attribute;
  const char* value;
};

const AgentEdit kAgentEdits[] = {
    {"box", "y", "11"},        {"crate", "x", "212"},      {"box", "z", "13"},       {"crate", "y", "14"},
    {"box", "width", "115"},   {"crate", "z", "16"},       {"box", "height", "117"}, {"crate", "width", "118"},
    {"box", "depth", "119"},   {"crate", "height", "120"}, {"crate", "depth", "121"},
};

class TypingThroughAgentEditsGlTest : public EditorOnScreenAgentGlTest {
 protected:
  std::string startupGame() const override { return kTwoCubes; }
  void TearDown() override {
    editor->panels = nullptr;
    EditorOnScreenAgentGlTest::TearDown();
  }
  std::string idOf(const char* name) { return element(name).attribute("id").value(); }
  std::string valueOf(const char* name, const char* attribute) { return element(name).attribute(attribute).value(); }
  // The agent's edit through "apply_edits", then its reload played out, as
  // an agent polls get_status before the next.
  void agentApplies(const json& op) {
    const std::string text = textOf(agentCall("apply_edits", {{"ops", json::array({op})}}));
    ASSERT_NE(text.find("Applied."), std::string::npos) << text;
  }
  void agentSets(const AgentEdit& edit) {
    agentApplies({{"op", "update"}, {"id", idOf(edit.element)}, {"attrs", {{edit.attribute, edit.value}}}});
  }
  bool reloaded() { return !editor->reloading(); }
  // The characters drawn inside the panel's item `id` last frame.
  static std::string drawnIn(ImGuiID id) {
    const ImGuiWindow* region = attributesRegion();
    const auto& records = ZrvImguiUiTracker::instance()->getRecords();
    const auto item = std::find_if(records.begin(), records.end(), [&](const RowItem& record) {
      return record.id == id && record.lastSeenFrame == ImGui::GetFrameCount();
    });
    if (!region || item == records.end()) return {};
    std::string text;
    DrawnGlyphs().forEach(region, [&](const ImDrawVert& corner, const ImFontGlyph& glyph) {
      if (corner.pos.x >= item->rectMin.x && corner.pos.x < item->rectMax.x && corner.pos.y >= item->rectMin.y &&
          corner.pos.y < item->rectMax.y) {
        text += static_cast<char>(glyph.Codepoint);
      }
    });
    return text;
  }
  // Position's X: the field right of the topmost caption "X" (Rotation and
  // Scale, below, caption theirs so too).
  static const RowItem* positionX(const ImGuiWindow& region) {
    const RowItem* caption = nullptr;
    for (const RowItem& record : ZrvImguiUiTracker::instance()->getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == region.ID && record.label == "X" &&
          !(record.statusFlags & ZrvImguiUiTracker::kStatusInputable) &&
          (!caption || record.rectMin.y < caption->rectMin.y)) {
        caption = &record;
      }
    }
    if (!caption) return nullptr;
    return nearestRightOf(region, *caption, [](const RowItem& record) {
      return (record.statusFlags & ZrvImguiUiTracker::kStatusInputable) != 0;
    });
  }
};

}  // namespace

TEST_P(TypingThroughAgentEditsGlTest, whatIsTypedKeepsItsFieldThroughAgentEditsAndLandsOnTopOfThem) {
  editor->selectBlockByXmlId(element("box").attribute("id").as_int(), true);
  AttributesEditor& panel = *editor->allUI->attributesEditor;
  ASSERT_TRUE(framesUntil([&] { return panel.isVisible() && panel.getShownNode() == element("box"); }));
  const std::optional<RowItem> field = rested(positionX);
  ASSERT_TRUE(field) << "no Position X";
  userClickAt(recordCentre(*field));
  ASSERT_TRUE(framesUntil([&] { return ImGui::GetActiveID() == field->id; })) << "the field took no keyboard";
  // Every frame from here to Enter: the field holds the keyboard.
  int framesAway = 0;
  editor->panels = [&] { framesAway += ImGui::GetActiveID() != field->id; };

  // The agent's first edit puts a cube before the box: every id after it
  // changes with the reload.
  const std::string levelId = element("box").parent().attribute("id").value();
  std::string typed;
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE("edit " + std::to_string(i));
    // A key every fourth edit, the edit coming while the editor takes it.
    if (i % 4 == 0) {
      typed += "456"[i / 4];
      x.type(typed.substr(typed.size() - 1));
    }
    if (i == 0) {
      agentApplies({{"op", "insert"},
                    {"parentId", levelId},
                    {"before", idOf("box")},
                    {"xml", R"(<Cube name="first" x="-200" y="0" z="0"/>)"}});
    } else {
      agentSets(kAgentEdits[i - 1]);
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(framesUntil([&] {
      return reloaded() && inputTaken() && valueOf("box", "x") == typed && drawnIn(field->id) == typed;
    })) << "typed " << typed << ", the document holds x=" << valueOf("box", "x") << ", the field shows "
        << drawnIn(field->id);
  }
  EXPECT_EQ(framesAway, 0) << "the field lost the keyboard during the agent's edits";
  x.tap("Return");
  // Shortcuts are the editor's again once no text field has the keyboard.
  ASSERT_TRUE(framesUntil([&] { return !ImGuiCapture::textFieldFocused(); })) << "Enter did not commit the field";
  editor->panels = nullptr;

  EXPECT_EQ(valueOf("box", "x"), "456");
  EXPECT_TRUE(framesUntil([&] { return drawnIn(field->id) == "456.00"; })) << "the field shows " << drawnIn(field->id);
  EXPECT_TRUE(element("first")) << "the agent's inserted cube is gone";
  for (const AgentEdit& edit : kAgentEdits) {
    EXPECT_EQ(valueOf(edit.element, edit.attribute), edit.value) << edit.element << " " << edit.attribute;
  }

  // One undo takes the user's commit back, the agent's edits kept; the
  // next takes the agent's last edit.
  x.chord({"Control_L", "z"});
  ASSERT_TRUE(framesUntil([&] { return reloaded() && valueOf("box", "x") == "0"; }))
      << "Ctrl+Z left x=" << valueOf("box", "x");
  EXPECT_EQ(valueOf("crate", "depth"), "121") << "the user's step held the agent's edit too";
  x.chord({"Control_L", "z"});
  EXPECT_TRUE(framesUntil([&] { return reloaded() && valueOf("crate", "depth").empty(); }))
      << "the agent's last edit was not the step before";
  EXPECT_EQ(valueOf("crate", "height"), "120");
  EXPECT_EQ(valueOf("box", "x"), "0");
}

INSTANTIATE_TEST_SUITE_P(Screens, TypingThroughAgentEditsGlTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1600, 900}), screenSizeName);
