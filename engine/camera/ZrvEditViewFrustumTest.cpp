#include "engine/camera/ZrvEditViewFrustum.h"

#include "testing/HeadlessOgre.h"

#include <OgreCamera.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Zorvane3D;

namespace {

// Where a point straight ahead, and one at the top of the field of view,
// fall in window pixels under the extents.
float pixelX(const ZrvFrustumExtents& e, float width, float nearX) { return (nearX - e.left) / (e.right - e.left) * width; }
float pixelY(const ZrvFrustumExtents& e, float height, float nearY) {
  return (e.top - nearY) / (e.top - e.bottom) * height;
}

}  // namespace

TEST(EditViewFrustum, whatTheCameraFacesIsInTheMiddleOfTheFreePartAndTheFieldOfViewSpansItsHeight) {
  struct Case {
    const char* what;
    float width, height;
    ZrvFreeRegion free;
  } cases[] = {
      {"1600x900 editor", 1600, 900, {600, 85, 0, 40}},
      {"1152x648 on a 1280x720 screen, two-row bar", 1152, 648, {495.6f, 85, 0, 80}},
      {"nothing covered", 1280, 720, {0, 0, 0, 0}},
      {"a panel on the right", 1280, 720, {0, 0, 300, 0}},
  };
  const float fovY = 1.0471976f;
  const float near = 5.0f;
  for (const Case& c : cases) {
    ZrvFrustumExtents e;
    ASSERT_TRUE(ZrvEditViewFrustum::extentsFor(c.width, c.height, c.free, fovY, near, e)) << c.what;
    const float freeLeft = c.free.left, freeRight = c.width - c.free.right;
    const float freeTop = c.free.top, freeBottom = c.height - c.free.bottom;
    EXPECT_NEAR(pixelX(e, c.width, 0.0f), 0.5f * (freeLeft + freeRight), 0.01f) << c.what;
    EXPECT_NEAR(pixelY(e, c.height, 0.0f), 0.5f * (freeTop + freeBottom), 0.01f) << c.what;
    // The top of the field of view is the free part's top edge.
    EXPECT_NEAR(pixelY(e, c.height, near * std::tan(0.5f * fovY)), freeTop, 0.01f) << c.what;
    // Square pixels: as many near-plane units a pixel across as down.
    EXPECT_NEAR((e.right - e.left) / c.width, (e.top - e.bottom) / c.height, 1e-6f) << c.what;
  }
}

TEST(EditViewFrustum, tooLittleFreeOrABadCameraKeepsThePlainProjection) {
  ZrvFrustumExtents e;
  const float fovY = 1.0f;
  EXPECT_FALSE(ZrvEditViewFrustum::extentsFor(1280, 720, {1270, 0, 0, 0}, fovY, 1.0f, e));
  EXPECT_FALSE(ZrvEditViewFrustum::extentsFor(1280, 720, {0, 400, 0, 300}, fovY, 1.0f, e));
  EXPECT_FALSE(ZrvEditViewFrustum::extentsFor(0, 720, {}, fovY, 1.0f, e));
  EXPECT_FALSE(ZrvEditViewFrustum::extentsFor(1280, 720, {}, 0.0f, 1.0f, e));
  EXPECT_FALSE(ZrvEditViewFrustum::extentsFor(1280, 720, {}, fovY, 0.0f, e));
  EXPECT_FALSE(ZrvEditViewFrustum::extentsFor(1280, 720, {}, std::nanf(""), 1.0f, e));
}

TEST(EditViewFrustum, theCameraGetsItsOwnProjectionBackOnceAndIsLeftAloneAfterwards) {
  Testing::HeadlessOgre ogre;
  // A camera needs buffers and the default material; no render system
  // makes them here.
  Ogre::DefaultHardwareBufferManager buffers;
  Ogre::MaterialManager::getSingleton().initialise();
  Ogre::SceneManager* scene = ogre.root().createSceneManager();
  Ogre::Camera* camera = scene->createCamera("view");
  camera->setAspectRatio(1280.0f / 720.0f);
  const Ogre::RealRect plain = camera->getFrustumExtents();
  ZrvEditViewFrustum::apply(*camera, 1280, 720, {400, 80, 300, 40}, true);
  EXPECT_NE(camera->getFrustumExtents().left, plain.left) << "centred on the free part";
  ZrvEditViewFrustum::apply(*camera, 1280, 720, {400, 80, 300, 40}, false);
  EXPECT_FLOAT_EQ(camera->getFrustumExtents().left, plain.left) << "its own projection again";
  // Extents the edit view did not set (a game's own) are not reset frame after frame.
  camera->setFrustumExtents(-1.0f, 2.0f, 1.0f, -1.0f);
  ZrvEditViewFrustum::apply(*camera, 1280, 720, {400, 80, 300, 40}, false);
  EXPECT_FLOAT_EQ(camera->getFrustumExtents().right, 2.0f);
  scene->destroyCamera(camera);
  ogre.root().destroySceneManager(scene);
}
