// The fog, light and shader pickers as the panel's registry builds them
// over the shipped schema, used as a user does: what each lists, the
// values they write (into the document and the running object), "Add",
// "Clear", "Cancel", and a document without what they name.
#include "editor/attributes/DocumentLinkPickerTestFixture.h"
#include "editor/attributes/FogPicker.h"
#include "editor/attributes/LightPicker.h"
#include "editor/attributes/ShaderPicker.h"
#include "editor/attributes/TexturePicker.h"

#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// An attribute reaches a picker by its type or by its name. "haze" with type "fogPicker" can be
// matched through the type alone, while "fog" with type "string" can be matched through the name
// alone. The pointer comparisons pin that two routes to one class still end in separate objects.
TEST_F(DocumentLinkPickerTest, theRegistryBuildsOnePickerPerTypeAndNameAsItsTablesSay) {
  const auto rendererOf = [this](const std::string& schema) { return panel->dispatchFor(schemaAttribute(schema)); };
  AttributeRendererBase* fogByType = rendererOf(R"(name="haze" type="fogPicker")");
  AttributeRendererBase* fogByName = rendererOf(R"(name="fog" type="string")");
  AttributeRendererBase* shaders = rendererOf(R"(name="shaderPicker" type="string")");
  AttributeRendererBase* shader = rendererOf(R"(name="shader" type="string")");
  EXPECT_NE(dynamic_cast<FogPicker*>(fogByType), nullptr);
  EXPECT_NE(dynamic_cast<FogPicker*>(fogByName), nullptr);
  EXPECT_NE(fogByType, fogByName) << "two objects";
  EXPECT_NE(dynamic_cast<ShaderPicker*>(shaders), nullptr);
  EXPECT_NE(dynamic_cast<ShaderPicker*>(shader), nullptr);
  EXPECT_NE(shaders, shader) << "two objects";
  EXPECT_NE(dynamic_cast<LightPicker*>(rendererOf(R"(name="lightPicker" type="string")")), nullptr);
  EXPECT_NE(dynamic_cast<TexturePicker*>(rendererOf(R"(name="texture" type="string" values="a|b")")), nullptr)
      << "the name wins over a list";
}

// Fog

TEST_F(DocumentLinkPickerTest, fogsAreListedByteWiseWithRepeatsAndUnnamedOnesNever) {
  // Six Fog elements give four rows: the one without a name and the one with an empty name are
  // dropped, and the one inside Group is found because the search covers descendants. "A" comes
  // before "a" since upper-case letters have the lower byte values.
  load(R"(<Fog name="b"/><Fog name="A"/><Group><Fog name="a"/></Group><Fog/><Fog name=""/><Fog name="a"/>
          <Cube name="box" fog="a"/>)");
  const auto body = row("box", "fog", R"(type="string")");
  open(body);
  EXPECT_EQ(rows("##FogList"), (Names{"A", "[a]", "[a]", "b"})) << "both fogs of the value's name are chosen";
}

TEST_F(DocumentLinkPickerTest, theFogSearchIgnoresCaseOnBothSides) {
  load(R"(<Fog name="MainFog"/><Fog name="haze"/><Water name="lake"/>)");
  const auto body = row("lake", "fog", R"(type="string")");
  open(body);
  // "FOG" and "MainFog" are both lowered before comparing, so "mainfog" contains "fog" and stays,
  // while "haze" drops out.
  search("FOG", body);
  EXPECT_EQ(rows("##FogList"), (Names{"MainFog"}));
}

TEST_F(DocumentLinkPickerTest, aChosenFogIsWrittenAndSentAtOnceAndThePopupStaysOpen) {
  load(R"(<Fog name="A"/><Fog name="B"/><Material name="paint" fog="A"/>)");
  const int id = idOf(named("paint"));
  const auto body = row("paint", "fog", R"(type="fogPicker")");
  open(body);
  // Takes away whatever calls have been recorded up to here, so that the list compared below holds
  // just what the press sent.
  takeCalls();
  press("B", body);
  EXPECT_EQ(valueOf("paint", "fog"), "B");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "fog", "string:B")});
  EXPECT_EQ(rows("##FogList"), (Names{"A", "[B]"})) << "still open";
  EXPECT_TRUE(isOpen("fog"));
}

// The existing "haze" doesn't count towards the number, so the first automatic name is Fog1. It is
// listed first because "F" sorts before "h" by byte.
TEST_F(DocumentLinkPickerTest, addCreatesTheNextFogWritesItAndShowsItChosen) {
  load(R"(<Fog name="haze"/><Water name="lake"/>)");
  const int id = idOf(named("lake"));
  const auto body = row("lake", "fog", R"(type="string")");
  open(body);
  takeCalls();
  press("Add", body);
  EXPECT_EQ(created, std::vector<std::string>{"Fog Fog1"});
  EXPECT_EQ(valueOf("lake", "fog"), "Fog1");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "fog", "string:Fog1")});
  EXPECT_EQ(rows("##FogList"), (Names{"[Fog1]", "haze"}));
}

TEST_F(DocumentLinkPickerTest, anEmptyAnswerToAddChangesNothing) {
  load(R"(<Fog name="haze"/><Water name="lake" fog="haze"/>)");
  // With an answer set, the fixture notes the request and returns before appending an element. The
  // picker takes the empty id as "nothing was made" and leaves both the value and its list alone,
  // which is why Fog1 is requested but never listed.
  answer = "";
  const auto body = row("lake", "fog", R"(type="string")");
  open(body);
  press("Add", body);
  EXPECT_EQ(created, std::vector<std::string>{"Fog Fog1"});
  EXPECT_EQ(valueOf("lake", "fog"), "haze");
  EXPECT_EQ(rows("##FogList"), (Names{"[haze]"}));
}

TEST_F(DocumentLinkPickerTest, fogClearLeavesTheAttributeEmptyAndCancelRestoresTheOpeningValue) {
  load(R"(<Fog name="A"/><Fog name="B"/><Water name="lake" fog="A"/><Water name="pond"/>)");
  const int id = idOf(named("lake"));
  const auto lake = row("lake", "fog", R"(type="string")");
  open(lake);
  press("Clear", lake);
  // valueOf gives empty text for an absent attribute as well, so hasAttribute is what separates
  // "present and empty" from "not there".
  EXPECT_TRUE(hasAttribute("lake", "fog"));
  EXPECT_EQ(valueOf("lake", "fog"), "");
  press("B", lake);
  takeCalls();
  // Two writes lie between opening and Cancel (empty, then "B"). Cancel goes back past both to the
  // "A" held since the popup opened, and the running object is told of it with one call.
  press("Cancel", lake);
  EXPECT_EQ(valueOf("lake", "fog"), "A");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "fog", "string:A")});
  EXPECT_FALSE(isOpen("fog"));

  // The pond has no fog attribute, and pugixml reads a missing attribute as empty text. The
  // opening value is therefore stored as "", and Cancel writes that text instead of removing the
  // attribute.
  const auto pond = row("pond", "fog", R"(type="string")");
  open(pond);
  press("B", pond);
  press("Cancel", pond);
  EXPECT_TRUE(hasAttribute("pond", "fog")) << "an absent value comes back present and empty";
  EXPECT_EQ(valueOf("pond", "fog"), "");
}

TEST_F(DocumentLinkPickerTest, escapeForgetsTheOpeningValueSoCancelRestoresTheNextOpenings) {
  load(R"(<Fog name="A"/><Fog name="B"/><Water name="lake" fog="A"/>)");
  const auto body = row("lake", "fog", R"(type="string")");
  open(body);
  escape(body);
  EXPECT_FALSE(isOpen("fog"));
  // The value is changed behind the picker's back, between two openings. A picker that still held
  // "A" from the first opening would not store a new one, and the Cancel below would give "A"
  // instead of "B".
  named("lake").attribute("fog").set_value("B");
  open(body);
  press("A", body);
  press("Cancel", body);
  EXPECT_EQ(valueOf("lake", "fog"), "B");
}

TEST_F(DocumentLinkPickerTest, withoutADocumentEachPickerShowsItsNoticeAndClearAndCancelStillWork) {
  const struct {
    const char* attribute;
    const char* list;
    const char* notice;
  } cases[] = {
      {"fog", "##FogList", "No Fog blocks found in scene."},
      {"lightPicker", "##LightList", "No lights found in scene."},
      {"shaderPicker", "##ShaderList", "No shaders found in scene."},
      {"shader", "##ShaderList", "No shaders found in scene."},
  };
  for (const auto& c : cases) {
    // No document is loaded for the panel in this test. The command lives in a document of its
    // own, which must outlive the frames drawn in this round because the node is just a handle
    // into it.
    pugi::xml_document own;
    pugi::xml_node command = own.append_child("Water");
    command.append_attribute(c.attribute).set_value("old");
    const pugi::xml_node schema = schemaAttribute(std::string("name=\"") + c.attribute + "\" type=\"string\"");
    AttributeRendererBase* picker = panel->dispatchFor(schema);
    // The attribute is looked up again on each call, so a frame drawn after a write or a removal
    // gets the current handle and not one kept from before.
    const auto body = [&] { picker->render(c.attribute, command.attribute(c.attribute), command, schema); };
    open(body);
    EXPECT_EQ(rows(c.list), Names{}) << c.attribute;
    const Names lines = linesOf(c.attribute);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.notice), lines.end()) << c.attribute;
    press("Clear", body);
    EXPECT_STREQ(command.attribute(c.attribute).value(), "") << c.attribute;
    press("Cancel", body);
    EXPECT_STREQ(command.attribute(c.attribute).value(), "old") << c.attribute;
    EXPECT_FALSE(isOpen(c.attribute)) << c.attribute;
  }
}

// Lights

TEST_F(DocumentLinkPickerTest, tickedLightsAreWrittenSortedAndUntickingAllWritesEmpty) {
  // Three kinds of light element share one list, sorted by name. The written value is sorted as
  // well: Sun is ticked before Lamp, yet the second write is "Lamp, Sun".
  load(R"(<PointLight name="Sun"/><SpotLight name="Lamp"/><DirectionalLight name="Moon"/><Cube name="box"/>)");
  const int id = idOf(named("box"));
  const auto body = row("box", "lightPicker", R"(type="string")");
  open(body);
  EXPECT_EQ(rows("##LightList"), (Names{"Lamp", "Moon", "Sun"}));
  takeCalls();
  press("Sun", body);
  press("Lamp", body);
  EXPECT_EQ(valueOf("box", "lightPicker"), "Lamp, Sun");
  EXPECT_EQ(takeCalls(),
            (std::vector<std::string>{call(id, "lightPicker", "string:Sun"), call(id, "lightPicker", "string:Lamp, Sun")}));
  press("Sun", body);
  press("Lamp", body);
  EXPECT_TRUE(hasAttribute("box", "lightPicker"));
  EXPECT_EQ(valueOf("box", "lightPicker"), "");
}

TEST_F(DocumentLinkPickerTest, aLooseLightListIsReadAndRewrittenInTheNormalFormAtTheFirstChange) {
  load(R"(<PointLight name="A"/><PointLight name="B"/><PointLight name="C"/><Cube name="box"/>)");
  // XML parsing turns a literal tab inside an attribute into a space, so the value is set on the
  // node to keep the tab. Trimming the pieces, dropping the empty one and merging the repeated A
  // leaves A and B.
  named("box").append_attribute("lightPicker").set_value(" B , A\t,, A");
  const auto body = row("box", "lightPicker", R"(type="string")");
  open(body);
  EXPECT_EQ(rows("##LightList"), (Names{"[A]", "[B]", "C"}));
  // Ticking C and unticking it again ends with the same selection as at the start, but the text
  // has been rewritten on the way: the loose list becomes "A, B".
  press("C", body);
  press("C", body);
  EXPECT_EQ(valueOf("box", "lightPicker"), "A, B");
}

// Calls the parser directly, without a popup. " , ,\t" splits into three blank pieces and gives an
// empty set. Blanks around a name are trimmed but those inside it stay, as in "two words". The
// result is a set, so the second Sun vanishes.
TEST_F(DocumentLinkPickerTest, lightValuesAreSplitAtEveryComma) {
  const struct {
    const char* value;
    std::set<std::string> names;
  } cases[] = {
      {"", {}},
      {" , ,\t", {}},
      {"x,y", {"x", "y"}},
      {"Sun, Lamp, Sun", {"Lamp", "Sun"}},
      {" two words ,other", {"two words", "other"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LightPicker::parseSelectedLights(c.value), c.names) << c.value;
}

// The value holds names and not elements, so one press on either Twin marks both rows and the name
// is written once. Ghost matches no light and has no row, yet it survives ticking and unticking;
// its place before Twin comes from the sorting.
TEST_F(DocumentLinkPickerTest, lightsOfOneNameTickTogetherAndUnknownNamesStayInTheValue) {
  load(R"(<PointLight name="Twin"/><SpotLight name="Twin"/><PointLight name="Sun"/><Cube name="box" lightPicker="Ghost"/>)");
  const auto body = row("box", "lightPicker", R"(type="string")");
  open(body);
  press("Twin", body);
  EXPECT_EQ(rows("##LightList"), (Names{"Sun", "[Twin]", "[Twin]"}));
  EXPECT_EQ(valueOf("box", "lightPicker"), "Ghost, Twin");
  press("Twin", body);
  EXPECT_EQ(rows("##LightList"), (Names{"Sun", "Twin", "Twin"}));
  EXPECT_EQ(valueOf("box", "lightPicker"), "Ghost");
  press("Clear", body);
  EXPECT_EQ(valueOf("box", "lightPicker"), "") << "Clear drops the unknown name too";
}

TEST_F(DocumentLinkPickerTest, theLightSearchMatchesNamesOnlyNeverTheType) {
  load(R"(<PointLight name="Sun"/><SpotLight name="pointer"/><Cube name="box"/>)");
  const auto body = row("box", "lightPicker", R"(type="string")");
  open(body);
  // Sun is a PointLight, so a search that looked at types would keep it. The light named "pointer"
  // is a SpotLight, so its name is the one thing that can match.
  search("POINT", body);
  EXPECT_EQ(rows("##LightList"), (Names{"pointer"}));
}

TEST_F(DocumentLinkPickerTest, addTwiceCreatesTwoDirectionalLightsBothTickedAndWritten) {
  load(R"(<PointLight name="Sun"/><Cube name="box"/>)");
  const auto body = row("box", "lightPicker", R"(type="string")");
  open(body);
  press("Add", body);
  // The fixture has already appended Light1 by now, so the next free name is Light2. The second
  // light joins the ticked set instead of replacing the first.
  press("Add", body);
  EXPECT_EQ(created, (std::vector<std::string>{"DirectionalLight Light1", "DirectionalLight Light2"}));
  EXPECT_EQ(valueOf("box", "lightPicker"), "Light1, Light2");
  EXPECT_EQ(rows("##LightList"), (Names{"[Light1]", "[Light2]", "Sun"}));
  EXPECT_STREQ(named("Light2").name(), "DirectionalLight");
}

TEST_F(DocumentLinkPickerTest, lightCancelWritesBackTheExactOpeningTextOrRemovesAnAbsentOne) {
  load(R"(<PointLight name="A"/><PointLight name="B"/><Cube name="box"/><Cube name="bare"/>)");
  named("box").append_attribute("lightPicker").set_value(" B , A ,, A");
  const auto box = row("box", "lightPicker", R"(type="string")");
  open(box);
  // Unticking A rewrites the loose text in the normal form. The opening value must therefore be
  // kept as raw text, since the parsed names could not bring back its blanks and doubled comma.
  press("A", box);
  press("Cancel", box);
  EXPECT_EQ(valueOf("box", "lightPicker"), " B , A ,, A");
  open(box);
  EXPECT_EQ(rows("##LightList"), (Names{"[A]", "[B]"})) << "the reopening starts from the restored value";
  escape(box);

  const int id = idOf(named("bare"));
  const auto bare = row("bare", "lightPicker", R"(type="string")");
  open(bare);
  press("A", bare);
  // A marker for the order of attributes. Pressing A added lightPicker, so "after" now stands
  // behind it. Setting the value in place would leave "after" last; lightPicker being last shows
  // that Cancel removed it and appended it anew with empty text.
  named("bare").append_attribute("after");
  takeCalls();
  press("Cancel", bare);
  EXPECT_STREQ(named("bare").last_attribute().name(), "lightPicker") << "removed, then written again";
  EXPECT_EQ(valueOf("bare", "lightPicker"), "");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "lightPicker", "string:")});
}

// Shaders

TEST_F(DocumentLinkPickerTest, aShaderListOpensWithoutRepeatsAndTheNextChangeWritesItNormalised) {
  load(R"(<Shader name="A"/><Shader name="B"/><Shader name="C"/><Material name="paint"/>)");
  // The blank piece and the second A are dropped on reading. The stored text stays as it is until
  // a press, and then the cleaned list is written: "A, B, C" with C added, "A, B" once it is taken
  // off again.
  named("paint").append_attribute("shaderPicker").set_value("A, , B, A");
  const int id = idOf(named("paint"));
  const auto body = row("paint", "shaderPicker", R"(type="string")");
  open(body);
  EXPECT_EQ(rows("##ShaderList"), (Names{"[A]", "[B]", "C"}));
  takeCalls();
  press("C", body);
  EXPECT_EQ(valueOf("paint", "shaderPicker"), "A, B, C");
  press("C", body);
  EXPECT_EQ(valueOf("paint", "shaderPicker"), "A, B");
  EXPECT_EQ(takeCalls(), (std::vector<std::string>{call(id, "shaderPicker", "string:A, B, C"),
                                                   call(id, "shaderPicker", "string:A, B")}));
}

TEST_F(DocumentLinkPickerTest, theShaderListOffersMaterialShadersWithoutTargetAsMaterial) {
  // Of four shaders, two are offered: "blur" has another target and the last has no name. "plain"
  // has no target attribute, yet its row reads "plain Material".
  load(R"(<Shader name="plain"/><Shader name="glow" target="Material"/><Shader name="blur" target="Screen"/>
          <Shader target="Material"/><Material name="paint"/>)");
  const auto body = row("paint", "shaderPicker", R"(type="string")");
  open(body);
  EXPECT_EQ(rows("##ShaderList"), (Names{"glow", "plain"}));
  const Names lines = linesOf("shaderPicker");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "plain Material"), lines.end());
}

TEST_F(DocumentLinkPickerTest, selectedShadersComeFirstInValueOrderWithTheirArrows) {
  // Unlike the light list, this one keeps the order of the value: C stands before A, and the
  // unselected B and D follow. Checking D gives "C, A, D", and moving A up swaps it with C to give
  // "A, C, D".
  load(R"(<Shader name="A"/><Shader name="B"/><Shader name="C"/><Shader name="D"/><Material name="paint" shaderPicker="C, A"/>)");
  const auto body = row("paint", "shaderPicker", R"(type="string")");
  open(body);
  EXPECT_EQ(rows("##ShaderList"), (Names{"[C]", "[A]", "B", "D"}));
  ASSERT_NE(arrow("C", "up"), nullptr);
  EXPECT_FALSE(arrow("C", "up")->enabled) << "the first cannot move up";
  EXPECT_TRUE(arrow("C", "down")->enabled);
  EXPECT_TRUE(arrow("A", "up")->enabled);
  EXPECT_FALSE(arrow("A", "down")->enabled) << "the last cannot move down";
  EXPECT_EQ(arrow("B", "up"), nullptr) << "only selected rows have arrows";
  press("D", body);
  EXPECT_EQ(rows("##ShaderList"), (Names{"[C]", "[A]", "[D]", "B"})) << "a checked shader joins the end";
  press("Move A up", body);
  EXPECT_EQ(valueOf("paint", "shaderPicker"), "A, C, D");
  EXPECT_EQ(rows("##ShaderList"), (Names{"[A]", "[C]", "[D]", "B"}));
}

TEST_F(DocumentLinkPickerTest, aScreenShaderInTheValueKeepsItsPlaceAndCountsForTheArrows) {
  load(R"(<Shader name="A"/><Shader name="B"/><Shader name="Blur" target="Screen"/>
          <Material name="paint" shaderPicker="A, Blur, B"/>)");
  const int id = idOf(named("paint"));
  const auto body = row("paint", "shaderPicker", R"(type="string")");
  open(body);
  EXPECT_EQ(rows("##ShaderList"), (Names{"[A]", "[B]"}));
  takeCalls();
  // Blur has no row but still holds a place in the value, so B swaps with Blur first and the
  // visible order stays A, B. The second press swaps B with A and gives "B, A, Blur".
  press("Move B up", body);
  EXPECT_EQ(valueOf("paint", "shaderPicker"), "A, B, Blur") << "one press passes the hidden shader";
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "shaderPicker", "string:A, B, Blur")});
  press("Move B up", body);
  EXPECT_EQ(valueOf("paint", "shaderPicker"), "B, A, Blur");
}

TEST_F(DocumentLinkPickerTest, theSingleShaderPickerListsEveryShaderAndUncheckingWritesEmpty) {
  load(R"(<Shader name="glow"/><Shader name="blur" target="Screen"/><Effect name="fx" shader="glow"/>)");
  const int id = idOf(named("fx"));
  const auto body = row("fx", "shader", R"(type="string")");
  open(body);
  // The target does not filter this list, so the Screen shader is offered too. The chosen row also
  // stays in its sorted place instead of moving to the top.
  EXPECT_EQ(rows("##ShaderList"), (Names{"blur", "[glow]"}));
  press("blur", body);
  EXPECT_EQ(valueOf("fx", "shader"), "blur");
  EXPECT_EQ(rows("##ShaderList"), (Names{"[blur]", "glow"}));
  takeCalls();
  // A press on the chosen shader takes the choice away and leaves the attribute present with empty
  // text.
  press("blur", body);
  EXPECT_TRUE(hasAttribute("fx", "shader"));
  EXPECT_EQ(valueOf("fx", "shader"), "");
  EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, "shader", "string:")});
}

TEST_F(DocumentLinkPickerTest, addTwiceInSingleModeLeavesOnlyTheSecondNewShaderChosen) {
  load(R"(<Effect name="fx"/>)");
  const auto body = row("fx", "shader", R"(type="string")");
  open(body);
  press("Add", body);
  // The second new shader replaces the first in the value, but Shader1 stays in the document and
  // keeps its row, unchecked.
  press("Add", body);
  EXPECT_EQ(created, (std::vector<std::string>{"Shader Shader1", "Shader Shader2"}));
  EXPECT_EQ(valueOf("fx", "shader"), "Shader2");
  EXPECT_EQ(rows("##ShaderList"), (Names{"Shader1", "[Shader2]"}));
}

TEST_F(DocumentLinkPickerTest, shaderCancelOnAnAbsentValueRemovesItAgain) {
  load(R"(<Shader name="A"/><Material name="paint"/>)");
  const auto body = row("paint", "shaderPicker", R"(type="string")");
  open(body);
  press("A", body);
  press("Cancel", body);
  EXPECT_EQ(valueOf("paint", "shaderPicker"), "");
  EXPECT_FALSE(isOpen("shaderPicker"));
}

// Every change of the three pickers, "Add" included, reaches the running
// object and is one undo step.
TEST_F(DocumentLinkPickerTest, eachChangeReachesTheRunningObjectAndIsOneUndoStep) {
  const struct {
    const char* attribute;
    const char* before;
    const char* press;
    const char* after;
  } cases[] = {
      {"fog", "B", "Haze", "Haze"},
      {"lightPicker", "B", "Sun", "B, Sun"},
      {"shaderPicker", "B", "glow", "B, glow"},
      {"shaderPicker", "glow, B", "Move B up", "B, glow"},
      {"shader", "B", "glow", "glow"},
      {"fog", "B", "Add", "Fog1"},
      {"lightPicker", "B", "Add", "B, Light1"},
      {"shaderPicker", "B", "Add", "B, Shader1"},
      {"shader", "B", "Add", "Shader1"},
  };
  for (const auto& c : cases) {
    load(std::string(R"(<Fog name="Haze"/><PointLight name="Sun"/><Shader name="glow"/><Shader name="B"/>
                        <Material name="paint" )") +
         c.attribute + "=\"" + c.before + "\"/>");
    // Recording starts after the load, so the loaded document is the state that one undo must
    // return to.
    recordHistory();
    const int id = idOf(named("paint"));
    const auto body = row("paint", c.attribute, R"(type="string")");
    open(body);
    takeCalls();
    press(c.press, body);
    EXPECT_EQ(valueOf("paint", c.attribute), c.after) << c.press;
    EXPECT_EQ(takeCalls(), std::vector<std::string>{call(id, c.attribute, std::string("string:") + c.after)})
        << c.press;
    escape(body);
    // Brings pending history in before undo is asked for. For an Add case, a single undo must then
    // take back both the new block and the written value.
    store->flushHistory();
    ASSERT_TRUE(store->undo()) << c.press;
    EXPECT_EQ(valueOf("paint", c.attribute), c.before) << c.press;
    EXPECT_EQ(root().select_nodes("//*[@name='Fog1' or @name='Light1' or @name='Shader1']").size(), 0u)
        << "a block made by Add goes with the same step";
    // History is switched off and emptied before the document is cleared, and the next round
    // switches it on after its own load, so no step carries over between cases.
    store->setHistoryEnabled(false);
    store->clearHistoryState();
    store->clear();
  }
}

// For fog, 254 letters come first, so the two bytes of the accented character are numbers 255 and
// 256. A plain cut at 255 bytes would keep half of it; the field must show the 254 letters alone,
// while the attribute keeps its full 260 bytes.
TEST_F(DocumentLinkPickerTest, aLongValueShowsCutOnAWholeCharacterWhileTheAttributeKeepsIt) {
  const struct {
    const char* attribute;
    std::size_t shownBytes;
  } cases[] = {{"fog", 255}, {"lightPicker", 511}, {"shaderPicker", 511}, {"shader", 511}, {"texture", 255}};
  for (const auto& c : cases) {
    // A two-byte character that would end one byte past what the row shows.
    const std::string value = std::string(c.shownBytes - 1, 'x') + "\xC3\xA9" + "tail";
    load(R"(<Material name="paint"/>)");
    named("paint").append_attribute(c.attribute).set_value(value.c_str());
    const auto body = row("paint", c.attribute, R"(type="string")");
    frame(body);
    clickAt(lowestField(), body);
    EXPECT_EQ(activeFieldText(), std::string(c.shownBytes - 1, 'x')) << c.attribute;
    EXPECT_EQ(valueOf("paint", c.attribute), value) << c.attribute;
    pressKey(ImGuiKey_Escape, body);
    store->clear();
  }
}
