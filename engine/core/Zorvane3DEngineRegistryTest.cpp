/*
 * Exercises the engine's bookkeeping of 3D objects, 2D objects, document ids and levels, judging
 * it by what the lookups return, where scene nodes hang and how often a message was logged.
 * Objects enter the registry through their own init(), and the registry then shares ownership of
 * them, which is why several tests let go of their own pointers or watch weak ones. The level
 * tests build on the same fixture with three objects in a playing engine, and step Lua loops by
 * calling loopFrame by hand.
 */
#include "engine/core/TimedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/TestSceneObject.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <btBulletDynamicsCommon.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class RegistryTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
  }
  // No explicit add is needed after this: init() registers the object with the engine. It must
  // already be owned by a shared pointer at that point, or the registration fails. An empty level
  // means the object belongs to no level.
  std::shared_ptr<TestSceneObject> make(const std::string& name, const std::string& level = {}) {
    auto object = std::make_shared<TestSceneObject>(name, level);
    object->init();
    return object;
  }
  // Raw pointers in registry order, so that a test can compare identity and order in one step.
  std::vector<ZrvBase3D*> listed() const {
    std::vector<ZrvBase3D*> objects;
    for (const auto& object : engine->getObjectList()) objects.push_back(object.get());
    return objects;
  }
};

}  // namespace

TEST_F(RegistryTest, registeringTwiceMovesTheObjectToTheEndAndListsItOnce) {
  auto first = make("box");
  auto second = make("ball");
  // Both objects are already listed as box, ball from make(); this second add turns the order into
  // ball, box without a duplicate entry.
  engine->add3DObject(first.get());
  EXPECT_EQ(listed(), (std::vector<ZrvBase3D*>{second.get(), first.get()}));
  EXPECT_EQ(engine->getModelsByName("box"), std::vector<ZrvBase3D*>{first.get()});
}

TEST_F(RegistryTest, nameLookupsFollowRegistrationOrder) {
  auto first = make("box");
  auto second = make("box");
  EXPECT_EQ(engine->getModelByName("box"), first.get());
  EXPECT_EQ(engine->getModelsByName("box"), (std::vector<ZrvBase3D*>{first.get(), second.get()}));
  // With the first "box" gone, the single lookup has to fall through to the next one registered
  // under the same name, and only to null when none is left.
  engine->remove3DObject(first.get());
  EXPECT_EQ(engine->getModelByName("box"), second.get());
  engine->remove3DObject(second.get());
  EXPECT_EQ(engine->getModelByName("box"), nullptr);
  EXPECT_TRUE(engine->getModelsByName("nothing").empty());
}

TEST_F(RegistryTest, entityNamesOfTheObjectAndItsChildrenAreIndexed) {
  auto parent = std::make_shared<TestSceneObject>("group");
  auto child = std::make_shared<TestSceneObject>("part");
  auto grandChild = std::make_shared<TestSceneObject>("bolt");
  child->addChild(grandChild);
  parent->addChild(child);
  // Only the parent is initialised, and only once the tree is complete, so the names of the child
  // and grandchild can be found only if registration walks the whole subtree. Removal has to walk
  // it likewise.
  parent->init();
  EXPECT_EQ(engine->getModelByEntityName(parent->getEntityName()), parent.get());
  EXPECT_EQ(engine->getModelByEntityName(grandChild->getEntityName()), grandChild.get());
  engine->remove3DObject(parent.get());
  EXPECT_EQ(engine->getModelByEntityName(child->getEntityName()), nullptr);
  EXPECT_EQ(engine->getModelByEntityName(grandChild->getEntityName()), nullptr);
}

TEST_F(RegistryTest, documentIdIndexIsFedBySetXmlIdOnly) {
  auto object = make("box");
  // The object is registered but was given no id, so a lookup of -1 must not turn it up.
  EXPECT_EQ(engine->getObjByXmlId(-1), nullptr);
  object->setXmlId(7);
  EXPECT_EQ(engine->getObjByXmlId(7), object.get());
  engine->remove3DObject(object.get());
  EXPECT_EQ(engine->getObjByXmlId(7), nullptr);
}

TEST_F(RegistryTest, nullArgumentsAreLoggedAsWarningsAndChangeNothing) {
  engine->add3DObject(nullptr);
  engine->remove3DObject(nullptr);
  engine->add2DObject(nullptr, nullptr);
  engine->remove2DObject(nullptr);
  engine->addToScene(nullptr, nullptr);
  for (const char* text : {"add3DObject: object is null", "remove3DObject: object is null",
                           "add2DObject: object is null", "remove2DObject: object is null",
                           "addToScene: object is null"}) {
    // Exactly one entry per null call: a missing warning and a repeated one both fail.
    EXPECT_EQ(logCount(text), 1) << text;
  }
  EXPECT_TRUE(engine->getObjectList().empty());
}

TEST_F(RegistryTest, anObjectNoSharedPointerOwnsIsRefusedBeforeItEntersAnyList) {
  // Lives on the stack, so no shared pointer can be obtained from it. The direct add lets
  // std::bad_weak_ptr out to the caller, while init() catches the failure, logs it and leaves the
  // object uninitialised.
  TestSceneObject loose("loose");
  EXPECT_THROW(engine->add3DObject(&loose), std::bad_weak_ptr);
  loose.init();
  EXPECT_FALSE(loose.isInitialised());
  EXPECT_EQ(logCount("Error initializing object 'loose'"), 1);
  EXPECT_TRUE(engine->getObjectList().empty());
  EXPECT_EQ(engine->getModelByName("loose"), nullptr);
}

TEST_F(RegistryTest, addToSceneSetsTheMaskByWhereTheNodeGoes) {
  auto top = make("top");
  auto hanging = make("hanging");
  top->addToScene(nullptr);
  EXPECT_EQ(top->getNode()->getParent(), engine->getRootSceneNode());
  // The mask depends on the target: under the root it is SceneObject, under another object's node
  // ChildObject.
  EXPECT_EQ(top->getMask(), SceneObject);

  hanging->addToScene(top->getNode());
  EXPECT_EQ(hanging->getNode()->getParent(), top->getNode());
  EXPECT_EQ(hanging->getMask(), ChildObject);
  EXPECT_EQ(hanging->getParentObject(), top.get());

  // Out of the scene: a node under another object stays where it is.
  hanging->removeFromScene();
  EXPECT_EQ(hanging->getNode()->getParent(), top->getNode());
  top->removeFromScene();
  EXPECT_EQ(top->getNode()->getParent(), nullptr);
}

TEST_F(RegistryTest, aNodeIsNeverHungBelowItselfOrItsOwnChildren) {
  auto top = make("top");
  auto middle = make("middle");
  auto bottom = make("bottom");
  top->addToScene(nullptr);
  middle->addToScene(top->getNode());
  bottom->addToScene(middle->getNode());
  // The three targets are the node itself, its child and its grandchild, so the check has to
  // follow the ancestors of the target and not just compare the two nodes.
  for (Ogre::SceneNode* below : {top->getNode(), middle->getNode(), bottom->getNode()}) {
    // Each round starts from a detached node; otherwise the null parent expected below would not
    // show that the add was refused.
    top->removeFromScene();
    top->addToScene(below);
    EXPECT_FALSE(top->isInScene());
    EXPECT_EQ(top->getNode()->getParent(), nullptr);
  }
  EXPECT_EQ(logCount("Error adding object 'top' to scene: a node cannot go below itself"), 3);
  EXPECT_EQ(bottom->getNode()->getParent(), middle->getNode());
  top->addToScene(nullptr);
  // A derived position is worked out through the chain of parents, so this also shows that the
  // chain still ends at the root after the refusals.
  EXPECT_EQ(bottom->getNode()->_getDerivedPosition(), Ogre::Vector3::ZERO);
}

TEST_F(RegistryTest, sceneMovesTakeTheRigidBodyInAndOutOfTheWorld) {
  auto object = make("box");
  btSphereShape shape(1);
  // Shape and body are locals that die before the object's pointer does, so clear() must both take
  // the body out of the world and drop the object's pointer to it.
  btRigidBody body(1, nullptr, &shape);
  object->setRigidBody(&body);
  object->addToScene(nullptr);
  EXPECT_TRUE(body.isInWorld());
  object->removeFromScene();
  EXPECT_FALSE(body.isInWorld());
  object->addToScene(nullptr);
  object->clear();
  EXPECT_FALSE(body.isInWorld());
  EXPECT_EQ(object->getRigidBody(), nullptr);
}

TEST_F(RegistryTest, twoDimensionalObjectsAreListedOnceInFirstPlace) {
  auto label = std::make_shared<ZrvBase2D>();
  label->setName("score");
  label->setXmlId(4);
  auto button = std::make_shared<ZrvBase2D>();
  button->setName("score");
  engine->add2DObject(label.get(), nullptr);
  engine->add2DObject(button.get(), nullptr);
  // Both objects are named "score", so list order decides the name lookup. Adding the label again
  // leaves two entries with the label in front; once it is removed the same lookup gives the
  // button.
  engine->add2DObject(label.get(), nullptr);
  ASSERT_EQ(engine->getObjectList2D().size(), 2u);
  EXPECT_EQ(engine->getObjectList2D().front().get(), label.get());
  EXPECT_EQ(engine->get2DObjectByName("score"), label.get());
  EXPECT_EQ(engine->get2DObjectByXmlId(4), label.get());
  engine->remove2DObject(label.get());
  EXPECT_EQ(engine->get2DObjectByName("score"), button.get());
}

TEST_F(RegistryTest, luaObjectsAreReadFromTheObjectsTable) {
  // Entry 4 is a string and entry 5 does not exist: both come back as nil. Only when "objects"
  // itself is not a table does the lookup throw.
  run("objects = {[3] = {name = 'cube'}, [4] = 'text'}");
  EXPECT_EQ(engine->getLuaObjectByXmlId(3).get<std::string>("name"), "cube");
  EXPECT_TRUE(engine->getLuaObjectByXmlId(4).isNil());
  EXPECT_TRUE(engine->getLuaObjectByXmlId(5).isNil());
  run("objects = 1");
  EXPECT_THROW(engine->getLuaObjectByXmlId(3), LuaError);
}

TEST_F(RegistryTest, registerXmlNodeMapsOnlyNonNegativeIds) {
  auto store = ZrvSourceFiles::getInstance();
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D/>"));
  // Owns both nodes; a pugi::xml_node is just a handle into its document, so this must outlive the
  // lookups below.
  pugi::xml_document scratch;
  pugi::xml_node numbered = scratch.append_child("Cube");
  numbered.append_attribute("id") = 900;
  pugi::xml_node negative = scratch.append_child("Cube");
  negative.append_attribute("id") = -3;
  engine->registerXmlNode(numbered);
  engine->registerXmlNode(negative);
  EXPECT_EQ(engine->getXmlNodeById(900), numbered);
  EXPECT_FALSE(engine->getXmlNodeById(-3));
  // The store is a singleton that outlives the test, so its document is removed for the tests that
  // follow.
  store->clear();
}

TEST_F(RegistryTest, clearTearsEveryObjectDownAfterAllOfThemCleared) {
  auto first = make("first");
  auto second = make("second");
  first->setXmlId(1);
  second->setXmlId(2);
  // The first clear still finds the second object, and a failing clear
  // does not stop the others.
  bool sawSecond = false;
  // Runs during the engine's clear. Finding id 2 here proves that objects are cleared while the
  // registry is still intact, and the throw proves that one failure does not keep the rest from
  // being released.
  first->onClear = [&] {
    sawSecond = engine->getObjByXmlId(2) != nullptr;
    throw std::runtime_error("boom");
  };
  std::weak_ptr<TestSceneObject> watch = second;
  // From here the registry is the last owner, so the weak pointer expires only if clear() really
  // lets the object go.
  first.reset();
  second.reset();
  testing::internal::CaptureStderr();
  engine->clear();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(sawSecond);
  EXPECT_EQ(errors, "Error clearing 3D object: boom\n");
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(engine->getObjectList().empty());
  EXPECT_EQ(engine->getObjByXmlId(1), nullptr);
}

TEST_F(RegistryTest, clearOfManyObjectsEmptiesTheRegistry) {
  std::vector<std::weak_ptr<TestSceneObject>> watched;
  for (int index = 0; index < 10000; ++index) {
    // Odd indexes get the level "odd" and even ones none, so 5000 objects carry a level. The local
    // pointer ends with each pass, leaving the engine as owner.
    auto object = make("cube", index % 2 ? "odd" : "");
    object->setXmlId(index);
    object->addToScene(nullptr);
    watched.push_back(object);
  }
  engine->clear();
  EXPECT_TRUE(engine->getObjectList().empty());
  EXPECT_EQ(engine->getModelByName("cube"), nullptr);
  EXPECT_EQ(engine->getRootSceneNode()->numChildren(), 2u) << "only the camera and grid nodes stay";
  EXPECT_TRUE(std::all_of(watched.begin(), watched.end(), [](const auto& weak) { return weak.expired(); }));
  EXPECT_TRUE(engine->getLevelNames().empty());
}

TEST_F(RegistryTest, firstObjectWithALevelMakesItCurrentAndLevelsAreCollected) {
  // Has no level and so must neither become current nor add an empty name; "one" is taken from the
  // next object, and its repeat in the last one is listed once.
  make("sky");
  make("a", "one");
  make("b", "two");
  make("c", "one");
  EXPECT_EQ(engine->getCurLevel(), "one");
  EXPECT_EQ(engine->getLevelNames(), (std::vector<std::string>{"one", "two"}));
}

namespace {

// Keeps its own shared pointers to the three objects, so a test can still ask for their nodes
// after the engine has removed them.
class LevelTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    play();
    anyLevel = make("free");
    one = make("a", "one");
    two = make("b", "two");
    for (const auto& object : {anyLevel, one, two}) object->addToScene(nullptr);
  }
  // True only for a direct child of the root node; an object hanging under another object would
  // count as out.
  bool inScene(const std::shared_ptr<TestSceneObject>& object) const {
    return object->getNode()->getParent() == engine->getRootSceneNode();
  }

  std::shared_ptr<TestSceneObject> anyLevel;
  std::shared_ptr<TestSceneObject> one;
  std::shared_ptr<TestSceneObject> two;
};

}  // namespace

TEST_F(LevelTest, enteringALevelTakesOtherLevelsOutOfTheSceneOnce) {
  // "one" is already the current level, taken from the first object that has one, but it has not
  // been applied yet. The call must therefore still do its work and log once; only the repeat is
  // skipped.
  engine->setLevel("one");
  EXPECT_TRUE(inScene(anyLevel));
  EXPECT_TRUE(inScene(one));
  EXPECT_FALSE(inScene(two));
  EXPECT_EQ(logCount("Setting level: one"), 1);
  engine->setLevel("one");
  EXPECT_EQ(logCount("Setting level: one"), 1) << "a level already applied is not applied again";

  engine->setLevel("two");
  EXPECT_TRUE(inScene(anyLevel));
  EXPECT_FALSE(inScene(one));
  EXPECT_TRUE(inScene(two));
}

TEST_F(LevelTest, unknownLevelIsLoggedAndChangesNothing) {
  engine->setLevel("one");
  engine->setLevel("three");
  EXPECT_EQ(logCount("Warning: Level three does not exist."), 1);
  EXPECT_EQ(engine->getCurLevel(), "one");
  EXPECT_FALSE(inScene(two));
}

TEST_F(LevelTest, incrementLevelWrapsFromTheLastLevelToTheFirst) {
  engine->setLevel("one");
  engine->incrementLevel();
  EXPECT_EQ(engine->getCurLevel(), "two");
  engine->incrementLevel();
  EXPECT_EQ(engine->getCurLevel(), "one");
  run("incrementLevel()");
  EXPECT_EQ(engine->getCurLevel(), "two");
  run("setLevel('one')");
  EXPECT_EQ(engine->getCurLevel(), "one");
}

TEST_F(LevelTest, incrementLevelWithoutLevelsWarnsWithAnEmptyName) {
  engine->clear();
  engine->incrementLevel();
  // The two spaces are intended: the empty level name sits between them.
  EXPECT_EQ(logCount("Warning: Level  does not exist."), 1);
}

TEST_F(LevelTest, loopsOfObjectsOnOtherLevelsAreSuspended) {
  one->setXmlId(11);
  two->setXmlId(12);
  // The last argument ties a loop to the object with that document id. The loop given 0 runs
  // whichever level is current.
  run("ran = {} "
      "addScriptLoop(function() ran[#ran + 1] = 'one' end, 'a', 0, 11) "
      "addScriptLoop(function() ran[#ran + 1] = 'two' end, 'b', 0, 12) "
      "addScriptLoop(function() ran[#ran + 1] = 'free' end, 'c', 0, 0)");
  engine->loopFrame(16666);  // the loops join the active list
  engine->setLevel("one");
  // Empties the record, so that only the frame after the level change is counted.
  run("ran = {}");
  engine->loopFrame(16666);
  EXPECT_EQ(eval("table.concat(ran, ',')"), "one,free");
  // The loop of "two" runs again without being added anew: it was suspended, not ended.
  engine->incrementLevel();
  run("ran = {}");
  engine->loopFrame(16666);
  EXPECT_EQ(eval("table.concat(ran, ',')"), "two,free");
}

TEST_F(LevelTest, removingAnObjectEndsTheLoopsOfItsSubtree) {
  auto child = std::make_shared<TestSceneObject>("child");
  child->setXmlId(21);
  one->addChild(child);
  child->init();
  one->setXmlId(20);
  run("ran = {} "
      "addScriptLoop(function() ran[#ran + 1] = 'child' end, 'a', 0, 21) "
      "addScriptLoop(function() ran[#ran + 1] = 'parent' end, 'b', 0, 20) "
      "addScriptLoop(function() ran[#ran + 1] = 'free' end, 'c', 0, 0)");
  engine->loopFrame(16666);
  // Only the parent is removed, yet the loop tied to the child's id 21 has to end with it.
  one->remove();
  run("ran = {}");
  engine->loopFrame(16666);
  EXPECT_EQ(eval("table.concat(ran, ',')"), "free");
  EXPECT_EQ(engine->getObjByXmlId(20), nullptr);
}

TEST_F(LevelTest, addEditorLevelAddsOneLevelElement) {
  auto store = ZrvSourceFiles::getInstance();
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D/>"));
  engine->addEditorLevel("bonus");
  // A repeated name and an empty one add nothing, so three calls leave one element.
  engine->addEditorLevel("bonus");
  engine->addEditorLevel("");
  const auto levels = store->getMainSourceFile()->document_element().children("Level");
  EXPECT_EQ(std::distance(levels.begin(), levels.end()), 1);
  EXPECT_TRUE(engine->isLevelExists("bonus"));
  EXPECT_EQ(engine->getCurLevel(), "one") << "adding a level does not enter it";
  store->clear();
}
