/*
 * Captures pictures from a real rendered window, decodes the JPEG bytes again and checks sizes and
 * colours against a window of 1920 x 1080. The captures borrow the engine's only camera, so
 * several tests also compare its aspect, field of view, viewport or node placement before and
 * after. Two tests plant a texture under the capture's own name to force the failure path. A scene
 * listener records where the camera stood during renders into a texture, which the picture alone
 * would not tell.
 */
#include "engine/app/ZrvSetup.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "utils/storage/StbImagePrivate.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>
#include <imgui.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The channel count is the one stored in the file, while rgb holds three bytes per pixel whatever
// that count is.
struct Decoded {
  int width = 0;
  int height = 0;
  int channels = 0;
  Bytes rgb;

  // Red, green and blue of one pixel, (0, 0) at the top left.
  std::vector<int> at(int x, int y) const {
    // Rows follow each other without padding: in a picture 512 wide, pixel (10, 10) starts at (10
    // * 512 + 10) * 3 = 15390. Nothing checks the bounds, so tests assert the picture's size
    // before reading pixels.
    const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[offset], rgb[offset + 1], rgb[offset + 2]};
  }
};

Decoded decodeJpeg(const Bytes& jpeg) {
  Decoded image;
  stbi_uc* pixels =
      stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &image.width, &image.height, &image.channels, 3);
  // A failed decode leaves rgb empty. On success the pixels are copied, since stb's buffer has to
  // be freed by stb.
  if (pixels) {
    image.rgb.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(pixels);
  }
  return image;
}

// JPEG keeps flat colours to within a few steps.
bool near(const std::vector<int>& got, const std::vector<int>& expected) {
  // The tolerance holds for each channel by itself: an expected 0xC0, which is 192, accepts 184 to
  // 200.
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(got[i] - expected[i]) > 8) return false;
  }
  return true;
}

// Prints the colour found when a comparison fails, as near only answers yes or no.
std::string text(const std::vector<int>& rgb) {
  return std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]);
}

// Fills the window's top-left corner with green in the 2D pass.
class Corner2D : public ZrvBase2D {
 public:
  void draw(const Ogre::RenderTargetViewportEvent&) override {
    // The count lets a test prove that a capture ran no 2D pass, even where the pixels would not
    // show it.
    ++draws;
    // The square ends at 400, so window pixel (10, 10) is green while (1000, 10) still shows the
    // background.
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(400, 400), IM_COL32(0, 255, 0, 255));
  }
  int draws = 0;
};

// Where the camera stood whenever the scene was rendered into a texture.
// Listens while it lives: the scene manager tells its listeners when it
// goes, so none may be left behind by a test that stopped early.
class TextureRenderWatcher : public Ogre::SceneManager::Listener {
 public:
  TextureRenderWatcher(Ogre::SceneManager& scene, Ogre::RenderTarget* window) : scene(scene), window(window) {
    scene.addListener(this);
  }
  ~TextureRenderWatcher() override { scene.removeListener(this); }
  // A copy would unregister itself in its destructor without ever having been registered.
  TextureRenderWatcher(const TextureRenderWatcher&) = delete;
  TextureRenderWatcher& operator=(const TextureRenderWatcher&) = delete;

  void preFindVisibleObjects(Ogre::SceneManager*, Ogre::SceneManager::IlluminationRenderStage stage,
                             Ogre::Viewport* viewport) override {
    // Shadow map passes and the window's own frames are skipped, which leaves the renders made for
    // a capture.
    if (stage != Ogre::SceneManager::IRS_NONE || viewport->getTarget() == window) return;
    const Ogre::SceneNode* node = viewport->getCamera()->getParentSceneNode();
    // World placement is recorded, not the node's local one. A camera looks down its own negative
    // Z, so turning that axis gives the view direction.
    positions.push_back(node->_getDerivedPosition());
    directions.push_back(node->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z);
  }
  Ogre::SceneManager& scene;
  Ogre::RenderTarget* window;
  std::vector<Ogre::Vector3> positions;
  std::vector<Ogre::Vector3> directions;
};

class CaptureTest : public WindowedEngineTest {
 protected:
  // The setup object is shared through getInstance, so a background changed by one test would
  // reach the next ones unless it is put back.
  void SetUp() override {
    WindowedEngineTest::SetUp();
    savedBackground = ZrvSetup::getInstance()->getBackgroundColor();
  }
  void TearDown() override {
    ZrvSetup::getInstance()->setBackgroundColor(savedBackground);
    WindowedEngineTest::TearDown();
  }

  std::string savedBackground;
};

// The box asked for, then the picture size expected.
struct SizeCase {
  int maxWidth;
  int maxHeight;
  int width;
  int height;
};

}  // namespace

// The smaller ratio wins: for 200 x 130 it is 200 / 1920, and 1080 times that is 112.5, rounded to
// 113. The box 0 x -5 gives a negative scale, which the rounding lifts to one pixel a side.
TEST_F(CaptureTest, aThumbnailFitsTheWindowsAspectIntoTheBoxAndMayOutgrowTheWindow) {
  const Ogre::Real aspect = engine->getCamera()->getAspectRatio();
  const SizeCase cases[] = {{200, 130, 200, 113}, {512, 512, 512, 288}, {2000, 2000, 2000, 1125}, {0, -5, 1, 1}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.maxWidth << " x " << c.maxHeight);
    const Decoded image = decodeJpeg(engine->captureSceneThumbnail(c.maxWidth, c.maxHeight));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
  }
  EXPECT_FLOAT_EQ(engine->getCamera()->getAspectRatio(), aspect) << "the window's view keeps its aspect";
  EXPECT_EQ(engine->getCamera()->getViewport(), engine->getWindow()->getViewport(0));
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("_zrv_thumbnail_rtt", Ogre::RGN_DEFAULT));
}

// Both sides are taken as asked, each held to 1 to 4096. The field of view is compared because
// shapes wider than the window's 1.78, such as 1000 x 100, narrow it during the render.
TEST_F(CaptureTest, aProjectThumbnailIsExactlyTheSizeAskedAndTheCameraIsGivenBack) {
  const Ogre::Real aspect = engine->getCamera()->getAspectRatio();
  const Ogre::Radian fovY = engine->getCamera()->getFOVy();
  // 200 x 130 is the size every project thumbnail is stored at; a box
  // wider than the window's shape cuts the view's top and bottom instead.
  const SizeCase cases[] = {{200, 130, 200, 130}, {130, 200, 130, 200}, {1000, 100, 1000, 100},
                            {0, -5, 1, 1},       {9000, 10, 4096, 10}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.maxWidth << " x " << c.maxHeight);
    const Decoded image = decodeJpeg(engine->captureProjectThumbnail(c.maxWidth, c.maxHeight));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
  }
  EXPECT_FLOAT_EQ(engine->getCamera()->getAspectRatio(), aspect);
  EXPECT_FLOAT_EQ(engine->getCamera()->getFOVy().valueRadians(), fovY.valueRadians());
  EXPECT_EQ(engine->getCamera()->getViewport(), engine->getWindow()->getViewport(0));
}

// The scale becomes 4096 / 1920, about 2.133, which takes the height of 1080 to 2304.
TEST_F(CaptureTest, aHugeBoxIsHeldToASideOf4096) {
  const Decoded image = decodeJpeg(engine->captureSceneThumbnail(1000000, 1000000));
  EXPECT_EQ(image.width, 4096);
  EXPECT_EQ(image.height, 2304);
}

// The window is wider than high, so only the width limit counts: 512 x 100 gives 512 / 1.778 = 288
// rows, well over the 100 asked.
TEST_F(CaptureTest, aWindowCopyFitsOnlyItsLongerSideAndIsNeverEnlarged) {
  // The copy reads what was last presented, so a frame has to be drawn first.
  renderFrame();
  const SizeCase cases[] = {{512, 100, 512, 288}, {2000, 2000, 1920, 1080}, {-1, 50, 1920, 1080}, {0, 0, 1, 1}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.maxWidth << " x " << c.maxHeight);
    const Decoded image = decodeJpeg(engine->captureWindowContents(c.maxWidth, c.maxHeight));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.channels, 3);
  }
}

TEST_F(CaptureTest, theThumbnailShowsTheSceneWithoutTheTwoDLayerAndTheWindowCopyShowsBoth) {
  // A strong flat colour makes the sky easy to tell from the green corner and from the grid.
  ZrvSetup::getInstance()->setBackgroundColor("#C02010");
  auto corner = std::make_shared<Corner2D>();
  engine->add2DObject(corner.get(), nullptr);
  // ImGui learns the display size from the first rendered frame.
  renderFrame();
  renderFrame();
  ASSERT_EQ(corner->draws, 2);

  const Decoded window = decodeJpeg(engine->captureWindowContents(1920, 1080));
  ASSERT_EQ(window.width, 1920);
  EXPECT_TRUE(near(window.at(10, 10), {0, 255, 0})) << text(window.at(10, 10)) << ": the 2D layer";
  EXPECT_TRUE(near(window.at(1000, 10), {0xC0, 0x20, 0x10})) << text(window.at(1000, 10)) << ": the sky";

  const Decoded thumbnail = decodeJpeg(engine->captureSceneThumbnail(512, 512));
  ASSERT_EQ(thumbnail.width, 512);
  ASSERT_EQ(thumbnail.height, 288) << "the window's shape";
  // This pixel corresponds to about (37, 37) in the window, well inside the green square, so a 2D
  // layer in the thumbnail would show here.
  EXPECT_TRUE(near(thumbnail.at(10, 10), {0xC0, 0x20, 0x10})) << text(thumbnail.at(10, 10)) << ": no 2D layer";
  // The grid follows the camera in whole cells: one of its lines across
  // the view crosses the middle column below the horizon.
  int gridRows = 0;
  // Counts the rows of the lower half whose middle pixel is not background.
  for (int y = thumbnail.height / 2; y < thumbnail.height; ++y) {
    if (!near(thumbnail.at(256, y), {0xC0, 0x20, 0x10})) ++gridRows;
  }
  EXPECT_GT(gridRows, 0) << "the grid below the camera";
  EXPECT_EQ(corner->draws, 2) << "no 2D pass for the thumbnail";
}

// createManual throws on a name already in use. The handler removes the texture by name, leftover
// included, which is why the second capture works.
TEST_F(CaptureTest, aLeftoverThumbnailTextureFailsOneCaptureAndIsRemoved) {
  Ogre::TextureManager::getSingleton().createManual("_zrv_thumbnail_rtt", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 8, 8,
                                                    0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
  EXPECT_TRUE(engine->captureSceneThumbnail(200, 130).empty());
  EXPECT_TRUE(log.recorder().contains("ERROR: captureSceneThumbnail failed: "));
  EXPECT_EQ(decodeJpeg(engine->captureSceneThumbnail(200, 130)).width, 200);
}

// With the flip on, the eye (0, 0, 5) is mirrored to (0, 0, -5) and looks along positive Z to the
// origin; with it off the point is used as given.
TEST_F(CaptureTest, aViewpointCaptureLooksFromTheMirroredPointAndPutsTheCameraBack) {
  struct Case {
    int flip;
    Ogre::Vector3 eye;
    Ogre::Vector3 direction;
  };
  auto watcher = std::make_unique<TextureRenderWatcher>(*engine->getSceneManager(), engine->getWindow());
  Ogre::SceneNode* node = engine->getCamNode();
  // An uneven position and a turn make a placement that was not restored stand out.
  node->setPosition(3, 4, 6);
  node->yaw(Ogre::Degree(20));
  const Ogre::Quaternion orientation = node->getOrientation();

  for (const Case c : {Case{1, {0, 0, -5}, {0, 0, 1}}, Case{0, {0, 0, 5}, {0, 0, -1}}}) {
    SCOPED_TRACE(testing::Message() << "flip " << c.flip);
    engine->setEnableZAxisFlip(c.flip);
    // Cleared for each case so that exactly one recorded render can be expected below.
    watcher->positions.clear();
    watcher->directions.clear();
    EXPECT_EQ(decodeJpeg(engine->captureSceneFromView(200, 130, {0, 0, 5}, {0, 0, 0})).width, 200);
    ASSERT_EQ(watcher->positions.size(), 1u);
    EXPECT_TRUE(watcher->positions[0].positionEquals(c.eye, 1e-4f)) << watcher->positions[0];
    EXPECT_TRUE(watcher->directions[0].positionEquals(c.direction, 1e-4f)) << watcher->directions[0];
    EXPECT_EQ(node->getPosition(), Ogre::Vector3(3, 4, 6));
    EXPECT_TRUE(node->getOrientation().equals(orientation, Ogre::Degree(1e-3f)));
  }
  // Stops listening while the scene manager still exists.
  watcher.reset();
  engine->setEnableZAxisFlip(1);

  // The name is taken again, so the capture fails after the camera node has moved, and the
  // placement must come back on that path too.
  Ogre::TextureManager::getSingleton().createManual("_zrv_thumbnail_rtt", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 8, 8,
                                                    0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
  EXPECT_TRUE(engine->captureSceneFromView(200, 130, {0, 0, 5}, {0, 0, 0}).empty());
  EXPECT_EQ(node->getPosition(), Ogre::Vector3(3, 4, 6)) << "put back after a failed capture too";
  EXPECT_TRUE(node->getOrientation().equals(orientation, Ogre::Degree(1e-3f)));
}
