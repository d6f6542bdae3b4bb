/*
 * Renders a real frame and reads back the middle pixel to check that alpha blends as it should.
 * The fixture puts a cube straight ahead of the camera, and the test compares the pixel before and
 * after the object's alpha changes.
 */
#include "engine/lighting/MaterialManager.h"
#include "engine/scene/LookTestFixture.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class PixelTest : public LookGlTest {
 protected:
  // A registered object whose cube fills the centre of the view.
  std::shared_ptr<TestSceneObject> inFrontOfCamera() {
    auto object = withEntity("front");
    const Ogre::Camera& camera = *engine->getCamera();
    object->setPosition(camera.getDerivedPosition() + camera.getDerivedDirection() * 400.0f);
    object->setScale(Ogre::Vector3(3, 3, 3));
    return object;
  }
  Ogre::ColourValue centre() {
    // Grid lines or a coloured background would mix into the pixel, so only the object may
    // contribute to it.
    engine->enableGrid(false);
    engine->getWindow()->getViewport(0)->setBackgroundColour(Ogre::ColourValue::Black);
    renderFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image.getColourAt(window.getWidth() / 2, window.getHeight() / 2, 0);
  }
};

}  // namespace

TEST_F(PixelTest, halfAlphaOverBlackShowsHalfTheColour) {
  auto object = inFrontOfCamera();
  const std::string red =
      engine->getMaterialManager()->generateColorMaterial(Ogre::ColourValue(1, 0, 0, 1), false, true, true, true);
  object->setTexture(red);
  // Full red first proves that the cube covers the centre; otherwise the darker reading below
  // would prove nothing.
  EXPECT_NEAR(centre().r * 255, 255, 2);
  object->setAlpha(0.5f);
  const Ogre::ColourValue half = centre();
  // Over black, 0.5 * 255 = 127.5, so 128 with a margin for rounding.
  EXPECT_NEAR(half.r * 255, 128, 3) << object->describeRenderState();
  EXPECT_NEAR(half.g * 255, 0, 2);
  EXPECT_NEAR(half.b * 255, 0, 2);
  object->clear();
}
