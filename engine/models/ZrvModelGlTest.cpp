// Models in a window under Xvfb: a played document shows its model in front
// of the camera, and the mouse picks models, parts and posed skins by their
// triangles.
#include "engine/core/SuiteEngineWindow.h"
#include "testing/GlTestWindow.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ZrvModel.h"
#include "engine/models/ZrvSubModel.h"
#include "engine/script/binding/LuaBinding.h"

#include <OgreAnimationState.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using V = Ogre::Vector3;

// Runs models in the shared engine window, with files from a temporary folder that Ogre searches
// as a resource location. Models made by place are kept in objects so TearDown can clear them
// while the engine still exists.
class ModelObjectGlTest : public SuiteEngineTest {
 protected:
  void SetUp() override {
    SuiteEngineTest::SetUp();
    // A fatal failure in the base set-up does not end this method by itself, and the lines below
    // need Ogre running.
    if (HasFatalFailure()) return;
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder.path().string(), "FileSystem", "General");
  }
  void TearDown() override {
    if (!engine) return;
    for (const auto& object : objects) object->clear();
    objects.clear();
    // One frame is drawn after the models are cleared and before their folder stops being a
    // resource location.
    frame();
    Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(folder.path().string(), "General");
  }
  // Ogre lists a folder's files when the location is added, so the location is removed and added
  // again to make the new file findable by name.
  void write(const std::string& name, const std::string& text) {
    ModelFixtures::writeText(folder / name, text);
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.removeResourceLocation(folder.path().string(), "General");
    groups.addResourceLocation(folder.path().string(), "FileSystem", "General");
  }
  void frame() { engine->getRoot()->renderOneFrame(); }
  // The part number is set before the file name, so the model already knows which part it wants
  // when the file is given. The object is recorded for TearDown.
  template <class T = ZrvModel>
  std::shared_ptr<T> place(const std::string& file, const std::optional<int>& part = std::nullopt) {
    auto object = std::make_shared<T>();
    object->setName("model");
    if (part) object->setSubModelNumber(part);
    object->init();
    object->addToScene(nullptr);
    object->setFileName(file);
    objects.push_back(object);
    return object;
  }
  // The window pixel where a scene point is drawn.
  std::pair<int, int> pixelOf(const V& point) {
    // Multiplying by the projection matrix also divides by depth, which gives coordinates from -1
    // to 1. In a window 800 wide, x = 0.5 lands on pixel 600. The y term is subtracted because
    // window rows count downwards.
    Ogre::Camera* camera = engine->getCamera();
    const V projected = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    const Ogre::RenderWindow& target = *engine->getWindow();
    return {static_cast<int>(std::lround((projected.x * 0.5f + 0.5f) * target.getWidth())),
            static_cast<int>(std::lround((0.5f - projected.y * 0.5f) * target.getHeight()))};
  }
  // True when the object is anywhere among the names found under the pixel, not just when it comes
  // first.
  bool picked(const ZrvBase3D& object, const V& point) {
    const auto [x, y] = pixelOf(point);
    const std::vector<std::string> names = engine->getEntitiesUnderScreenPoint(x, y, SceneObject, true, 0, false);
    return std::find(names.begin(), names.end(), object.getEntityName()) != names.end();
  }

  TempDir folder;
  std::vector<std::shared_ptr<ZrvModel>> objects;
};

// Adds the differences of red, green and blue and ignores alpha. A change of 0.1 in one channel is
// too small; 0.1 in each of the three gives 0.3 and counts.
bool distinctColours(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.15f;
}

}  // namespace

TEST_F(ModelObjectGlTest, aPlayedDocumentShowsItsModelInFrontOfTheCamera) {
  // Written before play, so the file can be found when the document's model is built.
  write("ship.obj", ModelFixtures::objBox(V(100, 100, 100)));
  auto store = ZrvSourceFiles::getInstance();
  store->clear();
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Model name="Ship" fileName="ship.obj" y="100"/></Quillmoor3D>)"));
  engine->play();
  ASSERT_TRUE(framesUntilPlaying());

  // Until a frame drawn since the game built its model shows it.
  Ogre::RenderWindow& target = *engine->getWindow();
  Ogre::ColourValue centre;
  Ogre::ColourValue corner;
  EXPECT_TRUE(framesUntil([this] { frame(); },
                          [&] {
                            // The middle of the window should show the model and the corner the
                            // background. Comparing the two avoids relying on exact colours of
                            // either.
                            centre = GlTestWindow::pixelOf(target, target.getWidth() / 2, target.getHeight() / 2);
                            corner = GlTestWindow::pixelOf(target, 5, 5);
                            return distinctColours(centre, corner);
                          },
                          std::chrono::seconds(30)))
      << "centre " << centre << " corner " << corner;

  // The document above gives the model no id, so the one it received is read back from the stored
  // source and used to find the object in Lua.
  const std::string id = store->getMainSourceFile()->child("Quillmoor3D").child("Model").attribute("id").value();
  {
    // Let go of the values before stopping resets the Lua state.
    auto result = LuaState::run(engine->getLua(), "return objects[" + id + "].fileName");
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.values.front().as<std::string>(), "ship.obj");
  }

  engine->stop(nullptr);
  // A few frames run after the stop before the store is emptied.
  for (int index = 0; index < 5; ++index) frame();
  store->clear();
}

TEST_F(ModelObjectGlTest, aModelIsPickedByItsTrianglesAndAPartByItsOwn) {
  write("car.gltf", ModelFixtures::gltf({{"Body", V(0, 0, 0)}, {"Wheel", V(3, 0, 0)}}));
  auto car = place("car.gltf");
  // One file unit becomes 100 scene units, which puts the wheel, 3 units out, at a distance of
  // 300.
  car->getNode()->setScale(100, 100, 100);
  frame();
  // The view's mirror shows the file turned half round (its front along
  // the node's +Z): the wheel at the file's +X stands at -X.
  ASSERT_TRUE(engine->getEnableZAxisFlip());
  EXPECT_TRUE(picked(*car, V(0, 0, 0)));
  EXPECT_TRUE(picked(*car, V(-300, 0, 0)));
  EXPECT_FALSE(picked(*car, V(-150, 0, 0))) << "between the parts, inside the bounds";

  // The part alone, at its own origin.
  car->clear();
  auto wheel = place<ZrvSubModel>("car.gltf", 1);
  wheel->getNode()->setScale(100, 100, 100);
  frame();
  EXPECT_TRUE(picked(*wheel, V(0, 0, 0)));
  // The wheel's place in the whole car must be empty now, which shows the part did not keep its
  // offset.
  EXPECT_FALSE(picked(*wheel, V(-300, 0, 0)));
}

TEST_F(ModelObjectGlTest, aPosedSkinIsPickedWhereTheAnimationPutsIt) {
  // The clip lasts 2 seconds and raises the skin by 2 units.
  write("hero.gltf", ModelFixtures::gltfTwoBoneSkin({{"Walk", 2.0f, 2.0f}}));
  auto hero = place("hero.gltf");
  hero->getNode()->setScale(100, 100, 100);
  frame();
  EXPECT_TRUE(picked(*hero, V(0, 0, 0)));
  EXPECT_FALSE(picked(*hero, V(0, 100, 0)));

  // Halfway through the clip every corner has risen by one unit, 100 here.
  hero->setPlayAnimation("Walk");
  // With the speed at zero, the frames drawn below do not move the clip on from the time set next.
  hero->setAnimationSpeed(0.0f);
  hero->getCurrentAnimationState()->setTimePosition(1.0f);
  for (int index = 0; index < 3; ++index) frame();
  // Both checks are needed: picking by the unposed triangles would still hit the old place and
  // miss the new one.
  EXPECT_FALSE(picked(*hero, V(0, 0, 0)));
  EXPECT_TRUE(picked(*hero, V(0, 100, 0)));
}
