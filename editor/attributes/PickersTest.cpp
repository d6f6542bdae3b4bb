// The pickers' shared popup (placement, search bar, open state, opening
// value and its bottom row) and the options combo, drawn and used as a user
// does.
#include "editor/attributes/AttributeTestFixture.h"
#include "editor/attributes/OptionsPicker.h"
#include "engine/engineui/BaseUI.h"
#include "engine/engineui/RecordedWidgets.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Calls = std::vector<std::string>;

// A picker whose row opens a modal popup with the bottom buttons the test
// asks for, as every picker of the panel does.
class PopupPicker : public PickerBase {
 public:
  // Follows the pickers' contract: the button only stores the opening value and marks the state
  // open, and the popup is drawn from that state in the same and later frames.
  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override {
    if (RecordedWidgets::button(("...##" + name).c_str())) {
      // Only the first store counts here. storeInitialValue overwrites, so without this guard a
      // second press while a value is held would lose the one Cancel must restore.
      if (!hasInitialValue(name)) storeInitialValue(name, attr ? attr.value() : "");
      setPickerOpen(name, true);
      ImGui::OpenPopup("Pick");
    }
    // The state in the context decides whether the popup is submitted at all, so a picker closed
    // by Cancel or Ok records no buttons in the next frame.
    if (!isPickerOpen(name)) return;
    setupPickerPopup(name);
    if (ImGui::BeginPopupModal("Pick", nullptr, getPickerWindowFlags())) {
      // Writes at once but leaves the popup open, so that the tests have a change for Cancel to
      // undo and for Ok to keep.
      if (RecordedWidgets::button("Choose")) setValueAndUpdateLua("string", name, command, "chosen", schemaAttribute, {});
      drawPickerBottomButtons(name, command, schemaAttribute, getInitialValue(name), showOk, showClear, showCancel,
                              nullptr);
      ImGui::EndPopup();
    }
  }
  bool showOk = true;
  bool showClear = true;
  bool showCancel = true;
};

// Holds one element, the Cube "box" with texture "wood", and draws one picker row per frame on it.
// Attributes the Cube lacks, such as "picture" or "quality", serve as the absent case.
class PickersTest : public AttributeRendererTest {
 protected:
  void SetUp() override {
    AttributeRendererTest::SetUp();
    // Both pickers reach the open states through this pointer; a picker without a context has
    // nowhere to keep them.
    context.pickerOpenStates = &openStates;
    picker.setContext(&context);
    combo.setContext(&context);
    load(R"(<Cube name="box" texture="wood"/>)");
    boxId = idOf(box());
  }
  void TearDown() override {
    // The offset is a static of BaseUI and outlives the fixture. Left at the 400 of the touch
    // test, it would shift the popups of later tests.
    BaseUI::keyboardOffset = 0.0f;
    AttributeRendererTest::TearDown();
  }
  pugi::xml_node box() { return byName("box"); }
  // Gives the body of a frame that draws one row. The element and its attribute are looked up anew
  // on each call, because a write may remove or re-create the attribute and leave an older handle
  // stale. The renderer is held by reference and must outlive the body; name and schema handle are
  // copied.
  std::function<void()> row(AttributeRendererBase& renderer, const std::string& name, const pugi::xml_node& schema) {
    return [this, &renderer, name, schema] {
      pugi::xml_node element = box();
      renderer.render(name, element.attribute(name.c_str()), element, schema);
    };
  }
  // The last frame's record of a drawn control, by label.
  const ZrvImguiUiTracker::ItemRecord* drawn(const std::string& label) {
    // Records of controls no longer drawn can still be in the list, so the label alone proves
    // nothing: the frame number must match too. The first match wins when two controls share a
    // label.
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label && record.lastSeenFrame == ImGui::GetFrameCount()) return &record;
    }
    return nullptr;
  }
  static ImVec2 centre(const ZrvImguiUiTracker::ItemRecord& record) {
    return ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2);
  }
  // Clicks the control labelled `label` as drawn by `body`.
  void press(const std::string& label, const std::function<void()>& body) {
    // The control's rectangle is known only once it has been drawn, hence a frame before the
    // click. A failed assertion leaves just this helper, and the test goes on.
    frame(body);
    const auto* record = drawn(label);
    ASSERT_NE(record, nullptr) << label;
    clickAt(centre(*record), body);
  }
  // One frame with the picker's popup set up and begun (`inside` drawn in
  // it); its position and size.
  std::pair<ImVec2, ImVec2> popupFrame(const std::function<void()>& inside = nullptr) {
    // Position and size are read before `inside` runs, so a move or resize made there shows in the
    // result of the next call, not of this one.
    std::pair<ImVec2, ImVec2> placed;
    ImGui::NewFrame();
    // Has to come before Begin: ImGui applies next-window settings to the window begun after them.
    picker.setupPickerPopup("texture");
    ImGui::Begin("popup", nullptr, picker.getPickerWindowFlags());
    placed = {ImGui::GetWindowPos(), ImGui::GetWindowSize()};
    if (inside) inside();
    ImGui::End();
    ImGui::EndFrame();
    return placed;
  }
  std::unordered_map<std::string, bool> openStates;
  PopupPicker picker;
  OptionsPicker combo;
  int boxId = 0;
};

}  // namespace

// On 1920 by 1080 the size is 1920 / 2 = 960 by 1080 * 0.7 = 756, and the centred corner is (1920
// - 960) / 2 = 480 and (1080 - 756) / 2 = 162.
TEST_F(PickersTest, aDesktopPopupOpensAtHalfTheWidthAndSevenTenthsTheHeightCentredAndNeverBelow200) {
  // The old scope is destroyed first; a plain assignment would build the new one while the old one
  // still lived.
  imgui.reset();
  imgui = std::make_unique<ImGuiContextScope>(ImVec2(1920, 1080));
  const auto [position, size] = popupFrame();
  EXPECT_FLOAT_EQ(size.x, 960);
  EXPECT_FLOAT_EQ(size.y, 756);
  EXPECT_FLOAT_EQ(position.x, 480);
  EXPECT_FLOAT_EQ(position.y, 162);
  EXPECT_EQ(picker.getPickerWindowFlags(), ImGuiWindowFlags_NoScrollbar);
  // Shrinks the window to 50 by 50 after this frame's size was read; the two calls below see what
  // the limit makes of it.
  popupFrame([] { ImGui::SetWindowSize(ImVec2(50, 50)); });
  EXPECT_FLOAT_EQ(popupFrame().second.x, 200) << "the user's resize is held at 200";
  EXPECT_FLOAT_EQ(popupFrame().second.y, 200);
  popupFrame([] { ImGui::SetWindowPos(ImVec2(10, 20)); });
  EXPECT_FLOAT_EQ(popupFrame().first.x, 10) << "moved by the user, it stays";
}

// With 400 of 2000 covered the popup is 2000 - 400 = 1600 high, and its centre lies at 1080 / 2 =
// 540 and 1600 / 2 = 800.
TEST_F(PickersTest, onTouchAPopupFillsTheScreenAboveTheKeyboardEveryFrame) {
  imgui.reset();
  imgui = std::make_unique<ImGuiContextScope>(ImVec2(1080, 2000));
  engine->mobile = true;
  BaseUI::keyboardOffset = 400;
  const auto [position, size] = popupFrame();
  EXPECT_FLOAT_EQ(size.x, 1080);
  EXPECT_FLOAT_EQ(size.y, 1600);
  EXPECT_FLOAT_EQ(position.x + size.x / 2, 540);
  EXPECT_FLOAT_EQ(position.y + size.y / 2, 800);
  EXPECT_EQ(picker.getPickerWindowFlags(), ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar);
  // Changed while the popup is already showing: the next frame must follow, which a placement made
  // only on appearing would not do.
  BaseUI::keyboardOffset = 0;
  const auto [full, fullSize] = popupFrame();
  EXPECT_FLOAT_EQ(fullSize.y, 2000) << "the keyboard hidden";
  EXPECT_FLOAT_EQ(full.y, 0);
}

// Checks two stores: the open states, shared through the context's map, and the opening values,
// which a picker takes and forgets by name.
TEST_F(PickersTest, openStatesLiveInThePanelAndWithoutAContextEveryKeyIsClosed) {
  EXPECT_FALSE(picker.isPickerOpen("texture"));
  EXPECT_TRUE(openStates.empty()) << "a lookup adds no entry";
  picker.setPickerOpen("texture", true);
  PopupPicker other;
  other.setContext(&context);
  EXPECT_TRUE(other.isPickerOpen("texture")) << "every picker sees the panel's state";
  // Never given a context, so the request to open has no map to land in and the key still reads as
  // closed.
  PopupPicker alone;
  alone.setPickerOpen("texture", true);
  EXPECT_FALSE(alone.isPickerOpen("texture"));

  EXPECT_FALSE(picker.hasInitialValue("texture"));
  // An unknown name reads as "", the same as a stored empty value; only hasInitialValue tells the
  // two apart.
  EXPECT_EQ(picker.getInitialValue("texture"), "");
  picker.storeInitialValue("texture", "a");
  picker.storeInitialValue("texture", "b");
  EXPECT_EQ(picker.getInitialValue("texture"), "b");
  picker.clearInitialValue("texture");
  EXPECT_FALSE(picker.hasInitialValue("texture"));
}

TEST_F(PickersTest, theSearchBarsClearEmptiesTheWholeBuffer) {
  char buffer[16];
  // Fifteen letters and a terminator fill all 16 bytes. The loop at the end visits every byte, so
  // ending the string at its first byte would not be enough.
  std::memset(buffer, 'q', sizeof buffer);
  buffer[15] = '\0';
  const auto body = [&] { picker.drawSearchBar("textures", buffer, sizeof buffer, "Search..."); };
  press("Clear", body);
  for (const char c : buffer) EXPECT_EQ(c, '\0');
}

// The value goes from "wood" to "chosen" and back, and the way back must reach the game as a call
// as well as the document.
TEST_F(PickersTest, cancelRestoresTheOpeningValueClosesAndForgetsIt) {
  const pugi::xml_node schema = schemaAttribute(R"(type="string")");
  const auto body = row(picker, "texture", schema);
  press("...", body);
  press("Choose", body);
  EXPECT_STREQ(box().attribute("texture").value(), "chosen");
  // Drops the call made by Choose, so that the comparison below sees Cancel's alone.
  takeCalls();
  press("Cancel", body);
  EXPECT_STREQ(box().attribute("texture").value(), "wood");
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "texture", "string:wood")});
  EXPECT_FALSE(picker.isPickerOpen("texture"));
  EXPECT_FALSE(picker.hasInitialValue("texture"));
  // The press above drew the popup before the click; one more frame shows that the closed state
  // keeps it away.
  frame(body);
  EXPECT_EQ(drawn("Cancel"), nullptr) << "closed";
}

TEST_F(PickersTest, cancelOfAnEmptyOpeningValueAndClearLeaveTheAttributePresentAndEmpty) {
  const pugi::xml_node schema = schemaAttribute(R"(type="string")");
  // The Cube has no "picture", so the opening value stored is "". Cancelling writes that empty
  // value and does not take the attribute away again.
  const auto body = row(picker, "picture", schema);
  press("...", body);
  press("Choose", body);
  press("Cancel", body);
  ASSERT_TRUE(box().attribute("picture")) << "present";
  EXPECT_STREQ(box().attribute("picture").value(), "");

  const auto texture = row(picker, "texture", schema);
  press("...", texture);
  takeCalls();
  press("Clear", texture);
  ASSERT_TRUE(box().attribute("texture"));
  EXPECT_STREQ(box().attribute("texture").value(), "");
  // The order was name, texture, picture. Finding texture behind picture shows that it was removed
  // and added again, not changed in place.
  EXPECT_STREQ(box().last_attribute().name(), "texture") << "written again, last";
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "texture", "string:")});
  EXPECT_TRUE(picker.isPickerOpen("texture")) << "Clear keeps the popup open";
  frame(texture);
  EXPECT_NE(drawn("Cancel"), nullptr);
  press("Ok", texture);
  EXPECT_FALSE(picker.isPickerOpen("texture"));
  EXPECT_STREQ(box().attribute("texture").value(), "") << "Ok keeps what is written";
}

// The middle of the row is taken from the left edge of its first button and the right edge of its
// last, and compared with the popup's middle to within a pixel.
TEST_F(PickersTest, theBottomRowIsCentred) {
  const pugi::xml_node schema = schemaAttribute(R"(type="string")");
  const auto body = row(picker, "texture", schema);
  press("...", body);
  frame(body);
  const ImGuiWindow* popup = ImGui::FindWindowByName("Pick");
  ASSERT_NE(popup, nullptr);
  const float middle = popup->Pos.x + popup->Size.x / 2;
  const auto* ok = drawn("Ok");
  const auto* cancel = drawn("Cancel");
  ASSERT_TRUE(ok && cancel);
  EXPECT_NEAR((ok->rectMin.x + cancel->rectMax.x) / 2, middle, 1.0f);
  // Three buttons of 80 with two gaps of 10 span 3 * 80 + 2 * 10 = 260.
  EXPECT_NEAR(cancel->rectMax.x - ok->rectMin.x, 3 * 80 + 2 * 10, 1.0f);
  // With Cancel alone the row is 80 wide and must be centred anew; room kept for the hidden
  // buttons would push it off the middle.
  picker.showOk = picker.showClear = false;
  frame(body);
  cancel = drawn("Cancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_NEAR((cancel->rectMin.x + cancel->rectMax.x) / 2, middle, 1.0f);
  EXPECT_NEAR(cancel->rectMax.x - cancel->rectMin.x, 80, 1.0f);
}

namespace {

// Adds what an open combo needs: its entries live in a popup window of their own, which ImGui
// names "##Combo_00" for a combo at the first popup level.
class OptionsPickerTest : public PickersTest {
 protected:
  // Opens the combo of `name` and clicks the entry with the ImGui label
  // `entry` (the blank one is "##emptyOption").
  void choose(const std::string& name, const std::string& entry, const std::function<void()>& body) {
    openList(body);
    const ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr) << "the list opened";
    // The entry is sought by ImGui id because the blank entry's visible label is empty, just as
    // the combo's own is. The cast is needed since GetID is not a const method.
    const ImGuiID id = const_cast<ImGuiWindow*>(list)->GetID(entry.c_str());
    for (const auto& record : tracker.getRecords()) {
      if (record.id == id) {
        clickAt(centre(record), body);
        // Leaves the loop at once: the click draws further frames, which can change the records
        // being walked.
        return;
      }
    }
    // Reports the missing entry without ending the test.
    ADD_FAILURE() << "no entry " << entry << " of " << name;
  }
  // Clicks the combo (its label is all "##"), then lets its list settle:
  // a list that appears is laid out in its second frame.
  void openList(const std::function<void()>& body) {
    press("", body);
    frame(body);
  }
  // The entries of the open list: labels, the marked one in brackets.
  std::vector<std::string> entries() {
    const ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    std::vector<std::string> shown;
    for (const auto& record : tracker.getRecords()) {
      // Keeps just the items of the list's window drawn in the latest frame, which leaves out the
      // combo itself and lists opened earlier. Without a list window the result is empty.
      if (!list || record.windowId != list->ID || record.lastSeenFrame != ImGui::GetFrameCount()) continue;
      const bool marked = record.statusFlags & ZrvImguiUiTracker::kStatusChecked;
      shown.push_back(marked ? "[" + record.label + "]" : record.label);
    }
    return shown;
  }
};

}  // namespace

TEST_F(OptionsPickerTest, theDefaultIsShownAndMarkedAndChoosingItWritesNothing) {
  const pugi::xml_node schema = schemaAttribute(R"(type="string" values="Low|High" default="High")");
  const auto body = row(combo, "quality", schema);
  openList(body);
  EXPECT_EQ(entries(), (std::vector<std::string>{"", "Low", "[High]"})) << "a blank entry first";
  choose("quality", "High", body);
  EXPECT_FALSE(box().attribute("quality")) << "still absent";
  EXPECT_EQ(takeCalls(), Calls{});
}

// The Cube's texture is "wood", which is neither Low nor High, so no entry comes back in brackets.
TEST_F(OptionsPickerTest, aValueNotListedIsShownWithNoEntryMarkedAndRequiredHasNoBlank) {
  const auto body = row(combo, "texture", schemaAttribute(R"(type="string" values="Low|High" required="true")"));
  openList(body);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Low", "High"}));
}

// Three choices in a row on one element: "wood" to blank, blank to blank, then blank to "stone".
// The middle one must send nothing.
TEST_F(OptionsPickerTest, theBlankEntryRemovesTheAttributeAndSendsEmptyAndIsNothingWhenAlreadyEmpty) {
  const pugi::xml_node schema = schemaAttribute(R"(type="string" values="wood|stone")");
  const auto body = row(combo, "texture", schema);
  choose("texture", "##emptyOption", body);
  EXPECT_FALSE(box().attribute("texture"));
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "texture", "string:")});
  choose("texture", "##emptyOption", body);
  EXPECT_EQ(takeCalls(), Calls{}) << "already empty";
  choose("texture", "stone", body);
  EXPECT_STREQ(box().attribute("texture").value(), "stone");
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "texture", "string:stone")});
}

// The entry "1" is the same text in each case; the schema's type decides what is sent, and
// paramType="string" wins over type="int".
TEST_F(OptionsPickerTest, aTypedListReachesTheGameInItsTypeUnlessAParamTypeSaysOtherwise) {
  const struct {
    const char* schema;
    const char* sent;
  } cases[] = {
      {R"(type="int" default="-1" values="-1|0|1")", "number:1"},
      {R"(type="number" values="0.5|1")", "number:1.0"},
      {R"(type="boolean" values="0|1")", "boolean:true"},
      {R"(type="string" values="0|1")", "string:1"},
      {R"(type="int" values="0|1" paramType="string")", "string:1"},
  };
  for (const auto& c : cases) {
    // The case before left the value "1", the very entry about to be chosen, so each case starts
    // without the attribute.
    box().remove_attribute("castShadows");
    const auto body = row(combo, "castShadows", schemaAttribute(c.schema));
    choose("castShadows", "1", body);
    EXPECT_EQ(takeCalls(), Calls{call(boxId, "castShadows", c.sent)}) << c.schema;
  }
  const auto body = row(combo, "castShadows", schemaAttribute(R"(type="int" default="-1" values="-1|0|1")"));
  // The last case left "1" in place, so the blank entry has a value to remove; the game then gets
  // the default -1 and not an empty string.
  choose("castShadows", "##emptyOption", body);
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "castShadows", "number:-1")}) << "removed: the default, as an integer";
}

// The document takes "b" at once, while the call to the game waits until the interval of 300 has
// passed and the writes are flushed.
TEST_F(OptionsPickerTest, aDeferredAttributeTakesTheChoiceWhenDue) {
  const auto body = row(combo, "mode", schemaAttribute(R"(type="string" values="a|b" updateInterval="300")"));
  choose("mode", "b", body);
  EXPECT_STREQ(box().attribute("mode").value(), "b");
  EXPECT_EQ(takeCalls(), Calls{});
  advance(300);
  flush();
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "mode", "string:b")});
}
