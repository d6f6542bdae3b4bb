// The key picker (search, choice, "Clear", "Cancel") and the plugin file
// picker (its default, the shell's selection arriving later), as the
// panel's registry builds them.
#include "editor/attributes/KeyPicker.h"
#include "editor/attributes/PickerPopupTestFixture.h"
#include "editor/attributes/PluginFilePicker.h"
#include "engine/input/ZrvKeyboard.h"

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Calls = std::vector<std::string>;

class KeyPickerTest : public PickerPopupTest {
 protected:
  // The schema piece has no default, so an element without the attribute reads as an empty key.
  std::function<void()> keyRow(const std::string& element) { return row(element, "key", "type=\"string\""); }
  // The child id must stay the one KeyPicker::render gives its list, or no names are found.
  Names keys() { return listed("##KeyList"); }
};

}  // namespace

TEST_F(KeyPickerTest, anEmptySearchListsAllKeysAndShiftOnlyShift) {
  // Tall enough for the popup to show all 65 keys.
  imgui.reset();
  // The old scope is reset beforehand because the assignment alone would build the new one while
  // the old one still lives.
  imgui = std::make_unique<ImGuiContextScope>(ImVec2(1000, 2400));
  load(R"(<KeyDown name="press" key="Up"/>)");
  const auto body = keyRow("press");
  open(body);
  Names all = ZrvKeyboard::getAvailableKeyNames();
  ASSERT_EQ(all.size(), 65u);
  // The listing puts the current entry in brackets, and "Up" is third in the engine's order.
  all[2] = "[Up]";
  EXPECT_EQ(keys(), all);
  search("shift", body);
  EXPECT_EQ(keys(), Names{"Shift"});
}

// The second row is opened without typing anything, so an equal list there shows that render
// leaves the search text alone when it opens.
TEST_F(KeyPickerTest, aSearchMatchesAnyPartInAnyCaseInTheKeysOrderAndCarriesOverToAnotherKey) {
  load(R"(<KeyDown name="press"/><KeyUp name="release"/>)");
  const auto first = keyRow("press");
  open(first);
  search("a", first);
  // The order is the engine's, not the alphabet's: "Space" comes before "Alt". "CapsLock" and
  // "PageUp" match by a lowercase "a" inside the name, "A" and "Alt" by a capital one.
  const Names withA{"Space", "Tab", "Alt", "A", "CapsLock", "PageUp", "PageDown", "Pause"};
  EXPECT_EQ(keys(), withA);
  press("Tab", first);
  EXPECT_FALSE(isOpen("key"));
  const auto second = keyRow("release");
  open(second);
  EXPECT_EQ(keys(), withA);
}

TEST_F(KeyPickerTest, choosingSpaceWritesItSendsItAsTextAndCloses) {
  load(R"(<KeyDown name="press" key="A"/>)");
  const int id = idOf(named("press"));
  const auto body = keyRow("press");
  open(body);
  // Drops the calls made so far, so that the comparison below sees only what the choice sends.
  takeCalls();
  press("Space", body);
  EXPECT_STREQ(named("press").attribute("key").value(), "Space");
  EXPECT_EQ(takeCalls(), Calls{call(id, "key", "string:Space")});
  EXPECT_FALSE(isOpen("key"));
  // A closed popup lists nothing, which confirms the close by what is drawn as well as by the open
  // flag.
  EXPECT_EQ(keys(), Names{});
}

// Three values tell the outcomes apart: "A" would mean the value of the first opening was kept
// past Escape, "C" that Cancel wrote nothing, and "B" is what the document held when the popup was
// opened the second time.
TEST_F(KeyPickerTest, cancelRestoresTheValueOfTheSecondOpeningAfterEscapeAndAChangeElsewhere) {
  load(R"(<KeyDown name="press" key="A"/>)");
  const int id = idOf(named("press"));
  const auto body = keyRow("press");
  open(body);
  escape(body);
  EXPECT_FALSE(isOpen("key"));
  pugi::xml_node element = named("press");
  store->setAttribute(element, "key", "B");
  open(body);
  element = named("press");
  store->setAttribute(element, "key", "C");
  takeCalls();
  press("Cancel", body);
  EXPECT_STREQ(named("press").attribute("key").value(), "B");
  EXPECT_EQ(takeCalls(), Calls{call(id, "key", "string:B")});
  EXPECT_FALSE(isOpen("key"));
}

// With nothing stored at opening, Cancel takes the removal branch of render: "Q" goes from the
// document, and the running object is sent an empty text instead of keeping "Q".
TEST_F(KeyPickerTest, cancelOnAKeyEmptyAtOpeningRemovesItAndTheRunningObjectGetsEmpty) {
  load(R"(<KeyDown name="press"/>)");
  const int id = idOf(named("press"));
  const auto body = keyRow("press");
  open(body);
  pugi::xml_node element = named("press");
  store->setAttribute(element, "key", "Q");
  takeCalls();
  press("Cancel", body);
  EXPECT_FALSE(named("press").attribute("key"));
  EXPECT_EQ(takeCalls(), Calls{call(id, "key", "string:")});
}

// Ends in the same state as a Cancel on an empty key, but starts from a key that was set before
// the popup opened.
TEST_F(KeyPickerTest, clearRemovesTheKeySendsEmptyAndCloses) {
  load(R"(<KeyDown name="press" key="Esc"/>)");
  const int id = idOf(named("press"));
  const auto body = keyRow("press");
  open(body);
  takeCalls();
  press("Clear", body);
  EXPECT_FALSE(named("press").attribute("key"));
  EXPECT_EQ(takeCalls(), Calls{call(id, "key", "string:")});
  EXPECT_FALSE(isOpen("key"));
}

namespace {

// Plays the shell's part: it notes what the picker asks for and holds the answer back until the
// test gives it.
class PluginFilePickerTest : public PickerPopupTest {
 protected:
  void SetUp() override {
    // The base goes first, since the callbacks below are set on the panel it provides.
    PickerPopupTest::SetUp();
    panel->setSelectResourceNameCallback([this](const std::string& kind, std::function<void(const std::string&)> done) {
      kinds.push_back(kind);
      // The callback is kept and not run, so a test can change the document between the request
      // and the answer.
      selection = std::move(done);
    });
    // Notes the element's attribute as it stands when the update is asked for. "pack weather
    // written weather" can therefore only come about if the write was done before this call.
    panel->setUpdatePluginFromServerCallback([this](pugi::xml_node& element, const std::string& file) {
      updates.push_back(std::string(element.attribute("name").value()) + " " + file + " written " +
                        element.attribute("plugin").value());
    });
  }
  std::function<void()> pluginRow(const std::string& element) {
    return row(element, "plugin", R"(type="pluginFilePicker" default="physics")");
  }

  std::vector<std::string> kinds;
  std::function<void(const std::string&)> selection;
  std::vector<std::string> updates;
};

}  // namespace

// Covers both drawing the row and clicking into its field: the default "physics" is shown, yet
// neither step may write it to the element.
TEST_F(PluginFilePickerTest, theSchemaDefaultIsShownAndTheElementLeftAlone) {
  load(R"(<Plugin name="pack"/>)");
  const auto body = pluginRow("pack");
  frame(body);
  EXPECT_FALSE(named("pack").attribute("plugin")) << "looking is not editing";
  clickAt(lowestField(), body);
  EXPECT_EQ(activeFieldText(), "physics");
  EXPECT_FALSE(named("pack").attribute("plugin"));
}

TEST_F(PluginFilePickerTest, aSelectionIsWrittenThenTheShellUpdatesThePluginEvenAfterTheDocumentWasReadAgain) {
  load(R"(<Cube name="box"/><Plugin name="pack" plugin="old"/>)");
  const auto body = pluginRow("pack");
  press("...", body);
  EXPECT_EQ(kinds, std::vector<std::string>{"plugin"});
  ASSERT_TRUE(selection);
  // The document read again (as undo or the Source tab do): ids and
  // handles change, GUIDs stay.
  const std::string guid = named("pack").attribute("guidId").value();
  // Reads the document's own text back in, so the content is the same but a handle kept from the
  // time of the request no longer serves. The answer has to find its element anew.
  ASSERT_TRUE(store->updateSourceFile(store->getMainSourceFileString(false, true)));
  ASSERT_EQ(named("pack").attribute("guidId").value(), guid);
  takeCalls();
  selection("");
  EXPECT_STREQ(named("pack").attribute("plugin").value(), "old") << "an empty selection changes nothing";
  EXPECT_TRUE(updates.empty());
  selection("weather");
  EXPECT_STREQ(named("pack").attribute("plugin").value(), "weather");
  // The id is asked for only now, because the one from before the second reading is out of date.
  EXPECT_EQ(takeCalls(), Calls{call(idOf(named("pack")), "plugin", "string:weather")});
  EXPECT_EQ(updates, std::vector<std::string>{"pack weather written weather"});
}

// The answer outlives the element it was meant for. It must then do nothing at all: no element
// comes back, no call reaches the running object and no plugin update is asked for.
TEST_F(PluginFilePickerTest, aSelectionArrivingAfterTheCommandWasDeletedIsDropped) {
  load(R"(<Cube name="box"/><Plugin name="pack" plugin="old"/>)");
  const auto body = pluginRow("pack");
  press("...", body);
  ASSERT_TRUE(selection);
  pugi::xml_node top = root();
  pugi::xml_node gone = named("pack");
  store->removeChild(top, gone);
  // Clears away whatever the deletion itself sent, so the empty list below speaks for the late
  // selection alone.
  takeCalls();
  selection("weather");
  EXPECT_FALSE(named("pack"));
  EXPECT_EQ(takeCalls(), Calls{});
  EXPECT_TRUE(updates.empty());
}
