// The value write path: what reaches the document and what the running
// game's objects are sent, at once, deferred, after an asset load or as a
// live shader parameter; removal; and the shared reading helpers.
#include "editor/attributes/AttributeTestFixture.h"
#include "editor/attributes/StringInput.h"

#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>

#include <algorithm>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Calls = std::vector<std::string>;

// Each test starts with two elements, "box" and "other", and one text renderer that shares the
// fixture's context. The renderer holds a pointer to that context, so a test that swaps the asset
// loader or the pending store in `context` changes what the next write does.
class WritePathTest : public AttributeRendererTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: it empties the store and fills in the engine and pending
    // updates that the renderer reads through the context.
    AttributeRendererTest::SetUp();
    input.setContext(&context);
    cube = load(R"(<Cube name="box"/><Cube name="other"/>)");
    cubeId = idOf(cube);
  }
  // Draws the field of `name` of the cube.
  std::function<void()> field(const std::string& name, const pugi::xml_node& schema) {
    // The element is looked up by name on every frame, so the returned drawer still works after
    // the document was cleared and loaded again. The schema handle stays good because the fixture
    // keeps its document until the test ends.
    return [this, name, schema] {
      pugi::xml_node element = byName("box");
      input.render(name, element.attribute(name.c_str()), element, schema);
    };
  }
  // Clicks into the field, then types `text` one character a frame.
  void typeInto(const std::string& name, const pugi::xml_node& schema, const std::string& text) {
    const auto body = field(name, schema);
    // Drawn once before the click, because the centre of the field is taken from the rectangle
    // recorded when it was last drawn.
    frame(body);
    clickAt(centreOf("##" + name), body);
    typeText(text, body);
  }

  StringInput input;
  pugi::xml_node cube;
  int cubeId = 0;
};

}  // namespace

// Types "abc" with the clock standing still. An interval below 1, or none, sends a call per key;
// with 300 the three values replace one another in the pending store and a single call follows.
TEST_F(WritePathTest, typedValuesReachTheDocumentAtOnceAndTheGameAsTheUpdateIntervalSays) {
  struct Case {
    const char* schema;
    // An empty list also marks the deferred case: the expectation after the interval is chosen by
    // it.
    Calls afterTyping;
  };
  const Case cases[] = {
      {R"(name="label" updateInterval="300")", {}},
      {R"(name="label" updateInterval="0")",
       {call(1, "label", "string:a"), call(1, "label", "string:ab"), call(1, "label", "string:abc")}},
      {R"(name="label" updateInterval="-5")",
       {call(1, "label", "string:a"), call(1, "label", "string:ab"), call(1, "label", "string:abc")}},
      {R"(name="label")",
       {call(1, "label", "string:a"), call(1, "label", "string:ab"), call(1, "label", "string:abc")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema);
    store->clear();
    // A fresh document gives the cube id 1 again, which the expected calls in the table are
    // written with.
    cube = load(R"(<Cube name="box"/>)");
    ASSERT_EQ(idOf(cube), 1);
    std::vector<std::string> written;
    const pugi::xml_node schema = schemaAttribute(c.schema);
    const auto body = field("label", schema);
    frame(body);
    clickAt(centreOf("##label"), body);
    for (const char* typed : {"a", "b", "c"}) {
      typeText(typed, body);
      // Read after every key rather than at the end, so a document write delayed along with the
      // game update would show up here.
      written.push_back(byName("box").attribute("label").value());
    }
    EXPECT_EQ(written, (std::vector<std::string>{"a", "ab", "abc"})) << "the document takes every change";
    EXPECT_EQ(takeCalls(), c.afterTyping);
    // The clock has not moved since the keys, so the value is due at exactly 300: 299 must send
    // nothing, and one more must send it.
    advance(299);
    flush();
    EXPECT_EQ(takeCalls(), Calls{}) << "nothing is due before the interval";
    advance(1);
    flush();
    // The second flush shows that a sent entry has left the store; otherwise "abc" would be
    // recorded twice.
    flush();
    const Calls deferred = c.afterTyping.empty() ? Calls{call(1, "label", "string:abc")} : Calls{};
    EXPECT_EQ(takeCalls(), deferred) << "the last value once, 300 ms after the last key";
    EXPECT_EQ(pending.size(), 0u);
    // A click on empty space ends the edit. An active ImGui field keeps its own text over the
    // value it is given, so the next case would otherwise begin with "abc" in it.
    clickAt(ImVec2(500, 350), body);
  }
}

// "a" written at 0 would be due at 300. "ab" written at 200 replaces it and is due at 500, as are
// the two other entries. The clock then goes to 499, where nothing may come, and to 500, where all
// three do.
TEST_F(WritePathTest, theScheduledUpdateMovesWithEveryChangeAndKeepsOneEntryPerElementAndAttribute) {
  const pugi::xml_node schema = schemaAttribute(R"(updateInterval="300")");
  pugi::xml_node other = byName("other");
  input.setValueAndUpdateLua("string", "label", cube, "a", schema, nullptr);
  advance(200);
  input.setValueAndUpdateLua("string", "label", cube, "ab", schema, nullptr);
  input.setValueAndUpdateLua("string", "title", cube, "t", schema, nullptr);
  input.setValueAndUpdateLua("string", "label", other, "o", schema, nullptr);
  EXPECT_EQ(pending.size(), 3u) << "two attributes of one element, one attribute of two elements";
  ASSERT_NE(pending.find(cubeId, "label"), nullptr);
  EXPECT_EQ(pending.find(cubeId, "label")->value, "ab");
  EXPECT_EQ(pending.find(cubeId, "label")->dueTime, now + std::chrono::milliseconds(300));
  advance(299);
  flush();
  EXPECT_EQ(takeCalls(), Calls{});
  advance(1);
  flush();
  Calls applied = takeCalls();
  // Sorted because the order in which a flush sends entries that are due together is not part of
  // what is tested.
  std::sort(applied.begin(), applied.end());
  EXPECT_EQ(applied, (Calls{call(cubeId, "label", "string:ab"), call(cubeId, "title", "string:t"),
                            call(idOf(other), "label", "string:o")}));
}

// The renderer passes "string" each time, and a schema paramType that is not empty wins over it.
// Lua's tostring writes an integer as 3 and a float as 3.0, so the recorded text tells "int" from
// "number".
TEST_F(WritePathTest, paramTypeReplacesTheRenderersLuaType) {
  const struct {
    const char* schema;
    const char* sent;
  } cases[] = {
      {R"(paramType="int")", "number:3"},
      {R"(paramType="number")", "number:3.0"},
      {R"(paramType="boolean")", "boolean:false"},
      {R"(paramType="")", "string:3"},
  };
  for (const auto& c : cases) {
    input.setValueAndUpdateLua("string", "count", cube, "3", schemaAttribute(c.schema), nullptr);
    EXPECT_EQ(takeCalls(), Calls{call(cubeId, "count", c.sent)}) << c.schema;
  }
}

// The live path is taken only when the engine accepts the value for that object. A cube is
// refused, so the write goes on to the immediate or the deferred update, and `onApplied` still
// runs just once.
TEST_F(WritePathTest, aLiveShaderParameterThatDoesNotApplyFallsThroughToTheUsualUpdate) {
  int applied = 0;
  EXPECT_TRUE(input.setValueAndUpdateLua("string", "value", cube, "1,0,0,1",
                                         schemaAttribute(R"(shaderParamLive="true")"), [&] { ++applied; }));
  EXPECT_EQ(takeCalls(), Calls{call(cubeId, "value", "string:1,0,0,1")}) << "a cube is no shader parameter";
  EXPECT_EQ(applied, 1);
  input.setValueAndUpdateLua("string", "value", cube, "2", schemaAttribute(R"(shaderParamLive="true" updateInterval="50")"),
                             nullptr);
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_EQ(pending.size(), 1u) << "falls through to the deferred update";
  // No interval in this schema, so "3" is sent at once, and the write first drops the waiting "2".
  // Had it stayed, the flush 50 ms later would have put the older value back.
  input.setValueAndUpdateLua("string", "value", cube, "3", schemaAttribute(""), nullptr);
  advance(50);
  flush();
  EXPECT_EQ(takeCalls(), Calls{call(cubeId, "value", "string:3")}) << "a later change sent at once outdates it";
}

// The document takes the value as typed, while the object first gets an empty string and then the
// cache name: "local:wood.png" becomes "local_wood.png". The held loader lets the test look at the
// state between the two.
TEST_F(WritePathTest, anAssetAttributeIsEmptiedAtOnceAndTakesItsCacheNameWhenTheLoadEnds) {
  // The shipped schema marks its asset attributes "hasAssets", as the
  // asset loader reads them.
  for (const char* mark : {R"(hasAssets="true")", R"(assetLoader="true")"}) {
    SCOPED_TRACE(mark);
    auto loader = std::make_shared<HeldNodeAssetLoader>();
    context.assetLoader = loader;
    const pugi::xml_node schema = schemaAttribute(mark);
    int applied = 0;
    EXPECT_TRUE(input.setValueAndUpdateLua("string", "texture", cube, "local:wood.png", schema, [&] { ++applied; }));
    EXPECT_STREQ(cube.attribute("texture").value(), "local:wood.png");
    EXPECT_EQ(takeCalls(), Calls{call(cubeId, "texture", "string:")});
    EXPECT_EQ(applied, 0) << "applied once loaded";
    ASSERT_EQ(loader->held.size(), 1u);
    loader->finish(0);
    EXPECT_EQ(takeCalls(), Calls{call(cubeId, "texture", "string:local_wood.png")});
    EXPECT_EQ(applied, 1);

    // With no loader the asset branch is skipped, so the object is sent the value as written,
    // colon included, and not a cache name.
    context.assetLoader = nullptr;
    input.setValueAndUpdateLua("string", "texture", cube, "local:stone.png", schema, nullptr);
    EXPECT_EQ(takeCalls(), Calls{call(cubeId, "texture", "string:local:stone.png")}) << "without a loader: at once";
  }
}

// Each asset write takes a new ticket for its element and attribute, and a finished load applies
// only if its ticket is still the latest. The second load matches and erases the entry, so the
// first finds none and sends nothing.
TEST_F(WritePathTest, twoAssetChangesWhoseLoadsEndInReverseOrderLeaveTheSecond) {
  auto loader = std::make_shared<HeldNodeAssetLoader>();
  context.assetLoader = loader;
  const pugi::xml_node schema = schemaAttribute(R"(assetLoader="true")");
  input.setValueAndUpdateLua("string", "texture", cube, "local:first.png", schema, nullptr);
  input.setValueAndUpdateLua("string", "texture", cube, "local:second.png", schema, nullptr);
  // Throws away the empty strings sent when each load started, so that what is recorded next comes
  // from the completions alone.
  takeCalls();
  loader->finish(1);
  loader->finish(0);
  EXPECT_EQ(takeCalls(), Calls{call(cubeId, "texture", "string:local_second.png")});

  input.setValueAndUpdateLua("string", "texture", cube, "local:third.png", schema, nullptr);
  input.removeAttributeAndSyncLive(cube, "texture", schema);
  takeCalls();
  // Finished loads keep their slot in `held`, so the indices go on counting: the third write is 2
  // and the fourth is 3.
  loader->finish(2);
  EXPECT_EQ(takeCalls(), Calls{}) << "a removal outdates the load still running";

  input.setValueAndUpdateLua("string", "texture", cube, "local:fourth.png", schema, nullptr);
  // Takes the loader from the context only; the local pointer keeps it and its held completion
  // alive, so the fourth load can still end after the fifth value was sent.
  context.assetLoader = nullptr;
  input.setValueAndUpdateLua("string", "texture", cube, "local:fifth.png", schema, nullptr);
  takeCalls();
  loader->finish(3);
  EXPECT_EQ(takeCalls(), Calls{}) << "so does a change sent at once";
}

// "other" has id 2 when the load starts and id 1 when it ends. The completion resolves its element
// reference then and reads the id anew; an id kept from the start would send the picture to object
// 2.
TEST_F(WritePathTest, anAssetLoadThatEndsAfterTheDocumentWasRenumberedSetsTheSameElement) {
  auto loader = std::make_shared<HeldNodeAssetLoader>();
  context.assetLoader = loader;
  pugi::xml_node other = byName("other");
  input.setValueAndUpdateLua("string", "texture", other, "local:wood.png", schemaAttribute(R"(assetLoader="true")"),
                             nullptr);
  takeCalls();
  // Loaded again, with the GUIDs kept and one element fewer before it.
  std::string text = store->getMainSourceFileString(false, true);
  pugi::xml_document reloaded;
  ASSERT_TRUE(reloaded.load_string(text.c_str()));
  // Removed in a separate copy, so the store sees the change only as a whole new source, the way a
  // reload delivers it.
  reloaded.document_element().remove_child(reloaded.document_element().first_child());
  std::ostringstream written;
  reloaded.save(written);
  ASSERT_TRUE(store->updateSourceFile(written.str()));
  ASSERT_EQ(idOf(byName("other")), 1);
  loader->finish(0);
  EXPECT_EQ(takeCalls(), Calls{call(1, "texture", "string:local_wood.png")});
}

// The order of choice is paramType before type, then a default that is not empty, then the empty
// value of the type. "number" and "boolean" are sent "0", which arrives as 0.0 and false; "int" is
// cleared, which arrives as nil; the rest get an empty string.
TEST_F(WritePathTest, removalSendsTheSchemaDefaultOrTheTypesEmptyValue) {
  const struct {
    const char* schema;
    const char* sent;
  } cases[] = {
      {R"(type="number" default="5")", "number:5.0"},
      {R"(type="string" default="hello")", "string:hello"},
      {R"(type="number")", "number:0.0"},
      {R"(type="boolean")", "boolean:false"},
      {R"(type="int")", "nil:nil"},
      {R"(type="int" paramType="string")", "string:"},
      {R"(type="color")", "string:"},
      {R"(type="string")", "string:"},
  };
  for (const auto& c : cases) {
    // Put back for each case, since the removal before it deleted the attribute. Writing through
    // the store sends the game nothing, so only the removal is recorded.
    store->setAttribute(cube, "value", std::string("7"));
    input.removeAttributeAndSyncLive(cube, "value", schemaAttribute(c.schema));
    EXPECT_FALSE(cube.attribute("value")) << c.schema;
    EXPECT_EQ(takeCalls(), Calls{call(cubeId, "value", c.sent)}) << c.schema;
  }
}

// Two typed characters are two writes, hence "box" twice. "other" has no label at all, and its
// removal is reported all the same.
TEST_F(WritePathTest, everyWriteAndRemovalTellsTheShellWhichElementWasEdited) {
  std::vector<std::string> edited;
  context.elementEditedCallback = [&](pugi::xml_node& command) { edited.push_back(command.attribute("name").value()); };
  typeInto("label", schemaAttribute(R"(type="string")"), "ab");
  pugi::xml_node other = byName("other");
  input.removeAttributeAndSyncLive(other, "label", schemaAttribute(R"(type="string")"));
  EXPECT_EQ(edited, (std::vector<std::string>{"box", "box", "other"}));
}

TEST_F(WritePathTest, aValueClearedWithinItsIntervalNeverReachesTheObject) {
  const pugi::xml_node schema = schemaAttribute(R"(name="label" type="string" default="none" updateInterval="300")");
  // An attribute that is present but empty is shown as it is. Without it the field would show the
  // default "none", and the typed "x" would be added to that text.
  store->setAttribute(cube, "label", std::string());
  typeInto("label", schema, "x");
  EXPECT_STREQ(byName("box").attribute("label").value(), "x");
  EXPECT_EQ(pending.size(), 1u);
  // Deleting the only character leaves the field empty, which counts as a removal and not as
  // writing an empty value.
  pressKey(ImGuiKey_Backspace, field("label", schema));
  EXPECT_FALSE(byName("box").attribute("label")) << "removed";
  EXPECT_EQ(takeCalls(), Calls{call(cubeId, "label", "string:none")}) << "the removal sends the default at once";
  EXPECT_EQ(pending.size(), 0u) << "and drops the older pending value";
  advance(1000);
  flush();
  EXPECT_EQ(takeCalls(), Calls{});
}

// Both updates are stored under the old numbering, the cube as 1 and "other" as 2. After the
// reload id 1 is "other", so sending by the stored number would give it the cube's "removed"; the
// element reference prevents that.
TEST_F(WritePathTest, aDeferredUpdateOfAnElementThatWentIsDroppedAndOneRenumberedReachesItsElement) {
  const pugi::xml_node schema = schemaAttribute(R"(updateInterval="300")");
  pugi::xml_node other = byName("other");
  input.setValueAndUpdateLua("string", "label", other, "moved", schema, nullptr);
  input.setValueAndUpdateLua("string", "label", cube, "removed", schema, nullptr);
  pugi::xml_node parent = root();
  store->removeChild(parent, cube);
  // Taking out a child leaves the remaining ids as they were; the new numbers come with the reload
  // below.
  ASSERT_EQ(idOf(byName("other")), 2);
  // Loaded again: "other" is now element 1.
  ASSERT_TRUE(store->updateSourceFile(store->getMainSourceFileString(false, true)));
  advance(300);
  flush();
  EXPECT_EQ(takeCalls(), Calls{call(1, "label", "string:moved")});
  EXPECT_EQ(pending.size(), 0u);
}

// A value write returns before it touches the document when the context has no engine, so document
// and game cannot drift apart.
TEST_F(WritePathTest, withoutAnEngineNothingIsWrittenAnywhere) {
  AttributeContext empty;
  StringInput detached;
  detached.setContext(&empty);
  EXPECT_FALSE(detached.setValueAndUpdateLua("string", "label", cube, "x", schemaAttribute(""), nullptr));
  EXPECT_FALSE(detached.setLuaValue("string", "label", cube, "x"));
  store->setAttribute(cube, "label", std::string("kept"));
  // Removal looks for the engine only after it has changed the document; what stops it earlier is
  // having no source files. The kept label therefore depends on a renderer without an engine
  // having none.
  detached.removeAttributeAndSyncLive(cube, "label", schemaAttribute(""));
  EXPECT_STREQ(cube.attribute("label").value(), "kept");
  detached.setContext(nullptr);
  detached.storeDeferredUpdate(cube, "label", "x", "string", 300);
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_EQ(pending.size(), 0u);

  // The document is written before the interval is considered, and both the dropping and the
  // storing of pending values accept a missing store, so only the game update is left out.
  context.pendingUpdates = nullptr;
  input.setValueAndUpdateLua("string", "label", cube, "y", schemaAttribute(R"(updateInterval="300")"), nullptr);
  EXPECT_STREQ(cube.attribute("label").value(), "y") << "without a pending store the document still changes";
}

TEST_F(WritePathTest, setLuaValueUpdatesTheGameOnly) {
  EXPECT_TRUE(input.setLuaValue("number", "x", cube, "2.5"));
  EXPECT_EQ(takeCalls(), Calls{call(cubeId, "x", "number:2.5")});
  EXPECT_FALSE(cube.attribute("x"));
}

// The whole document text is compared before and after, which would also reveal a default written
// to some other attribute. An attribute that exists counts as the element's own value even when
// empty; the default stands in only for a missing one.
TEST_F(WritePathTest, aShownValueFallsBackToTheSchemaDefaultAndLeavesTheElementAlone) {
  const std::string before = store->getMainSourceFileString(true, true);
  EXPECT_EQ(input.getAttributeValue(cube, "size", schemaAttribute(R"(default="5")")), "5");
  EXPECT_FALSE(cube.attribute("size")) << "looking is not editing";
  EXPECT_EQ(input.getAttributeValue(cube, "empty", schemaAttribute(R"(default="")")), "");
  EXPECT_FALSE(cube.attribute("empty"));
  store->setAttribute(cube, "size", std::string("7"));
  EXPECT_EQ(input.getAttributeValue(cube, "size", schemaAttribute(R"(default="9")")), "7") << "its own value first";
  store->setAttribute(cube, "blank", std::string());
  EXPECT_EQ(input.getAttributeValue(cube, "blank", schemaAttribute(R"(default="3")")), "") << "even an empty one";
  store->removeAttribute(cube, "size");
  store->removeAttribute(cube, "blank");
  EXPECT_EQ(store->getMainSourceFileString(true, true), before);

  // A field showing a default, drawn and clicked into without typing,
  // writes nothing either; typing writes only its own attribute.
  const pugi::xml_node schema = schemaAttribute(R"(name="label" default="hello")");
  const auto body = field("label", schema);
  frame(body);
  EXPECT_EQ(store->getMainSourceFileString(true, true), before);
  // The click lands to the right of the short text, which puts the cursor at its end. A text field
  // does not select its content on a click as a number field does, so "!" gives "hello!" and does
  // not replace the default.
  clickAt(centreOf("##label"), body);
  frame(body);
  EXPECT_EQ(store->getMainSourceFileString(true, true), before) << "a click into the field";
  typeText("!", body);
  EXPECT_STREQ(byName("box").attribute("label").value(), "hello!");
  EXPECT_EQ(std::distance(byName("box").attributes_begin(), byName("box").attributes_end()), 4)
      << "name, id, guidId and the typed one: " << store->getMainSourceFileString(true, true);
}

// Empty parts at the front and in the middle are kept, but a bar at the very end adds none: "|a"
// gives two parts and "a|" one. Spaces stay, and an empty text gives no parts at all.
TEST_F(WritePathTest, valueListsSplitAtEveryBar) {
  const struct {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a||b", {"a", "", "b"}}, {"a|", {"a"}},          {"|a", {"", "a"}},
      {"", {}},                 {" a | b", {" a ", " b"}}, {"a|b|c", {"a", "b", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AttributeRendererBase::splitValues(c.text), c.tokens) << c.text;
  // Only ASCII letters are lowered; the bytes of "Ä" pass through unchanged.
  EXPECT_EQ(AttributeRendererBase::toLowerCase("MiXed Ä"), "mixed Ä");
}

// A ratio of 2 turns 10 into 20, while 0.5 leaves it at 10 instead of halving it.
TEST_F(WritePathTest, pixelSizesScaleOnlyAboveRatioOne) {
  // The overlay manager singleton exists only while an overlay system does, and the headless
  // engine makes none, so the test holds its own.
  Ogre::OverlaySystem overlays;
  for (const auto& [ratio, expected] : {std::pair{2.0f, 20.0f}, std::pair{1.0f, 10.0f}, std::pair{0.5f, 10.0f}}) {
    Ogre::OverlayManager::getSingleton().setPixelRatio(ratio);
    EXPECT_EQ(input.scaledSize(10), expected) << ratio;
  }
}
