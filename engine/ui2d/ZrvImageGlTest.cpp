/*
 * Checks picture loading, placement, drawing and world position against a real window and render
 * system. The fixture writes a red and a blue picture into the asset cache, and image() makes test
 * images on a 1280 x 720 viewport, where one canvas unit is one pixel. Some tests read only the
 * computed rectangle; others render, copy the window back and probe single pixels.
 */
#include "engine/ui2d/ZrvImage.h"

#include "engine/core/WindowedEngineFixture.h"
#include "utils/storage/FileManager.h"

#include <OgreCamera.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreRay.h>
#include <OgreRenderWindow.h>
#include <OgreTextureManager.h>

#include <filesystem>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Lets a test set the drawing area without rendering a frame. The sprite isn't recomputed here, so
// the new area shows after the next placement setter or draw.
class SizedImage : public ZrvImage {
 public:
  void setViewport(Viewport2D rect) { viewport = rect; }
};

class ImageGlTest : public WindowedEngineTestOf<PlayableEngine> {
 protected:
  void SetUp() override {
    WindowedEngineTestOf::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // code below would go on without a working engine.
    if (HasFatalFailure()) return;
    // A 256 x 128 red picture in the asset cache, as a download leaves it.
    Ogre::Image red(Ogre::PF_BYTE_RGBA, 256, 128);
    red.setTo(Ogre::ColourValue::Red);
    red.save((std::filesystem::path(FileManager::getAssetsCachePath("Zorvane3D")) / "red.png").string());
    Ogre::Image blue(Ogre::PF_BYTE_RGBA, 64, 64);
    blue.setTo(Ogre::ColourValue::Blue);
    blue.save((std::filesystem::path(FileManager::getAssetsCachePath("Zorvane3D")) / "blue.png").string());
    engine->setupAssets();
    engine->setBackgroundColor(Ogre::ColourValue::White);
  }
  void TearDown() override {
    // The images hold OGRE textures, which must go before the base class takes the engine down.
    images.clear();
    WindowedEngineTestOf::TearDown();
  }
  std::shared_ptr<SizedImage> image(const std::string& picture) {
    auto made = std::make_shared<SizedImage>();
    made->setViewport({0, 0, 1280, 720});
    // The viewport is already set, so the first sprite update inside the load works with a real
    // size.
    made->setPicture(picture);
    made->setX(100);
    made->setY(50);
    images.push_back(made);
    return made;
  }
  Ogre::ColourValue pixel(const Ogre::Image& shot, int x, int y) { return shot.getColourAt(x, y, 0); }
  // ImGui shows a frame's 2D pass one frame later.
  Ogre::Image screenshot() {
    renderFrame();
    renderFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image shot(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), shot.getPixelBox());
    return shot;
  }
  // The white background is also full in red; the limits on green and blue tell the two apart.
  static bool isRed(const Ogre::ColourValue& c) { return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f; }

  std::vector<std::shared_ptr<SizedImage>> images;
};

}  // namespace

TEST_F(ImageGlTest, placementFollowsScalePivotAutoCentreAndTheViewport) {
  auto picture = image("red.png");
  ASSERT_TRUE(picture->isTextureLoaded());
  struct Case {
    const char* what;
    float pivot;
    float scale;
    int autoCenter;
    ZrvBase2D::Bounds expected;
  };
  // Worked from the 256 x 128 picture at (100, 50). Centred, the left edge is 100 - 128 = -28 and
  // the top 50 - 64 = -14. With pivot 50 and scale 2 the corner moves by 100 to (0, -50), and the
  // size doubles to 512 x 256, which puts the bottom at 206.
  for (const Case& c : {Case{"plain", 0, 1, 0, {100, 50, 356, 178}}, Case{"centred", 0, 1, 1, {-28, -14, 228, 114}},
                        Case{"pivot and scale", 50, 2, 0, {0, -50, 512, 206}}}) {
    picture->setPivotX(c.pivot);
    picture->setPivotY(c.pivot);
    picture->setScaleX(c.scale);
    picture->setScaleY(c.scale);
    picture->setAutoCenter(c.autoCenter);
    const ZrvBase2D::Bounds r = picture->getSpriteRect();
    EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
  auto half = image("red.png");
  half->setViewport({0, 0, 640, 360});
  // x is unchanged, but the call recomputes the sprite for the half-size viewport: 256 x 0.5 = 128
  // wide.
  half->setX(100);
  const ZrvBase2D::Bounds r = half->getSpriteRect();
  EXPECT_FLOAT_EQ(r.right - r.left, 128);
  EXPECT_FLOAT_EQ(r.bottom - r.top, 64);
  // Edges count for the hit test; rotation changes nothing.
  half->setRotation(45);
  EXPECT_TRUE(half->isPointInside(r.right, r.bottom));
  EXPECT_FALSE(half->isPointInside(r.right + 1, r.bottom));
  half->setVisible(0);
  EXPECT_FALSE(half->isPointInside(r.left + 1, r.top + 1));
}

TEST_F(ImageGlTest, aRedPictureShowsExactlyInItsRectangle) {
  auto picture = image("red.png");
  engine->add2DObject(picture.get(), nullptr);
  const Ogre::Image shot = screenshot();
  // 1920 x 1080: canvas (100, 50) is (150, 75); the picture 384 x 192.
  const ZrvBase2D::Bounds r = picture->getSpriteRect();
  ASSERT_FLOAT_EQ(r.left, 150);
  ASSERT_FLOAT_EQ(r.top, 75);
  ASSERT_FLOAT_EQ(r.right, 534);
  ASSERT_FLOAT_EQ(r.bottom, 267);
  // The corner probes lie two or three pixels inside the rectangle and the ones after them three
  // pixels outside, so edge rounding can't decide the result.
  for (const auto& [x, y] : {std::pair{152, 77}, std::pair{531, 77}, std::pair{152, 264}, std::pair{531, 264},
                             std::pair{340, 170}}) {
    EXPECT_TRUE(isRed(pixel(shot, x, y))) << x << ", " << y;
  }
  for (const auto& [x, y] : {std::pair{147, 170}, std::pair{537, 170}, std::pair{340, 72}, std::pair{340, 270}}) {
    EXPECT_FALSE(isRed(pixel(shot, x, y))) << x << ", " << y;
  }
}

TEST_F(ImageGlTest, aMissingPictureKeepsTheOldOneAndIsLoggedOnce) {
  auto picture = image("red.png");
  engine->add2DObject(picture.get(), nullptr);
  // The missing name is tried three times: here, by init, and again after a good load in between.
  // The last is needed because setPicture ignores an unchanged name.
  picture->setPicture("nowhere.png");
  picture->init();
  picture->setPicture("red.png");
  picture->setPicture("nowhere.png");
  EXPECT_EQ(picture->getPicture(), "nowhere.png");
  const Ogre::Image shot = screenshot();
  EXPECT_TRUE(isRed(pixel(shot, 340, 170)));
  std::size_t misses = 0;
  for (const std::string& line : log.recorder().lines()) {
    if (line.find("ZrvImage: cannot load picture 'nowhere.png'") != std::string::npos) ++misses;
  }
  EXPECT_EQ(misses, 1u);
  picture->setPicture("blue.png");
  // A good load after the failures replaces the red picture; 64 pixels at 1.5 per canvas unit give
  // the width of 96 below.
  EXPECT_EQ(picture->getTextureWidth(), 64);
  const ZrvBase2D::Bounds r = picture->getSpriteRect();
  EXPECT_FLOAT_EQ(r.right - r.left, 96);
}

TEST_F(ImageGlTest, refusedNamesAreNeverLookedUp) {
  auto picture = image("red.png");
  for (const char* name : {"../x.png", "/etc/x.png", "C:/x.png"}) {
    picture->setPicture(name);
    // The refusal comes before the texture manager is asked, so no resource may exist under the
    // name.
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists(name, "General")) << name;
    EXPECT_TRUE(log.recorder().contains(std::string("ZrvImage: refused picture '") + name + "'")) << name;
  }
  // A name that is looked up and missed leaves no entry of OGRE's behind,
  // which the next object naming it would take for the picture.
  picture->setPicture("nowhere.png");
  EXPECT_TRUE(log.recorder().contains("ZrvImage: cannot load picture 'nowhere.png'"));
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("nowhere.png", "General"));
}

TEST_F(ImageGlTest, positionIsAlongTheCameraRayThroughThePicture) {
  auto picture = image("red.png");
  // No frame is rendered here, so the window's viewport is handed over directly. Canvas (640, 180)
  // then falls on the fractions 0.5 and 0.25 used for the expected ray.
  picture->updateViewport(Ogre::RenderTargetViewportEvent{engine->getWindow()->getViewport(0)});
  picture->setX(640);
  picture->setY(180);
  const Ogre::Ray ray = engine->getCamera()->getCameraToViewportRay(0.5f, 0.25f);
  const Ogre::Vector3 far = picture->getPosition();
  // The depth hasn't been set, so this also fixes the default targetDepth at 1300.
  const Ogre::Vector3 expected = ray.getOrigin() + ray.getDirection() * 1300.0f;
  EXPECT_LT(far.distance(expected), 0.01f);
  picture->setTargetDepth(0);
  EXPECT_LT(picture->getPosition().distance(ray.getOrigin()), 0.01f);
}
