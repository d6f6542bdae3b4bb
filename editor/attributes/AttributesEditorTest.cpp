// The properties panel drawn as the editor draws it: its width, when it
// shows and what it announces, its groups and rows, search, the renderer
// each attribute gets, and the faults of a panel that outlives its element
// or its block.
#include "editor/assetlibrary/MediaFilePickers.h"
#include "editor/assetlibrary/ModelFilePicker.h"
#include "editor/attributes/AttributesMobileHost.h"
#include "editor/attributes/AttributesPanelTestFixture.h"
#include "editor/attributes/BooleanInput.h"
#include "editor/attributes/KeyPicker.h"
#include "editor/attributes/NumberInput.h"
#include "editor/attributes/OptionsPicker.h"
#include "editor/attributes/PanelWalk.h"
#include "editor/attributes/PluginFilePicker.h"
#include "editor/attributes/SceneNodePicker.h"
#include "editor/attributes/StringInput.h"
#include "engine/engineui/VirtualKeyboard.h"

#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>

#include <typeinfo>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Lines = std::vector<std::string>;

// The index of the first line containing every one of `parts`, in order;
// -1 when none.
int lineWith(const Lines& lines, const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t at = 0;
    bool all = true;
    for (const std::string& part : parts) {
      at = lines[i].find(part, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += part.size();
    }
    if (all) return static_cast<int>(i);
  }
  return -1;
}

const char* const kCube = R"(<Cube name="box" x="1" y="2" z="3" scaleX="4" scaleY="5" scaleZ="6" scaleU="7.5"
    orientationX="0.1" orientationY="0.2" orientationZ="0.3" orientationW="0.4"/>)";

class ShippedPanelTest : public AttributesPanelTest {};

// Commands of a schema of the test's own; `Other` is listed as a group.
constexpr const char* kSchema = R"(<Zorvane3D><commands>
  <command name="Thing">
    <attribute name="label" type="string" group="General" updateInterval="300"/>
  </command>
  <command name="Grouped">
    <attribute name="o" type="string"/>
    <attribute name="z" type="string" group="Zeta"/>
    <attribute name="g" type="string" group="General"/>
  </command>
  <command name="Texted">
    <attribute name="text" type="string" group="Words" en_caption="Words text"/>
    <attribute name="font" type="string" group="Words" en_caption="Font"/>
  </command>
  <command name="Switches">
    <attribute name="visible" type="boolean" group="General"/>
    <attribute name="flagA" type="boolean" group="Flag"/>
    <attribute name="flagB" type="boolean" group="Flag"/>
    <attribute name="flagC" type="boolean" group="Flag"/>
    <attribute name="multiPlayerInstance" type="boolean" group="Multiplayer"/>
    <attribute name="multiPlayerSend" type="boolean" group="Multiplayer"/>
    <attribute name="multiPlayerReceive" type="boolean" group="Multiplayer"/>
    <attribute name="mixTint" type="color" group="Mix"/>
    <attribute name="mixOn" type="boolean" group="Mix"/>
    <attribute name="mixSize" type="number" group="Mix"/>
    <attribute name="pickValue" type="picker" group="Pick"/>
    <attribute name="pickSet" type="boolean" group="Pick"/>
  </command>
</commands><attributeGroups><group name="General"/><group name="Other"/></attributeGroups>
<engineCommands/><globalCommands/></Zorvane3D>)";

class OwnSchemaPanelTest : public AttributesPanelTest {
 protected:
  OwnSchemaPanelTest() : AttributesPanelTest(kSchema) {}
};

class UnlistedOtherPanelTest : public AttributesPanelTest {
 protected:
  UnlistedOtherPanelTest()
      : AttributesPanelTest(R"(<Zorvane3D><commands><command name="Grouped">
    <attribute name="o" type="string"/>
    <attribute name="z" type="string" group="Zeta"/>
    <attribute name="g" type="string" group="General"/>
  </command></commands><attributeGroups><group name="General"/></attributeGroups>
  <engineCommands/><globalCommands/></Zorvane3D>)") {}
};

std::vector<std::string> groupNames(const std::vector<AttributesEditor::AttributeGroup>& groups) {
  std::vector<std::string> names;
  for (const auto& group : groups) names.push_back(group.name);
  return names;
}

}  // namespace

TEST(AttributesPanelWidth, isAThirdOfTheWindowHeldBetweenItsLimitsScaledAboveRatioOne) {
  const struct {
    float window;
    float ratio;
    float width;
  } cases[] = {{1000, 1, 350}, {1200, 1, 420}, {2000, 1, 450}, {800, 1, 350},
               {2000, 2, 700}, {3000, 2, 900}, {1200, 0.5f, 420}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(AttributesEditor::panelWidthFor(c.window, c.ratio), c.width) << c.window << " at " << c.ratio;
  }
}

TEST_F(ShippedPanelTest, coversTheRightEdgeOfTheWindowFromTheTopAndFiresOneOpenEvent) {
  const Block::Ptr box = show(kCube, "box");
  panel->setBlock(box, false);
  panelFrames(2);
  const ImGuiWindow* window = ImGui::FindWindowByName("Cube");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Pos.x, 650);
  EXPECT_EQ(window->Pos.y, 0) << "no top bar: height 0";
  EXPECT_EQ(window->Size.x, 350);
  EXPECT_EQ(window->Size.y, 720);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"open " + std::to_string(box->getXmlId())});
}

TEST_F(ShippedPanelTest, theShownBlockKeepsItsSearchAndReopeningAfterCloseEmptiesIt) {
  const Block::Ptr box = show(kCube, "box");
  panel->setBlock(box, false);
  panelFrames(1);
  typeSearch("posi");
  panel->setBlock(box, false);
  EXPECT_STREQ(panel->getSearchText(), "posi");
  panel->close();
  panelFrames(1);
  EXPECT_FALSE(panel->isVisible());
  panel->setBlock(box, false);
  EXPECT_STREQ(panel->getSearchText(), "");
  panelFrames(1);
  EXPECT_TRUE(panel->isVisible());
  const int id = box->getXmlId();
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"open " + std::to_string(id), "close " + std::to_string(id),
                                                     "open " + std::to_string(id)}));
}

TEST_F(ShippedPanelTest, aRunningGameHidesThePanelWithOneCloseEventAndStoppingShowsItWithOneOpen) {
  const Block::Ptr box = show(kCube, "box");
  panel->setBlock(box, false);
  panelFrames(2);
  takeEvents();
  const std::string id = std::to_string(box->getXmlId());
  play();
  panelFrames(3);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"close " + id});
  engine->setGameState(false, false, Stopped);
  panelFrames(3);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"open " + id});
  panel->setBlock(nullptr, false);
  panelFrames(2);
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"close -1"}) << "no block: id -1";
}

TEST_F(ShippedPanelTest, showWhenComparesFlagsAsOneValueAndOtherTextsExactlyAndHiddenWins) {
  const Block::Ptr box = show(R"(<Cube name="box"/>)", "box");
  panel->setBlock(box, false);
  const struct {
    const char* attributes;
    const char* value;  // the box's "k", nullptr for none
    bool visible;
  } cases[] = {
      {R"(showWhen="k=true")", "1", true},          {R"(showWhen="k=true")", "true", true},
      {R"(showWhen="k=true")", nullptr, false},     {R"(showWhen="k=true")", "True", false},
      {R"(showWhen="k=false")", nullptr, true},     {R"(showWhen="k=0")", "false", true},
      {R"(showWhen="k=Metal")", "Metal", true},     {R"(showWhen="k=Metal")", "metal", false},
      {R"(showWhen="k")", nullptr, true},           {R"(showWhen="")", nullptr, true},
      {R"(hidden="true" showWhen="k=1")", "1", false}, {R"(hidden="1")", nullptr, false},
  };
  for (const auto& c : cases) {
    pugi::xml_node element = byName("box");
    element.remove_attribute("k");
    if (c.value) element.append_attribute("k").set_value(c.value);
    EXPECT_EQ(panel->isAttributeVisible(schemaAttribute(c.attributes)), c.visible)
        << c.attributes << " with k " << (c.value ? c.value : "missing");
  }
}

TEST_F(OwnSchemaPanelTest, anUnlistedGroupSitsJustBeforeAListedOther) {
  panel->setBlock(show(R"(<Grouped name="x"/>)", "x"), false);
  EXPECT_EQ(groupNames(panel->groupAttributes("")), (std::vector<std::string>{"General", "Zeta", "Other"}));
}

TEST_F(UnlistedOtherPanelTest, withoutAListedOtherUnlistedGroupsFollowEveryListedOneInTheirOrder) {
  panel->setBlock(show(R"(<Grouped name="x"/>)", "x"), false);
  EXPECT_EQ(groupNames(panel->groupAttributes("")), (std::vector<std::string>{"General", "Other", "Zeta"}));
}

TEST_F(ShippedPanelTest, aCubeDrawsItsAxesInOneRowItsScalesCaptionedByTheirLetterAndTextureClosed) {
  tallDisplay();
  panel->setBlock(show(kCube, "box"), false);
  panelFrames(1);
  const Lines lines = drawnLines("Cube");
  const int position = lineWith(lines, {"Position"});
  ASSERT_GE(position, 0);
  EXPECT_EQ(lineWith(lines, {"X", "1.", "Y", "2.", "Z", "3."}), position + 1) << "x, y and z share a row";
  const int scale = lineWith(lines, {"Scale"});
  ASSERT_GE(scale, 0);
  EXPECT_EQ(lineWith(lines, {"X", "4.", "Y", "5.", "Z", "6."}), scale + 1);
  EXPECT_TRUE(headerDrawn("Texture"));
  EXPECT_EQ(lineWith(lines, {"7.50"}), -1) << "Texture starts closed";
  EXPECT_TRUE(headerDrawn("Orientation"));
  EXPECT_EQ(lineWith(lines, {"0.10"}), -1) << "Orientation starts closed";
  EXPECT_GE(lineWith(lines, {"Name", "box"}), 0);
}

TEST_F(ShippedPanelTest, fourAttributesNamedAfterTheirGroupGetARowEach) {
  panel->setBlock(show(kCube, "box"), false);
  typeSearch("orient");
  const Lines lines = drawnLines("Cube");
  const int orientation = lineWith(lines, {"Orientation"});
  ASSERT_GE(orientation, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lineWith(lines, {std::string(1, "XYZW"[i]), "0." + std::to_string(i + 1) + "0"}),
              orientation + 1 + i);
  }
}

TEST_F(ShippedPanelTest, aSearchShowsAWholeMatchingGroupUnderASeparatorAndNothingElse) {
  panel->setBlock(show(kCube, "box"), false);
  typeSearch("posi");
  const Lines lines = drawnLines("Cube");
  EXPECT_FALSE(headerDrawn("Position")) << "a separator, no collapsing header";
  const int position = lineWith(lines, {"Position"});
  ASSERT_GE(position, 0);
  EXPECT_EQ(lineWith(lines, {"X", "1.", "Y", "2.", "Z", "3."}), position + 1);
  EXPECT_EQ(lineWith(lines, {"4.00"}), -1);
  EXPECT_EQ(groupNames(panel->groupAttributes("posi")), std::vector<std::string>{"Position"});
  EXPECT_EQ(panel->groupAttributes("posi").front().attributes.size(), 3u);
  EXPECT_EQ(groupNames(panel->groupAttributes("name")), std::vector<std::string>{"General"}) << "by name";
  EXPECT_EQ(groupNames(panel->groupAttributes("cast shadows")), std::vector<std::string>{"Lighting"})
      << "by English caption";
}

TEST_F(OwnSchemaPanelTest, aTextStringFollowsItsGroupsTableOnALineOfItsOwn) {
  panel->setBlock(show(R"(<Texted name="t" text="hello" font="serif"/>)", "t"), false);
  panelFrames(1);
  const Lines lines = drawnLines("Texted");
  const int font = lineWith(lines, {"Font", "serif"});
  const int text = lineWith(lines, {"Words text"});
  ASSERT_GE(font, 0);
  EXPECT_GT(text, font) << "after the table";
  EXPECT_EQ(lineWith(lines, {"hello"}), text + 1) << "its text area below its caption";
}

// In a caption and value table, in each column of a line that two or three
// rows share, beside a colour and a number, after a picker: at the panel
// widths of windows from 1000 to 1600 pixels wide, with every other item
// of the rows inside the panel too.
TEST_F(OwnSchemaPanelTest, everySetCheckboxShowsItsXAtTheEndOfItsOwnCellInsideThePanelAtEveryWidth) {
  load(R"(<Switches name="s" visible="1" flagA="1" flagB="1" flagC="0" multiPlayerInstance="1" )"
       R"(multiPlayerSend="1" multiPlayerReceive="0" mixTint="0xFF0000" mixOn="1" mixSize="2" pickValue="score" )"
       R"(pickSet="1"/>)");
  loadTree();
  for (const float window : {1000.0f, 1152.0f, 1280.0f, 1600.0f}) {
    SCOPED_TRACE(window);
    imgui.reset();
    imgui = std::make_unique<ImGuiContextScope>(ImVec2(window, 720));
    tracker.arm();
    panel = std::make_unique<AttributesEditor>("attributesEditor");
    panel->setBlock(blockNamed("s"), false);
    panelFrames(2);
    const ImGuiWindow* region = attributesRegion();
    ASSERT_NE(region, nullptr);
    const float edge = region->InnerClipRect.Max.x;
    const float padding = ImGui::GetStyle().CellPadding.x;
    for (const char* caption : {"visible", "A", "B", "C", "Instance", "Send", "Receive", "On", "Set"}) {
      SCOPED_TRACE(caption);
      const ZrvImguiUiTracker::ItemRecord* cross = removeButtonBeside(*region, {caption});
      if (!cross) {
        ADD_FAILURE() << "no x";
        continue;
      }
      EXPECT_LE(cross->rectMax.x, cross->clipMax.x) << "cut at its cell's edge";
      EXPECT_GE(cross->rectMax.x, cross->clipMax.x - 2.0f * padding) << "not at its cell's end";
      EXPECT_LE(cross->rectMax.x, edge);
    }
    bool pickerButton = false;
    for (const auto& record : tracker.getRecords()) {
      if (record.lastSeenFrame == ImGui::GetFrameCount() && record.windowId == region->ID) {
        EXPECT_LE(record.rectMax.x, edge) << "\"" << record.label << "\" passes the panel's edge";
        pickerButton = pickerButton || record.label == "...";
      }
    }
    EXPECT_TRUE(pickerButton) << "the picker's \"...\" is not drawn";
  }
}

TEST(AttributesPanelCaptions, aPrefixIsStrippedInAnyCaseOnlyFromALongerName) {
  const struct {
    const char* text;
    const char* prefix;
    const char* caption;
  } cases[] = {{"scaleX", "Scale", "X"}, {"COLORr", "color", "r"}, {"x", "Position", "fallback"},
               {"scale", "scale", "fallback"}, {"abc", "", "abc"}};
  for (const auto& c : cases) {
    EXPECT_EQ(AttributesEditor::stripPrefixIgnoreCase(c.text, "fallback", c.prefix), c.caption) << c.text;
  }
}

TEST_F(ShippedPanelTest, eachAttributeGetsTheRendererItsTypeNameOrValueListSelects) {
  const auto rendererOf = [&](const std::string& attributes) {
    return panel->dispatchFor(schemaAttribute(attributes));
  };
  const std::string twelve = "a|b|c|d|e|f|g|h|i|j|k|l";
  EXPECT_NE(dynamic_cast<OptionsPicker*>(rendererOf(R"(name="v" type="number" values=")" + twelve + "\"")), nullptr)
      << "12 values: the combo";
  EXPECT_NE(dynamic_cast<ValuesDialogPicker*>(rendererOf(R"(name="v" type="number" values=")" + twelve + "|m\"")),
            nullptr)
      << "13 values: the values dialog";
  EXPECT_NE(dynamic_cast<StringInput*>(rendererOf(R"(name="v" type="string" values="dynamic")")), nullptr)
      << "dynamic is no list";
  EXPECT_NE(dynamic_cast<StringInput*>(rendererOf(R"(name="v" type="noSuchType")")), nullptr);
  EXPECT_NE(dynamic_cast<StringInput*>(rendererOf(R"(name="v")")), nullptr);
  AttributeRendererBase* const number = rendererOf(R"(name="v" type="number")");
  AttributeRendererBase* const integer = rendererOf(R"(name="v" type="int")");
  EXPECT_NE(dynamic_cast<NumberInput*>(number), nullptr);
  EXPECT_NE(dynamic_cast<NumberInput*>(integer), nullptr);
  EXPECT_NE(number, integer) << "two objects";
  EXPECT_NE(dynamic_cast<BooleanInput*>(rendererOf(R"(name="v" type="boolean")")), nullptr);
  EXPECT_NE(dynamic_cast<SoundFilePicker*>(rendererOf(R"(name="picture" type="soundFilePicker" values="a|b")")),
            nullptr)
      << "a sound file type wins over a picker of the name and over a list";
  EXPECT_NE(dynamic_cast<VideoFilePicker*>(rendererOf(R"(name="v" type="videoFilePicker")")), nullptr);
  // Three picture pickers and three model pickers, one per entry.
  const std::vector<AttributeRendererBase*> pictures{rendererOf(R"(name="v" type="picture")"),
                                                     rendererOf(R"(name="picture" type="string")"),
                                                     rendererOf(R"(name="reflectionPicture" type="string")")};
  const std::vector<AttributeRendererBase*> models{rendererOf(R"(name="v" type="modelFilePicker")"),
                                                   rendererOf(R"(name="v" type="animationFilePicker")"),
                                                   rendererOf(R"(name="fileName" type="string")")};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NE(dynamic_cast<PicturePicker*>(pictures[i]), nullptr) << i;
    EXPECT_NE(dynamic_cast<ModelFilePicker*>(models[i]), nullptr) << i;
    EXPECT_NE(pictures[i], pictures[(i + 1) % 3]) << i;
    EXPECT_NE(models[i], models[(i + 1) % 3]) << i;
  }
  EXPECT_NE(dynamic_cast<ModelFilePicker*>(rendererOf(R"(name="picture" type="animationFilePicker")")), nullptr)
      << "the animation file type wins over a picker of the name";
  EXPECT_EQ(rendererOf(R"(name="v" type="optionsPicker")"), rendererOf(R"(name="w" values="x|y")"))
      << "one combo object serves every list";
  EXPECT_EQ(rendererOf(R"(name="a" type="targetObjectPicker")"), rendererOf(R"(name="b" type="targetObjectPicker")"))
      << "one picker object per configuration";
  EXPECT_NE(rendererOf(R"(name="a" type="targetObjectPicker")"), rendererOf(R"(name="a" type="targetObjectAll")"));
  EXPECT_NE(dynamic_cast<AnimationPicker*>(rendererOf(R"(name="v" type="animationPicker")")), nullptr);
  EXPECT_NE(dynamic_cast<KeyPicker*>(rendererOf(R"(name="key" type="string" values="a|b")")), nullptr)
      << "a picker of the name wins over a list";
  EXPECT_NE(dynamic_cast<PluginFilePicker*>(rendererOf(R"(name="key" type="pluginFilePicker")")), nullptr)
      << "the plugin file type wins over a picker of the name";
}

TEST_F(ShippedPanelTest, anUndoThatRemovesTheShownElementClosesThePanelWithOneCloseEvent) {
  load(R"(<Cube name="keep"/>)");
  store->setOnSnapshotApplied([this](const std::string& xml) { store->updateSourceFile(xml); });
  store->setHistoryEnabled(true);
  store->resetHistory();
  pugi::xml_document added;
  ASSERT_TRUE(added.load_string(R"(<Cube id="5" name="box" x="1"/>)"));
  pugi::xml_node parent = root();
  store->appendCopy(parent, added.first_child());
  store->flushHistory();
  loadTree();
  const Block::Ptr box = blockNamed("box");
  ASSERT_NE(box, nullptr);
  panel->setBlock(box, false);
  panelFrames(2);
  ASSERT_TRUE(panel->isVisible());
  takeEvents();

  ASSERT_TRUE(store->undo());
  ASSERT_FALSE(byName("box"));
  panelFrames(3);
  store->setHistoryEnabled(false);
  store->clearHistoryState();
  store->setOnSnapshotApplied(nullptr);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(takeEvents(), std::vector<std::string>{"close " + std::to_string(box->getXmlId())});
  EXPECT_FALSE(panel->getShownNode());
}

TEST_F(ShippedPanelTest, aReplacedDocumentKeepsTheShownElementFoundByItsGuid) {
  panel->setBlock(show(kCube, "box"), false);
  panelFrames(1);
  ASSERT_TRUE(store->updateSourceFile(store->getMainSourceFileString(true, true)));
  panelFrames(2);
  EXPECT_TRUE(panel->isVisible()) << "the same element, found again";
  EXPECT_EQ(panel->getShownNode(), byName("box"));
}

TEST_F(OwnSchemaPanelTest, aValueTypedJustBeforeDeselectingReachesTheObjectAfterItsInterval) {
  const Block::Ptr thing = show(R"(<Thing name="t"/>)", "t");
  panel->setBlock(thing, false);
  panelFrames(2);
  const auto body = panelDraw();
  clickAt(lowestField(), body);
  typeText("abc", body);
  EXPECT_STREQ(byName("t").attribute("label").value(), "abc");
  panel->setBlock(nullptr, false);
  advance(299);
  panelFrames(1);
  EXPECT_EQ(takeCalls(), std::vector<std::string>{}) << "not yet due";
  advance(1);
  panelFrames(1);
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(idOf(byName("t")), "label", "string:abc")});
}

TEST_F(ShippedPanelTest, renderingAnotherElementLeavesThePanelsOwnElementAsItWas) {
  load(R"(<Cube name="box"/><Sphere name="ball" x="9"/>)");
  loadTree();
  panel->setBlock(blockNamed("box"), false);
  pugi::xml_node* const shown = panel->getContext().currentNode;
  pugi::xml_node ball = byName("ball");
  // Inside a window of its own, as a picker's popup draws it.
  frame([&] {
    ImGui::SetNextWindowSize(ImVec2(600, 600));
    ImGui::Begin("Material");
    panel->getContext().renderForNodeCallback(ball);
    ImGui::End();
  });
  const Lines lines = linesOf("Material");
  EXPECT_GE(lineWith(lines, {"X", "9."}), 0) << ::testing::PrintToString(lines);
  EXPECT_EQ(panel->getShownNode(), byName("box"));
  EXPECT_EQ(panel->getContext().currentNode, shown);
}

TEST_F(ShippedPanelTest, onTouchTheSearchFieldOpensTheKeyboardAndATappedFieldOpensItUnlessTheFingerMoved) {
  engine->mobile = true;
  engine->setupEngineUI();
  const std::shared_ptr<VirtualKeyboard> keyboard = engine->getVirtualKeyboard();
  ASSERT_NE(keyboard, nullptr);
  panel->setBlock(show(R"(<Cube name="box"/>)", "box"), false);
  const auto body = [this] { panel->renderMobileContent(); };
  frame(body);
  clickAt(firstField(), body);
  ASSERT_TRUE(keyboard->visible);
  EXPECT_EQ(keyboard->getActiveAttr(), "attributeSearch");
  keyboard->injectCharacterUTF8("posi");
  EXPECT_STREQ(panel->getSearchText(), "posi");
  keyboard->setVisible(false);
  keyboard->closeGuardFrames = 0;

  frame(body);
  const ImVec2 field = lowestField();
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = field;
  frame(body);
  io.MouseDown[0] = true;
  frame(body);
  io.MousePos = ImVec2(field.x, field.y + 6);
  frame(body);
  io.MouseDown[0] = false;
  frame(body);
  EXPECT_FALSE(keyboard->visible) << "a finger that moved scrolls";
  EXPECT_FALSE(AttributeRendererBase::getPendingKeyboardOpen().pending);

  keyboard->closeGuardFrames = 0;
  clickAt(field, body);
  ASSERT_TRUE(keyboard->visible);
  EXPECT_EQ(keyboard->getActiveAttr(), "x");
  keyboard->injectCharacter('7');
  keyboard->injectEnter();
  EXPECT_STREQ(byName("box").attribute("x").value(), "0.007") << "the shown 0.00 and the typed 7";
  keyboard->setVisible(false);
  BaseUI::keyboardOffset = 0.0f;
}

TEST_F(ShippedPanelTest, onTouchAShownBlockBringsThePropertiesTabForwardWhenAsked) {
  struct Tabs : AttributesMobileHost {
    void switchToPropertiesTab() override { ++switched; }
    int switched = 0;
  } tabs;
  panel->setMobilePanel(&tabs);
  load(R"(<Cube name="a"/><Cube name="b"/><Cube name="c"/>)");
  loadTree();
  panel->setBlock(blockNamed("a"), true);
  EXPECT_EQ(tabs.switched, 0) << "not on the desktop";
  engine->mobile = true;
  panel->setBlock(blockNamed("b"), false);
  EXPECT_EQ(tabs.switched, 0) << "not asked";
  panel->setBlock(blockNamed("c"), true);
  EXPECT_EQ(tabs.switched, 1);
}
