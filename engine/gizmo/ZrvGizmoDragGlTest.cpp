// Dragging the gizmo's handles: moves and turns that follow the pointer and
// are written into the document, one undo step per drag.
#include "engine/gizmo/GizmoTestFixture.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/ZrvPointLine3D.h"
#include "engine/script/ZrvEulerHelper.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Accepts the form std::to_string gives a float: "12.500000" passes, while "12.5" and "1e-05" do
// not. The whole text has to match.
bool sixDecimals(const std::string& text) { return std::regex_match(text, std::regex(R"(-?\d+\.\d{6})")); }

// A missing attribute reads as 0, so a test that expects 0 is better off comparing the text.
float attributeOf(pugi::xml_node element, const char* name) { return element.attribute(name).as_float(); }

// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle between the two, so the limit allows about half a degree.
bool sameTurn(const Ogre::Quaternion& a, const Ogre::Quaternion& b) { return std::abs(a.Dot(b)) > 0.99999f; }

}  // namespace

// Shared steps for drags. The grab helpers press and leave the button down, returning the press
// point; tests add offsets to that point and have to end the drag themselves. The camera should be
// set and a few frames drawn before a grab, so that the handle is where the helper looks for it.
class GizmoDragGlTest : public GizmoGlTest {
 protected:
  // Looks along -x from (600, 0, 0).
  void lookFromTheSide() { lookFrom(Ogre::Vector3(600, 0, 0), Ogre::Vector3::ZERO); }
  // Looks down at the origin from above and in front.
  void lookFromAbove() { lookFrom(Ogre::Vector3(0, 300, 500), Ogre::Vector3::ZERO); }
  // A press on the X axis's shaft, 70 of the gizmo's units out.
  Ogre::Vector2 grabXAxis() {
    const Ogre::Vector2 at = onGizmo(Ogre::Vector3(70, 0, 0));
    press(at);
    return at;
  }
  // A press on the Y ring, where it crosses the gizmo's x = z diagonal.
  Ogre::Vector2 grabYRing() {
    // 70.710678 is 100 divided by the square root of 2, which puts the point at radius 100 on the
    // diagonal.
    const Ogre::Vector2 at = onGizmo(Ogre::Vector3(70.710678f, 0, 70.710678f));
    press(at);
    return at;
  }
  // Pointer travel in whole pixels along the ring's drag direction (or
  // across it), and the turn it gives in radians.
  Ogre::Vector2 travelAlong(float pixels, bool across = false) {
    // Asked of the gizmo at the call, so the tests use this after grabYRing has started a turn.
    Ogre::Vector2 direction = gizmo->getRotationScreenDir();
    // (-y, x) is the direction given a quarter turn, so travel along it has no part along the drag
    // direction apart from rounding.
    if (across) direction = Ogre::Vector2(-direction.y, direction.x);
    return Ogre::Vector2(std::round(direction.x * pixels), std::round(direction.y * pixels));
  }
  // A hundredth of a radian per pixel: 100 pixels along the direction give 1 radian. Takes the
  // rounded travel, so that the expected turn matches the pixels really moved.
  float turnOf(const Ogre::Vector2& travel) { return 0.01f * travel.dotProduct(gizmo->getRotationScreenDir()); }
};

// Seen from the side, world z runs across the screen, so a yaw of 90 degrees lays the object's X
// axis where the pointer can follow it. A drag along world X instead would change x and leave z
// alone.
TEST_P(GizmoDragGlTest, theXAxisOfAYawedObjectMovesItAlongItsOwnAxisWorldZ) {
  lookFromTheSide();
  auto box = documentCube();
  box->setRotation(Ogre::Vector3(0, 90, 0));
  const std::string xBefore = cubeElement().attribute("x").value();
  gizmo->attach(box.get());
  frames(2);
  const Ogre::Vector2 at = grabXAxis();
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::XAxis);
  for (int step = 1; step <= 4; ++step) {
    // Offsets count from the press point and do not build on one another: the pointer ends 40
    // pixels to the right.
    moveTo(at + Ogre::Vector2(10.0f * step, 0));
    frame();
  }
  release(pointer);
  // Its X axis runs along world -z, which shows to the right unmirrored
  // and to the left mirrored.
  EXPECT_LT(handedness() * box->getZ(), -10.0f);
  EXPECT_GT(box->getPosition().dotProduct(view().right), 10.0f) << "where the pointer went";
  EXPECT_FLOAT_EQ(box->getX(), 0.0f);
  EXPECT_FLOAT_EQ(box->getY(), 0.0f);
  // Compared as text, because rewriting the same value as "0.000000" would pass a comparison of
  // numbers.
  EXPECT_EQ(std::string(cubeElement().attribute("x").value()), xBefore) << "x keeps its text";
  const std::string z = cubeElement().attribute("z").value();
  EXPECT_TRUE(sixDecimals(z)) << z;
  EXPECT_EQ(z, std::to_string(box->getZ()));
  EXPECT_EQ(gizmo->getActiveElement(), GizmoActiveElement::None);
}

// The second round draws into the right half of the window, where window pixels and viewport
// pixels no longer agree in scale or origin. A drag that mixed them up would still pass in the
// whole window.
TEST_P(GizmoDragGlTest, theObjectFollowsThePointerAlongTheAxisInAnyViewport) {
  Ogre::Viewport* viewport = engine->getCamera()->getViewport();
  const auto restore = [&] {
    viewport->setDimensions(0, 0, 1, 1);
    // The aspect ratio has to follow the viewport's size or the picture is stretched; halving the
    // width of a 16:9 view makes it 8:9.
    engine->getCamera()->setAspectRatio(static_cast<float>(viewport->getActualWidth()) /
                                        static_cast<float>(viewport->getActualHeight()));
  };
  for (const bool rightHalf : {false, true}) {
    SCOPED_TRACE(rightHalf ? "viewport on the right half" : "whole window");
    if (rightHalf) {
      viewport->setDimensions(0.5f, 0, 0.5f, 1);
      engine->getCamera()->setAspectRatio(static_cast<float>(viewport->getActualWidth()) /
                                          static_cast<float>(viewport->getActualHeight()));
    }
    auto box = cube();
    gizmo->attach(box.get());
    frames(2);
    // Taken before the press, so the travel below covers the whole drag, including any jump at its
    // start.
    const Ogre::Vector2 before = screenOf(box->getGizmoWorldPosition());
    const Ogre::Vector2 at = grabXAxis();
    ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::XAxis);
    moveTo(at + Ogre::Vector2(25, 0));
    // The object should travel 60 pixels and not 25 + 60, as both moves are offsets from the
    // press. The 7 pixels downwards lie off the axis and have to be dropped.
    moveTo(at + Ogre::Vector2(60, 7));
    release(pointer);
    frame();
    const Ogre::Vector2 travelled = screenOf(box->getGizmoWorldPosition()) - before;
    EXPECT_NEAR(travelled.x, 60.0f, 1.0f);
    EXPECT_NEAR(travelled.y, 0.0f, 1.0f) << "along the axis only";
    // Detached and cleared before the next round, which puts its own cube at the same place.
    gizmo->detach();
    box->clear();
  }
  restore();
}

TEST_P(GizmoDragGlTest, aPlaneMovesWithinItselfAndTakesOverFromAnAxis) {
  auto box = documentCube();
  gizmo->attach(box.get());
  frames(2);
  // Equal parts of X and Y with no Z lie on the square between the two axes.
  const Ogre::Vector2 at = onGizmo(Ogre::Vector3(15, 15, 0));
  press(at);
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::XYPlane);
  // Window y grows downwards, so -20 is upwards and should raise the object's y.
  moveTo(at + Ogre::Vector2(30, -20));
  release(pointer);
  EXPECT_GT(box->getX(), 0.0f);
  EXPECT_GT(box->getY(), 0.0f);
  EXPECT_FLOAT_EQ(box->getZ(), 0.0f);
  // The axis outside the plane keeps its original text, so it was not written at all.
  EXPECT_EQ(std::string(cubeElement().attribute("z").value()), "0");
  EXPECT_NEAR(attributeOf(cubeElement(), "x"), box->getX(), 1e-5f);
}

// Three drags from one press: along the ring's direction, back to the start, and across. Together
// they show that the turn depends on where the pointer is now and not on the path it took.
TEST_P(GizmoDragGlTest, aRingTurnsAboutTheObjectsOwnAxisByTheTravelAcrossIt) {
  lookFromAbove();
  auto box = cube();
  gizmo->attach(box.get());
  gizmo->setGizmoType(GizmoType::Rotate);
  frames(2);
  const Ogre::Quaternion start = box->getNode()->getOrientation();
  const Ogre::Vector2 at = grabYRing();
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::YRotation);
  const Ogre::Vector2 travel = travelAlong(100);
  moveTo(at + travel);
  // The mirrored picture shows a turn the other way round: the scene turns
  // the other way, so that on screen it follows the pointer alike.
  const float turn = handedness() * turnOf(travel);
  // Multiplied on the right, the turn is about the object's own Y axis; on the left it would be
  // about its parent's.
  const Ogre::Quaternion expected = start * Ogre::Quaternion(Ogre::Radian(turn), Ogre::Vector3::UNIT_Y);
  // Guards the test itself. Rounding moves the pointer by at most 0.71 of a pixel, or 0.0071
  // radians, so the turn stays within 0.01 of 1 radian.
  EXPECT_NEAR(turnOf(travel), 1.0f, 0.01f);
  EXPECT_TRUE(sameTurn(box->getNode()->getOrientation(), expected));
  EXPECT_NEAR(box->getRotationY(), Ogre::Radian(turn).valueDegrees(), 1e-2f);
  moveTo(at);
  // Exact equality holds only if the turn is worked out anew from the orientation at the press;
  // small turns added up would leave rounding errors.
  EXPECT_EQ(box->getNode()->getOrientation(), start) << "back at the press point";
  moveTo(at + travelAlong(100, true));
  // The dot product is the cosine of half the turn, so this allows less than 0.01 radians. Some
  // room is needed because the rounded travel is not quite at right angles.
  EXPECT_GT(std::abs(box->getNode()->getOrientation().Dot(start)), std::cos(0.005f)) << "travel across turns nothing";
  release(pointer);
  EXPECT_FALSE(gizmo->isActive());
}

TEST_P(GizmoDragGlTest, writtenAnglesComposeToTheTurnedOrientation) {
  lookFromAbove();
  auto box = documentCube();
  // Three angles that are not zero, so that a turn about the object's own Y changes more than
  // rotationY. Writing that one angle alone would not give the orientation shown.
  box->setRotation(Ogre::Vector3(20, 30, 40));
  gizmo->attach(box.get());
  gizmo->setGizmoType(GizmoType::Rotate);
  frames(2);
  const Ogre::Vector2 at = grabYRing();
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::YRotation);
  moveTo(at + travelAlong(60));
  release(pointer);
  const pugi::xml_node element = cubeElement();
  const float pitch = attributeOf(element, "rotationX");
  // Puts the written angles together again in YXZ order and compares orientations, since different
  // angles can describe the same one.
  const Ogre::Quaternion written = ZrvEulerHelper::quaternionFromEulersYXZ(pitch, attributeOf(element, "rotationY"),
                                                                         attributeOf(element, "rotationZ"));
  const Ogre::Quaternion shown = box->getNode()->getOrientation();
  EXPECT_GT(std::abs(written.Dot(shown)), 1.0f - 1e-4f);
  EXPECT_NEAR(box->getRotationX(), pitch, 1e-3f);
  EXPECT_TRUE(sixDecimals(element.attribute("orientationW").value()));
  EXPECT_NEAR(attributeOf(element, "orientationW"), shown.w, 1e-6f);
  // A later angle setter starts from the turned orientation.
  box->setRotationX(box->getRotationX());
  EXPECT_TRUE(sameTurn(box->getNode()->getOrientation(), shown));
}

TEST_P(GizmoDragGlTest, oneDragIsOneUndoStep) {
  auto box = documentCube();
  gizmo->attach(box.get());
  frames(2);
  const std::size_t steps = store->getHistory().getEntryCount();
  const Ogre::Vector2 at = grabXAxis();
  ASSERT_TRUE(gizmo->isActive());
  for (int move = 1; move <= 20; ++move) {
    // The tenth move comes after a pause of 1.1 on the test's clock, the others after 0.1. The
    // drag must stay one step across the pause, so the edit group has to hold it together.
    now += move == 10 ? 1.1 : 0.1;
    moveTo(at + Ogre::Vector2(3.0f * move, 0));
    frame();
  }
  // The group is still open after twenty moves with frames between them; only the release ends it.
  EXPECT_EQ(store->getEditGroupDepth(), 1);
  release(pointer);
  now += 0.1;
  // Frames after the release give a late write the chance to show up as a second entry.
  frames(3);
  EXPECT_EQ(store->getEditGroupDepth(), 0);
  EXPECT_EQ(store->getHistory().getEntryCount(), steps + 1);
  EXPECT_GT(attributeOf(cubeElement(), "x"), 10.0f);
  ASSERT_TRUE(store->undo());
  // One undo takes back all 60 pixels and restores the text from before the drag.
  EXPECT_EQ(std::string(cubeElement().attribute("x").value()), "0");
}

// Each ending interrupts a running move drag. A group left open would keep later edits in the same
// undo step, so the depth has to come back to 0 whichever way the drag stops.
TEST_P(GizmoDragGlTest, everyWayOfEndingADragClosesItsUndoStep) {
  struct Ending {
    const char* name;
    std::function<void()> end;
  };
  const Ending endings[] = {
      {"release", [&] { release(pointer); }},
      {"detach", [&] { gizmo->detach(); }},
      {"Escape",
       [&] {
         key("Esc", true);
         key("Esc", false);
       }},
      {"disable",
       [&] {
         gizmo->setEnable(false);
         // Switched on again, since the next round needs a gizmo that takes presses.
         gizmo->setEnable(true);
       }},
      {"mode change", [&] { gizmo->setGizmoType(GizmoType::Rotate); }},
      {"hide", [&] { gizmo->hide(); }},
      {"resetMouseDown", [&] { gizmo->resetMouseDown(); }},
      {"setupGizmo (clear)", [&] { engine->setupGizmo(); }},
  };
  auto box = documentCube();
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    // The setupGizmo ending replaces the gizmo, so the pointer is fetched from the engine and not
    // kept. The calls below undo what the last ending left behind, such as the Rotate mode.
    gizmo = engine->getGizmo();
    gizmo->detach();
    gizmo->setGizmoType(GizmoType::Move);
    gizmo->attach(box.get());
    frames(2);
    const Ogre::Vector2 at = grabXAxis();
    ASSERT_TRUE(gizmo->isActive());
    moveTo(at + Ogre::Vector2(20, 0));
    // Shows that there is an open group for the ending to close; without it a depth of 0
    // afterwards would prove nothing.
    EXPECT_EQ(store->getEditGroupDepth(), 1);
    ending.end();
    frames(3);
    EXPECT_EQ(store->getEditGroupDepth(), 0);
    // For most endings the button is still down. Its late release must not start or finish
    // anything.
    release(pointer);
    EXPECT_FALSE(engine->getGizmo()->isActive());
  }
  gizmo = engine->getGizmo();
}

// Takes away what a drag relies on, one thing at a time: the document's nodes, then the element,
// then the object. Each time the pointer goes on moving.
TEST_P(GizmoDragGlTest, aDragSurvivesItsObjectAndItsElementGoingAway) {
  auto box = documentCube();
  gizmo->attach(box.get());
  frames(2);
  Ogre::Vector2 at = grabXAxis();
  moveTo(at + Ogre::Vector2(10, 0));
  // Undo in the middle of the drag replaces the document under it.
  ASSERT_TRUE(store->undo());
  moveTo(at + Ogre::Vector2(20, 0));
  EXPECT_GT(attributeOf(cubeElement(), "x"), 0.0f) << "written to the element found again by GUID";
  // The document loses the element: the drag moves without writing.
  pugi::xml_node level = store->getMainSourceFile()->first_child().child("Level");
  pugi::xml_node element = cubeElement();
  store->removeChild(level, element);
  moveTo(at + Ogre::Vector2(30, 0));
  release(pointer);

  // The object is still attached although its element is gone, so a second drag can start on it.
  at = grabXAxis();
  moveTo(at + Ogre::Vector2(10, 0));
  // The held object goes away in the middle of a drag.
  objects.clear();
  box->clear();
  box.reset();
  events.clear();
  moveTo(at + Ogre::Vector2(20, 0));
  release(pointer);
  frames(3);
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_EQ(store->getEditGroupDepth(), 0);
}

namespace {

// Stands in for another object, as a light's arrow does: moves only, and
// its owner writes the element.
class StandIn : public ZrvCube {
 public:
  bool isRotationSupported() const override { return false; }
  bool isScaleSupported() const override { return false; }
  bool ownerWritesElement() const override { return true; }
  // Keeps the reported positions, so that the test can compare the last one with where the object
  // ended.
  void onGizmoMoved(const Ogre::Vector3& position) override { moves.push_back(position); }
  std::vector<Ogre::Vector3> moves;
};

}  // namespace

TEST_P(GizmoDragGlTest, aStandInMovesOnlyAndLeavesItsElementToItsOwner) {
  auto stand = std::make_shared<StandIn>();
  stand->setGizmoEnabled(1);
  stand->init();
  stand->addToScene(nullptr);
  stand->setMask(LightDebugModel);
  // Carries the id of a real element. If the gizmo did write, the change would show in that
  // element's x below.
  stand->setXmlId(cubeElement().attribute("id").as_int());
  // Added to the fixture's list as it was not made by cube().
  objects.push_back(stand);
  gizmo->setGizmoType(GizmoType::Rotate);
  EXPECT_EQ(gizmo->getGizmoType(), GizmoType::Rotate) << "nothing attached: kept";
  gizmo->attach(stand.get());
  EXPECT_EQ(gizmo->getGizmoType(), GizmoType::Move);
  gizmo->setGizmoType(GizmoType::Rotate);
  EXPECT_EQ(gizmo->getGizmoType(), GizmoType::Move);
  frames(2);
  const Ogre::Vector2 at = grabXAxis();
  moveTo(at + Ogre::Vector2(30, 0));
  release(pointer);
  frames(3);
  ASSERT_FALSE(stand->moves.empty());
  // The last report has to be the final position; a callback that ran before the move would lag
  // behind by one.
  EXPECT_EQ(stand->moves.back(), stand->getPosition());
  EXPECT_GT(stand->getX(), 0.0f);
  EXPECT_EQ(std::string(cubeElement().attribute("x").value()), "0");
  // With nothing written by the gizmo, no edit group may stay open either.
  EXPECT_EQ(store->getEditGroupDepth(), 0);
}

TEST_P(GizmoDragGlTest, handlesLightUnderThePointerOnlyWhileNoDragRuns) {
  auto box = cube();
  gizmo->attach(box.get());
  frames(2);
  const auto& yAxis = gizmo->getMoveAxis(1);
  const Ogre::Vector2 over = onGizmo(Ogre::Vector3(0, 70, 0));
  moveTo(over);
  EXPECT_FLOAT_EQ(yAxis->getColor().a, 0.75f);
  moveTo(over + Ogre::Vector2(40, 0));
  EXPECT_FLOAT_EQ(yAxis->getColor().a, 0.5f);
  const Ogre::Vector2 at = grabXAxis();
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::XAxis);
  // The same point lit the Y axis above. The only difference now is the running drag on the X
  // axis.
  moveTo(over);
  EXPECT_FLOAT_EQ(yAxis->getColor().a, 0.5f) << "another handle is being dragged";
  release(at);
  EXPECT_FLOAT_EQ(gizmo->getMoveAxis(0)->getColor().a, 0.5f);
}

ZRV_BOTH_CAMERAS(GizmoDragGlTest);
