/*
 * Renders the editor's ground grid in a real window and judges it by counting pixels, then checks
 * that the materials named during set-up exist and that a missing one is reported by name. The
 * pixel test draws over a chosen clear colour and treats whatever differs from it as grid, so both
 * colour comparisons and the region scanned matter. The material tests read the log recorded by
 * the fixture, which already holds the lines of set-up when a test body begins.
 */
#include "engine/core/WindowedEngineFixture.h"
#include "engine/lighting/MaterialManager.h"

#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreViewport.h>
#include <gtest/gtest-spi.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A window of a known size: the share of the ground the lines cover grows
// as the window shrinks.
class GridGlTest : public WindowedEngineTest {
 protected:
  // Renders a frame over `clear` and reads the whole window back.
  Ogre::Image renderOver(const Ogre::ColourValue& clear) {
    engine->getWindow()->getViewport(0)->setBackgroundColour(clear);
    renderFrame();
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
};

bool sameColour(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

}  // namespace

TEST_F(GridGlTest, editViewShowsGridLinesOverTheClearColour) {
  struct Case {
    const char* scene;
    bool lit;
    Ogre::ColourValue clear;
  };
  const Case cases[] = {
      {"empty document", false, Ogre::ColourValue(0.2f, 0.4f, 0.6f)},
      {"lit document", true, Ogre::ColourValue(0.05f, 0.05f, 0.1f)},
  };
  Ogre::SceneManager& scene = *engine->getSceneManager();
  // Both cases run on the same scene in this order: the light and ambient colour added by the
  // second stay, so an unlit case placed after it would no longer be unlit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    if (c.lit) {
      scene.setAmbientLight(Ogre::ColourValue::White);
      Ogre::Light* sun = scene.createLight();
      sun->setType(Ogre::Light::LT_DIRECTIONAL);
      scene.getRootSceneNode()->createChildSceneNode()->attachObject(sun);
      // The direction is set on the node, not on the light, so the light has to be attached before
      // its parent can be asked for.
      sun->getParentSceneNode()->setDirection(Ogre::Vector3(0.3f, -1.0f, -0.2f));
    }
    const Ogre::Image image = renderOver(c.clear);
    const std::size_t width = image.getWidth();
    const std::size_t height = image.getHeight();
    // Samples every seventh column of a row near the top edge; a single pixel of another colour
    // there means the grid reaches above the horizon.
    for (std::size_t x = 0; x < width; x += 7) {
      ASSERT_TRUE(sameColour(image.getColourAt(x, 2, 0), c.clear)) << "sky at x " << x;
    }
    // The ground from a little below the horizon to the bottom edge.
    std::size_t groundPixels = 0;
    std::size_t clearPixels = 0;
    // In a window 480 pixels high this starts at row 288 and runs to row 479, staying clear of the
    // horizon, where distant lines crowd together.
    for (std::size_t y = height * 6 / 10; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        ++groundPixels;
        if (sameColour(image.getColourAt(x, y, 0), c.clear)) ++clearPixels;
      }
    }
    // Guards against a grid drawn as a solid sheet. With 153600 ground pixels, more than 102400
    // must show the clear colour.
    EXPECT_GT(clearPixels, groundPixels * 2 / 3)
        << "most of the ground shows the clear colour: " << clearPixels << " of " << groundPixels;
    // Along the bottom row, lines cross the clear ground again and again.
    int lines = 0;
    // Counts only the change from clear to line, so a line several pixels wide adds one. The
    // pattern clear, line, line, clear, line gives 2.
    bool onLine = false;
    for (std::size_t x = 0; x < width; ++x) {
      const bool line = !sameColour(image.getColourAt(x, height - 1, 0), c.clear);
      if (line && !onLine) ++lines;
      onLine = line;
    }
    EXPECT_GE(lines, 5) << "grid lines along the bottom edge";
  }
}

TEST_F(GridGlTest, engineMaterialsExistAfterSetUp) {
  EXPECT_FALSE(log.recorder().contains("Error in material lookup")) << "every material the set-up names exists";
  EXPECT_FALSE(log.recorder().contains("Can't assign material")) << "OGRE fell back to its default";
  // The cast is unchecked: it relies on the grid's entity being the first object attached to its
  // node.
  auto* grid = static_cast<Ogre::Entity*>(engine->getGridNode()->getAttachedObject(0));
  EXPECT_EQ(grid->getSubEntity(0)->getMaterialName(), "Grid");
  for (const char* builtIn : {"defaultMaterial", "transparentMaterial", "Grid"}) {
    EXPECT_TRUE(engine->getMaterialManager()->isMaterialLoaded(builtIn)) << builtIn;
  }
}

TEST_F(GridGlTest, missingMaterialIsLoggedByName) {
  auto* grid = static_cast<Ogre::Entity*>(engine->getGridNode()->getAttachedObject(0));
  EXPECT_TRUE(MaterialManager::checkNamedMaterial("Grid", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
  EXPECT_FALSE(MaterialManager::checkNamedMaterial("NoSuchMaterial", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
  EXPECT_TRUE(log.recorder().contains("Error in material lookup: no material named \"NoSuchMaterial\""));
  // Drops the expected error, so that the next check of the log sees only what the second lookup
  // writes.
  log.recorder().clear();
  // OGRE's own line about the fallback fails any test; here it is expected.
  ::testing::TestPartResultArray fallbacks;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &fallbacks);
    MaterialManager::assignNamedMaterial(*grid, "AlsoMissing", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  }
  // Exactly one failure must have been caught: none would mean that OGRE no longer reports the
  // fallback, more would mean another problem was swallowed with it. The reporter's scope has
  // ended by now, so these expectations count for the real test again.
  EXPECT_EQ(fallbacks.size(), 1);
  EXPECT_TRUE(log.recorder().contains("Error in material lookup: no material named \"AlsoMissing\""));
  EXPECT_EQ(grid->getSubEntity(0)->getMaterialName(), "BaseWhite") << "OGRE's default, as before";
}
