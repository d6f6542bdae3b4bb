/*
 * Runs the engine's editing calls on small XML documents and checks what they leave behind in Lua,
 * in the scene and in the log. Most tests load a document, find elements by their name attribute
 * and tie them to scene objects or Lua tables through the numeric id attribute, the key shared by
 * all three sides. The later tests leave the document aside and cover selection, forwarded
 * launches, material files and the server log. Singletons, static settings and environment
 * variables outlive a test, so tests that touch them put them back or clear them before they end.
 */
#include "engine/core/SchemaEngineFixture.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/TestLight.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/scene/TestSceneObject.h"
#include "testing/StubHttpServer.h"
#include "utils/account/ApiConfig.h"
#include "utils/desktop/UserRuntimeFolder.h"
#include "utils/desktop/ZrvSingleInstance.h"
#include "utils/net/MyHttpClient.h"

#include "engine/app/ZrvEvent.h"

#include <OgreEntity.h>
#include <gmock/gmock.h>
#include <OgreMaterialManager.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The shipped schema: its categories and removal refreshes decide.
class EditingTest : public SchemaEngineTest {
 protected:
  // Returns the root element. The handle points into the store's document and does not own it, so
  // it is of use only while that document stays loaded. Tests read id attributes that their XML
  // does not write; the ids are filled in on the way through the store.
  pugi::xml_node load(const std::string& xml) {
    EXPECT_TRUE(store->addSourceFile(xml));
    return store->getMainSourceFile()->document_element();
  }
  // Searches depth first from the top of the document, so the first of several equal names wins.
  // An element without a name attribute compares as an empty string, and no match gives an empty
  // node.
  pugi::xml_node byName(const std::string& name) {
    return store->getMainSourceFile()->find_node(
        [&](const pugi::xml_node& node) { return name == node.attribute("name").value(); });
  }
  // Gives an element its counterpart in the scene. Callers may drop the returned pointer, as the
  // fixture keeps one of its own.
  std::shared_ptr<TestSceneObject> liveObject(const pugi::xml_node& element) {
    auto object = std::make_shared<TestSceneObject>(element.attribute("name").value());
    object->init();
    // This id is the only link between the object and its element; getObjByXmlId and the subtree
    // calls depend on it.
    object->setXmlId(element.attribute("id").as_int());
    objects.push_back(object);
    return object;
  }
  // Keeps the objects alive until the fixture is destroyed, which happens after TearDown but
  // before the base fixture's own members go.
  std::vector<std::shared_ptr<TestSceneObject>> objects;
};

// Waits until the instance listener of `key` has queued every launch
// forwarded so far. It serves one connection at a time in arrival order and
// closes each once its message is queued, so the close of a connection made
// now comes after all of theirs; that connection's own empty message is
// queued too. False when the listener did not close it within `limit`.
bool awaitForwardedLaunches(const std::string& key, std::chrono::milliseconds limit) {
  // The folder and the file name must match those the listener uses. If either differs, the
  // connect below fails and the function returns false without waiting.
  const auto folder = UserRuntimeFolder::path();
  if (!folder) return false;
  const std::string path = (*folder / ("Zorvane3D_SI_" + ZrvSingleInstance::instanceId(key) + ".sock")).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf keeps the path within sun_path and ends it with a zero byte. A longer path would be
  // cut short and the connect would not reach the listener.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool closed = false;
  // Nothing is sent on this connection. Shutting down the writing side lets the listener read the
  // end of the stream at once, which it takes as an empty message.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    ::shutdown(fd, SHUT_WR);
    using Clock = std::chrono::steady_clock;
    // A steady clock, so a change of the system time neither shortens nor stretches the wait.
    const auto deadline = Clock::now() + limit;
    for (auto now = Clock::now(); !closed && now < deadline; now = Clock::now()) {
      pollfd peer{fd, POLLIN, 0};
      // The cast rounds down, so the poll adds one millisecond. With 0.4 ms left the cast gives 0,
      // and without the extra one the loop would spin on polls that return at once.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      char ignored;
      // A result of 0 from recv means the listener closed the connection, and an error counts as
      // closed too. A received byte is dropped and the wait goes on, as it does when poll times
      // out or is interrupted.
      if (::poll(&peer, 1, static_cast<int>(left.count()) + 1) > 0) closed = ::recv(fd, &ignored, 1, 0) <= 0;
    }
  }
  ::close(fd);
  return closed;
}

}  // namespace

// The answer depends on both arguments: the tag name says what kind of element it is, the node
// says where it stands. The same node therefore gives true for Cube and false for Set.
TEST_F(EditingTest, onlyModelsOutsideConditionsAnimationsAndActionsRunPartially) {
  load(R"(<Quillmoor3D><Level name="one"><Group name="g"><Cube name="inGroup"/></Group>
          <If name="test"><Group name="deep"><Cube name="inCondition"/></Group></If>
          <Animate name="move"><Cube name="inAnimation"/></Animate></Level></Quillmoor3D>)");
  // A Level and a Group above the element do not stand in the way, while an If or an Animate does,
  // even with a Group in between as for inCondition.
  EXPECT_TRUE(engine->shouldRunPartialSource("Cube", byName("inGroup")));
  EXPECT_FALSE(engine->shouldRunPartialSource("Cube", byName("inCondition")));
  EXPECT_FALSE(engine->shouldRunPartialSource("Cube", byName("inAnimation")));
  EXPECT_FALSE(engine->shouldRunPartialSource("Set", byName("inGroup"))) << "statements never run partially";
  EXPECT_TRUE(engine->shouldRunPartialSource("PointLight", byName("inGroup")));
}

TEST_F(EditingTest, partialRunBindsSelfToTheEnclosingObject) {
  const pugi::xml_node root = load(R"(<Quillmoor3D><Group name="owner"><Comment text="note"/></Group></Quillmoor3D>)");
  pugi::xml_node owner = byName("owner");
  pugi::xml_node comment = owner.child("Comment");
  // Builds the Lua objects table by hand, so that the owner's id leads to a table with a known
  // name when self is looked up.
  run("objects = {[" + std::to_string(owner.attribute("id").as_int()) + "] = {name = 'owner'}}");
  ASSERT_GT(owner.attribute("id").as_int(), 0);
  EXPECT_TRUE(engine->runPartialSource(comment, owner));
  EXPECT_EQ(eval("self.name"), "owner");
  // The run before left self bound to the owner, so the nil expected here shows that self is set
  // anew and does not linger from an earlier run.
  EXPECT_TRUE(engine->runPartialSource(comment, root));
  EXPECT_EQ(eval("self"), "nil") << "the root has id 0";
  EXPECT_TRUE(engine->runPartialSource(comment, pugi::xml_node()));
  EXPECT_EQ(eval("self"), "nil");
}

TEST_F(EditingTest, anElementInsideGameLogicDoesNotRunAloneAsTheLoadNeverRunsItInPlace) {
  load(R"(<Quillmoor3D><Level name="one"><Loop><Increment name="inLoop" var="score" value="1"/></Loop>
          <IfKey key="a"><Set name="inCondition" var="score" value="5"/></IfKey>
          <Group name="g"><Set name="inGroup" var="seen" value="1"/></Group></Level></Quillmoor3D>)");
  // Loaded as the editor shows it, so the program around a partial run is there.
  engine->updateScript(false, nullptr, false);
  frame();
  ASSERT_TRUE(framesUntilLoaded());
  // Both variables are reset after the load, so whatever the load did to them does not count. A 1
  // in seen can then only come from the partial run below.
  run("score = 0 seen = 0");
  for (const char* name : {"inLoop", "inCondition"}) {
    pugi::xml_node element = byName(name);
    EXPECT_FALSE(engine->runPartialSource(element, element.parent())) << name;
  }
  // The refusal must also leave no trace: had either element run, score would be 1 from the
  // increment or 5 from the assignment.
  EXPECT_EQ(eval("score"), "0");
  pugi::xml_node element = byName("inGroup");
  EXPECT_TRUE(engine->runPartialSource(element, element.parent())) << "outside logic it runs where it stands";
  EXPECT_EQ(eval("seen"), "1");
}

TEST_F(EditingTest, failedPartialRunIsLoggedAndReported) {
  load(R"(<Quillmoor3D><Cube name="box"/></Quillmoor3D>)");
  pugi::xml_node cube = byName("box");
  // Without this global the script made for the Cube fails when it runs. The call has to turn that
  // into a false result and one log line instead of letting the error out.
  run("ZrvCube = nil");
  EXPECT_FALSE(engine->runPartialSource(cube, pugi::xml_node()));
  EXPECT_EQ(logCount("Error: Failed to run partial source script"), 1);
}

TEST_F(EditingTest, subtreeIsRemovableInPlaceOnlyWhenEveryElementHasALiveCounterpart) {
  load(R"(<Quillmoor3D><Group name="g"><Cube name="a"/><Cube name="b"/></Group>
          <PointLight name="lamp"/><Shader name="s"><ShaderParam name="p"/></Shader>
          <Group name="withLabel"><Label name="l"/></Group><Group name="withStatement"><Set name="v"/></Group>
          </Quillmoor3D>)");
  // The groups withLabel and withStatement get objects too, so their refusal below comes from the
  // child inside them. The lamp and the shader get none and are still accepted.
  for (const char* name : {"g", "a", "b", "withLabel", "withStatement"}) liveObject(byName(name));
  EXPECT_TRUE(engine->canRemoveSubtreeInPlace(byName("g")));
  EXPECT_TRUE(engine->canRemoveSubtreeInPlace(byName("lamp")));
  EXPECT_TRUE(engine->canRemoveSubtreeInPlace(byName("s")));
  EXPECT_TRUE(engine->canRemoveSubtreeInPlace(byName("p"))) << "a statement inside a shader";
  EXPECT_FALSE(engine->canRemoveSubtreeInPlace(byName("withLabel"))) << "2D objects need a reload";
  EXPECT_FALSE(engine->canRemoveSubtreeInPlace(byName("withStatement")));
  EXPECT_FALSE(engine->canRemoveSubtreeInPlace(byName("lamp").parent())) << "elements without objects";
}

TEST_F(EditingTest, destroyObjectSubtreeClearsChildrenBeforeParentsAndDropsTheirLuaObjects) {
  load(R"(<Quillmoor3D><Group name="g"><Cube name="a"/></Group><Cube name="other"/></Quillmoor3D>)");
  auto group = liveObject(byName("g"));
  auto member = liveObject(byName("a"));
  auto other = liveObject(byName("other"));
  // Filled by the onClear callbacks, so it records the order in which the engine clears the
  // objects.
  std::vector<std::string> order;
  group->onClear = [&] { order.push_back("group"); };
  member->onClear = [&] { order.push_back("member"); };
  const int groupId = group->getXmlId();
  const int memberId = member->getXmlId();
  const int otherId = other->getXmlId();
  // With ids 1, 2 and 3, for example, this runs as objects = {[1] = {}, [2] = {}, [3] = {}}. The
  // tables stay empty because the test only asks whether an entry is still there.
  run("objects = {[" + std::to_string(groupId) + "] = {}, [" + std::to_string(memberId) + "] = {}, [" +
      std::to_string(otherId) + "] = {}}");
  engine->destroyObjectSubtree(byName("g"));
  EXPECT_EQ(order, (std::vector<std::string>{"member", "group"}));
  // The test still holds the group, so a null here means that the engine has let go of the id, not
  // merely that the object has died.
  EXPECT_EQ(engine->getObjByXmlId(groupId), nullptr);
  EXPECT_EQ(engine->getObjByXmlId(otherId), other.get());
  EXPECT_EQ(eval("objects[" + std::to_string(memberId) + "]"), "nil");
  EXPECT_NE(eval("objects[" + std::to_string(otherId) + "]"), "nil");
}

TEST_F(EditingTest, destroyingASubtreeClearsItsLightsByName) {
  load(R"(<Quillmoor3D><Group name="g"><PointLight name="Lamp"/></Group><PointLight name="Sun"/></Quillmoor3D>)");
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  auto lamp = std::make_shared<TestLight>();
  lamp->setName("Lamp");
  // Set so that the later check can tell whether the flag kept under the light's name goes away
  // together with the light.
  lamp->setEffectAllMaterials(1);
  lamp->addToScene(nullptr);
  auto sun = std::make_shared<TestLight>();
  sun->setName("Sun");
  sun->addToScene(nullptr);
  play();
  lights->updateLightingState();
  // The starting point for the last ambient check: with lights showing in play, the ambient light
  // is black.
  ASSERT_EQ(engine->getSceneManager()->getAmbientLight(), Ogre::ColourValue::Black);
  // With Sun hidden, Lamp is the last light that shows. Removing it must bring the ambient light
  // back to white, and the test makes no further updateLightingState call to help.
  sun->setVisible(0);
  engine->destroyObjectSubtree(byName("g"));
  EXPECT_EQ(lights->getLightObjectByName("Lamp"), nullptr);
  // The local pointer keeps the light object itself alive, so it can still be asked whether its
  // Ogre light is gone.
  EXPECT_EQ(lamp->getOgreLight(), nullptr);
  EXPECT_FALSE(lights->getLightEffectAllMaterials("Lamp"));
  EXPECT_EQ(lights->getLightObjectByName("Sun"), sun.get());
  EXPECT_EQ(engine->getSceneManager()->getAmbientLight(), Ogre::ColourValue::White) << "no light shows any more";
  // The manager outlives this test, so it is cleared while the local lights still exist.
  lights->clear();
}

namespace {

// Replaces the Lua side of the bridge with a recorder under id 5. The proxy table itself stays
// empty, because values go to the separate table stored; Lua calls __newindex only for absent
// keys, so a second write to the same key is recorded as well. Ids other than 5 have no entry.
class AttributeBridgeTest : public EditingTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, as the script below needs the engine's Lua state.
    EditingTest::SetUp();
    // A proxy: every write reaches __newindex, also over an existing value.
    run("received = {} stored = {} objects = {[5] = setmetatable({}, {__index = stored, __newindex = function(t, k, v)"
        "  received[#received + 1] = {key = k, value = v, kind = type(v)}; stored[k] = v end})}"
        "function setAttribute(tbl, key, value) tbl[key] = value end "
        "function getAttribute(tbl, key) return tbl[key] end");
  }
  // Floats print with a fraction ("0.0"), integers without.
  std::string last() { return eval("received[#received].kind .. ':' .. tostring(received[#received].value)"); }
};

}  // namespace

TEST_F(AttributeBridgeTest, valuesAreConvertedByTheirSchemaType) {
  struct Case {
    const char* text;
    const char* type;
    const char* expected;
  };
  // Only the exact texts true and 1 give a true boolean; TRUE and yes give false. Text that is no
  // number becomes zero of the requested kind, 0.0 for number and 0 for int, and a color passes
  // through as a string.
  const Case cases[] = {
      {"TRUE", "boolean", "boolean:false"}, {"yes", "boolean", "boolean:false"}, {"1", "boolean", "boolean:true"},
      {"true", "boolean", "boolean:true"},  {"2.5", "number", "number:2.5"},     {"abc", "number", "number:0.0"},
      {"7", "int", "number:7"},             {"x", "int", "number:0"},           {"#ff0000", "color", "string:#ff0000"},
  };
  for (const Case& item : cases) {
    // Cases of one type share a key, so the four boolean cases all write aboolean. Each still
    // leaves its own record, and last reads the newest.
    EXPECT_TRUE(engine->updateLuaAttribute(5, "a" + std::string(item.type), item.text, item.type)) << item.text;
    EXPECT_EQ(last(), item.expected) << item.text << " as " << item.type;
  }
}

TEST_F(AttributeBridgeTest, clearAssignsNilAndReadsComeBackAsText) {
  engine->updateLuaAttribute(5, "texture", "wood.png", "string");
  EXPECT_EQ(engine->getLuaAttribute(5, "texture", ""), "wood.png");
  EXPECT_TRUE(engine->clearLuaAttribute(5, "texture"));
  // Clearing goes through setAttribute like any other write, with nil as the value. The record
  // still counts, as it is a table that holds the key and the kind.
  EXPECT_EQ(last(), "nil:nil");
  EXPECT_EQ(engine->getLuaAttribute(5, "texture", ""), "");
  EXPECT_EQ(logCount("C++ Exception getting Lua attribute texture"), 1) << "nil is not text";
}

// Each step breaks the bridge at another point: no such object, a setter that raises, no setter or
// getter, and an objects global that is no table. Each must end in a failure result, not in an
// error that reaches the caller.
TEST_F(AttributeBridgeTest, missingObjectsFunctionsAndLuaErrorsAreLoggedAsFailures) {
  EXPECT_FALSE(engine->updateLuaAttribute(-1, "x", "1", "int"));
  EXPECT_FALSE(engine->updateLuaAttribute(6, "x", "1", "int"));
  EXPECT_EQ(logCount("Lua object for xmlId 6 is invalid."), 1);
  run("function setAttribute() error('refused') end");
  EXPECT_FALSE(engine->updateLuaAttribute(5, "x", "1", "int"));
  EXPECT_EQ(logCount("Lua error updating attribute x: "), 1);
  run("setAttribute = nil getAttribute = nil");
  EXPECT_FALSE(engine->updateLuaAttribute(5, "x", "1", "int"));
  EXPECT_EQ(logCount("Lua function 'setAttribute' not found."), 1);
  EXPECT_EQ(engine->getLuaAttribute(5, "x", ""), "");
  EXPECT_EQ(logCount("Lua function 'getAttribute' not found."), 1);
  // The setter is still missing here, yet the exception message is expected. The objects table is
  // thus looked up before the function.
  run("objects = 3");
  EXPECT_FALSE(engine->updateLuaAttribute(5, "x", "1", "int"));
  EXPECT_EQ(logCount("C++ Exception updating Lua attribute x"), 1);
}

TEST_F(EditingTest, selectionKeepsLiveObjectsOnceInOrder) {
  auto first = std::make_shared<TestSceneObject>("first");
  auto second = std::make_shared<TestSceneObject>("second");
  first->init();
  second->init();
  EXPECT_TRUE(engine->addSelectedObject(first.get()));
  // A second add of the same object reports false and leaves no second entry, so the one removal
  // below is enough to bring second to the front.
  EXPECT_FALSE(engine->addSelectedObject(first.get()));
  EXPECT_TRUE(engine->addSelectedObject(second.get()));
  EXPECT_EQ(engine->getSelectedObject(), first.get());
  EXPECT_TRUE(engine->removeSelectedObject(first.get()));
  EXPECT_FALSE(engine->removeSelectedObject(first.get()));
  EXPECT_FALSE(engine->addSelectedObject(nullptr));
  EXPECT_EQ(engine->getSelectedObject(), second.get());
  engine->clear();
  second.reset();
  // After clear, and with the test's own pointer dropped, the query must give null and not the old
  // address.
  EXPECT_EQ(engine->getSelectedObject(), nullptr);
}

TEST_F(EditingTest, clearSelectedObjectsDeselectsEveryLiveObject) {
  std::vector<std::shared_ptr<TestSceneObject>> selected;
  for (const char* name : {"a", "b"}) {
    auto object = std::make_shared<TestSceneObject>(name);
    object->init();
    // Selection needs an entity; without this call setSelected would have no effect, as the bare
    // object at the end shows.
    object->giveEntity();
    object->setSelected(true);
    selected.push_back(object);
  }
  // No addSelectedObject call was made, so setSelected itself enters the object into the engine's
  // selection.
  EXPECT_EQ(engine->getSelectedObject(), selected.front().get());
  engine->clearSelectedObjects();
  EXPECT_EQ(engine->getSelectedObject(), nullptr);
  EXPECT_FALSE(selected.back()->isSelected());

  auto bare = std::make_shared<TestSceneObject>("bare");
  bare->setSelected(true);
  EXPECT_FALSE(bare->isSelected()) << "an object without an entity cannot be selected";
}

TEST_F(EditingTest, forwardedLaunchesBecomeOneEventEachInOneFrame) {
  TempDir runtime;
  // Set before the key is acquired, so that the listener, the forked launches and the wait all use
  // the same temporary runtime folder.
  ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().string());
  // The process id keeps test runs side by side from sharing a key. It is read before the forks,
  // so the children get the parent's key.
  const std::string key = "ZrvEditingTest-" + std::to_string(::getpid());
  // True means that this process now holds the key; a later caller with the same key gets false
  // once its payload has been forwarded.
  ASSERT_TRUE(ZrvSingleInstance::acquireOrForward("", key));
  // Each second launch is a process of its own, as a user's would be.
  for (const char* payload : {"resId=1", "resId=2", "resId=3"}) {
    const pid_t child = ::fork();
    // _exit ends the child without running destructors or exit handlers, which would otherwise act
    // on the parent's temporary folder and test state. Exit code 0 stands for a forwarded payload.
    if (child == 0) _exit(ZrvSingleInstance::acquireOrForward(payload, key) ? 1 : 0);
    int status = 0;
    // Waiting for one child before starting the next fixes the order in which the payloads arrive.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the launch was forwarded";
  }
  ASSERT_TRUE(awaitForwardedLaunches(key, std::chrono::seconds(10)));
  std::vector<std::string> received;
  const int listener = engine->addEventListener(
      ZrvEventEnum::InstanceReactivated, [&](std::shared_ptr<ZrvEvent> event) { received.push_back(event->data); },
      ZrvListenerMode::Always);
  // One call must publish all that is queued: three payloads and the empty message left by the
  // wait make four events.
  engine->publishInstanceReactivations();
  EXPECT_EQ(received, (std::vector<std::string>{"resId=1", "resId=2", "resId=3", ""})) << "the last is the wait's own";
  // The callback refers to the local vector, so it has to be gone before the test returns.
  engine->removeEventListener(ZrvEventEnum::InstanceReactivated, listener);
  ZrvSingleInstance::shutdown();
}

TEST_F(EditingTest, documentSourceReportsVersionAndLocalAssets) {
  // Before the test sets a document the version reads 1. This differs from the 0 that a version
  // attribute without a number gives further down.
  EXPECT_EQ(engine->getSourceVersion(), 1);
  EXPECT_FALSE(engine->sourceHasLocalAssets());
  ASSERT_TRUE(engine->setXmlSourceString(R"(<Quillmoor3D version="3"><Cube texture="wood local:x"/></Quillmoor3D>)"));
  EXPECT_EQ(engine->getSourceVersion(), 3);
  EXPECT_FALSE(engine->sourceHasLocalAssets()) << "the prefix must start the value";
  ASSERT_TRUE(engine->setXmlSourceString(
      R"(<Quillmoor3D version="x"><Level><Cube texture="local:wood.png"/></Level></Quillmoor3D>)"));
  EXPECT_EQ(engine->getSourceVersion(), 0);
  EXPECT_TRUE(engine->sourceHasLocalAssets());
  EXPECT_EQ(engine->getSourceXml(), store->getMainSourceFile());
}

TEST_F(EditingTest, assetsListKeepsOnlyThePathToTheAssetElement) {
  ASSERT_TRUE(engine->setXmlSourceString(R"(<Quillmoor3D><Level name="one"><Cube name="box"/>
      <Model name="tree" fileName="tree.glb" x="4"/></Level><Set name="v"/></Quillmoor3D>)"));
  pugi::xml_document assets;
  ASSERT_TRUE(assets.load_string(engine->getAssetsXmlString().c_str()));
  const pugi::xml_node root = assets.document_element();
  EXPECT_STREQ(root.name(), "Quillmoor3D");
  // The Set leads to no asset and is dropped, so Level is the only child left. Inside Level the
  // Cube goes the same way and only the Model remains.
  ASSERT_EQ(std::distance(root.children().begin(), root.children().end()), 1);
  const pugi::xml_node level = root.first_child();
  EXPECT_STREQ(level.name(), "Level");
  EXPECT_STREQ(level.attribute("name").value(), "one");
  ASSERT_EQ(std::distance(level.children().begin(), level.children().end()), 1);
  const pugi::xml_node model = level.first_child();
  EXPECT_STREQ(model.name(), "Model");
  EXPECT_STREQ(model.attribute("fileName").value(), "tree.glb");
  // The asset element is kept in reduced form: fileName stays, while the position attribute x is
  // left out.
  EXPECT_FALSE(model.attribute("x"));
}

TEST_F(EditingTest, modelLookupsAreCachedUntilTheDocumentChanges) {
  pugi::xml_node root = load(R"(<Quillmoor3D><Model name="tree"/><Group name="g"><Model name="tree" id="99"/>
      <Group name="inner"><Cube name="c"/></Group></Group></Quillmoor3D>)");
  EXPECT_EQ(engine->findModelByName(root, "tree"), root.child("Model")) << "first in document order";
  EXPECT_FALSE(engine->findModelByName(root, "bush"));
  // The element is added straight to the tree, behind the engine's back, so the stored answer for
  // bush remains in use until clear drops it.
  root.append_child("Model").append_attribute("name") = "bush";
  EXPECT_FALSE(engine->findModelByName(root, "bush")) << "the empty answer is cached";
  engine->clear();
  EXPECT_TRUE(engine->findModelByName(root, "bush"));

  pugi::xml_node cube = byName("c");
  // The nearest enclosing group is the answer, so it is inner and not g. A model directly under
  // the root has none.
  EXPECT_EQ(engine->getParentModelNode(cube), byName("inner"));
  pugi::xml_node top = root.child("Model");
  EXPECT_FALSE(engine->getParentModelNode(top));

  // A replaced document drops the answers, which named elements of the old one.
  EXPECT_FALSE(engine->findModelByName(root, "oak"));
  ASSERT_TRUE(engine->setXmlSourceString(R"(<Quillmoor3D><Model name="oak"/></Quillmoor3D>)"));
  // The earlier root belongs to the replaced document, so the root has to be fetched again.
  pugi::xml_node replaced = store->getMainSourceFile()->document_element();
  EXPECT_EQ(engine->findModelByName(replaced, "oak"), replaced.child("Model"));
}

TEST_F(EditingTest, materialFilesAreParsedOncePerEngine) {
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before the engine reads it.
  std::ofstream(media / "crate.material") << "material Crate\n{\n  technique\n  {\n    pass\n    {\n    }\n  }\n}\n";
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.createResourceGroup("Game");
  groups.addResourceLocation(media.path().string(), "FileSystem", "Game");
  std::string file = "crate.material";
  std::string missing = "missing.material";
  std::string empty;
  EXPECT_FALSE(engine->loadMaterialFile(missing, "Game"));
  EXPECT_EQ(logCount("Failed to load material file: missing.material"), 1);
  EXPECT_TRUE(engine->loadMaterialFile(file, "Game"));
  EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("Crate", "Game"));
  // A repeated load counts as success, but the log line shows that the file was not parsed again.
  EXPECT_TRUE(engine->loadMaterialFile(file, "Game"));
  EXPECT_EQ(logCount("Material file already loaded: crate.material"), 1);
  EXPECT_FALSE(engine->loadMaterialFile(empty, "Game"));
  EXPECT_FALSE(engine->unloadMaterialFile(missing, "Game"));
  EXPECT_EQ(logCount("Material file not loaded: missing.material"), 1);
  EXPECT_TRUE(engine->unloadMaterialFile(file, "Game"));
  EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("Crate", "Game")) << "its materials go";
  EXPECT_TRUE(engine->getMaterialManager()->isMaterialLoaded("BaseWhite"));
  EXPECT_FALSE(engine->getMaterialManager()->isMaterialLoaded("Crate")) << "only the default group is asked";
}

TEST_F(EditingTest, serverLogPostsOnlyInTheDevelopmentEnvironment) {
  StubHttpServer server;
  server.reply("POST", "/api/logger_api.php", StubReply::text(200, "ok"));
  // These settings are static and shared by the whole process, so their values are kept here to be
  // put back later.
  const auto environment = ApiConfig::getEnvironment();
  const std::string devBase = ApiConfig::devApiBaseUrl;
  const std::string prodBase = ApiConfig::prodApiBaseUrl;
  // Both environments point at the stand-in: nothing can leave this host.
  ApiConfig::devApiBaseUrl = server.baseUrl();
  ApiConfig::prodApiBaseUrl = server.baseUrl();
  ApiConfig::setEnvironment(ApiConfig::PRODUCTION);
  engine->logToServer("ignored");
  ApiConfig::setEnvironment(ApiConfig::DEV);
  engine->logToServer("say \"hi\"\n");
  engine->clearServerLog();
  // Requests move only while the client is polled. The loop stops once two have arrived and gives
  // up after 200 polls of up to 10 ms, about two seconds.
  for (int attempt = 0; attempt < 200 && server.requestCount() < 2; ++attempt) engine->getHttpClient()->pollEvents(10);
  // Time for a stray third request to show.
  for (int attempt = 0; attempt < 10; ++attempt) engine->getHttpClient()->pollEvents(10);
  // Put back before the results are checked, so that later tests find the former settings.
  ApiConfig::setEnvironment(environment);
  ApiConfig::devApiBaseUrl = devBase;
  ApiConfig::prodApiBaseUrl = prodBase;
  // The two requests run side by side and may arrive in either order.
  std::vector<std::string> bodies;
  for (const auto& request : server.requests()) {
    EXPECT_EQ(request.path, "/api/logger_api.php");
    bodies.push_back(request.body);
  }
  // The matcher asks for exactly these two bodies in any order, so a request from the production
  // call would fail the test. It also checks the escaping: the quotes and the line break in the
  // message must arrive as JSON escapes.
  EXPECT_THAT(bodies, ::testing::UnorderedElementsAre(R"({"message":"say \"hi\"\n"})", R"({"clear":true})"));
}
