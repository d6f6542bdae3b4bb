// The editor's fly camera in a real window: a gizmo drag holds it, and a
// key let go during the drag does not fly it on afterwards.
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/gizmo/GizmoTestFixture.h"
#include "engine/input/InputEvents.h"
#include "testing/FramesUntil.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class EditorCameraGlTest : public GizmoGlTest {};

TEST_P(EditorCameraGlTest, aGizmoDragHoldsTheCameraAndAKeyReleasedMeanwhileEndsTheFlight) {
  auto controller = engine->getCameraController();
  ASSERT_TRUE(controller);
  ASSERT_TRUE(controller->getEnabled());
  engine->getCamNode()->setPosition(0, 300, 500);
  engine->getCamNode()->pitch(Ogre::Radian(-std::atan2(300.0f, 500.0f)));
  auto box = documentCube();
  gizmo->attach(box.get());
  frames(2);

  engine->keyPressed(Testing::key('w', true));
  frames(3);
  const Ogre::Vector3 beforeDrag = engine->getCamNode()->getPosition();
  ASSERT_NE(beforeDrag, Ogre::Vector3(0, 300, 500)) << "w flies the camera";

  const Ogre::Vector2 at = onGizmo(Ogre::Vector3(70, 0, 0));
  press(at);
  ASSERT_EQ(gizmo->getActiveElement(), GizmoActiveElement::XAxis);
  frame();
  const Ogre::Vector3 held = engine->getCamNode()->getPosition();
  for (int step = 1; step <= 3; ++step) {
    moveTo(at + Ogre::Vector2(10.0f * step, 0));
    frame();
  }
  EXPECT_TRUE(controller->getPaused());
  EXPECT_EQ(engine->getCamNode()->getPosition(), held) << "the drag holds the camera";
  engine->keyReleased(Testing::key('w', false));
  release(pointer);
  frame();
  EXPECT_FALSE(controller->getPaused());
  // The slowing runs on the frames' time: however fast they come, it ends.
  EXPECT_TRUE(framesUntil([this] { frame(); }, [&] { return controller->getVelocity() == Ogre::Vector3::ZERO; },
                          std::chrono::seconds(20)))
      << "it slows to a stop";
}

}  // namespace

namespace {

// Keys reach the camera through the engine's input chain, past ImGui's
// listener, while no ImGui text field takes them.
TEST_P(EditorCameraGlTest, aKeyThroughTheEnginesInputChainFliesTheCamera) {
  auto controller = engine->getCameraController();
  ASSERT_TRUE(controller);
  frames(2);
  engine->keyPressed(Testing::key('w', true));
  frames(3);
  EXPECT_NE(controller->getVelocity(), Ogre::Vector3::ZERO);
  engine->keyReleased(Testing::key('w', false));
}

}  // namespace

ZRV_BOTH_CAMERAS(EditorCameraGlTest);
