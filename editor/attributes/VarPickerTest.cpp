// The variable pickers as the panel's registry builds them ("picker",
// "pickerPlus", "pickerByType"): the sources and items an opening offers,
// the choice in plain and plus mode, the preselection, the searches, the
// bottom row, the animation picker of PlayAnimation commands, a schema's
// invalid child query and a very deep document.
#include "editor/attributes/PickerPopupTestFixture.h"
#include "editor/attributes/VarPicker.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"

#include <pthread.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A schema of the test's own: models of each category, system objects
// (one of them read-only throughout), flagged commands with a child query
// and one whose query is not XPath.
constexpr const char* kVarPickerSchema = R"(<Zorvane3D><commands>
  <command name="Hero" category="3D Models" en_caption="Hero">
    <attribute name="x" en_caption="X position"/>
    <attribute name="hp" readOnly="true"/>
    <attribute name="id" readOnly="1"/>
    <attribute name="tag" readOnly="yes"/>
  </command>
  <command name="Sprite" category="2D Models" en_caption=""><attribute name="frame"/></command>
  <command name="Widget" category="Models"><attribute name="w"/></command>
  <command name="Dot" category="3D Models"><attribute name="b"/></command>
  <command name="Light" category="Light"><attribute name="power"/></command>
  <command name="Sensor" category="Varible Picker" en_caption="Sensor">
    <attribute name="level"/><attribute name="raw" readOnly="true"/>
  </command>
  <command name="Blocked" category="Varible Picker"><attribute name="a" readOnly="1"/></command>
  <command name="Timer" en_caption="Timer" varPicker="true" varPickerChildQuery="Param" varPickerChildNameAttr="key">
    <attribute name="time"/><attribute name="done" readOnly="true"/>
  </command>
  <command name="Bad" varPicker="1" varPickerChildQuery="Param["><attribute name="value"/></command>
  <command name="Param"><attribute name="key"/></command>
  <command name="Set"><attribute name="var" type="picker"/><attribute name="value" type="pickerPlus"/></command>
  <command name="Var"><attribute name="var"/></command>
</commands><attributeGroups/><engineCommands/><globalCommands/></Zorvane3D>)";

// The helpers take a `body` that draws one attribute row, and a test hands the same one to each
// step. ImGui keeps a popup only while its owner goes on being drawn, so a frame run without the
// row would end the opening under test.
class VarPickerTest : public PickerPopupTest {
 protected:
  explicit VarPickerTest(std::string schema = {}) : PickerPopupTest(std::move(schema)) {}
  void SetUp() override {
    PickerPopupTest::SetUp();
    // Tall enough for every item of a model.
    display(ImVec2(1000, 2400));
  }
  // Frames on a display of this size from now on.
  void display(ImVec2 size) {
    // Reset first, because assigning directly would build the new context while the old one is
    // still alive and tear the old one down afterwards.
    imgui.reset();
    imgui = std::make_unique<ImGuiContextScope>(size);
  }
  std::function<void()> varRow(const std::string& element, const std::string& attribute,
                               const std::string& type = "picker") {
    return row(element, attribute, "type=\"" + type + "\"");
  }
  // An entry in square brackets is the selected one: "[Camera]" is Camera, chosen. An empty result
  // means that no entry is drawn, either because the popup is closed or because nothing passes the
  // search.
  Names sources() { return listed("##VarPickerSources"); }
  Names items() { return listed("##VarPickerItems"); }
  Names sourcesAfterOpening(const std::function<void()>& body) {
    open(body);
    return sources();
  }
  // The items of the source `source` of the open popup.
  Names itemsOf(const std::string& source, const std::function<void()>& body) {
    // The press changes the selection of the open popup, and the source stays selected for the
    // steps that follow.
    press(source, body);
    return items();
  }
  void closeWithEscape(const std::function<void()>& body) { escape(body); }
  // Two clicks on the entry `label`, close enough for a double-click.
  void doubleClick(const std::string& label, const std::function<void()>& body) {
    frame(body);
    const auto* record = drawn(label);
    // A fatal assertion leaves this helper only; the calling test carries on and fails at its own
    // expectations.
    ASSERT_NE(record, nullptr) << label;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2((record->rectMin.x + record->rectMax.x) / 2, (record->rectMin.y + record->rectMax.y) / 2);
    // One frame with the pointer in place and the button still up, so that the entry is hovered
    // before the first press.
    frame(body);
    // Press and release each get a frame of their own, since ImGui recognises a click by comparing
    // the button's state between frames.
    for (int click = 0; click < 2; ++click) {
      io.MouseDown[0] = true;
      frame(body);
      io.MouseDown[0] = false;
      frame(body);
    }
    frame(body);
  }
  // The popup's child window whose name holds `part`.
  static ImGuiWindow* popupChild(const char* part) {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // The context keeps windows of earlier frames, so Active leaves out those of a closed popup.
      // ImGui names a child window "parent/name...", so a part such as "/##VarPickerItems" matches
      // where a child's own name begins.
      if (window->Active && std::strstr(window->Name, part)) return window;
    }
    return nullptr;
  }
  // Types into the search field of the sources ("##SourcesPanelContainer")
  // or the items ("##ItemsPanelContainer") panel.
  void searchIn(const char* panel, const std::string& text, const std::function<void()>& body) {
    // Draws the popup anew, so that the window and the field's record found below belong to the
    // current frame.
    frame(body);
    const ImGuiWindow* container = popupChild(panel);
    ASSERT_NE(container, nullptr) << panel;
    for (const auto& record : tracker.getRecords()) {
      // Both panels have an input field; the window id tells them apart, and the frame number
      // rules out a field recorded in an earlier opening.
      if ((record.statusFlags & ZrvImguiUiTracker::kStatusInputable) && record.windowId == container->ID &&
          record.lastSeenFrame == ImGui::GetFrameCount()) {
        clickAt(ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2), body);
        typeText(text, body);
        // Leaves the loop at once: the click and the typing draw frames, and the tracker records
        // during frames.
        return;
      }
    }
    ADD_FAILURE() << "no search field in " << panel;
  }
  // The entry `label` of `list` was drawn with its middle in view.
  bool inView(const std::string& label, const ImGuiWindow* list) {
    for (const auto& record : tracker.getRecords()) {
      if (record.label == label && record.windowId == list->ID && record.lastSeenFrame == ImGui::GetFrameCount()) {
        // The middle decides, with strict bounds: in a list showing 100 to 300, an entry from 280
        // to 300 (middle 290) is in view and one from 290 to 310 (middle 300) is not. An entry
        // without a record in this frame counts as out of view.
        const float centre = (record.rectMin.y + record.rectMax.y) / 2;
        return centre > list->InnerRect.Min.y && centre < list->InnerRect.Max.y;
      }
    }
    return false;
  }
  // Takes the expected items from the loaded schema, in its order, with the prefix put before
  // each: "camera." and "x" give "camera.x". Read-only attributes are not filtered out, so this
  // fits only sources that offer all their attributes.
  static Names attributeNames(const std::string& command, const std::string& prefix) {
    Names names;
    for (const pugi::xml_node& attribute : ScriptParser::getInstance()->getCodeSchema()->getAttributes(command, "")) {
      names.push_back(prefix + attribute.attribute("name").value());
    }
    return names;
  }
  std::string valueOf(const std::string& element, const std::string& attribute) {
    const pugi::xml_attribute found = named(element).attribute(attribute.c_str());
    // Keeps a missing attribute apart from one that is present but empty, which value() alone
    // would both report as an empty string.
    return found ? found.value() : "(absent)";
  }
};

// Runs `work` on a thread whose stack holds 256 KiB, and waits for it.
void onSmallStack(const std::function<void()>& work) {
  // Uses pthreads directly because std::thread has no way to set the stack size.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Must come before pthread_create, which reads the size when it makes the thread. Spread over
  // 10,000 levels, 262,144 bytes leave about 26 bytes a level, too little for a call frame each.
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  // Captures nothing, so it converts to the plain function pointer pthread_create takes; the work
  // travels through the void pointer instead.
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // The cast only satisfies the void pointer parameter: `run` turns it back into a pointer to
  // const. Passing the address of a reference parameter is sound because the join below ends the
  // thread before this function returns.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Runs the same helpers against the small schema above, whose few attributes let the tests write
// out the expected lists in full.
class OwnSchemaVarPickerTest : public VarPickerTest {
 protected:
  OwnSchemaVarPickerTest() : VarPickerTest(kVarPickerSchema) {}
};

}  // namespace

// Group counts as an enclosing model while If does not, so the second case looks through the If to
// the Model and the third stops at the Group. A model without a name loses the dash part, and one
// that merely follows the command does not enclose it.
TEST_F(VarPickerTest, thisIsTheNearestEnclosingModelWithBareNamesAndOnlyInsideAModel) {
  const struct {
    const char* document;
    const char* first;
  } cases[] = {
      {R"(<Model name="player"><Set name="s"/></Model>)", "This (Model - player)"},
      {R"(<Model name="player"><If name="g"><Set name="s"/></If></Model>)", "This (Model - player)"},
      {R"(<Model name="outer"><Group name="inner"><Set name="s"/></Group></Model>)", "This (Group - inner)"},
      {R"(<Model><Set name="s"/></Model>)", "This (Model)"},
      {R"(<Set name="s"/><Model name="player"/>)", "Camera"},
  };
  for (const auto& c : cases) {
    store->clear();
    load(c.document);
    const auto body = varRow("s", "value");
    const Names listedSources = sourcesAfterOpening(body);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(listedSources.empty()) << c.document;
    EXPECT_EQ(listedSources.front(), "[" + std::string(c.first) + "]") << c.document;
    // Holds for the three Model cases; the Group and Camera cases check the source only. The empty
    // prefix states that items of "This" are bare names, "x" and not "player.x".
    if (std::string(c.first).starts_with("This (Model")) {
      EXPECT_EQ(items(), attributeNames("Model", "")) << c.document;
    }
    closeWithEscape(body);
  }
}

// Element and attribute together decide whether the item is assigned: `var` is assigned on Set and
// Increment but merely read on Animate, where `property` is the assigned one. Mouse and Engine
// drop out wherever something is assigned.
TEST_F(VarPickerTest, systemObjectsOfTheShippedSchemaLeaveOutReadOnlyOnesWhereTheItemIsAssigned) {
  load(R"(<Set name="s" var=""/><Increment name="i"/><Animate name="a"/>)");
  const Names all{"Camera", "Mouse", "Engine", "Random"};
  const Names assignable{"Camera", "Random"};
  const struct {
    const char* element;
    const char* attribute;
    const char* type;
    Names sources;
  } cases[] = {
      {"s", "var", "picker", assignable},  {"i", "var", "picker", assignable}, {"a", "property", "picker", assignable},
      {"s", "value", "pickerByType", all}, {"i", "value", "pickerPlus", all},  {"a", "var", "picker", all},
  };
  for (const auto& c : cases) {
    const auto body = varRow(c.element, c.attribute, c.type);
    Names shown = sourcesAfterOpening(body);
    ASSERT_FALSE(shown.empty()) << c.element << " " << c.attribute;
    // Strips the selection brackets: "[Camera]" has 8 characters, and the 6 from index 1 are
    // "Camera". It also checks the selection, as an unmarked "Camera" would be cut to "amer" and
    // fail the comparison.
    shown.front() = shown.front().substr(1, shown.front().size() - 2);
    EXPECT_EQ(shown, c.sources) << c.element << " " << c.attribute;
    closeWithEscape(body);
  }
  const auto body = varRow("s", "var");
  open(body);
  EXPECT_EQ(items(), attributeNames("Camera", "camera.")) << "10 items";
  EXPECT_EQ(itemsOf("Random", body),
            (Names{"random.seed", "random.min", "random.max", "random.integerNumbers", "random.uniqueNumbers"}));
}

// Order in the document does not matter: `after` and `Zeta` come later than the command and still
// count. `grandchild`, `nephew` and `elsewhere` sit one level too deep in some other element. The
// For shows that the `var` of other commands counts too, empty or missing ones are skipped, and
// the doubled `sibling` is listed once.
TEST_F(VarPickerTest, variablesAreThoseBesideTheCommandOrAnAncestorOrDirectlyInsideItSorted) {
  load(R"(<Var var="top"/>
          <If name="g">
            <Var var="beforeAncestor"/>
            <Function name="f">
              <Var var="sibling"/>
              <Set name="s"><Var var="child"/><If><Var var="grandchild"/></If></Set>
              <If><Var var="nephew"/></If>
              <For var="after"/><Var var=""/><Var name="unnamed"/><Var var="sibling"/>
            </Function>
            <Var var="Zeta"/>
          </If>
          <If><Var var="elsewhere"/></If>)");
  const auto body = varRow("s", "var");
  EXPECT_EQ(sourcesAfterOpening(body), (Names{"[Variables]", "Camera", "Random"}));
  // Sorted by character code, so the capital in "Zeta" (90) comes before the small "a" (97).
  EXPECT_EQ(items(), (Names{"Zeta", "after", "beforeAncestor", "child", "sibling", "top"}));
}

TEST_F(VarPickerTest, aValueOpensOnTheSourceOfItsPrefixAndBothListsScrollToIt) {
  // On the tall display of SetUp the lists could fit whole and would have nothing to scroll.
  display(ImVec2(1000, 720));
  // The same text is also a variable's name, so two sources hold the value, and the prefix
  // "player" has to win over Variables, which is listed earlier.
  std::string document = R"(<Set name="s" var="player.orientationW"/><Var var="player.orientationW"/>)";
  // Adds m100 to m139 ahead of the player; the loop below adds n100 to n119 behind it, so its
  // entry has neighbours on both sides.
  for (int i = 0; i < 40; ++i) document += "<Model name=\"m" + std::to_string(100 + i) + "\"/>";
  document += R"(<Model name="player"/>)";
  for (int i = 0; i < 20; ++i) document += "<Model name=\"n" + std::to_string(100 + i) + "\"/>";
  load(document);
  const auto body = varRow("s", "var");
  open(body);
  const Names shownSources = sources();
  EXPECT_NE(std::find(shownSources.begin(), shownSources.end(), "[player (Model)]"), shownSources.end());
  const struct {
    const char* list;
    const char* current;
    const char* first;
  } lists[] = {{"/##VarPickerSources", "player (Model)", "Variables"},
               {"/##VarPickerItems", "player.orientationW", "player.name"}};
  for (const auto& l : lists) {
    const ImGuiWindow* list = popupChild(l.list);
    ASSERT_NE(list, nullptr) << l.list;
    EXPECT_GT(list->Scroll.y, 0.0f) << l.list;
    EXPECT_TRUE(inView(l.current, list)) << l.current << " (not the earlier Variables, which holds the same item)";
    EXPECT_FALSE(inView(l.first, list)) << l.first << " scrolled out of view";
  }

  // A bare name is found among the variables.
  closeWithEscape(body);
  store->clear();
  load(R"(<Set name="s" var="speed"/><Var var="speed"/><Var var="other"/>)");
  open(body);
  EXPECT_EQ(sources().front(), "[Variables]");
  EXPECT_EQ(items(), (Names{"other", "[speed]"}));
}

// A double-click contains two clicks, each of which could write by itself. The call lists show
// that one write reaches the running object.
TEST_F(VarPickerTest, aClickWritesAndKeepsThePopupADoubleClickWritesOnceAndCloses) {
  load(R"(<Set name="s"/>)");
  const int id = idOf(named("s"));
  const auto body = varRow("s", "var");
  open(body);
  // Drops the calls recorded so far, so that the next takeCalls() returns what the press alone has
  // sent.
  takeCalls();
  press("camera.x", body);
  EXPECT_EQ(valueOf("s", "var"), "camera.x");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "var", "string:camera.x")});
  EXPECT_EQ(items().front(), "[camera.x]") << "still open, the choice marked";
  EXPECT_TRUE(isOpen("var"));
  doubleClick("camera.y", body);
  EXPECT_EQ(valueOf("s", "var"), "camera.y");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "var", "string:camera.y")});
  EXPECT_EQ(sources(), Names{}) << "closed";
  EXPECT_FALSE(isOpen("var"));

  const auto plus = varRow("s", "value", "pickerPlus");
  named("s").append_attribute("value").set_value("1");
  open(plus);
  doubleClick("camera.z", plus);
  // Plus mode makes a second write visible in the value itself, which would read
  // "1+camera.z+camera.z".
  EXPECT_EQ(valueOf("s", "value"), "1+camera.z") << "appended once";
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "value", "string:1+camera.z")});
  EXPECT_EQ(sources(), Names{}) << "closed";
}

TEST_F(VarPickerTest, theTwoSearchesIgnoreCaseAreIndependentAndStartEmptyAtEachOpening) {
  load(R"(<Set name="s"/>)");
  const auto body = varRow("s", "var");
  open(body);
  searchIn("##SourcesPanelContainer", "RAN", body);
  // No entry carries brackets, since the selected Camera is filtered out of view yet stays
  // selected, as its items below show.
  EXPECT_EQ(sources(), (Names{"Random"}));
  EXPECT_EQ(items().size(), 10u) << "the items of Camera, still selected";
  searchIn("##ItemsPanelContainer", "ROTATIONy", body);
  EXPECT_EQ(items(), (Names{"camera.rotationY"}));
  EXPECT_EQ(sources(), (Names{"Random"})) << "its own search";
  press("Random", body);
  // "ROTATIONy" still applies, and none of Random's five items contains it.
  EXPECT_EQ(items(), Names{}) << "the item search stays when another source is chosen";
  closeWithEscape(body);  // leaves the search field
  closeWithEscape(body);
  // The new opening forgets the choice of Random as well: with no value written, the first source
  // is selected again.
  EXPECT_EQ(sourcesAfterOpening(body), (Names{"[Camera]", "Random"}));
  EXPECT_EQ(items(), attributeNames("Camera", "camera."));
}

TEST_F(VarPickerTest, cancelRestoresTheOpeningValueOrRemovesAndClearsTheRunningValue) {
  load(R"(<Set name="s" var="camera.y"/>)");
  const int id = idOf(named("s"));
  const auto body = varRow("s", "var");
  open(body);
  // Two picks before Cancel, so that a single step back, to camera.x, would be told apart from a
  // return to the opening value camera.y.
  press("camera.x", body);
  press("camera.z", body);
  takeCalls();
  press("Cancel", body);
  EXPECT_EQ(valueOf("s", "var"), "camera.y");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "var", "string:camera.y")});
  EXPECT_FALSE(isOpen("var"));

  named("s").remove_attribute("var");
  open(body);
  press("camera.x", body);
  takeCalls();
  press("Cancel", body);
  EXPECT_EQ(valueOf("s", "var"), "(absent)") << "absent at opening";
  // An absent value is sent to the running object as an empty string, while the document loses the
  // attribute altogether.
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "var", "string:")}) << "the running object too";

  named("s").append_attribute("var").set_value("camera.x");
  open(body);
  // This opening saw camera.x. The value then changes while the popup is closed, so a picker that
  // kept what it remembered would restore camera.x at the next Cancel.
  closeWithEscape(body);
  named("s").attribute("var").set_value("random.min");
  open(body);
  press("random.max", body);
  press("Cancel", body);
  EXPECT_EQ(valueOf("s", "var"), "random.min") << "the value of the latest opening";

  open(body);
  takeCalls();
  press("Clear", body);
  EXPECT_EQ(valueOf("s", "var"), "(absent)");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "var", "string:")});
  EXPECT_FALSE(isOpen("var"));
  open(body);
  press("camera.x", body);
  press("OK", body);
  EXPECT_EQ(valueOf("s", "var"), "camera.x");
  EXPECT_FALSE(isOpen("var"));
}

TEST_F(VarPickerTest, pickerByTypePicksAWholeAnimationNameOnlyForPlayAnimationExactly) {
  load(R"(<Model name="hero"><Animation name="walk"/><Animation name="run"/>
            <Set name="s" var="PlayAnimation" value="x+"/></Model>)");
  const auto body = varRow("s", "value", "pickerByType");
  open(body);
  EXPECT_EQ(listed("##SceneNodeList"), (Names{"walk", "run"}));
  EXPECT_EQ(sources(), Names{});
  // The value "x+" ends in an operator, so appending would give "x+run".
  press("run", body);
  EXPECT_EQ(valueOf("s", "value"), "run") << "replaced, not appended";

  // A difference in case, a trailing space and a missing `var` all lead to the variable picker.
  // The null entry must stay last: it removes the attribute, and set_value on a missing one does
  // nothing. The list's type is spelled out because text and nullptr deduce no common one.
  for (const char* var : std::initializer_list<const char*>{"playanimation", "PlayAnimation ", nullptr}) {
    if (var) {
      named("s").attribute("var").set_value(var);
    } else {
      named("s").remove_attribute("var");
    }
    open(body);
    EXPECT_EQ(listed("##SceneNodeList"), Names{}) << (var ? var : "no var");
    ASSERT_FALSE(sources().empty()) << (var ? var : "no var");
    EXPECT_EQ(sources().front(), "[This (Model - hero)]");
    press("x", body);
    EXPECT_EQ(valueOf("s", "value"), "run+x") << "appended";
    // Puts the starting value back, or the next round would give "run+x+x".
    named("s").attribute("value").set_value("run");
    press("OK", body);
  }
}

TEST_F(VarPickerTest, thePlusModeRowIsAFieldThatWritesWhatIsTyped) {
  load(R"(<Set name="s" value="a"/>)");
  const auto body = varRow("s", "value", "pickerPlus");
  frame(body);
  clickAt(lowestField(), body);
  typeText("+b", body);
  EXPECT_EQ(valueOf("s", "value"), "a+b");
}

TEST_F(VarPickerTest, aTenThousandDeepDocumentOpensWithItsSources) {
  std::string document;
  for (int i = 0; i < 10000; ++i) document += "<If>";
  // Places the command below 10,000 If elements and the Model, so both the walk up through its
  // ancestors and the walk down over the document meet the full depth.
  document += R"(<Var var="deep"/><Model name="bottom"><Set name="s"/></Model>)";
  for (int i = 0; i < 10000; ++i) document += "</If>";
  load(document);
  const auto body = varRow("s", "var");
  EXPECT_EQ(sourcesAfterOpening(body),
            (Names{"[This (Model - bottom)]", "Variables", "Camera", "Random", "bottom (Model)"}));

  // The same collection on a stack of 256 KiB, which a walk recursing once
  // per level would overflow.
  auto* picker = dynamic_cast<VarPicker*>(panel->dispatchFor(schemaAttribute("name=\"var\" type=\"picker\"")));
  ASSERT_NE(picker, nullptr);
  // Looked up on the test's own stack, so that the small one carries only the collection.
  pugi::xml_node command = named("s");
  std::size_t collected = 0;
  onSmallStack([&] { collected = picker->collectSourcesFor(command, "var").size(); });
  // The same five sources as in the popup. Had the thread not started, this would still be 0.
  EXPECT_EQ(collected, 5u);
}

// "true" and "1" mark an attribute read-only; "yes" does not, although pugixml's own as_bool would
// accept it. For an assigned item, "This" and the system objects drop such attributes, and
// Blocked, left with none, disappears.
TEST_F(OwnSchemaVarPickerTest, readOnlyAttributesStayInModelsAndFlaggedCommandsOnly) {
  load(R"(<Hero name="hero"><Set name="s"/></Hero><Timer name="t1"/>)");
  const auto body = varRow("s", "var");
  EXPECT_EQ(sourcesAfterOpening(body), (Names{"[This (Hero - hero)]", "Sensor", "hero (Hero)", "t1 (Timer)"}));
  EXPECT_EQ(items(), (Names{"x", "tag"}));
  EXPECT_EQ(itemsOf("Sensor", body), (Names{"sensor.level"}));
  // The same element that "This" shows without hp and id offers them here under its name.
  EXPECT_EQ(itemsOf("hero (Hero)", body), (Names{"hero.x", "hero.hp", "hero.id", "hero.tag"}));
  EXPECT_EQ(itemsOf("t1 (Timer)", body), (Names{"t1.time", "t1.done"}));
  closeWithEscape(body);

  const auto assigned = varRow("s", "value");
  EXPECT_EQ(sourcesAfterOpening(assigned),
            (Names{"[This (Hero - hero)]", "Sensor", "Blocked", "hero (Hero)", "t1 (Timer)"}));
  EXPECT_EQ(items(), (Names{"x", "hp", "id", "tag"}));
  EXPECT_EQ(itemsOf("Blocked", assigned), (Names{"blocked.a"}));
}

// The two Heroes named "a" share one entry, while both Timers named "t1" keep their own. Elements
// without a name are left out, and so is the Light, whose category is not a model's.
TEST_F(OwnSchemaVarPickerTest, namedModelsOnceByNameAndEachFlaggedInstanceWithItsChildParameters) {
  load(R"(<Set name="s"/><Hero name="a"/><Light name="sun"/><Group><Hero name="a"/></Group><Hero/>
          <Widget name="w"/><Sprite name="sp"/>
          <Timer name="t1"><Param key="p1"/><Param key=""/><Group><Param key="deep"/></Group><Param key="p2"/>
            <Param key="p1"/></Timer>
          <Timer name="t1"/><Timer/>)");
  const auto body = varRow("s", "value");
  EXPECT_EQ(sourcesAfterOpening(body),
            (Names{"[Sensor]", "Blocked", "a (Hero)", "w (Widget)", "sp (Sprite)", "t1 (Timer)", "t1 (Timer)"}));
  EXPECT_EQ(itemsOf("sp (Sprite)", body), (Names{"sp.frame"})) << "an empty caption gives the command's name";
  frame(body);
  const auto* second = drawn("t1 (Timer)");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(itemsOf("t1 (Timer)", body), (Names{"t1.time", "t1.done"})) << "the second instance, no parameters";
  // The parameters follow the attributes in document order. The empty key is skipped, "deep" is no
  // direct child and so escapes the query "Param", and the repeated p1 is kept.
  const Names firstItems{"t1.time", "t1.done", "t1.p1", "t1.p2", "t1.p1"};
  // The upper of the two instances.
  const ImGuiWindow* list = popupChild("/##VarPickerSources");
  ASSERT_NE(list, nullptr);
  for (const auto& record : tracker.getRecords()) {
    // Both entries have the same label, so the height tells them apart: the smaller y is the upper
    // one.
    if (record.label == "t1 (Timer)" && record.windowId == list->ID && record.rectMin.y < second->rectMin.y &&
        record.lastSeenFrame == ImGui::GetFrameCount()) {
      clickAt(ImVec2((record.rectMin.x + record.rectMax.x) / 2, (record.rectMin.y + record.rectMax.y) / 2), body);
      break;
    }
  }
  frame(body);
  EXPECT_EQ(items(), firstItems);
}

TEST_F(OwnSchemaVarPickerTest, anInvalidChildQueryLeavesOutItsParametersAndIsLoggedOnce) {
  load(
      R"(<Set name="s"/><Bad name="b1"><Param name="p"/></Bad><Bad name="b2"/><Timer name="t"><Param key="k"/></Timer>)");
  const auto body = varRow("s", "value");
  // Flagged commands follow the order of the schema, where Timer precedes Bad, and not that of the
  // document; instances of one command keep document order.
  EXPECT_EQ(sourcesAfterOpening(body), (Names{"[Sensor]", "Blocked", "t (Timer)", "b1 (Bad)", "b2 (Bad)"}));
  EXPECT_EQ(itemsOf("b1 (Bad)", body), (Names{"b1.value"}));
  EXPECT_EQ(itemsOf("t (Timer)", body), (Names{"t.time", "t.done", "t.k"}));
  closeWithEscape(body);
  open(body);
  // Two Bad instances over two openings give four chances to log, and one line is expected.
  EXPECT_EQ(logCount("Error in var picker query: Param["), 1);
}

// The last character that is not blank decides, and the blanks are kept: "x + " ends in an
// operator and becomes "x + a.b", while "x " ends in an operand and becomes "x +a.b". A closing
// bracket ends an operand too, so "x)" gets the plus.
TEST_F(OwnSchemaVarPickerTest, plusModeJoinsWithAPlusUnlessTheTextEndsInAnOperatorCommaOrBracket) {
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {nullptr, "a.b"}, {"", "a.b"},         {"x", "x+a.b"},   {"x+", "x+a.b"},   {"x + ", "x + a.b"},
      {"(", "(a.b"},    {"f(1,", "f(1,a.b"}, {"x)", "x)+a.b"}, {"x ", "x +a.b"},  {"a*", "a*a.b"},
      {"a-", "a-a.b"},  {"a/", "a/a.b"},     {"t[", "t[a.b"},  {" \t", " \ta.b"},
  };
  load(R"(<Set name="s"/><Dot name="a"/>)");
  const int id = idOf(named("s"));
  const auto body = varRow("s", "value", "pickerPlus");
  for (const auto& c : cases) {
    // Each case starts without the attribute, and a null text leaves it absent, so that absent and
    // empty are tested separately.
    named("s").remove_attribute("value");
    if (c.text) named("s").append_attribute("value").set_value(c.text);
    open(body);
    takeCalls();
    // Needed before the item can be pressed, because the opening selects an earlier source when
    // the value names none.
    press("a (Dot)", body);
    press("a.b", body);
    EXPECT_EQ(valueOf("s", "value"), c.result) << "\"" << (c.text ? c.text : "(absent)") << "\"";
    EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "value", std::string("string:") + c.result)});
    press("OK", body);
  }
}

// Checks the joining rule by itself through the static function, with no panel or document. "]"
// needs an operator like ")", and "[\t" needs none, since the tab is passed over and the opening
// bracket decides.
TEST(VarPickerOperation, isNeededAfterAnOperandAndNotAfterAnOperatorCommaBracketOrBlank) {
  const struct {
    const char* text;
    bool needed;
  } cases[] = {{"", false},  {"  ", false}, {"x", true},  {"x ", true}, {")", true},  {"]", true},   {"(", false},
               {"*", false}, {"+ ", false}, {",", false}, {"-", false}, {"/", false}, {"[\t", false}};
  for (const auto& c : cases) EXPECT_EQ(VarPicker::isOperationNeeded(c.text), c.needed) << "\"" << c.text << "\"";
}
