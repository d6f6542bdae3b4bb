// Copy arrows: a left click asks for a copy (event 17) and starts no drag;
// every arrow stands on the side it copies towards.
#include "engine/gizmo/GizmoTestFixture.h"

#include "engine/app/ZrvGizmoCopyEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/ZrvPointLine3D.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// Records the copy requests the engine fires, so that a test can click an arrow and then read what
// was asked for. Nothing here makes a copy.
class GizmoCopyGlTest : public GizmoGlTest {
 protected:
  // Its probes sit at pixels of the full-HD window.
  static void SetUpTestSuite() { window = SuiteEngineWindow::open(1920, 1080); }
  struct Request {
    ZrvBase3D* object;
    Ogre::Vector3 direction;
    bool repeat;
    bool smart;
  };

  void SetUp() override {
    GizmoGlTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function. Without this return the
    // listener would be added to an engine that may not be there.
    if (HasFatalFailure()) return;
    copyListener = engine->addEventListener(
        ZrvEventEnum::GizmoCopy,
        [this](std::shared_ptr<ZrvEvent> event) {
          if (auto copy = std::dynamic_pointer_cast<ZrvGizmoCopyEvent>(event)) {
            requests.push_back({copy->getAttachedObj(), copy->getDirection(), copy->isRepeatCountRequested(),
                                copy->isSmartCopy()});
          }
        },
        ZrvListenerMode::Always);
  }
  void TearDown() override {
    // The listener captures this fixture, so it goes before the base class takes things down. The
    // test for engine covers a SetUp that stopped early.
    if (engine) engine->removeEventListener(ZrvEventEnum::GizmoCopy, copyListener);
    GizmoGlTest::TearDown();
  }
  // A point on an arrow's shaft, in window pixels.
  Ogre::Vector2 onArrow(int arrow, float along = 60.0f) const {
    // The shaft runs along the arrow's local +X, whatever its rotation. The full transform brings
    // in the flip's half turn and the gizmo's size on screen, so the point is right only once
    // frames have placed the gizmo.
    return screenOf(gizmo->getCopyArrow(arrow)->getNode()->_getFullTransform() * Ogre::Vector3(along, 0, 0));
  }
  void rightClick(const Ogre::Vector2& at) {
    engine->dispatchSyntheticMouseButton(px(at.x), px(at.y), OgreBites::BUTTON_RIGHT, true);
    engine->dispatchSyntheticMouseButton(px(at.x), px(at.y), OgreBites::BUTTON_RIGHT, false);
  }

  std::vector<Request> requests;
  int copyListener = -1;
};

// Clicks arrow 2, CopyYPos, in both copy modes. The repeat flag has to follow Shift and the smart
// flag the mode, independently of each other.
TEST_P(GizmoCopyGlTest, aLeftClickOnAnArrowAsksForOneCopyInItsDirection) {
  struct Case {
    const char* name;
    GizmoType mode;
    bool shift;
    bool smart;
  };
  const Case cases[] = {
      {"copy", GizmoType::Copy, false, false},
      {"copy with Shift", GizmoType::Copy, true, false},
      {"smart copy", GizmoType::SmartCopy, false, true},
  };
  auto box = cube();
  gizmo->attach(box.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gizmo->setGizmoType(c.mode);
    frames(2);
    // Emptied for each case, so that the size of one below counts this click alone.
    requests.clear();
    if (c.shift) key("Shift", true);
    const Ogre::Vector2 at = onArrow(2);
    press(at);
    // Asked between press and release, since after the release a drag would be over anyway.
    EXPECT_FALSE(gizmo->isActive()) << "a copy click is no drag";
    release(at);
    if (c.shift) key("Shift", false);
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].object, box.get());
    EXPECT_EQ(requests[0].direction, Ogre::Vector3(0, 1, 0));
    EXPECT_EQ(requests[0].repeat, c.shift);
    EXPECT_EQ(requests[0].smart, c.smart);
    EXPECT_EQ(gizmo->getAttachedObj(), box.get());
  }
}

TEST_P(GizmoCopyGlTest, aRightClickAsksForNothing) {
  auto box = cube();
  gizmo->attach(box.get());
  gizmo->setGizmoType(GizmoType::Copy);
  frames(2);
  rightClick(onArrow(2));
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(gizmo->isActive());
}

// Checks two things for each arrow: that it is drawn on the side its direction names, and that a
// click on it sends that direction.
TEST_P(GizmoCopyGlTest, everyArrowStandsOnTheSideItCopiesTowards) {
  const Ogre::Vector3 directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const char* names[6] = {"CopyXPos", "CopyXNeg", "CopyYPos", "CopyYNeg", "CopyZPos", "CopyZNeg"};
  // Slanted, so that no axis runs along the line of sight.
  lookFrom(Ogre::Vector3(300, 250, 500), Ogre::Vector3::ZERO);
  auto box = cube();
  // The yaw parts the object's axes from the world's: its X axis points to about (0.87, 0, -0.5).
  // An arrow placed along world axes, or a direction sent in them, would differ from what is
  // expected here.
  box->setRotation(Ogre::Vector3(0, 30, 0));
  gizmo->attach(box.get());
  gizmo->setGizmoType(GizmoType::Copy);
  frames(2);
  const Ogre::Vector3 centre = gizmo->getNode()->_getDerivedPosition();
  const Ogre::Vector2 centreOnScreen = screenOf(centre);
  for (int arrow = 0; arrow < 6; ++arrow) {
    SCOPED_TRACE(names[arrow]);
    EXPECT_EQ(gizmo->getCopyArrow(arrow)->getName(), names[arrow]);
    const Ogre::Vector3 towards = box->getNode()->_getDerivedOrientation() * directions[arrow];
    // Only the side matters, so a short step from the centre is enough. A positive dot product of
    // the two screen vectors means less than 90 degrees between them.
    const Ogre::Vector2 sideOnScreen = screenOf(centre + 5.0f * towards) - centreOnScreen;
    const Ogre::Vector2 tipOnScreen = onArrow(arrow, 100.0f) - centreOnScreen;
    EXPECT_GT(tipOnScreen.dotProduct(sideOnScreen), 0.0f);
    // Arrows behind one another on the screen each take the click: the
    // clicked arrow's request is among them.
    requests.clear();
    click(onArrow(arrow));
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [&](const Request& request) { return request.direction == directions[arrow]; }))
        << "sent in the object's axes as listed";
  }
  // Let go of first, so that the gizmo does not hold an object that has been cleared.
  gizmo->detach();
  box->clear();
}

// The plain alpha is 0.5 and the lit one 0.75. The last release happens with the pointer still on
// the arrow, so the dimming comes from the release and not from moving away.
TEST_P(GizmoCopyGlTest, arrowsLightUnderThePointerAndAnyReleaseDimsThem) {
  auto box = cube();
  gizmo->attach(box.get());
  gizmo->setGizmoType(GizmoType::SmartCopy);
  frames(2);
  const auto& up = gizmo->getCopyArrow(2);
  moveTo(onArrow(2));
  EXPECT_FLOAT_EQ(up->getColor().a, 0.75f);
  moveTo(onArrow(2) + Ogre::Vector2(60, 0));
  EXPECT_FLOAT_EQ(up->getColor().a, 0.5f);
  moveTo(onArrow(2));
  release(onArrow(2));
  EXPECT_FLOAT_EQ(up->getColor().a, 0.5f);
}

// Parameterised tests run only once they are instantiated, which is what this line is for.
ZRV_BOTH_CAMERAS(GizmoCopyGlTest);
