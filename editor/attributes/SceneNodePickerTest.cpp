// The pickers that name elements of the document, as the panel's registry
// builds them over the shipped schema: what each lists, its search, a
// choice, "Add", and the notice of an empty list.
#include "editor/attributes/PickerPopupTestFixture.h"
#include "editor/attributes/SceneNodePicker.h"
#include "engine/document/CodeSchema.h"
#include "engine/engineui/RecordedWidgets.h"
#include "engine/script/ScriptParser.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Drives the pickers through the panel. The create callback notes each request in `created` and
// answers with `createdId`, so a test can check both what "Add" asked for and how the picker takes
// the answer.
class SceneNodePickerTest : public PickerPopupTest {
 protected:
  void SetUp() override {
    PickerPopupTest::SetUp();
    // The map is walked in key order, so the recorded line does not depend on the order in which
    // the picker filled it. A request for a sky box named SkyBox5 becomes "SkyBox name=SkyBox5".
    panel->setCreateBlockCallback([this](const std::string& command, const std::map<std::string, std::string>& with) {
      std::string line = command;
      for (const auto& [key, value] : with) line += " " + key + "=" + value;
      created.push_back(line);
      return createdId;
    });
  }
  // The qualified call matters: this overload has the same three string parameters as the one it
  // calls, so an unqualified `row` would call itself without end.
  std::function<void()> row(const std::string& element, const std::string& attribute, const std::string& type) {
    return PickerPopupTest::row(element, attribute, "type=\"" + type + "\"");
  }
  Names listed() { return PickerPopupTest::listed("##SceneNodeList"); }
  Names listedAfterOpening(const std::function<void()>& body) {
    open(body);
    return listed();
  }
  void closeWithEscape(const std::function<void()>& body) { escape(body); }

  std::vector<std::string> created;
  // Read when the callback runs, not when it is set, so a test can change the answer after SetUp.
  // An empty text stands for a block that was not created.
  std::string createdId = "42";
};

}  // namespace

TEST_F(SceneNodePickerTest, aSearchInCapitalsMatchesAnyCaseAndAnEmptySearchShowsAll) {
  load(R"(<Array name="myArray"/><Array name="Arrow"/><Array name="list"/><Set name="user" array=""/>)");
  const auto body = row("user", "array", "arrayPicker");
  EXPECT_EQ(listedAfterOpening(body), (Names{"Arrow", "list", "myArray"})) << "sorted byte-wise";
  // "ARR" is found at the start of "Arrow" and in the middle of "myArray", so a match may begin
  // anywhere in the name; "list" has none.
  search("ARR", body);
  EXPECT_EQ(listed(), (Names{"Arrow", "myArray"}));
  closeWithEscape(body);  // leaves the search field
  closeWithEscape(body);
  EXPECT_EQ(listedAfterOpening(body), (Names{"Arrow", "list", "myArray"})) << "each opening starts unfiltered";
}

TEST_F(SceneNodePickerTest, sameNamedFunctionsAreListedTwiceAndUnnamedOrEmptyNamedNever) {
  // One "jump" sits inside a Group and is still listed, so the search covers nested elements and
  // does not merge equal names.
  load(R"(<Function name="jump"/><Group><Function name="jump"/></Group><Function/><Function name=""/>
          <Function name="fall"/><Button name="b"/>)");
  EXPECT_EQ(listedAfterOpening(row("b", "onClick", "functionPicker")), (Names{"fall", "jump", "jump"}));
}

TEST_F(SceneNodePickerTest, eachDocumentQueryFindsItsOwnElements) {
  const struct {
    const char* type;
    Names names;
  } cases[] = {
      {"soundPicker", {"bang", "deep"}},
      {"levelPicker", {"Level1", "Level2"}},
      {"skyBoxPicker", {"Clouds"}},
      {"joystickPicker", {"stick"}},
  };
  // "Nested" and "deep" both sit inside Level2, yet only the sound is expected: depth rules out a
  // level but not a sound. Level2 stands before Level1 here, so the expected order also proves
  // sorting.
  load(R"(<LoadSound name="bang"/><Level name="Level2"><Level name="Nested"/><LoadSound name="deep"/></Level>
          <Level name="Level1"/><SkyBox name="Clouds"/><Joystick name="stick"/><Cube name="box"/>)");
  for (const auto& c : cases) {
    const auto body = row("box", "target", c.type);
    EXPECT_EQ(listedAfterOpening(body), c.names) << c.type << " (a level below another element is no level)";
    // All cases share the attribute name "target", so the popup is closed before the next type
    // opens under that name.
    closeWithEscape(body);
  }
}

TEST_F(SceneNodePickerTest, theTargetPickersListEachModelNameOnceSortedThenCameraWhenConfigured) {
  // "b" appears twice, once in a Group, and is expected once. The unnamed Cube adds no entry, and
  // the Label counts only for `targetObjectAll`.
  load(R"(<Cube name="b"/><Cylinder name="a"/><Group><Cube name="b"/></Group><Label name="caption"/>
          <Function name="f"/><Cube/><Set name="user"/>)");
  const struct {
    const char* type;
    Names names;
  } cases[] = {
      {"targetObjectPicker", {"a", "b", "Camera"}},
      {"targetObjectAll", {"a", "b", "caption", "Camera"}},
      {"lookAtObjectPicker", {"a", "b"}},
  };
  for (const auto& c : cases) {
    const auto body = row("user", "target", c.type);
    // "Camera" is put after the sorted names and not sorted with them: 'C' (67) would otherwise
    // come before 'a' (97). The look-at type has no camera entry.
    EXPECT_EQ(listedAfterOpening(body), c.names) << c.type;
    closeWithEscape(body);
  }
}

TEST_F(SceneNodePickerTest, aTargetPickerOnADocumentWithoutModelsListsOnlyCamera) {
  load(R"(<Function name="f"/><Set name="user"/>)");
  EXPECT_EQ(listedAfterOpening(row("user", "target", "targetObjectPicker")), (Names{"Camera"}));
}

TEST_F(SceneNodePickerTest, theCollisionPickerListsNamedModelsAndCameraControllersInAnyCaseSorted) {
  // The second controller's tag is in mixed case and must still be recognised. Image counts as a
  // model here, while Function, LoadSound and the unnamed controller must stay out.
  load(R"(<Cube name="wall"/><Image name="icon"/><CameraController name="follow"/>
          <cameraCONTROLLER name="Odd"/><Function name="f"/><LoadSound name="s"/><CameraController/>
          <Cube name="wall"/><Set name="user"/>)");
  // 'O' (79) is less than 'f' (102), so "Odd" comes first, which a sort ignoring case would not
  // give. Unlike in the target pickers, "wall" is kept twice.
  EXPECT_EQ(listedAfterOpening(row("user", "other", "collisionPicker")),
            (Names{"Odd", "follow", "icon", "wall", "wall"}));
}

TEST_F(SceneNodePickerTest, theAnimationPickerListsTheEnclosingModelsAnimationsThenThoseLoadedBelow) {
  load(R"(<Model name="hero"><Animation name="walk"/><Animation name="run"/>
            <Play name="inside" animation=""><LoadAnimation><Clip name="jump"/><Clip name="walk"/></LoadAnimation></Play>
          </Model>
          <Model name="other"><Animation name="swim"/></Model>
          <Charictar name="guy"><Animation name="wave"/><Play name="waving"/></Charictar>
          <Play name="outside"><LoadAnimation name="loaded"><Clip name="kick"/></LoadAnimation></Play>)");
  // "walk" and "run" come from the enclosing hero, then "jump" from the clips below the command.
  // The second "walk" is dropped as already listed, and "swim" belongs to another model.
  EXPECT_EQ(listedAfterOpening(row("inside", "animation", "animationPicker")), (Names{"walk", "run", "jump"}))
      << "model first, each name once, in document order";
  closeWithEscape(row("inside", "animation", "animationPicker"));
  // "loaded" is the name of the LoadAnimation element itself and is not offered; the clip inside
  // it is.
  EXPECT_EQ(listedAfterOpening(row("outside", "animation", "animationPicker")), (Names{"kick"}))
      << "outside any model: only the names inside LoadAnimation";
  closeWithEscape(row("outside", "animation", "animationPicker"));
  // A Charictar counts as an enclosing model just as Model does, and the command needs no
  // `animation` attribute for its row to open.
  EXPECT_EQ(listedAfterOpening(row("waving", "animation", "animationPicker")), (Names{"wave"}));
}

TEST_F(SceneNodePickerTest, aLongValueListIsPickedFromTheDialogInItsOrder) {
  load(R"(<Animate name="fade"/>)");
  CodeSchema& schema = *engine->getScriptParser()->getCodeSchema();
  const pugi::xml_node transition =
      schema.getCommand("Animate").find_child_by_attribute("attribute", "name", "transition");
  ASSERT_TRUE(transition);
  auto* picker = dynamic_cast<ValuesDialogPicker*>(panel->dispatchFor(transition));
  // Stops the test here on a wrong picker type, since the body below dereferences the pointer.
  ASSERT_NE(picker, nullptr) << "17 values: the values dialog";
  // Looks the command up again in each frame, so the attribute passed on is the present one: null
  // before the choice, set after it.
  const auto body = [&] {
    pugi::xml_node command = named("fade");
    picker->render("transition", command.attribute("transition"), command, transition);
  };
  // The expected list is read from the schema, so the test checks that the dialog keeps the
  // schema's order. The two checks after it make sure that the entry replaced below really is
  // "linear".
  Names expected = AttributeRendererBase::splitValues(transition.attribute("values").value());
  ASSERT_EQ(expected.size(), 17u);
  ASSERT_EQ(expected.front(), "linear");
  // Unset, the transition is the schema's default, which the game uses.
  expected.front() = "[linear]";
  EXPECT_EQ(listedAfterOpening(body), expected);
  press("easeOutBounce", body);
  EXPECT_STREQ(named("fade").attribute("transition").value(), "easeOutBounce");
}

TEST_F(SceneNodePickerTest, aChoiceIsWrittenAndSentAsTextAndClosesAndTheCurrentOneIsMarked) {
  load(R"(<LoadSound name="bang"/><LoadSound name="pop"/><PlaySound name="play" sound="pop"/>)");
  const int id = idOf(named("play"));
  const auto body = row("play", "sound", "soundPicker");
  EXPECT_EQ(listedAfterOpening(body), (Names{"bang", "[pop]"}));
  // Discards the calls recorded up to now, so the comparison after the choice sees that choice
  // alone.
  takeCalls();
  press("bang", body);
  EXPECT_STREQ(named("play").attribute("sound").value(), "bang");
  // Comparing the whole list also proves that the choice is sent once and not repeated by a later
  // frame.
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "sound", "string:bang")});
  EXPECT_EQ(listed(), Names{}) << "closed";
  EXPECT_FALSE(isOpen("sound"));
}

TEST_F(SceneNodePickerTest, escapeWritesNothingAndForgetsTheOpeningValue) {
  // No LoadSound is named "pop", so this also shows that opening and leaving the popup keeps a
  // value that is not in the list.
  load(R"(<LoadSound name="bang"/><PlaySound name="play" sound="pop"/>)");
  const auto body = row("play", "sound", "soundPicker");
  open(body);
  closeWithEscape(body);
  EXPECT_EQ(listed(), Names{});
  EXPECT_STREQ(named("play").attribute("sound").value(), "pop");
  EXPECT_FALSE(isOpen("sound"));
  // Changes the value between two openings. Had "pop" been kept from the first one, Cancel would
  // now write "pop" over "bang".
  named("play").attribute("sound").set_value("bang");
  open(body);
  press("Cancel", body);
  EXPECT_STREQ(named("play").attribute("sound").value(), "bang") << "Cancel restores the second opening's value";
}

TEST_F(SceneNodePickerTest, addCreatesTheNextAutoNamedSkyBoxWritesItAndCloses) {
  load(R"(<SkyBox name="SkyBox4"/><Water name="lake"/>)");
  const auto body = row("lake", "skyBox", "skyBoxPicker");
  open(body);
  press("Add", body);
  // SkyBox4 is taken, so the next name is SkyBox5. The attribute then gets that name and not the
  // "42" the callback returned.
  EXPECT_EQ(created, std::vector<std::string>{"SkyBox name=SkyBox5"});
  EXPECT_STREQ(named("lake").attribute("skyBox").value(), "SkyBox5");
  EXPECT_EQ(listed(), Names{}) << "closed";
  EXPECT_EQ(drawn("Add"), nullptr);
}

TEST_F(SceneNodePickerTest, anEmptyResultOfTheShellLeavesTheValueAndThePopup) {
  load(R"(<Joystick name="Joystick1"/><Set name="user" stick="Joystick1"/>)");
  // Makes the callback report failure. The request is still recorded, but the value must not move
  // on to Joystick2.
  createdId.clear();
  const auto body = row("user", "stick", "joystickPicker");
  open(body);
  press("Add", body);
  EXPECT_EQ(created, std::vector<std::string>{"Joystick name=Joystick2"});
  EXPECT_STREQ(named("user").attribute("stick").value(), "Joystick1");
  EXPECT_EQ(listed(), (Names{"[Joystick1]"})) << "still open";
}

TEST_F(SceneNodePickerTest, onlySkyBoxesAndJoysticksOfferAdd) {
  load(R"(<Set name="user"/>)");
  for (const char* type : {"functionPicker", "soundPicker", "arrayPicker", "levelPicker", "collisionPicker",
                           "targetObjectAll", "animationPicker"}) {
    const auto body = row("user", "value", type);
    open(body);
    EXPECT_EQ(drawn("Add"), nullptr) << type;
    // Finding "Cancel" proves that the popup was drawn, so the missing "Add" is not just a popup
    // that failed to open.
    EXPECT_NE(drawn("Cancel"), nullptr) << type;
    closeWithEscape(body);
  }
  // A sky box picker does offer "Add" otherwise; taking the callback away shows that the button
  // depends on it too.
  panel->setCreateBlockCallback(nullptr);
  const auto body = row("user", "value", "skyBoxPicker");
  open(body);
  EXPECT_EQ(drawn("Add"), nullptr) << "nothing to create blocks with";
}

TEST_F(SceneNodePickerTest, withoutADocumentEveryListIsEmptyWithItsNotice) {
  // Holds the command alone. The engine has no document loaded, so the pickers have nothing to
  // search.
  pugi::xml_document own;
  pugi::xml_node command = own.append_child("Set");
  for (const char* type : {"functionPicker", "skyBoxPicker", "collisionPicker", "targetObjectAll"}) {
    const pugi::xml_node schema = schemaAttribute(std::string("name=\"value\" type=\"") + type + "\"");
    AttributeRendererBase* picker = panel->dispatchFor(schema);
    ASSERT_NE(dynamic_cast<SceneNodePicker*>(picker), nullptr) << type;
    const auto body = [&] { picker->render("value", command.attribute("value"), command, schema); };
    open(body);
    // Even `targetObjectAll` lists nothing here, whereas a loaded document without models still
    // gives "Camera".
    EXPECT_EQ(listed(), Names{}) << type;
    const Names lines = linesOf("value");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No items found in scene."), lines.end()) << type;
    closeWithEscape(body);
  }
}

TEST_F(SceneNodePickerTest, aLongValueShowsCutOnAWholeCharacterWhileTheAttributeKeepsIt) {
  // 254 bytes, then a two-byte character that would end at byte 256.
  const std::string value = std::string(254, 'x') + "\xC3\xA9" + "tail";
  load(R"(<Set name="user"/>)");
  named("user").append_attribute("sound").set_value(value.c_str());
  const auto body = row("user", "sound", "soundPicker");
  // One frame is drawn first so that the field exists and has a place to be clicked.
  frame(body);
  clickAt(lowestField(), body);
  // The two-byte character does not fit whole, so it is dropped entirely and 254 bytes are shown.
  // The next check proves that the cut touched the field alone and not the attribute.
  EXPECT_EQ(activeFieldText(), std::string(254, 'x'));
  EXPECT_EQ(named("user").attribute("sound").value(), value);
}
