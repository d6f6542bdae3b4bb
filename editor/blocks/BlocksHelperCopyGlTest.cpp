// Copies and smart copies of live shapes on the editor's UI root under
// Xvfb: placement edge to edge in the model's own axes, chains, the learned
// step, auto scale, what cannot be copied, and a click on the gizmo's copy
// arrow copying end to end.
#include "editor/attributes/PixelProbe.h"
#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/blocks/PickupGame.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/Workflow.h"
#include "engine/app/ZrvBlockSelectedEvent.h"
#include "engine/app/ZrvGizmoCopyEvent.h"
#include "engine/document/StillClockHistory.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/scene/ZrvPointLine3D.h"
#include "engine/script/ZrvEulerHelper.h"
#include "engine/script/binding/LuaState.h"

#include <OgreAxisAlignedBox.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreMesh.h>
#include <OgreQuaternion.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Directions are given in the source's own axes, so for a cube turned 90 degrees about y this one
// leads to world -z.
const Ogre::Vector3 kRight(1, 0, 0);

// Fixture on the live UI root. It connects the blocks helper to the engine's document and script
// calls, collects the ids that BlockSelected announces in their order, and takes back at the end
// the listeners added through listen().
class BlocksHelperCopyGlTest : public AllUIGlTest {
 protected:
  void SetUp() override {
    AllUIGlTest::SetUp();
    // A fatal failure in the base set-up returns from the base call alone; without this check the
    // lines below would go on with an engine that may not exist.
    if (HasFatalFailure()) return;
    // With the flip off, a turn of 90 degrees about y carries local +x to world -z, which the
    // expected z values below rely on. TearDown switches it on again.
    engine->setEnableZAxisFlip(0);
    // The copy session and the auto scale switch are static and outlive a test, so both are put
    // back here and again in TearDown.
    BlocksHelper::resetSmartCopySession();
    BlocksHelper::setSmartCopyAutoScale(false);
    // What the shell's set-up installs, as far as a copy reaches.
    BlocksHelper& helper = *ui->blocksHelper;
    helper.setSourceFiles(store);
    helper.setScriptParser(engine->getScriptParser());
    helper.setGetSourceXmlCallback([this] { return engine->getSourceXml(); });
    helper.setRegisterXmlNodeCallback([this](pugi::xml_node& node) { engine->registerXmlNode(node); });
    helper.setRunPartialSourceCallback(
        [this](pugi::xml_node& node, pugi::xml_node& parent) { engine->runPartialSource(node, parent); });
    listen(ZrvEventEnum::BlockSelected, [this](std::shared_ptr<ZrvEvent> event) {
      selected.push_back(std::static_pointer_cast<ZrvBlockSelectedEvent>(event)->getXmlId());
    });
  }
  void TearDown() override {
    // The engine can be null when the set-up failed, while the static state further down has to be
    // reset in either case.
    if (engine) {
      if (auto gizmo = engine->getGizmo()) gizmo->detach();
      // The listeners capture the fixture, so they must be gone from the engine before the fixture
      // is destroyed.
      for (const auto& [type, id] : listeners) engine->removeEventListener(type, id);
      engine->setEnableZAxisFlip(1);
    }
    BlocksHelper::resetSmartCopySession();
    BlocksHelper::setSmartCopyAutoScale(false);
    AllUIGlTest::TearDown();
  }

  void listen(ZrvEventEnum type, std::function<void(std::shared_ptr<ZrvEvent>)> listener) {
    // The id that the engine returns is kept with its event type, because removal needs both.
    listeners.emplace_back(type, engine->addEventListener(type, std::move(listener), ZrvListenerMode::Always));
  }
  // `body` as the game's level, its objects built in edit mode and the
  // tree loaded.
  void load(const std::string& body) {
    // A failed assertion here leaves load() but not the calling test, which then goes on with
    // whatever document the store holds.
    ASSERT_TRUE(store->updateSourceFile("<Quillmoor3D><Level name=\"L\">" + body + "</Level></Quillmoor3D>"));
    buildGameAndTree();
    // Ids announced while the level was built are dropped, so a test compares just those that its
    // own copies cause.
    selected.clear();
  }
  pugi::xml_node root() { return store->getMainSourceFile()->document_element(); }
  pugi::xml_node level() { return root().child("Level"); }
  // The level's elements in document order.
  std::vector<pugi::xml_node> elements() {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : level().children()) found.push_back(child);
    return found;
  }
  // This is the newest copy only if the source was itself the last element, since a copy is placed
  // right after its source.
  pugi::xml_node last() { return level().last_child(); }
  // A missing id gives -1, also for an empty node, so a lookup with it can be told from one with
  // id 0.
  static int idOf(const pugi::xml_node& node) { return node.attribute("id").as_int(-1); }
  static std::string value(const pugi::xml_node& node, const char* name) { return node.attribute(name).value(); }
  static float number(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_float(); }
  Block::Ptr blockOf(const pugi::xml_node& node) { return ui->workflow->getBlockById(idOf(node)); }
  // Gives null when the running scene has no object for the element; callers assert on that before
  // they use it.
  ZrvBase3D* live(const pugi::xml_node& node) { return engine->getObjByXmlId(idOf(node)); }
  void copy(const pugi::xml_node& node, const Ogre::Vector3& direction, int count = 1) {
    ui->blocksHelper->onBlockCopy(blockOf(node), direction, count);
  }
  void smartCopy(const pugi::xml_node& node, const Ogre::Vector3& direction, int count = 1) {
    ui->blocksHelper->onBlockSmartCopy(blockOf(node), direction, count);
  }
  // Turns the element's live object and its document about y, as the
  // gizmo's rotate handle leaves them.
  void turnAboutY(pugi::xml_node node, float degrees) {
    ZrvBase3D* object = live(node);
    ASSERT_NE(object, nullptr);
    // The turn is added to what the live object already has, and the sum is then written to the
    // document, so the two agree before the next copy reads them.
    object->setRotationY(object->getRotationY() + degrees);
    store->setAttribute(node, "rotationY", object->getRotationY());
  }
  std::string text() { return store->getMainSourceFileString(false, false); }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  std::vector<std::pair<ZrvEventEnum, int>> listeners;
  std::vector<int> selected;
};

// The tag is left open on purpose: a test appends further attributes and the closing "/>". The
// cube is 2 wide around x 0, so its side faces lie at x -1 and 1.
constexpr const char* kCube = R"(<Cube name="a" width="2" height="2" depth="2" x="0" y="5" z="-3")";

}  // namespace

TEST_F(BlocksHelperCopyGlTest, aPlainCopyTouchesItsSourceAlongTheArrowInTheModelsOwnAxes) {
  // The step is the size of the box along the arrow. Unscaled, x goes from 0 to 2. At scaleX 3 the
  // box is 6 wide, so -x leads to -6. Turned 90 degrees about y, local x is world -z, and z goes
  // from -3 to -5. Turned 90 degrees about x, local y is world +z, and z goes from -3 to -1.
  const struct {
    const char* extra;
    Ogre::Vector3 direction;
    Ogre::Vector3 expected;  // the copy's x, y, z
  } cases[] = {
      {"", kRight, {2, 5, -3}},
      {R"( scaleX="3")", {-1, 0, 0}, {-6, 5, -3}},
      {R"( rotationY="90")", kRight, {0, 5, -5}},
      {R"( rotationX="90")", {0, 1, 0}, {0, 5, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    load(std::string(kCube) + c.extra + "/>");
    const pugi::xml_node source = elements()[0];
    copy(source, c.direction);
    ASSERT_EQ(elements().size(), 2u);
    const pugi::xml_node made = elements()[1];
    // Compared with a tolerance because the turned cases pass through float rotations and need not
    // end on whole numbers.
    EXPECT_NEAR(number(made, "x"), c.expected.x, 1e-4);
    EXPECT_NEAR(number(made, "y"), c.expected.y, 1e-4);
    EXPECT_NEAR(number(made, "z"), c.expected.z, 1e-4);
    EXPECT_FALSE(made.attribute("xAxis")) << "a plain copy sets no pivot";
    ZrvBase3D* object = live(made);
    ASSERT_NE(object, nullptr) << "the running scene has the copy";
    EXPECT_NEAR(object->getX(), c.expected.x, 1e-4);
    EXPECT_NEAR(object->getZ(), c.expected.z, 1e-4);
    // Comparing the whole list also proves that there was one announcement and that it named the
    // copy, not the source.
    EXPECT_EQ(selected, std::vector<int>{idOf(made)});
  }
  load(std::string(kCube) + "/>");
  copy(elements()[0], kRight);
  // A moved axis is rewritten with six decimals, while an untouched one keeps the source's text,
  // so the strings show which attributes the copy wrote.
  EXPECT_EQ(value(elements()[1], "x"), "2.000000");
  EXPECT_EQ(value(elements()[1], "y"), "5") << "axes off the arrow are left as copied";
  EXPECT_EQ(value(elements()[1], "z"), "-3");
}

TEST_F(BlocksHelperCopyGlTest, aSmartCopyPutsThePivotOnTheSharedFace) {
  load(std::string(kCube) + R"( yAxis="0.25"/>)");
  smartCopy(elements()[0], kRight);
  const pugi::xml_node made = last();
  // Half the width of 2 goes into the pivot and the position moves by the same half, from 0 to 1.
  // The mesh is centred at 2 and its near face lies at 1, where the source ends.
  EXPECT_EQ(value(made, "xAxis"), "1.000000");
  EXPECT_EQ(value(made, "x"), "1.000000");
  // The arrow runs along x, so the pivot on y stays the source's text and no pivot on z is
  // written.
  EXPECT_EQ(value(made, "yAxis"), "0.25");
  EXPECT_FALSE(made.attribute("zAxis"));
  ZrvBase3D* object = live(made);
  ASSERT_NE(object, nullptr);
  EXPECT_FLOAT_EQ(object->getAxisX(), 1.0f);
  // The pivots are checked on the live object too, since a copy could have the right attributes in
  // the document and still stand wrongly in the scene.
  EXPECT_FLOAT_EQ(object->getAxisY(), 0.25f);
  // The mesh sits one box further than its position: it touches the source.
  EXPECT_NEAR(object->getEntity()->getWorldBoundingBox(true).getMinimum().x, 1.0f, 1e-4);
}

TEST_F(BlocksHelperCopyGlTest, anAxisOnlyTheTurnedOffsetReachesKeepsTheDocumentsPivotInTheRunningScene) {
  load(std::string(kCube) + R"( rotationY="90" zAxis="0.5"/>)");
  smartCopy(elements()[0], kRight);
  const pugi::xml_node made = last();
  // The half box of 1 along local x becomes a move from -3 to -4 on world z. The move touches z
  // although the arrow does not, and the z pivot must not be mistaken for one that the copy has to
  // set.
  EXPECT_NEAR(number(made, "z"), -4.0f, 1e-4) << "moved along world -z";
  EXPECT_EQ(value(made, "zAxis"), "0.5");
  ZrvBase3D* object = live(made);
  ASSERT_NE(object, nullptr);
  EXPECT_FLOAT_EQ(object->getAxisZ(), 0.5f);
  // The new pivot belongs to the local axis of the arrow, x, whichever way the cube is turned in
  // the world.
  EXPECT_FLOAT_EQ(object->getAxisX(), 1.0f);
}

TEST_F(BlocksHelperCopyGlTest, aCountMakesAChainAnnouncedOnceForTheLastCopy) {
  // A count below 1 is treated as 1, so 0 and -2 give one copy just as 1 does.
  const struct {
    int count;
    int made;
  } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    load(std::string(kCube) + "/>");
    const int sourceId = idOf(elements()[0]);
    copy(elements()[0], kRight, c.count);
    const std::vector<pugi::xml_node> all = elements();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(c.made + 1));
    // The set starts with the source's id, so a copy that took over that id would fail the
    // insertion below as well.
    std::set<int> ids{sourceId};
    for (int i = 1; i <= c.made; ++i) {
      SCOPED_TRACE(i);
      // Each right after the one it came from, one box further.
      EXPECT_EQ(value(all[i], "x"), std::to_string(2.0f * i));
      EXPECT_TRUE(ids.insert(idOf(all[i])).second) << "a fresh id";
      EXPECT_NE(live(all[i]), nullptr);
    }
    // The copies in between are not announced; a list with more than the last id would fail here.
    EXPECT_EQ(selected, std::vector<int>{idOf(all.back())});
  }
}

TEST_F(BlocksHelperCopyGlTest, aChainOf500CompletesAndOneUndoRemovesIt) {
  load(std::string(kCube) + "/>");
  // Recording begins after the load, so the steps undone below are those of this test. As the
  // clock stands still, no step ends by time passing.
  const StillClockHistory history(store);
  const std::string before = text();
  copy(elements()[0], kRight, 500);
  ASSERT_EQ(elements().size(), 501u);
  // 500 steps of 2 from x 0.
  EXPECT_EQ(value(last(), "x"), "1000.000000");
  EXPECT_EQ(selected, std::vector<int>{idOf(last())});
  // An edit right after, within the settle time, is a step of its own.
  pugi::xml_node first = elements()[0];
  store->setAttribute(first, "name", "moved");
  store->flushHistory();

  // The first undo takes back the rename and leaves all 501 elements. The second has to remove the
  // 500 copies together, which holds only if the chain was recorded as one step.
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(elements().size(), 501u);
  ASSERT_TRUE(store->undo());
  EXPECT_EQ(text(), before);
}

TEST_F(BlocksHelperCopyGlTest, whatIsNoLiveModelIsDuplicatedOnceInPlaceWithoutAnEvent) {
  // An image has no mesh in the scene and a Set has no place at all, so neither offers a box from
  // which a step could be taken.
  const char* bodies[] = {
      R"(<Image name="a" x="100" y="70"/>)",
      R"(<Set name="a" value="1"/>)",
  };
  for (const char* body : bodies) {
    for (const bool smart : {false, true}) {
      SCOPED_TRACE(std::string(body) + (smart ? " smart" : " plain"));
      load(body);
      const pugi::xml_node source = elements()[0];
      // Three copies are asked for, but without a step they would all lie on the same spot, so one
      // duplicate is made.
      ui->blocksHelper->performCopyOperation(blockOf(source), kRight, 3, smart);
      ASSERT_EQ(elements().size(), 2u);
      const pugi::xml_node made = elements()[1];
      // For the Set this compares two empty strings, which means that the copy was not given a
      // position either.
      EXPECT_EQ(value(made, "x"), value(source, "x"));
      EXPECT_NE(idOf(made), idOf(source));
      EXPECT_TRUE(selected.empty());
    }
  }
}

TEST_F(BlocksHelperCopyGlTest, anInfiniteBoxOrANonFiniteDirectionWritesNothingNonFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const bool smart : {false, true}) {
    SCOPED_TRACE(smart ? "smart" : "plain");
    load(std::string(kCube) + "/>");
    const pugi::xml_node source = elements()[0];
    // The bounds are changed on the mesh of the live entity after loading. The document stays
    // ordinary, and only the measured box is without a finite size.
    live(source)->getEntity()->getMesh()->_setBounds(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE));
    ui->blocksHelper->performCopyOperation(blockOf(source), kRight, 3, smart);
    ASSERT_EQ(elements().size(), 2u) << "one duplicate";
    EXPECT_EQ(value(elements()[1], "x"), "0") << "in place";
    // Searching the whole document text catches a non-finite number in any attribute, not just in
    // the position.
    EXPECT_EQ(text().find("inf"), std::string::npos);
    EXPECT_TRUE(selected.empty());

    load(std::string(kCube) + "/>");
    // A bad direction is handled differently from a bad box: here no duplicate is made at all, so
    // the element count stays at 1 after both calls.
    for (const Ogre::Vector3& direction : {Ogre::Vector3(nan, 0, 0), Ogre::Vector3(0, inf, 0)}) {
      ui->blocksHelper->performCopyOperation(blockOf(elements()[0]), direction, 2, smart);
    }
    EXPECT_EQ(elements().size(), 1u) << "nothing copied";
    EXPECT_EQ(text().find("nan"), std::string::npos);
    EXPECT_TRUE(selected.empty());
  }
}

TEST_F(BlocksHelperCopyGlTest, aTurnLearnedFromTheNewestCopyBendsEveryFurtherCopy) {
  load(std::string(kCube) + "/>");
  smartCopy(elements()[0], kRight);
  const pugi::xml_node b = last();
  // The difference between a copy as it was made and as it stands now is the step. Turning b by 10
  // degrees teaches 10, so c gets 10 + 10 = 20 and d gets 30.
  turnAboutY(b, 10);
  smartCopy(b, kRight);
  const pugi::xml_node c = last();
  smartCopy(c, kRight);
  const pugi::xml_node d = last();
  ASSERT_EQ(elements().size(), 4u);
  for (const auto& [copyMade, turn] : {std::pair{c, 20.0f}, std::pair{d, 30.0f}}) {
    SCOPED_TRACE(turn);
    EXPECT_NEAR(number(copyMade, "rotationY"), turn, 1e-3);
    EXPECT_NEAR(number(copyMade, "rotationX"), 0, 1e-3);
    EXPECT_NEAR(number(copyMade, "rotationZ"), 0, 1e-3);
    // The orientation attributes must describe the same turn as the angles. For 20 degrees about
    // y, w is cos 10 = 0.985 and y is sin 10 = 0.174, with x and z at 0.
    const Ogre::Quaternion expected(Ogre::Degree(turn), Ogre::Vector3::UNIT_Y);
    EXPECT_NEAR(number(copyMade, "orientationW"), expected.w, 1e-5);
    EXPECT_NEAR(number(copyMade, "orientationX"), expected.x, 1e-5);
    EXPECT_NEAR(number(copyMade, "orientationY"), expected.y, 1e-5);
    EXPECT_NEAR(number(copyMade, "orientationZ"), expected.z, 1e-5);
    ZrvBase3D* object = live(copyMade);
    ASSERT_NE(object, nullptr);
    EXPECT_NEAR(object->getRotationY(), turn, 1e-2) << "the running scene shows the turn";
  }
  // Each copy stands on the face its source turned towards: the chain bends.
  const auto facing = [this](const pugi::xml_node& node) {
    return live(node)->getNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_X;
  };
  // The y part is left at 0 because turns about y keep the chain level.
  const Ogre::Vector3 fromCToD = Ogre::Vector3(number(d, "x") - number(c, "x"), 0, number(d, "z") - number(c, "z"));
  EXPECT_LT(fromCToD.normalisedCopy().angleBetween(facing(c)).valueDegrees(), 1.0f);
}

TEST_F(BlocksHelperCopyGlTest, changesBelowTheThresholdsTeachNothing) {
  // The first row keeps the move, the turn and the scale all just below their limits at once; the
  // other rows pass one limit each. The limits thus lie between 0.0009 and 0.002 for a move,
  // 0.00009 and 0.0003 radians for a turn, and 0.0009 and 0.002 for a scale.
  const struct {
    const char* name;
    Ogre::Vector3 shift;
    float turnRadians;
    float scaleY;
    bool learns;
  } cases[] = {
      {"all below", {0.0009f, 0, 0}, 0.00009f, 1.0009f, false},
      {"a move", {0, 0.002f, 0}, 0, 1, true},
      {"a turn", {0, 0, 0}, 0.0003f, 1, true},
      {"a scale", {0, 0, 0}, 0, 1.002f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A step learned in one round would otherwise be applied to the first copy of the next.
    BlocksHelper::resetSmartCopySession();
    load(std::string(kCube) + "/>");
    smartCopy(elements()[0], kRight);
    const pugi::xml_node b = last();
    ZrvBase3D* object = live(b);
    ASSERT_NE(object, nullptr);
    // Only the live object is changed and the document is not, so the rounds that learn show that
    // the step is read from the running scene.
    object->setPosition(object->getPosition() + c.shift);
    object->setOrientation(object->getOrientation() * Ogre::Quaternion(Ogre::Radian(c.turnRadians), Ogre::Vector3::UNIT_Y));
    object->setScaleY(c.scaleY);
    smartCopy(b, kRight);
    // The source has no orientation attributes, so finding one on the second copy is the sign that
    // a learned step was applied.
    EXPECT_EQ(static_cast<bool>(last().attribute("orientationW")), c.learns);
  }
}

TEST_F(BlocksHelperCopyGlTest, anotherDirectionOrAnotherDetachOfTheGizmoClearsTheStep) {
  std::shared_ptr<ZrvGizmo> gizmo = engine->getGizmo();
  ASSERT_TRUE(gizmo);
  // As the shell answers: the selected copy takes the gizmo, a detach ends
  // the session.
  listen(ZrvEventEnum::BlockSelected, [this, gizmo](std::shared_ptr<ZrvEvent> event) {
    // The object can be null if the announced id is not in the scene; the gizmo then stays where
    // it is.
    if (ZrvBase3D* object = engine->getObjByXmlId(std::static_pointer_cast<ZrvBlockSelectedEvent>(event)->getXmlId())) {
      gizmo->attach(object);
    }
  });
  // The copies' own announcements move the gizmo as well. The session has to survive those moves
  // and end on a detach from elsewhere.
  listen(ZrvEventEnum::GizmoDetached, [](std::shared_ptr<ZrvEvent>) { BlocksHelper::resetSmartCopySession(); });
  // Leaves a last copy at 20 degrees with a step of 10 learned. One more copy along the same arrow
  // would be at 30, so 20 in the checks below means that the step was cleared.
  const auto learnedStep = [this] {
    load(std::string(kCube) + "/>");
    engine->getGizmo()->attach(live(elements()[0]));
    smartCopy(elements()[0], kRight);
    turnAboutY(last(), 10);
    smartCopy(last(), kRight);
    ASSERT_NEAR(number(last(), "rotationY"), 20, 1e-3) << "learned while the copies took the gizmo";
  };

  learnedStep();
  smartCopy(last(), Ogre::Vector3(0, 1, 0));
  EXPECT_NEAR(number(last(), "rotationY"), 20, 1e-3) << "another direction: edge to edge only";
  // The second copy along the new arrow shows that the old step does not come back once the
  // directions agree again.
  smartCopy(last(), Ogre::Vector3(0, 1, 0));
  EXPECT_NEAR(number(last(), "rotationY"), 20, 1e-3);

  // The same start is built again, because the first half has already used up its step.
  learnedStep();
  gizmo->detach();
  smartCopy(last(), kRight);
  EXPECT_NEAR(number(last(), "rotationY"), 20, 1e-3) << "a detach of its own reset the session";
}

TEST_F(BlocksHelperCopyGlTest, autoScaleNudgesScaleYUpAndDownWhileNoStepIsLearned) {
  load(std::string(kCube) + R"( scaleY="1"/>)");
  // Switched on after loading, and off again below, so that one test sees both behaviours.
  BlocksHelper::setSmartCopyAutoScale(true);
  std::vector<std::string> seen;
  // An even number of copies leaves the sign as it was found.
  for (int i = 0; i < 4; ++i) {
    smartCopy(last(), kRight);
    seen.push_back(value(last(), "scaleY"));
  }
  // The nudge of 0.01 is larger than the scale change that teaches a step, yet it must not be
  // learned as one: the values would then keep growing instead of returning to 1.
  EXPECT_EQ(seen, (std::vector<std::string>{"1.010000", "1.000000", "1.010000", "1.000000"}));
  BlocksHelper::setSmartCopyAutoScale(false);
  smartCopy(last(), kRight);
  EXPECT_EQ(value(last(), "scaleY"), "1.000000") << "off: copied as it is";
}

TEST_F(BlocksHelperCopyGlTest, aCopyBuildsItsObjectsOnceAndRunsNoneOfTheGamesLogic) {
  const auto liveNamed = [this](const std::string& name) {
    std::size_t count = 0;
    // Null entries of the object list count as 0, and each match adds 1.
    for (const auto& object : engine->getObjectList()) count += object && object->getName() == name;
    return count;
  };
  const auto lua = [this](const std::string& expression) {
    // tostring turns numbers and nil into text, so one return type serves all checks; a failed run
    // gives a text starting with "error: ", which matches no expected value.
    const LuaCallResult result = LuaState::run(engine->getLua(), "return tostring(" + expression + ")");
    return result && !result.values.empty() ? result.values.front().as<std::string>() : "error: " + result.error;
  };
  const struct {
    const char* body;
    const char* copied;
    std::vector<const char*> made;  // the live objects the copy makes, each once
  } cases[] = {
      {kPickupLevel, "gem", {"gem"}},
      {R"(<Group name="pack"><Cube name="a"/><Group name="inner"><Sphere name="b"/></Group></Group>)", "pack",
       {"pack", "a", "inner", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copied);
    load(c.body);
    const std::string scoreAtLoad = lua("score");
    const pugi::xml_node source = level().find_child_by_attribute("name", c.copied);
    ASSERT_TRUE(source);
    const std::size_t before = elements().size();
    copy(source, kRight);
    ASSERT_EQ(elements().size(), before + 1);
    // For the group this covers the nested members too. A count of 3 would mean that a member was
    // built once with its parent and once more by itself.
    for (const char* name : c.made) EXPECT_EQ(liveNamed(name), 2u) << name << ": the source's and the copy's";
    EXPECT_EQ(lua("score"), scoreAtLoad) << "no logic ran";
    // The "and" keeps the expression from indexing nil in the level that has no label; it then
    // gives "nil".
    EXPECT_EQ(lua("main.globalVars.scoreLabel and main.globalVars.scoreLabel.text"),
              std::string(c.copied) == "gem" ? "Score: 0" : "nil");
    EXPECT_NE(live(source), nullptr) << "nothing was removed";
  }
}

TEST_F(BlocksHelperCopyGlTest, aClickOnTheGizmosCopyArrowCopiesTheSelectedCubeEndToEnd) {
  // The shell's listener of copy requests, for this test.
  listen(ZrvEventEnum::GizmoCopy, [this](std::shared_ptr<ZrvEvent> event) {
    const auto request = std::static_pointer_cast<ZrvGizmoCopyEvent>(event);
    ui->blocksHelper->onBlockCopy(ui->workflow->getBlockById(request->getAttachedObj()->getXmlId()),
                                  request->getDirection(), 1);
  });
  load(R"(<Material name="paint" color="0x00FF00"/>
          <Cube name="a" width="60" height="60" depth="60" x="0" y="0" z="0" texture="paint"/>)");
  // The view is fixed so that world points land on predictable pixels: the camera looks along -z
  // from 500 in front of the cube.
  engine->getCamNode()->resetOrientation();
  engine->getCamNode()->setPosition(0, 0, 500);
  std::shared_ptr<ZrvGizmo> gizmo = engine->getGizmo();
  const pugi::xml_node source = elements()[1];
  gizmo->attach(live(source));
  gizmo->setGizmoType(GizmoType::Copy);
  // A few frames are drawn before any position is read, so that the gizmo stands at the cube with
  // its copy arrows.
  frames(3);
  // On the copy's front face, off the x axis where no arrow is drawn.
  const Ogre::Vector2 onCopy = gizmo->projectWorldPositionToScreen(Ogre::Vector3(75, 20, 30));
  const auto pixel = [this, onCopy] {
    return GlTestWindow::pixelOf(*engine->getWindow(), static_cast<unsigned>(onCopy.x),
                                 static_cast<unsigned>(onCopy.y));
  };
  // The pixel must not be green beforehand, or the last check would pass without any copy being
  // drawn.
  ASSERT_FALSE(nearBytes(pixel(), 0, 255, 0, 40)) << "nothing there yet";

  // The point is given in the arrow's own space and taken through its full transform, so the click
  // follows the arrow's actual place and size.
  const Ogre::Vector2 arrow = gizmo->projectWorldPositionToScreen(
      gizmo->getCopyArrow(0)->getNode()->_getFullTransform() * Ogre::Vector3(60, 0, 0));
  agentClick(ImVec2(arrow.x, arrow.y));
  // The click works over several frames, so the test waits for the third element after the
  // material and the source cube.
  ASSERT_TRUE(framesUntil([this] { return elements().size() == 3; })) << "the arrow made no copy";
  const pugi::xml_node made = elements()[2];
  EXPECT_STREQ(made.name(), "Cube");
  EXPECT_EQ(value(made, "x"), "60.000000");
  EXPECT_EQ(selected, std::vector<int>{idOf(made)});
  // Declared outside the lambda so that the failure message can show the last colour read.
  Ogre::ColourValue seen;
  EXPECT_TRUE(framesUntil([&] {
    seen = pixel();
    return nearBytes(seen, 0, 255, 0, 40);
  })) << "the copy is not drawn: " << bytesOf(seen);
}
