#include "engine/ui2d/ZrvGizmo2D.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/gizmo/GizmoTestFixture.h"
#include "engine/ui2d/ZrvRectangle.h"

#include <OgreImage.h>
#include <OgreRenderWindow.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The engine's two gizmos on the shared window.
class Gizmo2DGlTest : public GizmoGlTest {
 protected:
  // Its probes sit at pixels of the full-HD window.
  static void SetUpTestSuite() { window = SuiteEngineWindow::open(1920, 1080); }
  void SetUp() override {
    GizmoGlTest::SetUp();
    if (HasFatalFailure()) return;
    gizmo2D = engine->getGizmo2D();
    ASSERT_TRUE(gizmo2D);
    ASSERT_TRUE(gizmo2D->isEnabled());
    frame();
  }
  void TearDown() override {
    if (gizmo2D) gizmo2D->detach();
    rectangles.clear();
    GizmoGlTest::TearDown();
  }
  // A selectable rectangle whose top-left corner lies at the window pixel.
  std::shared_ptr<ZrvRectangle> rectangleAt(float x, float y) {
    auto made = std::make_shared<ZrvRectangle>();
    made->setGizmoEnabled(1);
    made->setXmlId(cubeElement().attribute("id").as_int());
    made->updateViewport(Ogre::RenderTargetViewportEvent{engine->getWindow()->getViewport(0)});
    made->setRealX(x);
    made->setRealY(y);
    made->addToScene(nullptr);
    rectangles.push_back(made);
    return made;
  }

  std::shared_ptr<ZrvGizmo2D> gizmo2D;
  std::vector<std::shared_ptr<ZrvRectangle>> rectangles;
};

}  // namespace

TEST_P(Gizmo2DGlTest, atMostOneOfTheTwoGizmosHoldsAnObject) {
  auto box = documentCube();
  auto rectangle = rectangleAt(100, 100);
  gizmo->attach(box.get());
  gizmo2D->attach(rectangle.get());
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_EQ(gizmo2D->getAttachedObj(), rectangle.get());
  gizmo->attach(box.get());
  EXPECT_EQ(gizmo2D->getAttachedObj(), nullptr);
  EXPECT_EQ(gizmo->getAttachedObj(), box.get());
  EXPECT_TRUE(engine->isGizmoAttached());
}

TEST_P(Gizmo2DGlTest, aPressOnTheTwoDLayerIsNotTheThreeDGizmos) {
  auto box = documentCube();
  auto rectangle = rectangleAt(static_cast<float>(cx - 50), static_cast<float>(cy - 50));
  frame();
  // The cube lies under the rectangle: the click selects the rectangle.
  click(centre());
  frame();
  EXPECT_EQ(gizmo->getAttachedObj(), nullptr);
  EXPECT_EQ(gizmo2D->getAttachedObj(), rectangle.get());
  // The anchor is the rectangle's top-left corner; its x arrow runs right.
  const auto onArrow = std::make_shared<ZrvMouseEvent>(ZrvEventEnum::MousePressed, cx + 20, cy - 50, 0.0f, 0.0f,
                                                       0.0f, 0.0f, OgreBites::BUTTON_LEFT);
  EXPECT_TRUE(gizmo->isClickCapturedBy2DLayer(onArrow));
  // Dragging the x arrow moves the rectangle and holds the fly camera.
  const Ogre::Vector3 camera = engine->getCamNode()->getPosition();
  press(Ogre::Vector2(static_cast<float>(cx + 20), static_cast<float>(cy - 50)));
  moveTo(Ogre::Vector2(static_cast<float>(cx + 50), static_cast<float>(cy - 30)));
  EXPECT_TRUE(engine->isGizmoActive());
  frame();
  release(Ogre::Vector2(static_cast<float>(cx + 50), static_cast<float>(cy - 30)));
  EXPECT_NEAR(rectangle->getRealX(), static_cast<float>(cx - 20), 0.01f);
  EXPECT_NEAR(rectangle->getRealY(), static_cast<float>(cy - 50), 0.01f);
  EXPECT_EQ(engine->getCamNode()->getPosition(), camera);
  EXPECT_STRNE(cubeElement().attribute("x").value(), "0");
}

TEST_P(Gizmo2DGlTest, theHandlesAreDrawnOverTheObject) {
  auto rectangle = rectangleAt(400, 300);
  rectangle->setColor("#000000");
  gizmo2D->attach(rectangle.get());
  // ImGui shows a frame's 2D pass one frame later.
  frames(2);
  Ogre::RenderWindow& window = *engine->getWindow();
  Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
  // The x arrow's head right of the anchor, the y arrow's below it, both
  // clear of the outline.
  const Ogre::ColourValue xHead = shot.getColourAt(485, 305, 0);
  EXPECT_GT(xHead.r, 0.5f);
  EXPECT_LT(xHead.g, 0.3f);
  const Ogre::ColourValue yHead = shot.getColourAt(405, 385, 0);
  EXPECT_GT(yHead.g, 0.5f);
  EXPECT_LT(yHead.r, 0.3f);
}

TEST_P(Gizmo2DGlTest, aClearedObjectIsLetGoBeforeTheNextFrame) {
  gizmo2D->attach(rectangleAt(100, 100).get());
  // A reload: the engine clears its objects and the program drops them.
  engine->clear();
  rectangles.clear();
  frame();
  EXPECT_EQ(gizmo2D->getAttachedObj(), nullptr);
  EXPECT_FALSE(engine->isGizmoAttached());
}

// An engine of its own, closed and destroyed with the gizmo attached to an
// object only a test holds.
TEST(Gizmo2DEngineEnd, anEngineMayEndWhileTheGizmoHoldsAnObject) {
  struct Run : public WindowedEngineTestOf<FullHdEngine> {
    void TestBody() override {}
    void go() {
      SetUp();
      ASSERT_FALSE(HasFatalFailure());
      auto rectangle = std::make_shared<ZrvRectangle>();
      rectangle->setGizmoEnabled(1);
      rectangle->setXmlId(3);
      // Not listed: closing the engine does not tell the gizmo about it.
      engine->getGizmo2D()->attach(rectangle.get());
      renderFrame();
      outlived = rectangle;
      TearDown();
    }
    std::shared_ptr<ZrvRectangle> outlived;
  } run;
  run.go();
  ASSERT_TRUE(run.outlived);
  EXPECT_EQ(run.outlived.use_count(), 1) << "the engine's end kept nothing of it";
  run.outlived->setX(10);
  EXPECT_EQ(run.outlived->getX(), 10.0f);
  run.outlived.reset();
}

ZRV_BOTH_CAMERAS(Gizmo2DGlTest);
