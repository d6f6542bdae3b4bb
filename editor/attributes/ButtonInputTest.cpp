// The attribute buttons pressed as a user presses them: the camera button
// writes the camera's place into the command and the running object, the
// plugin and shader buttons hand their command to the shell.
#include "editor/attributes/AttributeTestFixture.h"
#include "editor/attributes/ButtonInput.h"
#include "engine/document/StillClockHistory.h"
#include "engine/script/ZrvEulerHelper.h"

#include <OgreQuaternion.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Presses go through press() with a body from row(). Their effects are read back from the document
// with attributes() or text(), from the recorded calls with takeCalls(), or from callbacks a test
// sets on the context.
class ButtonInputTest : public AttributeRendererTest {
 protected:
  void SetUp() override {
    AttributeRendererTest::SetUp();
    setupScene();
    // The button gets the context's address, so a callback that a test sets on it later is there
    // at the next press.
    button.setContext(&context);
  }
  // The row of the button attribute `name` of the first element, drawn as
  // the panel draws it.
  std::function<void()> row(const std::string& name, const std::string& schemaText) {
    const pugi::xml_node schema = schemaAttribute("name=\"" + name + "\" type=\"button\" " + schemaText);
    // The element is looked up on every draw, because one press draws the body over several frames
    // and may change the document in between. An empty document draws nothing.
    return [this, name, schema] {
      pugi::xml_node element = root().first_child();
      if (element) button.render(name, element.attribute(name.c_str()), element, schema);
    };
  }
  // Presses the button shown with `caption`.
  void press(const std::string& caption, const std::function<void()>& body) {
    // The first frame only lets the tracker record where the button is; the click needs that
    // position and draws the body again. A caption that is not found or not visible fails here,
    // before any click.
    frame(body);
    const auto target = tracker.findTarget(caption, 0, false, false);
    ASSERT_TRUE(target.found && target.visible) << caption;
    clickAt(target.center, body);
  }
  // Takes the angles as pitch, yaw, roll, the order in which decomposeYXZ gives them back.
  void placeCamera(const Ogre::Vector3& position, float pitch, float yaw, float roll) {
    engine->getCamNode()->setPosition(position);
    engine->getCamNode()->setOrientation(ZrvEulerHelper::quaternionFromEulersYXZ(pitch, yaw, roll));
  }
  // The attributes of the first element as "name=value" in document order.
  std::vector<std::string> attributes() {
    std::vector<std::string> found;
    for (const pugi::xml_attribute attribute : root().first_child().attributes()) {
      const std::string name = attribute.name();
      // The identifiers are left out, so a test can list just the attributes it wrote or expects
      // to be written.
      if (name != "id" && name != "guidId") found.push_back(name + "=" + attribute.value());
    }
    return found;
  }
  std::string text() { return store->getMainSourceFileString(false, false); }

  ButtonInput button;
};

}  // namespace

TEST_F(ButtonInputTest, theCameraButtonWritesPlaceAndTurnInTheFormTheCommandAlreadyHas) {
  // An element with at least one of rotationX, rotationY and rotationZ ends with all three, even
  // beside a full pitch, yaw and roll. The rows with pitch alone or no rotation at all end with
  // pitch, yaw and roll.
  const struct {
    const char* element;
    std::vector<std::string> rotation;  // the names written, in order
  } cases[] = {
      {R"(<Camera name="cam" rotationZ="4"/>)", {"rotationX", "rotationY", "rotationZ"}},
      {R"(<Camera name="cam" pitch="1" yaw="2" roll="3" rotationY="5"/>)", {"rotationX", "rotationY", "rotationZ"}},
      {R"(<Camera name="cam" pitch="1"/>)", {"pitch", "yaw", "roll"}},
      {R"(<Camera name="cam" rotationX="1" rotationZ="2" yaw="7"/>)", {"rotationX", "rotationY", "rotationZ"}},
      {R"(<Camera name="cam"/>)", {"pitch", "yaw", "roll"}},
  };
  engine->setEnableZAxisFlip(0);
  // Every number differs and one is negative, so a swapped axis or a lost sign shows.
  placeCamera(Ogre::Vector3(1.5f, -2, 3), 20, 30, 10);
  float pitch = 0;
  float yaw = 0;
  float roll = 0;
  // The expected texts have six decimals, so they are built from the angles read back from the
  // node, not from 20, 30 and 10, which the round trip may miss by a tiny amount.
  ZrvEulerHelper::decomposeYXZ(engine->getCamNode()->getOrientation(), pitch, yaw, roll);
  ASSERT_NEAR(pitch, 20, 1e-3);
  ASSERT_NEAR(yaw, 30, 1e-3);
  ASSERT_NEAR(roll, 10, 1e-3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    // row() and attributes() look at the first element, so the previous case's element has to go.
    store->clear();
    load(c.element);
    const int id = idOf(root().first_child());
    // Drops what was recorded before the press, so that the six calls counted below are the
    // press's own.
    takeCalls();
    press("Use current position", row("useCurrentPossition", R"(en_caption="Use current position")"));

    // Pitch and yaw are written negated and roll as it is: about -20, -30 and 10 here.
    // std::to_string gives the six decimals, as in 1.500000.
    const std::vector<std::string> expected = {"name=cam",
                                               "x=1.500000",
                                               "y=-2.000000",
                                               "z=3.000000",
                                               c.rotation[0] + "=" + std::to_string(-pitch),
                                               c.rotation[1] + "=" + std::to_string(-yaw),
                                               c.rotation[2] + "=" + std::to_string(roll)};
    // Sorted because the order in the element depends on the case: the first one has rotationZ
    // before there is an x.
    std::vector<std::string> sorted = attributes();
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sorted, sortedExpected) << "the other form of rotation is gone";
    // Three calls for the position, then three for the rotation, also for the second element,
    // which loses pitch, yaw and roll as well.
    const std::vector<std::string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 6u) << "removals are not sent";
    EXPECT_EQ(calls[0], call(id, "x", "number:1.5"));
    EXPECT_EQ(calls[1], call(id, "y", "number:-2.0"));
    EXPECT_EQ(calls[2], call(id, "z", "number:3.0"));
    // Only the start of each rotation call is compared, up to "number:"; the angles themselves
    // were checked in the document above.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(calls[3 + i].rfind(std::to_string(id) + " " + c.rotation[i] + " number:", 0), 0u) << calls[3 + i];
    }
  }
}

TEST_F(ButtonInputTest, withTheZFlipTheCameraZIsMirroredAndOneUndoRestoresEveryAttribute) {
  load(R"(<Camera name="cam" x="9" z="8" pitch="1" yaw="2" roll="3"/>)");
  // Created after the load, so the text kept in `before` is the state the undos have to come back
  // to.
  const StillClockHistory history(store);
  const std::string before = text();
  engine->setEnableZAxisFlip(1);
  placeCamera(Ogre::Vector3(0, 0, 5), 0, 0, 0);
  // Without an en_caption the button shows the attribute's name, so that is what press() looks
  // for.
  press("useCurrentPossition", row("useCurrentPossition", ""));
  pugi::xml_node camera = root().first_child();
  EXPECT_STREQ(camera.attribute("z").value(), "-5.000000");
  EXPECT_STREQ(camera.attribute("x").value(), "0.000000");
  // An edit right after, within the settle time, is a step of its own.
  store->setAttribute(camera, "name", "moved");
  // Closes the rename's step, leaving two steps to undo: the rename, then the press.
  store->flushHistory();

  ASSERT_TRUE(store->undo());
  // The first undo takes back the rename alone, so z still holds what the press wrote.
  EXPECT_STREQ(root().first_child().attribute("z").value(), "-5.000000");
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), before) << "all six writes are one step";
}

TEST_F(ButtonInputTest, thePluginButtonHandsOverItsFileNameOnlyWhenThereIsOne) {
  std::vector<std::string> updates;
  context.updatePluginFromServerCallback = [&](pugi::xml_node& command, const std::string& fileName) {
    updates.push_back(std::string(command.name()) + ":" + fileName);
  };
  // The button is drawn and pressed for all three elements; a missing and an empty fileName both
  // leave the callback uncalled.
  for (const char* element : {R"(<Plugin name="p"/>)", R"(<Plugin name="p" fileName=""/>)",
                              R"(<Plugin name="p" fileName="tools.xml"/>)"}) {
    store->clear();
    load(element);
    press("Update plugin", row("updatePluginButton", R"(en_caption="Update plugin")"));
  }
  EXPECT_EQ(updates, std::vector<std::string>{"Plugin:tools.xml"});
}

TEST_F(ButtonInputTest, theShaderButtonOpensTheSaveDialogForItsCommand) {
  load(R"(<Shader name="glow"/>)");
  std::vector<std::string> saved;
  context.saveShaderDialogCallback = [&](pugi::xml_node& shader) { saved.push_back(shader.attribute("name").value()); };
  press("Save as shader", row("saveAsShaderButton", R"(en_caption="Save as shader")"));
  EXPECT_EQ(saved, std::vector<std::string>{"glow"});
}

TEST_F(ButtonInputTest, withoutTheShellsCallbacksOrAnEngineAPressDoesNothing) {
  // The element has a fileName, so the plugin button is stopped by the missing callback and not by
  // a missing name.
  load(R"(<Camera name="cam" fileName="tools.xml"/>)");
  const std::string before = text();
  AttributeContext bare;
  button.setContext(&bare);
  for (const char* name : {"useCurrentPossition", "updatePluginButton", "saveAsShaderButton"}) {
    press(name, row(name, ""));
  }
  // Having no context at all is a separate case from a context with nothing in it. This also lets
  // go of `bare` before it goes out of scope.
  button.setContext(nullptr);
  press("useCurrentPossition", row("useCurrentPossition", ""));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(takeCalls(), std::vector<std::string>{});
}

TEST_F(ButtonInputTest, aButtonOfAnotherNameDrawsNothing) {
  load(R"(<Camera name="cam"/>)");
  ImVec2 before;
  ImVec2 after;
  const auto body = row("launchRocket", R"(en_caption="Launch")");
  // Drawing an item would move ImGui's cursor, so equal positions before and after show that not
  // even an empty row was left.
  frame([&] {
    before = ImGui::GetCursorScreenPos();
    body();
    after = ImGui::GetCursorScreenPos();
  });
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
  EXPECT_FALSE(tracker.findTarget("Launch", 0, false, false).found);
  EXPECT_FALSE(tracker.findTarget("launchRocket", 0, false, false).found);
}
