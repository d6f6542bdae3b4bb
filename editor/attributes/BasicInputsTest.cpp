// The five basic inputs drawn and used as a user does: what each shows,
// what it writes to the document and what the running object is sent.
#include "editor/attributes/AttributeTestFixture.h"
#include "editor/attributes/BooleanInput.h"
#include "editor/attributes/CodeInput.h"
#include "editor/attributes/ColorInput.h"
#include "editor/attributes/NumberInput.h"
#include "editor/attributes/StringInput.h"
#include "engine/engineui/VirtualKeyboard.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Calls = std::vector<std::string>;

// Tests build a row, a function that draws one input of the box, and pass it to the helpers that
// click, type and press keys while drawing it. The outcome is then read in three places: the
// document through valueOf and has, the calls to the running object through takeCalls, and the
// drawn items through the tracker or the window's vertices. Since a row looks the box up in each
// frame, tests may change the document between frames.
class BasicInputsTest : public AttributeRendererTest {
 protected:
  void SetUp() override {
    AttributeRendererTest::SetUp();
    // The renderers hold a pointer to one shared context, so a callback that a test sets on it
    // later is seen without another setContext.
    for (AttributeRendererBase* renderer : std::initializer_list<AttributeRendererBase*>{
             &text, &code, &number, &boolean, &colour}) {
      renderer->setContext(&context);
    }
    // The second cube shows whether a write meant for the box has strayed to another element.
    load(R"(<Cube name="box"/><Cube name="other"/>)");
    boxId = idOf(box());
  }
  pugi::xml_node box() { return byName("box"); }
  std::string valueOf(const std::string& name) { return box().attribute(name.c_str()).value(); }
  // Whether the item `id` was drawn in a frame of `body`.
  bool drawnNow(const std::string& id, const std::function<void()>& body) {
    ImGuiID itemId = 0;
    frame([&] {
      body();
      // ImGui hashes an id together with the window and scopes open around it, so it is computed
      // inside the frame, beside the row.
      itemId = ImGui::GetID(id.c_str());
    });
    for (const auto& record : tracker.getRecords()) {
      // Records of items no longer drawn can remain, so only one stamped with the current frame
      // counts.
      if (record.id == itemId) return record.lastSeenFrame == ImGui::GetFrameCount();
    }
    return false;
  }
  bool has(const std::string& name) { return static_cast<bool>(box().attribute(name.c_str())); }
  // Draws `renderer`'s input of `name` of the box, as the panel does.
  std::function<void()> row(AttributeRendererBase& renderer, const std::string& name, const pugi::xml_node& schema) {
    // Name and schema are copied because the row outlives this call; the renderer is held by
    // reference and must outlive the row.
    return [this, &renderer, name, schema] {
      pugi::xml_node element = box();
      if (element) renderer.render(name, element.attribute(name.c_str()), element, schema);
    };
  }
  // Writes straight into the node, past the input and the store's setAttribute, so that takeCalls
  // later holds only what the input sent.
  void set(const std::string& name, const std::string& value) {
    pugi::xml_node element = box();
    pugi::xml_attribute attribute = element.attribute(name.c_str());
    if (!attribute) attribute = element.append_attribute(name.c_str());
    attribute.set_value(value.c_str());
  }
  // Clicks the item `id` of a drawn row.
  void click(const std::string& id, const std::function<void()>& body, const std::string& scope = {}) {
    // The row is drawn once first, because the item's centre is known only after the tracker has
    // recorded it.
    frame(body);
    clickAt(centreOf(id, scope), body);
  }
  // A click into the field of channel `n` (0 red, 1 green, 2 blue) of the
  // colour row, found by its caption, selects its number; `typed` replaces
  // it.
  void typeChannel(int n, const std::string& typed, const std::function<void()>& body) {
    static const char* const captions[3] = {"R", "G", "B"};
    // ImGui shows the text before ## but hashes the whole label, so "R##color" is the red field of
    // this row alone.
    click(std::string(captions[n]) + "##color", body);
    typeText(typed, body);
    pressKey(ImGuiKey_Enter, body);
  }
  // Whether the last frame drew something in exactly that colour.
  bool drewColour(ImU32 colour) {
    const ImGuiWindow* window = ImGui::FindWindowByName("attributes");
    if (!window) return false;
    // Compares the colours given to the vertices, not rendered pixels, so the match is exact and
    // needs no tolerance.
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
      if (vertex.col == colour) return true;
    }
    return false;
  }

  StringInput text;
  CodeInput code;
  NumberInput number;
  BooleanInput boolean;
  ColorInput colour;
  int boxId = 0;
};

}  // namespace

TEST_F(BasicInputsTest, aLongValueIsEditedWholeAndWrittenWhole) {
  const std::string long300(300, 'a');
  set("label", long300);
  const pugi::xml_node schema = schemaAttribute(R"(type="string")");
  const auto body = row(text, "label", schema);
  click("##label", body);
  EXPECT_EQ(activeFieldText(), long300) << "all 300 bytes shown";
  // The click may leave the cursor anywhere in the text; Home puts it in front, so the x must come
  // out first.
  pressKey(ImGuiKey_Home, body);
  typeText("x", body);
  EXPECT_EQ(valueOf("label").size(), 301u);
  EXPECT_EQ(valueOf("label"), "x" + long300);
  // One typed character makes exactly one call, and it carries all 301 bytes.
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "label", "string:x" + long300)});
}

// Follows an unset field through its states: empty while it is being edited, showing the default
// once left, and unset in the document throughout.
TEST_F(BasicInputsTest, clearingAFieldRemovesTheAttributeAndTheDefaultComesBack) {
  set("label", "z");
  const pugi::xml_node schema = schemaAttribute(R"(type="string" default="dflt")");
  const auto body = row(text, "label", schema);
  click("##label", body);
  pressKey(ImGuiKey_End, body);
  // ImGui finds Backspace through its KeyMap, so the key needs an entry there before it is
  // pressed.
  ImGui::GetIO().KeyMap[ImGuiKey_Backspace] = 256 + ImGuiKey_Backspace;
  pressKey(ImGuiKey_Backspace, body);
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "label", "string:dflt")}) << "removed: the game gets the default once";
  frame(body);
  EXPECT_FALSE(has("label")) << "no default while the field is edited";
  // A click away from the row ends the edit, after which the field may show the default again.
  clickAt(ImVec2(590, 390), body);
  frame(body);
  EXPECT_FALSE(has("label")) << "the default is only shown: the document keeps the removal";
  click("##label", body);
  EXPECT_EQ(activeFieldText(), "dflt") << "shown again once the field is left";
  frame(body);
  EXPECT_FALSE(has("label")) << "a click into it writes nothing";
  EXPECT_EQ(takeCalls(), Calls{});
}

// The schema is the same plain string type that "label" has in the tests above, so it is the name
// "text" that brings the text area.
TEST_F(BasicInputsTest, onlyTheAttributeNamedTextEditsInATextArea) {
  const pugi::xml_node schema = schemaAttribute(R"(type="string")");
  set("text", "line");
  frame(row(text, "text", schema));
  const ImVec2 area = centreOfId(
      [] {
        // The area sits in a child window, whose id is part of the area's own. Opening the same
        // child again is what makes GetID give the matching id.
        ImGui::BeginChild("##child_text", ImVec2(-1, 10), true, 0);
        const ImGuiID id = ImGui::GetID("##text");
        ImGui::EndChild();
        return id;
      },
      "text area");
  clickAt(area, row(text, "text", schema));
  pressKey(ImGuiKey_End, row(text, "text", schema));
  ImGui::GetIO().KeyMap[ImGuiKey_Enter] = 256 + ImGuiKey_Enter;
  // In a text area Enter inserts a line break where a single-line field would end the edit, so
  // "two" lands on the second line.
  pressKey(ImGuiKey_Enter, row(text, "text", schema));
  typeText("two", row(text, "text", schema));
  EXPECT_EQ(valueOf("text"), "line\ntwo") << "a new line is part of the text";
}

// Pins both sides of the limit: 65535 bytes lose one to Backspace and leave 65534, while 65536
// bytes get no text area and stay as they are.
TEST_F(BasicInputsTest, aTextAreaOf65535BytesIsEditableAndOneByteMoreIsNot) {
  const pugi::xml_node schema = schemaAttribute(R"(type="string")");
  const auto areaId = [] {
    ImGui::BeginChild("##child_text", ImVec2(-1, 10), true, 0);
    const ImGuiID id = ImGui::GetID("##text");
    ImGui::EndChild();
    return id;
  };
  set("text", std::string(65535, 'b'));
  const auto body = row(text, "text", schema);
  frame(body);
  clickAt(centreOfId(areaId, "text area"), body);
  ImGui::GetIO().KeyMap[ImGuiKey_Backspace] = 256 + ImGuiKey_Backspace;
  pressKey(ImGuiKey_Backspace, body);
  EXPECT_EQ(valueOf("text").size(), 65534u) << "edited";

  // The loop below looks for the area's id in the records without comparing frames, so the area
  // drawn above must not be among them.
  tracker.arm();
  set("text", std::string(65536, 'b'));
  frame(body);
  ImGuiID id = 0;
  frame([&] { id = areaId(); });
  for (const auto& record : tracker.getRecords()) EXPECT_NE(record.id, id) << "no text area drawn";
  // With no area drawn, a click where the row is and a Backspace must find nothing to edit.
  clickAt(ImVec2(100, 20), body);
  pressKey(ImGuiKey_Backspace, body);
  EXPECT_EQ(valueOf("text").size(), 65536u) << "nothing written";
}

TEST_F(BasicInputsTest, numbersShowTwoDecimalsAndStepBySixDecimalTexts) {
  // `shown` is the text in the clicked field; `plus` and `minus` are what one press of each button
  // writes, both starting from `value`.
  struct Case {
    const char* value;
    const char* schema;
    const char* shown;
    const char* plus;
    const char* minus;
  };
  // A step adds to the parsed number and writes six decimals: 2.5 and 1 give 3.500000. Text that
  // is not wholly a number is shown as it stands and counts as 0, so "-20.00x1" steps to 1.000000
  // and not to -19. An empty value also counts as 0 but is shown as 0.00.
  const Case cases[] = {
      {"2.5", R"(type="number")", "2.50", "3.500000", "1.500000"},
      {"2.5", R"(type="number" upDownStep="0.1")", "2.50", "2.600000", "2.400000"},
      {"abc", R"(type="number")", "abc", "1.000000", "-1.000000"},
      {"score*2", R"(type="number")", "score*2", "1.000000", "-1.000000"},
      {"-20.00x1", R"(type="number")", "-20.00x1", "1.000000", "-1.000000"},
      {"1e3", R"(type="number")", "1000.00", "1001.000000", "999.000000"},
      {"", R"(type="number")", "0.00", "1.000000", "-1.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.schema);
    const pugi::xml_node schema = schemaAttribute(c.schema);
    const auto body = row(number, "size", schema);
    set("size", c.value);
    click("##size", body);
    EXPECT_EQ(activeFieldText(), c.shown);
    // The field is left before a button is pressed, so the press acts on the document's value and
    // not on an open edit.
    clickAt(ImVec2(590, 390), body);
    click("+##size", body);
    EXPECT_EQ(valueOf("size"), c.plus);
    set("size", c.value);
    click("-##size", body);
    EXPECT_EQ(valueOf("size"), c.minus);
  }
  // Drops the calls made by the table, so that the comparison below sees one press only.
  takeCalls();
  set("size", "2.5");
  const pugi::xml_node intSchema = schemaAttribute(R"(type="int")");
  click("+##size", row(number, "size", intSchema));
  // 2.5 plus 1 is 3.5, which is sent as 3: the fraction is cut off, not rounded up to 4.
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "size", "number:3")}) << "\"int\" sends an integer";
}

// If the click only placed a cursor, "-20" would be mixed into the old text. One value is a number
// and one an expression, as both must be selected whole.
TEST_F(BasicInputsTest, aClickIntoANumberSelectsItSoTypingReplacesIt) {
  for (const char* value : {"-150", "score*2"}) {
    SCOPED_TRACE(value);
    set("size", value);
    const auto body = row(number, "size", schemaAttribute(R"(type="number")"));
    click("##size", body);
    typeText("-20", body);
    EXPECT_EQ(valueOf("size"), "-20");
    // Leaves the field, so the next value is not set beneath an edit that is still open.
    clickAt(ImVec2(590, 390), body);
  }
}

TEST_F(BasicInputsTest, aTypedNumberIsWrittenAsTyped) {
  set("size", "1");
  const pugi::xml_node schema = schemaAttribute(R"(type="number")");
  const auto body = row(number, "size", schema);
  click("##size", body);
  pressKey(ImGuiKey_End, body);
  typeText("7", body);
  // The field shows 1 as "1.00", and a 7 at its end makes "1.007". The third decimal stays: two
  // decimals are a matter of display and do not round what is typed.
  EXPECT_EQ(valueOf("size"), "1.007");
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "size", "number:1.007")});
}

TEST_F(BasicInputsTest, booleansAreCheckedByOneOrTrueOrTheirUnsetDefaultAndTheCrossRemovesThem) {
  const pugi::xml_node schema = schemaAttribute(R"(type="boolean" default="true")");
  const auto body = row(boolean, "visible", schema);
  const struct {
    const char* value;
    bool checked;
  } shown[] = {{"1", true}, {"true", true}, {"True", false}, {"yes", false}, {"0", false}};
  for (const auto& c : shown) {
    set("visible", c.value);
    frame(body);
    EXPECT_EQ((statusOf("##chk_visible") & ZrvImguiUiTracker::kStatusChecked) != 0, c.checked) << c.value;
    EXPECT_TRUE(drawnNow("x##del_visible", body)) << c.value << ": a set value can be removed";
  }
  EXPECT_FALSE(drawnNow("##val_visible", body)) << "no field beside the box";
  set("visible", "True");
  // "True" shows unticked, so this click ticks the box: the document gets "1" while the running
  // object gets the boolean true.
  click("##chk_visible", body);
  EXPECT_EQ(valueOf("visible"), "1");
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "visible", "boolean:true")});
  click("##chk_visible", body);
  EXPECT_EQ(valueOf("visible"), "0");
  click("x##del_visible", body);
  EXPECT_FALSE(has("visible"));
  frame(body);
  EXPECT_FALSE(has("visible")) << "looking adds nothing";
  EXPECT_NE((statusOf("##chk_visible") & ZrvImguiUiTracker::kStatusChecked), 0) << "an unset flag shows its default";
  EXPECT_FALSE(drawnNow("x##del_visible", body)) << "nothing to remove";
  takeCalls();
  // The unset flag is shown ticked by its default, so the first click unticks it and writes "0",
  // not "1".
  click("##chk_visible", body);
  EXPECT_EQ(valueOf("visible"), "0");
  // The value is removed again, so that the row without a default below really draws an unset
  // flag.
  click("x##del_visible", body);
  const auto withoutDefault = row(boolean, "visible", schemaAttribute(R"(type="boolean")"));
  frame(withoutDefault);
  EXPECT_EQ((statusOf("##chk_visible") & ZrvImguiUiTracker::kStatusChecked), 0) << "no default: unticked";
}

TEST_F(BasicInputsTest, aLongUnreadableBooleanShowsUncheckedAndCanBeRemoved) {
  // 30 bytes, then a three-byte character: no flag value, kept as it is
  // until the user ticks or removes it.
  const std::string odd = std::string(30, 'y') + "\u20AC";
  set("visible", odd);
  const auto body = row(boolean, "visible", schemaAttribute(R"(type="boolean")"));
  frame(body);
  EXPECT_EQ((statusOf("##chk_visible") & ZrvImguiUiTracker::kStatusChecked), 0);
  // Drawing the row must not tidy the value: all 33 bytes are still there.
  EXPECT_EQ(valueOf("visible"), odd);
  click("x##del_visible", body);
  EXPECT_FALSE(has("visible"));
}

TEST_F(BasicInputsTest, coloursWithAndWithoutPrefixShowTheSameOrangeAndChangesAreWrittenInUpperCase) {
  const pugi::xml_node schema = schemaAttribute(R"(type="color")");
  const auto body = row(colour, "color", schema);
  // The prefix may be missing and letter case does not matter: FF is 255, 80 is 128 and 00 is 0 in
  // each spelling.
  for (const char* value : {"0xFF8000", "FF8000", "0Xff8000"}) {
    set("color", value);
    frame(body);
    EXPECT_TRUE(drewColour(IM_COL32(255, 128, 0, 255))) << value;
  }
  // A leading #, an empty value and text without hex digits are not read as colours and draw
  // black.
  for (const char* value : {"#FF8000", "", "zz"}) {
    set("color", value);
    frame(body);
    EXPECT_TRUE(drewColour(IM_COL32(0, 0, 0, 255))) << "black for " << value;
  }
  set("color", "ff8000");
  typeChannel(2, "1", body);
  // The value came in as "ff8000", without prefix and in lower case; changing blue from 0 to 1
  // rewrites all of it in the one written form.
  EXPECT_EQ(valueOf("color"), "0xFF8001");
  EXPECT_EQ(takeCalls().back(), call(boxId, "color", "string:0xFF8001"));
}

TEST_F(BasicInputsTest, anUnsetColourShowsItsDefaultWithoutWritingIt) {
  const auto body = row(colour, "color", schemaAttribute(R"(type="color" default="0xFFFFFF")"));
  frame(body);
  EXPECT_TRUE(drewColour(IM_COL32(255, 255, 255, 255)));
  EXPECT_FALSE(has("color"));
  EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(BasicInputsTest, aColourTypedDigitByDigitWithPausesIsOneUndoStep) {
  set("color", "0x000000");
  // The store with its history, ticked every frame as the editor ticks it,
  // each frame a second after the one before: longer than an edit takes to
  // settle.
  double clock = 100.0;
  // The store is shared between tests and its clock refers to a local variable. The destructor
  // undoes both settings even when an assertion ends the test early, and it runs before `clock` is
  // gone, as `clock` is declared first.
  struct Restore {
    ZrvSourceFiles& store;
    ~Restore() {
      store.setHistoryEnabled(false);
      store.setOnSnapshotApplied(nullptr);
      store.setClock(&ZrvSourceFiles::nowSeconds);
    }
  } restore{*store};
  store->setClock([&clock] { return clock; });
  // Undo hands back the document as text, and it takes effect only when this callback loads it
  // into the store.
  store->setOnSnapshotApplied([this](const std::string& text) { store->updateSourceFile(text); });
  store->setHistoryEnabled(true);
  // The history starts from the document as it is now, so the black set above is the state that
  // undo returns to.
  store->resetHistory();
  const auto drawn = row(colour, "color", schemaAttribute(R"(type="color")"));
  const auto body = [&] {
    drawn();
    // The clock moves between the draw and the tick, so the history sees each edit as already a
    // second old. Only the field still being open can then hold the digits together.
    clock += 1.0;
    store->onFrameTick();
  };
  typeChannel(0, "130", body);
  frame(body);
  // 130 is 0x82, and it goes into the red byte.
  EXPECT_EQ(valueOf("color"), "0x820000");
  EXPECT_EQ(store->getHistory().getEntryCount(), 1u) << "one step for the whole value, none per digit";
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(valueOf("color"), "0x000000") << "one undo takes the whole value back";
}

// A typed 0 is a value like others: the attribute stays and is sent, where an emptied text field
// would be removed.
TEST_F(BasicInputsTest, blackIsWrittenAndReachesTheObject) {
  set("color", "0x0000FF");
  const auto body = row(colour, "color", schemaAttribute(R"(type="color")"));
  typeChannel(2, "0", body);
  EXPECT_EQ(valueOf("color"), "0x000000");
  EXPECT_EQ(takeCalls().back(), call(boxId, "color", "string:0x000000"));
}

TEST_F(BasicInputsTest, eachChannelTypedIsKeptZeroIncludedAndTheOtherTwoStay) {
  // Each case changes one byte of `start`. Typing 300 into green of 0x123456 is limited to 255 and
  // gives 0x12FF56. With white as the default, a zero taken for "unset" would show up as FF.
  const struct {
    const char* start;
    int channel;
    const char* typed;
    const char* written;
  } cases[] = {
      {"0xFFFFFF", 0, "0", "0x00FFFF"},   {"0xFFFFFF", 2, "0", "0xFFFF00"}, {"0xFFFFFF", 1, "0", "0xFF00FF"},
      {"0x000000", 1, "255", "0x00FF00"}, {"0x123456", 1, "300", "0x12FF56"}, {"0x00FFFF", 2, "0", "0x00FF00"},
  };
  const auto body = row(colour, "color", schemaAttribute(R"(type="color" default="0xFFFFFF")"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " channel " + std::to_string(c.channel) + " typed " + c.typed);
    set("color", c.start);
    frame(body);
    // Setting up the case must not count, so the check below sees only calls that the typing made.
    takeCalls();
    typeChannel(c.channel, c.typed, body);
    EXPECT_EQ(valueOf("color"), c.written);
    ASSERT_FALSE(takeCalls().empty());
  }
}

TEST_F(BasicInputsTest, redGreenAndBlueTypedOneAfterTheOtherOverTheDefaultGiveThatColour) {
  const auto body = row(colour, "color", schemaAttribute(R"(type="color" default="0xFFFFFF")"));
  frame(body);
  // Starting from the white default, red 0 gives 0x00FFFF, green 255 keeps that, and blue 0 gives
  // 0x00FF00. Each step must build on the one before and not on the default again.
  typeChannel(0, "0", body);
  typeChannel(1, "255", body);
  typeChannel(2, "0", body);
  EXPECT_EQ(valueOf("color"), "0x00FF00");
  EXPECT_EQ(takeCalls().back(), call(boxId, "color", "string:0x00FF00"));
}

TEST_F(BasicInputsTest, aColourNotSetTakesAChannelTypedOverBlack) {
  const auto body = row(colour, "color", schemaAttribute(R"(type="color")"));
  frame(body);
  EXPECT_FALSE(has("color"));
  // With neither value nor default the other channels start at 0, so red 255 gives 0xFF0000; 16 is
  // 0x10 and then fills blue.
  typeChannel(0, "255", body);
  EXPECT_EQ(valueOf("color"), "0xFF0000");
  typeChannel(2, "16", body);
  EXPECT_EQ(valueOf("color"), "0xFF0010");
}

TEST_F(BasicInputsTest, codeIsEditedInTheShellsEditorAndItsSaveWritten) {
  std::string caption;
  std::string shown;
  std::function<void(const std::string&)> save;
  int opened = 0;
  const pugi::xml_node schema = schemaAttribute(R"(type="code" en_caption="On click")");
  set("code", "print(1)");
  const auto body = row(code, "code", schema);
  // The button is labelled "Edit" whatever the attribute, so the scope "code" is needed to find
  // its id.
  click("Edit", body, "code");
  EXPECT_EQ(opened, 0) << "no editor before the shell gives one";
  context.editCodeCallback = [&](const std::string& title, const std::string& text,
                                 std::function<void(const std::string&)> onSave) {
    ++opened;
    caption = title;
    shown = text;
    // The save function is kept and called later, outside the frame that opened the editor, as a
    // user would who saves after a while.
    save = std::move(onSave);
  };
  click("Edit", body, "code");
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(caption, "On click");
  EXPECT_EQ(shown, "print(1)");
  save("print(2)");
  EXPECT_EQ(valueOf("code"), "print(2)");
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "code", "string:print(2)")});
  // Unlike a cleared text field, an empty save keeps the attribute.
  save("");
  EXPECT_TRUE(has("code")) << "an empty save is an empty value";
  EXPECT_EQ(valueOf("code"), "");

  click("Edit", row(code, "code", schemaAttribute(R"(type="code")")), "code");
  EXPECT_EQ(caption, "Code");

  box().remove_attribute("id");
  click("Edit", body, "code");
  // The row without a caption has already raised the count to 2, so 2 means that this click opened
  // nothing.
  EXPECT_EQ(opened, 2) << "a command without an id opens nothing";
}

TEST_F(BasicInputsTest, aCodeSaveAfterItsElementWasRemovedWritesNothing) {
  std::function<void(const std::string&)> save;
  context.editCodeCallback = [&](const std::string&, const std::string&,
                                 std::function<void(const std::string&)> onSave) { save = std::move(onSave); };
  click("Edit", row(code, "code", schemaAttribute(R"(type="code")")), "code");
  ASSERT_TRUE(save);
  pugi::xml_node parent = root();
  pugi::xml_node gone = box();
  store->removeChild(parent, gone);
  takeCalls();
  // The save function outlives its element; it must neither send a call nor fall back to the cube
  // that remains.
  save("print(3)");
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_FALSE(byName("other").attribute("code"));
}

// Ids are given anew when undo reloads the document, so a save that remembered the id would hit
// the wrong element. The guidId stays the same and shows which cube is the box.
TEST_F(BasicInputsTest, aCodeSaveAfterAnUndoRenumberedTheDocumentWritesIntoTheSameElement) {
  store->clear();
  load(R"(<Cube name="first"/><Cube name="box"/><Cube name="last"/>)");
  store->setOnSnapshotApplied([this](const std::string& xml) { store->updateSourceFile(xml); });
  store->setHistoryEnabled(true);
  store->resetHistory();
  pugi::xml_node parent = root();
  pugi::xml_node first = byName("first");
  store->removeChild(parent, first);
  // Closes the removal as a step of its own, so the undo below takes back only the x of the last
  // cube and leaves the first one removed.
  store->flushHistory();
  pugi::xml_node last = byName("last");
  store->setAttribute(last, "x", std::string("1"));
  store->flushHistory();
  const std::string guid = box().attribute("guidId").value();
  ASSERT_EQ(idOf(box()), 2);

  std::function<void(const std::string&)> save;
  context.editCodeCallback = [&](const std::string&, const std::string&,
                                 std::function<void(const std::string&)> onSave) { save = std::move(onSave); };
  click("Edit", row(code, "code", schemaAttribute(R"(type="code")")), "code");
  ASSERT_TRUE(save);
  ASSERT_TRUE(store->undo());
  // Before the undo the box has id 2. Reloading two cubes numbers them from the start, so the box
  // moves to 1 and the last cube to 2.
  ASSERT_EQ(idOf(byName("last")), 2) << "the box's old id now names another element";
  takeCalls();
  save("print(4)");
  // The history and its callback are taken off the shared store before the checks, as the callback
  // holds this fixture.
  store->setHistoryEnabled(false);
  store->clearHistoryState();
  store->setOnSnapshotApplied(nullptr);

  EXPECT_EQ(box().attribute("guidId").value(), guid);
  EXPECT_EQ(valueOf("code"), "print(4)");
  EXPECT_FALSE(byName("last").attribute("code"));
  // The call must carry the id that the box has now, not the one it had when the editor was
  // opened.
  EXPECT_EQ(takeCalls(), Calls{call(idOf(box()), "code", "string:print(4)")});
}

TEST_F(BasicInputsTest, onTouchAFieldIsReadOnlyAndATapIsHandedToThePanelWithAWriteForTheEntry) {
  engine->mobile = true;
  set("label", "old");
  const pugi::xml_node schema = schemaAttribute(R"(type="string")");
  const auto body = row(text, "label", schema);
  click("##label", body);
  typeText("zz", body);
  EXPECT_EQ(valueOf("label"), "old") << "read-only";
  // The tap is left in a state shared by all renderers, so it is read from the base class and not
  // from `text`.
  const PendingKeyboardOpen& tap = AttributeRendererBase::getPendingKeyboardOpen();
  ASSERT_TRUE(tap.pending);
  EXPECT_EQ(tap.attributeName, "label");
  EXPECT_EQ(tap.currentValue, "old");
  EXPECT_EQ(tap.attributeType, "string");
  EXPECT_FALSE(tap.numericOnly);
  EXPECT_FALSE(tap.touchMoved);
  ASSERT_TRUE(tap.onSubmit);
  // Submitting writes to the document and to the running object at once, without another frame
  // being drawn.
  tap.onSubmit("new");
  EXPECT_EQ(valueOf("label"), "new");
  EXPECT_EQ(takeCalls(), Calls{call(boxId, "label", "string:new")});
  tap.onSubmit("");
  EXPECT_FALSE(has("label")) << "an empty entry removes the attribute";

  click("##size", row(number, "size", schemaAttribute(R"(type="number")")));
  EXPECT_TRUE(AttributeRendererBase::getPendingKeyboardOpen().numericOnly) << "numbers open the numeric keys";
}

// Eight bytes hold seven and a terminator. After "abc" one euro sign of three bytes fits, making
// six, while a second would need nine. The callback still gets the whole entry, and the buffer
// stops at the last character that fits whole.
TEST_F(BasicInputsTest, aFieldOverACallerBufferReportsEditsAndOnTouchTakesKeyboardEntriesWhileItsRendererLives) {
  char buffer[8] = "ab";
  std::vector<std::string> told;
  // Owned by pointer so that the test can destroy the renderer while the keyboard is still open on
  // its field.
  auto owner = std::make_unique<StringInput>();
  owner->setContext(&context);
  const auto body = [&] {
    owner->inputText("##search", buffer, sizeof buffer, [&](const std::string& entry) { told.push_back(entry); },
                     "Search", false);
  };
  click("##search", body);
  pressKey(ImGuiKey_End, body);
  typeText("c", body);
  EXPECT_EQ(told, std::vector<std::string>{"abc"});
  EXPECT_STREQ(buffer, "abc");

  engine->mobile = true;
  engine->setupEngineUI();
  const std::shared_ptr<VirtualKeyboard> keyboard = engine->getVirtualKeyboard();
  ASSERT_NE(keyboard, nullptr);
  // Ends the edit made with the mouse, so that the next click counts as a fresh tap that opens the
  // keyboard.
  clickAt(ImVec2(590, 390), body);
  click("##search", body);
  ASSERT_TRUE(keyboard->visible);
  EXPECT_EQ(keyboard->getActiveAttr(), "search");
  EXPECT_EQ(keyboard->getActiveValue(), "abc");
  keyboard->injectCharacterUTF8("\u20AC\u20AC");
  EXPECT_EQ(told.back(), "abc\u20AC\u20AC") << "the whole entry is reported";
  EXPECT_STREQ(buffer, "abc\u20AC") << "the buffer keeps whole characters";
  owner.reset();
  keyboard->injectCharacter('x');
  // The two entries are "abc" and the one with the euro signs; the x typed after the renderer's
  // end adds none and leaves the buffer alone.
  EXPECT_EQ(told.size(), 2u) << "nothing once the renderer is gone";
  EXPECT_STREQ(buffer, "abc\u20AC");
  keyboard->setVisible(false);
  // The offset is static and would otherwise carry over into later tests.
  BaseUI::keyboardOffset = 0.0f;
}
