#include "engine/ui2d/ZrvGizmo2D.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/gizmo/GizmoTestFixture.h"
#include "engine/multiplayer/ZrvChat.h"
#include "engine/multiplayer/ZrvPlayersScore.h"
#include "engine/ui2d/ZrvButton.h"
#include "engine/ui2d/ZrvJoystick.h"
#include "engine/ui2d/ZrvLabel.h"
#include "engine/ui2d/ZrvList.h"
#include "engine/ui2d/ZrvMessage.h"
#include "engine/ui2d/ZrvRectangle.h"
#include "engine/ui2d/ZrvRoundButton.h"
#include "engine/ui2d/ZrvTextInput.h"
#include "engine/ui2d/ZrvVideo.h"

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
    for (const auto& object : screenObjects) engine->remove2DObject(object.get());
    screenObjects.clear();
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

  // A selectable object of the document's element with its anchor at the
  // window pixel, shown from the next frame on.
  template <class T>
  std::shared_ptr<T> screenObjectAt(float x, float y) {
    auto made = std::make_shared<T>();
    made->setGizmoEnabled(1);
    made->setXmlId(cubeElement().attribute("id").as_int());
    made->updateViewport(Ogre::RenderTargetViewportEvent{engine->getWindow()->getViewport(0)});
    made->setRealX(x);
    made->setRealY(y);
    made->init();
    engine->add2DObject(made.get(), nullptr);
    screenObjects.push_back(made);
    return made;
  }

  std::shared_ptr<ZrvGizmo2D> gizmo2D;
  std::vector<std::shared_ptr<ZrvRectangle>> rectangles;
  std::vector<std::shared_ptr<ZrvBase2D>> screenObjects;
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

// Every kind of screen object is picked by a click where it is drawn, by
// the one rule of the gizmo and through the engine's own input, also those
// that draw in ImGui windows of their own. A video, a chat and a score
// table draw nothing while no game runs, so no click finds them; they are
// listed last, where they would win a click they took.
TEST_P(Gizmo2DGlTest, aClickWhereAnyKindOfScreenObjectIsDrawnPicksIt) {
  struct Case {
    const char* kind;
    std::shared_ptr<ZrvBase2D> object;
    // A pixel inside the drawing, from the anchor (the window is 1.5 canvas
    // units a pixel).
    Ogre::Vector2 at;
    bool drawn;
  };
  auto list = screenObjectAt<ZrvList>(100, 100);
  list->setAddItem("first row");
  auto input = screenObjectAt<ZrvTextInput>(550, 100);
  input->setText("typed");
  auto label = screenObjectAt<ZrvLabel>(1000, 550);
  label->setTextString("Hello there");
  auto button = screenObjectAt<ZrvButton>(550, 550);
  button->setLabel("Go there");
  auto message = screenObjectAt<ZrvMessage>(1450, 550);
  // Placed where its x says, not centred.
  message->setX(message->getX());
  message->setTimeOut(0);
  message->showText("Note");
  const std::vector<Case> cases{
      {"list (300 x 300)", list, {100 + 150, 100 + 150}, true},
      {"text input (300 x 45)", input, {550 + 150, 100 + 22}, true},
      {"joystick (base 300)", screenObjectAt<ZrvJoystick>(1000, 100), {1000 + 150, 100 + 150}, true},
      {"round button (radius 60)", screenObjectAt<ZrvRoundButton>(1550, 200), {1550, 200 - 40}, true},
      {"rectangle (150 x 150)", screenObjectAt<ZrvRectangle>(100, 550), {100 + 75, 550 + 75}, true},
      {"button", button, {550 + 8, 550 + 8}, true},
      {"label", label, {1000 + 8, 550 + 8}, true},
      {"message", message, {1450 + 8, 550 + 8}, true},
      {"video", screenObjectAt<ZrvVideo>(0, 0), {1800, 1000}, false},
      {"chat", screenObjectAt<ZrvChat>(1300, 950), {1300 + 20, 950 + 20}, false},
      {"score table", screenObjectAt<ZrvPlayersScore>(1600, 950), {1600 + 20, 950 + 20}, false},
  };
  // The panels judge a press by the windows ImGui drew last.
  frames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    gizmo2D->detach();
    frame();
    ZrvBase2D* expected = c.drawn ? c.object.get() : nullptr;
    EXPECT_EQ(gizmo2D->findSelectableObjectAt(c.at.x, c.at.y), expected);
    click(c.at);
    frame();
    EXPECT_EQ(gizmo2D->getAttachedObj(), expected) << "the click at " << c.at;
  }
}

// Over an object drawn in a window of its own (a list), the handles are
// drawn in the gizmo's colours, not hidden under the object's window.
TEST_P(Gizmo2DGlTest, theHandlesAreDrawnOverAListsWindow) {
  auto list = screenObjectAt<ZrvList>(400, 300);
  frames(2);
  gizmo2D->attach(list.get());
  frames(2);
  Ogre::RenderWindow& window = *engine->getWindow();
  Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
  window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
  // The arrows' heads lie inside the list's 300 x 300 window.
  const Ogre::ColourValue xHead = shot.getColourAt(485, 305, 0);
  EXPECT_GT(xHead.r, 0.5f) << xHead;
  EXPECT_LT(xHead.g, 0.3f) << xHead;
  const Ogre::ColourValue yHead = shot.getColourAt(405, 385, 0);
  EXPECT_GT(yHead.g, 0.5f) << yHead;
  EXPECT_LT(yHead.r, 0.3f) << yHead;
  const Ogre::ColourValue centre = shot.getColourAt(400, 300, 0);
  EXPECT_GT(centre.b, centre.r + 0.2f) << centre;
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
