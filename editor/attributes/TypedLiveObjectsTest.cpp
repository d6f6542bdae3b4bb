// What is typed into the properties panel reaches the objects the edit
// view shows as the document holds it: a List's item typed key by key is
// one item, however many writes it took, and a Rectangle's colour typed
// channel by channel, zeros included, is the colour it is drawn in.
#include "editor/attributes/ColorInput.h"
#include "editor/attributes/PanelGameFixture.h"
#include "editor/attributes/PanelWalk.h"
#include "editor/blocks/BlockTemplate.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"
#include "engine/ui2d/ZrvList.h"
#include "engine/ui2d/ZrvRectangle.h"
#include "testing/FramesUntil.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Items = std::vector<std::string>;

// Types into the real properties panel and compares three things: the attribute in the document,
// the live 2D object and, for lists, the object's identity. showForEditing loads a level into the
// edit view, clickField selects an element and focuses one of its fields, and typeKey or
// tapBackspace then runs a frame or two per key. Elements and objects are looked up by name each
// time, because a write may replace the object. The helpers assert inside void functions, so tests
// check HasFatalFailure after calling them.
class TypedLiveObjectsTest : public PanelGameTest {
 protected:
  pugi::xml_node element(const char* name) {
    return store->getMainSourceFile()->find_node(
        [name](const pugi::xml_node& node) { return std::string(node.attribute("name").value()) == name; });
  }
  int idOf(const char* name) { return element(name).attribute("id").as_int(); }
  // Shows the element's attributes and clicks into the field `find` picks,
  // once it rests in the panel's rows.
  void clickField(const char* name, const std::function<const ZrvImguiUiTracker::ItemRecord*(const ImGuiWindow&)>& find) {
    panel->setBlock(Block::getBlockById(idOf(name)), false);
    std::optional<ImVec2> seen;
    std::optional<ImVec2> now;
    ASSERT_TRUE(framesUntil([this] { panelFrame(); },
                            [&] {
                              // The position counts as settled when two successive frames agree:
                              // with centres at 40, 52 and 52 the wait ends at the third frame. A
                              // frame without the field resets now, so a place seen before a gap
                              // is not matched with one seen after it.
                              seen = now;
                              const ImGuiWindow* region = attributesRegion();
                              const ZrvImguiUiTracker::ItemRecord* field = region ? find(*region) : nullptr;
                              now = field ? std::optional<ImVec2>(recordCentre(*field)) : std::nullopt;
                              return now && seen && now->x == seen->x && now->y == seen->y;
                            },
                            std::chrono::seconds(10)))
        << "no field drawn";
    clickAt(*now);
    // ImGui reports 0 when no item is active; keys typed then would go nowhere, and the test would
    // fail later with a less telling message.
    ASSERT_NE(ImGui::GetActiveID(), 0u) << "the field took no keyboard";
  }
  // One key a frame, as a user types.
  void typeKey(char c) {
    // The character waits in ImGui's input queue until the next frame, so the frame has to follow
    // for the field to receive it.
    ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    panelFrame();
  }
  void tapBackspace() {
    ImGuiIO& io = ImGui::GetIO();
    // Maps Backspace to a slot above 255, clear of the slots numbered like character codes. The
    // frame with the key up is as necessary as the one with it down: ImGui sees a press in the
    // change from up to down, so without it repeated taps would be one held key.
    io.KeyMap[ImGuiKey_Backspace] = 256 + ImGuiKey_Backspace;
    io.KeysDown[256 + ImGuiKey_Backspace] = true;
    panelFrame();
    io.KeysDown[256 + ImGuiKey_Backspace] = false;
    panelFrame();
  }
  // Null when there is no such object or it is no list. Ask again after each key: a write of
  // addItem makes the list anew, and a pointer from before it would be stale.
  const ZrvList* list(const char* name) { return dynamic_cast<const ZrvList*>(engine->get2DObjectByXmlId(idOf(name))); }
  static const ZrvImguiUiTracker::ItemRecord* addItemField(const ImGuiWindow& region) {
    return fieldOf(region, {"addItem"});
  }
};

// The channel field captioned `caption` drawn last frame in the region.
auto channelField(const char* caption) {
  // The lambda keeps only the pointer to the caption, so the text must outlive it, as string
  // literals do. Records stay after their item was last drawn, hence the test of the frame; the
  // inputable flag passes over other items that bear the same caption.
  return [caption](const ImGuiWindow& region) -> const ZrvImguiUiTracker::ItemRecord* {
    for (const auto& record : ZrvImguiUiTracker::instance()->getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == region.ID && record.label == caption &&
          (record.statusFlags & ZrvImguiUiTracker::kStatusInputable)) {
        return &record;
      }
    }
    return nullptr;
  };
}

}  // namespace

TEST_F(TypedLiveObjectsTest, aListItemTypedKeyByKeyIsOneItemAsTheDocumentHoldsIt) {
  showForEditing(R"(<Level name="A"><List name="fruit" listWidth="300"/></Level>)");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(list("fruit"), nullptr);
  EXPECT_EQ(list("fruit")->getItems(), Items{});
  clickField("fruit", addItemField);
  ASSERT_FALSE(HasFatalFailure());
  std::string typed;
  for (const char c : std::string("Apple")) {
    typeKey(c);
    typed += c;
    EXPECT_STREQ(element("fruit").attribute("addItem").value(), typed.c_str());
    ASSERT_NE(list("fruit"), nullptr) << "no list after " << typed;
    // Each key writes the whole text so far: "A", "Ap", "App". A list that added an item on every
    // write would hold three entries by then; it must hold just the latest.
    EXPECT_EQ(list("fruit")->getItems(), Items{typed}) << "after " << typed;
  }
  EXPECT_EQ(list("fruit")->getListWidth(), 300.0f) << "made again with the element's other attributes";
  // Cleared, the document holds no item, and neither does the list.
  for (int i = 0; i < 5; ++i) tapBackspace();
  EXPECT_FALSE(element("fruit").attribute("addItem"));
  ASSERT_NE(list("fruit"), nullptr);
  EXPECT_EQ(list("fruit")->getItems(), Items{});
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
}

TEST_F(TypedLiveObjectsTest, aListMadeAgainKeepsItsPlaceAmongTheScreenObjects) {
  showForEditing(R"(<Level name="A"><Rectangle name="back"/><List name="fruit"/><Rectangle name="front"/></Level>)");
  ASSERT_FALSE(HasFatalFailure());
  clickField("fruit", addItemField);
  ASSERT_FALSE(HasFatalFailure());
  typeKey('A');
  ASSERT_NE(list("fruit"), nullptr);
  ASSERT_EQ(list("fruit")->getItems(), Items{"A"});
  // The order of this list is the drawing order. A remade object appended at the end would give
  // back, front, fruit and cover the front rectangle.
  std::vector<int> order;
  for (const auto& object : engine->getObjectList2D()) order.push_back(object->getXmlId());
  EXPECT_EQ(order, (std::vector<int>{idOf("back"), idOf("fruit"), idOf("front")})) << "drawn over the front one";
}

TEST_F(TypedLiveObjectsTest, aWriteOfAnAttributeThatSetsLeavesTheObjectItIs) {
  showForEditing(R"(<Level name="A"><List name="fruit" addItem="Pear"/></Level>)");
  ASSERT_FALSE(HasFatalFailure());
  // Kept across the typing on purpose, unlike in the tests above: comparing this address with the
  // later one shows whether the object was replaced.
  const ZrvList* before = list("fruit");
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->getItems(), Items{"Pear"});
  clickField("fruit", [](const ImGuiWindow& region) { return fieldOf(region, {"listWidth"}); });
  ASSERT_FALSE(HasFatalFailure());
  typeKey('9');
  EXPECT_EQ(list("fruit"), before) << "a width is set on the object there";
  EXPECT_EQ(before->getListWidth(), 9.0f);
  EXPECT_EQ(before->getItems(), Items{"Pear"});
}

TEST_F(TypedLiveObjectsTest, aRectanglesColourTypedChannelByChannelZerosIncludedIsTheColourOfItsObject) {
  showForEditing(R"(<Level name="A"><Rectangle name="card"/></Level>)");
  ASSERT_FALSE(HasFatalFailure());
  const auto* card = dynamic_cast<const ZrvRectangle*>(engine->get2DObjectByXmlId(idOf("card")));
  ASSERT_NE(card, nullptr);
  // The mask leaves out the top byte, so only red, green and blue are compared. Starting from
  // white makes each typed zero a visible change.
  ASSERT_EQ(card->getColorValue() & 0xFFFFFFu, 0xFFFFFFu);
  // Traced from 0xFFFFFF: red 0 gives 0x00FFFF, green 255 leaves it as it is, and blue 0 gives
  // 0x00FF00. The later steps also show that the red zero is kept as a value and does not fall
  // back to 255 when another channel is written.
  const struct {
    const char* caption;
    const char* typed;
    const char* written;
  } steps[] = {{"R", "0", "0x00FFFF"}, {"G", "255", "0x00FFFF"}, {"B", "0", "0x00FF00"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.caption);
    clickField("card", channelField(step.caption));
    ASSERT_FALSE(HasFatalFailure());
    for (const char c : std::string(step.typed)) typeKey(c);
    EXPECT_STREQ(element("card").attribute("color").value(), step.written);
  }
  // Read through the pointer taken before any typing, so the colour must have been set on that
  // same object.
  EXPECT_EQ(card->getColorValue() & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(TypedLiveObjectsTest, everyColourOfTheSchemaIsTypedIntoTheOneColourInput) {
  CodeSchema& schema = *ScriptParser::getInstance()->getCodeSchema();
  std::vector<std::string> colours;
  for (const pugi::xml_node& command : BlockTemplate::paletteCommands(schema)) {
    const std::string commandName = command.attribute("name").value();
    for (const pugi::xml_node& attribute : schema.getAttributes(commandName, "")) {
      if (std::string(attribute.attribute("type").value()) != "color") continue;
      const std::string name = commandName + "." + attribute.attribute("name").value();
      colours.push_back(name);
      // The cast yields null for any other kind of editor, so an attribute of type "color" that is
      // dispatched elsewhere fails here under its own name.
      EXPECT_NE(dynamic_cast<ColorInput*>(panel->dispatchFor(attribute)), nullptr) << name;
    }
  }
  // Keeps the loop above from passing on nothing: with no colour attributes found it would check
  // nothing, so a few known ones must be among those collected.
  for (const char* kind : {"Rectangle.color", "Label.color", "PointLight.color", "SpotLight.ambientColor",
                           "Fog.fogColor", "Material.color", "Label3D.textColor", "Setup.backgroundColor"}) {
    EXPECT_NE(std::find(colours.begin(), colours.end(), kind), colours.end()) << kind;
  }
}
