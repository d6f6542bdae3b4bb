// The 3D label as drawn in a real window: its colours, its reading
// direction with and without the Z-axis flip, and its textures.
#include "engine/core/SuiteEngineWindow.h"
#include "engine/scene/ZrvLabel3D.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreImage.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class Label3DGlTest : public SuiteEngineTest {
 protected:
  // Its probes sit at pixels of the full-HD window.
  static void SetUpTestSuite() { window = SuiteEngineWindow::open(1920, 1080); }
  void SetUp() override {
    SuiteEngineTest::SetUp();
    if (HasFatalFailure()) return;
    engine->enableGrid(false);
    background(Ogre::ColourValue::Black);
  }
  void TearDown() override {
    if (!engine) return;
    run("if label then label:clear() end\nlabel = nil");
    engine->setEnableZAxisFlip(1);
    engine->getRoot()->renderOneFrame();
  }

  void run(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), code);
    ASSERT_TRUE(result) << result.error;
  }
  // The Lua global `label`: a label at the origin made as a script makes
  // one, after `settings` (Lua statements on `label`).
  std::shared_ptr<ZrvLabel3D> place(const std::string& settings) {
    run("label = ZrvLabel3D.new()\n" + settings + "\nlabel:init()\nlabel:addToScene(nil)");
    return LuaTable::globals(engine->getLua()).get<std::shared_ptr<ZrvLabel3D>>("label");
  }
  void background(const Ogre::ColourValue& colour) {
    engine->getWindow()->getViewport(0)->setBackgroundColour(colour);
  }
  // Two frames (the quad follows the camera in the frame event), then the
  // window's pixels.
  Ogre::Image draw() {
    engine->getRoot()->renderOneFrame();
    engine->getRoot()->renderOneFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
  // Columns of the centre row band holding bright pixels.
  std::vector<int> inkColumns(const Ogre::Image& image) const {
    std::vector<int> columns;
    for (int x = 0; x < static_cast<int>(image.getWidth()); ++x) {
      for (int y = cy - 60; y <= cy + 60; ++y) {
        const Ogre::ColourValue pixel = image.getColourAt(x, y, 0);
        if (pixel.r + pixel.g + pixel.b > 1.5f) {
          columns.push_back(x);
          break;
        }
      }
    }
    return columns;
  }
  static std::vector<std::string> resourcesStartingWith(Ogre::ResourceManager& manager, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : manager.getResourceIterator()) {
      if (entry.second->getName().rfind(prefix, 0) == 0) names.push_back(entry.second->getName());
    }
    return names;
  }
};

TEST_F(Label3DGlTest, backgroundColoursShowAsWritten) {
  // Text of spaces: the quad is all background.
  const struct {
    const char* settings;
    Ogre::ColourValue backdrop;
    int red, green, blue;
  } cases[] = {
      {"label.bgColor = '0xFF0000'", Ogre::ColourValue::Black, 255, 0, 0},
      {"label.bgColor = 255", Ogre::ColourValue::Black, 0, 0, 255},
      // No number: the colour stays black, yet the background is drawn.
      {"label.bgColor = '#FF0000'", Ogre::ColourValue(0.5f, 0.5f, 0.5f), 0, 0, 0},
      {"label.bgColor = 0x00FF00\nlabel.bgColor = '#FF0000'", Ogre::ColourValue::Black, 0, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    background(c.backdrop);
    place(std::string("label.text = '    '\n") + c.settings);
    const Ogre::ColourValue pixel = draw().getColourAt(cx, cy, 0);
    EXPECT_NEAR(pixel.r * 255, c.red, 50);
    EXPECT_NEAR(pixel.g * 255, c.green, 50);
    EXPECT_NEAR(pixel.b * 255, c.blue, 50);
    run("label:clear()");
  }
  background(Ogre::ColourValue::Black);
  place("label.text = '    '\nlabel.bgColor = '0xFF0000'");
  const Ogre::ColourValue red = draw().getColourAt(cx, cy, 0);
  EXPECT_GT(red.r * 255, 200);
  EXPECT_LT(red.b * 255, 50);
}

TEST_F(Label3DGlTest, emptyTextMakesTheSmallestTextureAndNoQuad) {
  auto label = place("label.text = ''\nlabel.bgColor = '0xFF0000'");
  Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(label->getTextureName(), Ogre::RGN_DEFAULT);
  ASSERT_TRUE(texture) << label->getTextureName();
  EXPECT_EQ(texture->getWidth(), 16u);
  EXPECT_EQ(texture->getHeight(), 128u);
  EXPECT_FLOAT_EQ(label->getUMax(), 13.0f / 16.0f);
  EXPECT_FLOAT_EQ(label->getVMax(), 80.0f / 128.0f);
  EXPECT_TRUE(inkColumns(draw()).empty());
  const Ogre::ColourValue pixel = draw().getColourAt(cx, cy, 0);
  EXPECT_LT(pixel.r * 255, 20) << "no red quad";
  // The same label with text shows its background.
  run("label.text = ' '");
  EXPECT_GT(draw().getColourAt(cx, cy, 0).r * 255, 200);
}

TEST_F(Label3DGlTest, threeTextChangesLeaveOneTextureAndOneMaterial) {
  auto label = place("label.text = 'one'");
  run("label.text = 'two'\nlabel.text = 'three'\nlabel.text = 'four'");
  const std::string id = label->getId();
  EXPECT_EQ(resourcesStartingWith(Ogre::TextureManager::getSingleton(), "zrvLabel3DTex_" + id + "_"),
            std::vector<std::string>{"zrvLabel3DTex_" + id + "_4"});
  EXPECT_EQ(resourcesStartingWith(Ogre::MaterialManager::getSingleton(), "zrvLabel3DMat_" + id + "_"),
            std::vector<std::string>{"zrvLabel3DMat_" + id + "_4"});
  run("label:clear()");
  EXPECT_TRUE(resourcesStartingWith(Ogre::TextureManager::getSingleton(), "zrvLabel3DTex_" + id + "_").empty());
  EXPECT_TRUE(resourcesStartingWith(Ogre::MaterialManager::getSingleton(), "zrvLabel3DMat_" + id + "_").empty());
}

TEST_F(Label3DGlTest, textReadsLeftToRightWithAndWithoutTheFlip) {
  // "I" then spaces: all the ink belongs in the left half of the quad, which
  // is centred on the window's centre seen from the front or from the side.
  const struct {
    const char* view;
    float yawDegrees;
    Ogre::Vector3 camera;
  } views[] = {
      {"front", 0.0f, {0, 0, 500}},
      {"right", 90.0f, {500, 0, 0}},
      {"left", -90.0f, {-500, 0, 0}},
      {"back", 180.0f, {0, 0, -500}},
  };
  auto label = place("label.text = 'I     '");
  // The quad's half width in pixels at 500 units (vertical field of view 60°).
  const float halfWidth = 0.5f * label->getLabelWidth() * static_cast<float>(engine->getWindow()->getHeight()) /
                          (1000.0f * std::tan(Ogre::Math::PI / 6));
  for (int flip : {1, 0}) {
    for (const auto& view : views) {
      SCOPED_TRACE(std::string("flip ") + std::to_string(flip) + ", " + view.view);
      engine->setEnableZAxisFlip(flip);
      engine->getCamNode()->resetOrientation();
      engine->getCamNode()->setPosition(view.camera);
      engine->getCamNode()->yaw(Ogre::Degree(view.yawDegrees));
      const std::vector<int> ink = inkColumns(draw());
      ASSERT_GT(ink.size(), 5u) << "the I is drawn";
      EXPECT_LT(ink.back(), cx) << "ink from x " << ink.front() << " to " << ink.back();
      EXPECT_GT(ink.front(), cx - halfWidth) << "ink from x " << ink.front() << " to " << ink.back();
    }
  }
}

TEST_F(Label3DGlTest, textPastTheTextureCapIsCutNotRepeated) {
  auto label = place("label.text = string.rep('W', 40)");
  Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(label->getTextureName(), Ogre::RGN_DEFAULT);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getWidth(), 2048u);
  EXPECT_FLOAT_EQ(label->getUMax(), 1.0f);
  EXPECT_LE(label->getVMax(), 1.0f);
  // The quad's proportions are the kept area's: 2048 pixels wide.
  EXPECT_NEAR(label->getAspectRatio(), label->getVMax() * texture->getHeight() / 2048.0f, 1e-6f);
}

}  // namespace
