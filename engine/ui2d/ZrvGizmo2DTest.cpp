/*
 * Checks picking, dragging, events and lifetime of the 2D gizmo, mostly by calling its mouse
 * handlers directly with pixel positions. The fixture owns one enabled gizmo and records each
 * attach and detach event the engine fires, so tests can compare whole event sequences. Its press
 * and release helpers also set the button state in the mouse manager, which the gizmo reads on
 * every drag move. Some tests use the engine's own gizmo instead, because that is the one the
 * engine tells about removals, clears and a running game.
 */
#include "engine/ui2d/ZrvGizmo2D.h"

#include "engine/app/ZrvGizmo2DEvent.h"
#include "engine/app/ZrvKeyboardEvent.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/input/InputEvents.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/ui2d/ZrvRectangle.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Opens the inherited viewport to the tests, so that canvas and screen units can be made to
// differ.
class SizedGizmo : public ZrvGizmo2D {
 public:
  void setViewport(Viewport2D rect) { viewport = rect; }
};

// Base fixture for the tests below. The engine must exist before the gizmo is built, since the
// gizmo registers its listeners in its constructor, and must outlive it so that they can be taken
// off again.
class Gizmo2DTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    gizmo = std::make_shared<SizedGizmo>();
    // A new gizmo starts disabled and would ignore attach() and presses.
    gizmo->setEnable(true);
    for (const ZrvEventEnum type : {ZrvEventEnum::GizmoAttached, ZrvEventEnum::GizmoDetached}) {
      const int id = engine->addEventListener(
          type,
          [this, type](std::shared_ptr<ZrvEvent> event) {
            // Stored as plain numbers in firing order: 15 for attaching, 16 for letting go.
            events.push_back(static_cast<int>(type));
            // The detach event is a plain ZrvEvent, so the cast fails for it and `carried` keeps
            // the object of the last attach.
            if (const auto attached = std::dynamic_pointer_cast<ZrvGizmo2DEvent>(event)) {
              carried = attached->getAttachedObj();
            }
          },
          ZrvListenerMode::Always);
      listeners.emplace_back(type, id);
    }
  }
  void TearDown() override {
    // The mouse manager is a shared instance, so a button left down would carry over into the next
    // test.
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    // These callbacks capture the fixture and have to leave the bus while both it and the engine
    // still exist. Doing it before the gizmo is dropped also keeps its teardown out of `events`.
    for (const auto& [type, id] : listeners) engine->removeEventListener(type, id);
    gizmo.reset();
    objects.clear();
    TimedEngineTest::TearDown();
  }

  // A selectable 100 x 100 rectangle at canvas (x, y), in the 2D list.
  std::shared_ptr<ZrvRectangle> object(float x, float y, int xmlId = 1) {
    auto made = std::make_shared<ZrvRectangle>();
    made->setGizmoEnabled(1);
    // Any id above zero makes the object selectable; a matching document element matters only to
    // the test that reads the written attributes.
    made->setXmlId(xmlId);
    made->setX(x);
    made->setY(y);
    made->init();
    made->addToScene(nullptr);
    // Keeps an owner on the test's side, so an object stays alive after the engine drops it from
    // its list.
    objects.push_back(made);
    return made;
  }
  static std::shared_ptr<ZrvMouseEvent> mouse(ZrvEventEnum type, int x, int y,
                                              OgreBites::ButtonType button = OgreBites::BUTTON_LEFT) {
    return std::make_shared<ZrvMouseEvent>(type, x, y, 0.0f, 0.0f, 0.0f, 0.0f, button);
  }
  void press(int x, int y) {
    // Set before any move follows, because a drag move that finds the button up ends the drag.
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, true);
    gizmo->onMousePressedEvent(mouse(ZrvEventEnum::MousePressed, x, y));
  }
  // Leaves the button state alone, so a test can send a move after a release the gizmo never
  // heard.
  void moveTo(int x, int y) { gizmo->onMouseMovedEvent(mouse(ZrvEventEnum::MouseMoved, x, y)); }
  void release(int x, int y) {
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    gizmo->onMouseReleasedEvent(mouse(ZrvEventEnum::MouseReleased, x, y));
  }

  std::shared_ptr<SizedGizmo> gizmo;
  std::vector<std::shared_ptr<ZrvRectangle>> objects;
  std::vector<int> events;
  std::vector<std::pair<ZrvEventEnum, int>> listeners;
  // Compared by address only and never followed, so it may outlive the object.
  ZrvBase2D* carried = nullptr;
};

}  // namespace

TEST_F(Gizmo2DTest, handlesLieAroundTheAnchorAndTheCentreWinsOverlaps) {
  // The handles lie round pixel (100, 100), as the default viewport maps canvas units to pixels
  // one to one.
  gizmo->attach(object(100, 100).get());
  struct Case {
    float x;
    float y;
    Gizmo2DElement element;
  };
  // The cases sit on both sides of the limits: 198 is the last pixel of an arrow and 199 is past
  // it, while 89 and 111 are one pixel outside the ten to each side.
  for (const Case& c : {Case{105, 105, Gizmo2DElement::Center}, Case{150, 105, Gizmo2DElement::XAxis},
                        Case{105, 150, Gizmo2DElement::YAxis}, Case{198, 100, Gizmo2DElement::XAxis},
                        Case{199, 100, Gizmo2DElement::None}, Case{100, 198, Gizmo2DElement::YAxis},
                        Case{89, 150, Gizmo2DElement::None}, Case{90, 90, Gizmo2DElement::Center},
                        Case{150, 111, Gizmo2DElement::None}}) {
    EXPECT_EQ(gizmo->elementAt(c.x, c.y), c.element) << c.x << ", " << c.y;
  }
  gizmo->detach();
  // The same point that hit the centre at the start gives None once nothing is attached.
  EXPECT_EQ(gizmo->elementAt(105, 105), Gizmo2DElement::None);
}

TEST_F(Gizmo2DTest, draggingTheXArrowMovesInCanvasUnitsAndWritesBothAttributes) {
  auto store = ZrvSourceFiles::getInstance();
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Rectangle x="100" y="100"/></Quillmoor3D>)"));
  // The markup above has no id, so the one read here was given when the source was added.
  const int id = store->getMainSourceFile()->document_element().child("Rectangle").attribute("id").as_int();
  ASSERT_GT(id, 0);
  // Half the canvas size each way, so one pixel of mouse travel is two canvas units.
  gizmo->setViewport({0, 0, 640, 360});
  auto rectangle = object(100, 100, id);
  gizmo->attach(rectangle.get());
  // The anchor sits at (50, 50) on a half-size viewport.
  press(100, 50);
  // The press is 50 pixels right of the anchor, on the x arrow but clear of the centre square.
  EXPECT_TRUE(gizmo->isActive());
  moveTo(164, 70);
  // The mouse went 64 pixels right, which is 128 canvas units: 100 + 128 = 228. The 20 pixels
  // downwards are dropped by the x arrow.
  EXPECT_FLOAT_EQ(rectangle->getX(), 228);
  EXPECT_FLOAT_EQ(rectangle->getY(), 100);
  const pugi::xml_node node = engine->getXmlNodeById(id);
  EXPECT_STREQ(node.attribute("x").value(), "228.000000");
  // Written as well although y did not change, since each step stores both coordinates.
  EXPECT_STREQ(node.attribute("y").value(), "100.000000");
  release(164, 70);
  EXPECT_FALSE(gizmo->isActive());
  // The store is shared between tests, so the document must not stay behind in it.
  store->clear();
}

TEST_F(Gizmo2DTest, eachHandleKeepsItsAxisAndAMoveWithoutTheButtonEndsTheDrag) {
  auto rectangle = object(100, 100);
  gizmo->attach(rectangle.get());
  // On the y strip, which spans x 90 to 110 and y 100 to 198. The move of (30, 20) may change y
  // alone.
  press(100, 150);  // the y arrow
  moveTo(130, 170);
  EXPECT_FLOAT_EQ(rectangle->getX(), 100);
  EXPECT_FLOAT_EQ(rectangle->getY(), 120);
  release(130, 170);
  // The first drag moved the anchor to (100, 120), so the centre is now there.
  press(100, 120);  // the centre
  moveTo(110, 130);
  EXPECT_FLOAT_EQ(rectangle->getX(), 110);
  EXPECT_FLOAT_EQ(rectangle->getY(), 130);
  // The button goes up without a release event, as when the release happens over something else.
  ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
  // This move ends the drag instead of applying it, so x stays 110 and does not become 200.
  moveTo(200, 200);
  EXPECT_FALSE(gizmo->isActive());
  EXPECT_FLOAT_EQ(rectangle->getX(), 110);
}

TEST_F(Gizmo2DTest, aClickSelectsOnlyWithinEightPixelsOnTheSameObject) {
  struct Case {
    int releaseX;
    int releaseY;
    bool attaches;
  };
  // The object spans 250 to 350 and covers every release point, so only the distance decides.
  // Eight pixels on both axes at once still count, because each axis is judged separately; nine on
  // one axis does not.
  for (const Case& c : {Case{308, 292, true}, Case{309, 300, false}, Case{300, 309, false}, Case{292, 308, true}}) {
    objects.clear();
    gizmo->detach();
    object(250, 250);
    press(300, 300);
    release(c.releaseX, c.releaseY);
    EXPECT_EQ(gizmo->getAttachedObj() != nullptr, c.attaches) << c.releaseX << ", " << c.releaseY;
  }
  gizmo->detach();
  // The right button sets no pending click, so its release has nothing to attach.
  gizmo->onMousePressedEvent(mouse(ZrvEventEnum::MousePressed, 300, 300, OgreBites::BUTTON_RIGHT));
  gizmo->onMouseReleasedEvent(mouse(ZrvEventEnum::MouseReleased, 300, 300, OgreBites::BUTTON_RIGHT));
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
}

TEST_F(Gizmo2DTest, onlySelectableObjectsArePickedAndTheLaterOneWins) {
  auto first = object(0, 0, 1);
  auto second = object(50, 50, 2);
  // The first square spans 0 to 100 and the second 50 to 150. Both cover 75, while 25 belongs to
  // the first alone.
  EXPECT_EQ(gizmo->findSelectableObjectAt(75, 75), second.get());
  EXPECT_EQ(gizmo->findSelectableObjectAt(25, 25), first.get());
  struct Case {
    const char* what;
    void (*spoil)(ZrvRectangle&);
  };
  // Each case breaks exactly one condition of an otherwise selectable object.
  for (const Case& c : {Case{"gizmo off", [](ZrvRectangle& r) { r.setGizmoEnabled(0); }},
                        Case{"no element", [](ZrvRectangle& r) { r.setXmlId(0); }},
                        Case{"hidden", [](ZrvRectangle& r) { r.setVisible(0); }},
                        Case{"other level", [](ZrvRectangle& r) { r.setLevel("elsewhere"); }}}) {
    // Placed far from the two squares above, so neither can be picked in its stead.
    auto spoilt = object(500, 500, 3);
    c.spoil(*spoilt);
    EXPECT_EQ(gizmo->findSelectableObjectAt(550, 550), nullptr) << c.what;
    // With nothing attached there are no handles, so capturing depends on picking alone.
    EXPECT_FALSE(gizmo->isCapturingScreenPoint(550, 550)) << c.what;
    // Taken out again so that the next case finds nothing of this one at the point.
    engine->remove2DObject(spoilt.get());
  }
  // The first object was never given a level, and it stays pickable when the engine moves to
  // another one.
  engine->setLevel("one");
  EXPECT_EQ(gizmo->findSelectableObjectAt(25, 25), first.get());
}

// A click takes what the 2D pass shows on top at the point: later objects
// cover earlier ones, and a hidden one is not there, nor covers anything.
TEST_F(Gizmo2DTest, aPickTakesTheTopmostShownObjectUnderThePoint) {
  enum Which { None, First, Second };
  struct Case {
    const char* what;
    // The second object's corner and side, canvas units; the first is a
    // 100 x 100 square at the origin.
    float x, y, side;
    bool firstHidden, secondHidden;
    float px, py;
    Which picked;
  };
  // A second square at 25 with side 50 spans 25 to 75. The point (50, 50) then lies in both
  // squares, (10, 10) in the first only and (300, 300) in neither.
  for (const Case& c : {
           Case{"two overlapping: the later", 50, 50, 100, false, false, 75, 75, Second},
           Case{"two overlapping: the earlier where it alone lies", 50, 50, 100, false, false, 25, 25, First},
           Case{"a hidden later one lets the earlier through", 50, 50, 100, false, true, 75, 75, First},
           Case{"a box inside another, made after it", 25, 25, 50, false, false, 50, 50, Second},
           Case{"around the inner box the outer one", 25, 25, 50, false, false, 10, 10, First},
           Case{"the inner box over a hidden outer one", 25, 25, 50, true, false, 50, 50, Second},
           Case{"around it nothing, the outer box hidden", 25, 25, 50, true, false, 10, 10, None},
           Case{"a hidden inner box shows the outer one", 25, 25, 50, false, true, 50, 50, First},
           Case{"beside both nothing", 25, 25, 50, false, false, 300, 300, None},
       }) {
    // Objects of the round before must leave the list, or they could be picked where this round
    // expects nothing.
    for (const auto& made : objects) engine->remove2DObject(made.get());
    objects.clear();
    auto first = object(0, 0, 1);
    auto second = object(c.x, c.y, 2);
    second->setRectWidth(c.side);
    second->setRectHeight(c.side);
    if (c.firstHidden) first->setVisible(0);
    if (c.secondHidden) second->setVisible(0);
    const ZrvBase2D* expected = c.picked == First ? first.get() : c.picked == Second ? second.get() : nullptr;
    EXPECT_EQ(gizmo->findSelectableObjectAt(c.px, c.py), expected) << c.what;
    // No object is attached here, so a point is captured exactly when something can be picked at
    // it.
    EXPECT_EQ(gizmo->isCapturingScreenPoint(c.px, c.py), expected != nullptr) << c.what;
  }
}

// The editor draws frames between a press and its release; the gizmo,
// holding nothing yet, keeps the click they make.
TEST_F(Gizmo2DTest, aFrameDrawnBetweenThePressAndTheReleaseKeepsTheClick) {
  auto picked = object(250, 250);
  press(300, 300);
  // The handler does not use its event, so a null source will do. With nothing held, the draw
  // returns without clearing the pending click.
  gizmo->draw(Ogre::RenderTargetViewportEvent{nullptr});
  release(300, 300);
  EXPECT_EQ(gizmo->getAttachedObj(), picked.get());
  // One attach and no detach: the draw in between reported nothing.
  EXPECT_EQ(events, std::vector<int>{15});
}

TEST_F(Gizmo2DTest, attachingFiresFifteenAndRemovalOrEscapeFiresSixteen) {
  // The engine's own gizmo: the engine tells it of removals.
  gizmo.reset();
  // Built after the fixture's gizmo is gone, so this is the only one left listening on the bus.
  // The local name below hides the fixture's member.
  engine->setupGizmo2D();
  const std::shared_ptr<ZrvGizmo2D> gizmo = engine->getGizmo2D();
  const int escape = engine->getKeyboard()->getKeyCode("Esc");
  gizmo->onKeyReleased(escape);
  // Escape with nothing attached fires no event.
  EXPECT_TRUE(events.empty());
  auto rectangle = object(100, 100);
  gizmo->attach(rectangle.get());
  EXPECT_EQ(carried, rectangle.get());
  // The same object again: a second 15 without a 16 between them.
  gizmo->attach(rectangle.get());
  EXPECT_EQ(events, (std::vector<int>{15, 15}));
  engine->remove2DObject(rectangle.get());
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_EQ(events, (std::vector<int>{15, 15, 16}));
  // Attaching needs a living owner, not a place in the 2D list. The fixture's `objects` still owns
  // the rectangle after its removal.
  gizmo->attach(rectangle.get());
  // Another key is ignored; only the one after it brings the last 16.
  gizmo->onKeyReleased(escape + 1);
  gizmo->onKeyReleased(escape);
  EXPECT_EQ(events, (std::vector<int>{15, 15, 16, 15, 16}));
}

TEST_F(Gizmo2DTest, aDisabledGizmoIgnoresEverythingAndLetsGo) {
  auto rectangle = object(100, 100);
  gizmo->attach(rectangle.get());
  gizmo->setEnable(false);
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  gizmo->attach(rectangle.get());
  press(150, 150);
  release(150, 150);
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_FALSE(gizmo->isCapturingScreenPoint(150, 150));
  // A single 16 from disabling, and nothing from the attach and the click tried afterwards.
  EXPECT_EQ(events, (std::vector<int>{15, 16}));
}

TEST_F(Gizmo2DTest, withShow2DOffClicksPassButARunningDragGoesOn) {
  auto rectangle = object(100, 100);
  gizmo->attach(rectangle.get());
  // Grabs the x arrow while the 2D layer is still on.
  press(150, 100);
  engine->show2D = false;
  EXPECT_FALSE(gizmo->isCapturingScreenPoint(150, 150));
  moveTo(160, 100);
  // Moves do not look at the switch, so a drag begun before goes on: 100 + 10 = 110.
  EXPECT_FLOAT_EQ(rectangle->getX(), 110);
  release(160, 100);
  // This press is dropped because the layer is off. The selection stays, as neither an ignored
  // click nor a hidden layer detaches.
  press(150, 150);
  release(150, 150);
  EXPECT_EQ(gizmo->getAttachedObj(), rectangle.get());
  engine->show2D = true;
}

TEST_F(Gizmo2DTest, anObjectThatGoesUnnoticedLetsTheGizmoGo) {
  // Attached without ever being listed, then dropped: no one tells this
  // gizmo, which only holds it weakly.
  auto loose = std::make_shared<ZrvRectangle>();
  loose->setGizmoEnabled(1);
  loose->setXmlId(4);
  // Attaching does not require the object to be in the engine's list.
  gizmo->attach(loose.get());
  ASSERT_EQ(gizmo->getAttachedObj(), loose.get());
  loose.reset();
  // The weak reference reads as null at once, but no detach event has been fired yet.
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_FALSE(gizmo->isGizmoVisible());
  // The anchor falls back to (0, 0) when nothing is attached, so this point would hit the centre
  // if the hit test did not check for an object first.
  EXPECT_FALSE(gizmo->isCapturingScreenPoint(0, 0));
  // The next draw tells listeners the selection is gone, as does the next
  // attach.
  gizmo->draw(Ogre::RenderTargetViewportEvent{nullptr});
  EXPECT_EQ(events, (std::vector<int>{15, 16}));
  auto next = std::make_shared<ZrvRectangle>();
  gizmo->attach(next.get());
  // Made while `next` still lives, so the two objects have different addresses.
  loose = std::make_shared<ZrvRectangle>();
  next.reset();
  gizmo->attach(loose.get());
  // The last attach first reports the lost object with 16 and then the new one with 15.
  EXPECT_EQ(events, (std::vector<int>{15, 16, 15, 16, 15}));
}

TEST_F(Gizmo2DTest, anEngineClearLetsGoOfTheListedObjects) {
  engine->setupGizmo2D();
  auto own = engine->getGizmo2D();
  ASSERT_TRUE(own);
  auto rectangle = object(100, 100);
  own->attach(rectangle.get());
  ASSERT_TRUE(engine->isGizmoAttached());
  engine->clear();
  EXPECT_FALSE(engine->isGizmoAttached());
  // The rectangle left the engine's list but the fixture still owns it, so it can be attached
  // again.
  own->attach(rectangle.get());
  // Running a game disables the engine's gizmo, which makes it let go; stopping enables it again
  // with nothing attached.
  engine->setRunning(true);
  EXPECT_FALSE(own->isEnabled());
  EXPECT_FALSE(engine->isGizmoAttached());
  engine->setRunning(false);
  EXPECT_TRUE(own->isEnabled());
}

TEST_F(Gizmo2DTest, itsListenersLeaveTheBusWithIt) {
  auto rectangle = object(100, 100);
  gizmo->attach(rectangle.get());
  // Drops the last owner, so the destructor runs here and takes the listeners off the bus.
  gizmo.reset();
  // Would reach the freed gizmo if its listeners stayed.
  engine->mousePressed(button(150, 100, true));
  engine->mouseMoved(motion(160, 100));
  engine->mouseReleased(button(160, 100, false));
  // The press was on the x arrow, so a gizmo still listening would have moved the rectangle to
  // 110.
  EXPECT_FLOAT_EQ(rectangle->getX(), 100);
}
