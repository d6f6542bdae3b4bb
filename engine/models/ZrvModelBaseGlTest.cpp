// Model files seen through the engine's camera: the colours their MTL files
// give, and a mesh that one object lets go while another still draws it.
#include "engine/core/SuiteEngineWindow.h"
#include "engine/models/ModelFixtures.h"
#include "engine/models/ZrvModelBase.h"

#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ShownModel : public ZrvModelBase {};

// The files are written once for the suite, while each test places its own models. Checks read the
// pixel at the window's centre, so whatever else could show there is removed in SetUp.
class ModelGlTest : public SuiteEngineTest {
 protected:
  static void SetUpTestSuite() {
    SuiteEngineTest::SetUpTestSuite();
    // Without a window no files are made, which is why TearDownTestSuite tests the pointer before
    // it removes the location.
    if (!window) return;
    files = std::make_unique<TempDir>();
    const Ogre::Vector3 box(200, 200, 200);
    ModelFixtures::writeText(*files / "red.mtl", "newmtl paint\nKd 1 0 0\n");
    ModelFixtures::writeText(*files / "red.obj", ModelFixtures::objBox(box, Ogre::Vector3::ZERO, "mtllib red.mtl\nusemtl paint"));
    // The diffuse colour is white, so green can come only from the texture. The MTL names a
    // textures folder while the image lies beside the model, so it has to be found by its bare
    // file name.
    ModelFixtures::writeText(*files / "green.mtl", "newmtl grass\nKd 1 1 1\nmap_Kd textures/green.png\n");
    ModelFixtures::writeText(*files / "green.obj", ModelFixtures::objBox(box, Ogre::Vector3::ZERO, "mtllib green.mtl\nusemtl grass"));
    ModelFixtures::writeText(*files / "small.obj", ModelFixtures::objBox({10, 10, 10}));
    Ogre::Image green(Ogre::PF_BYTE_RGBA, 2, 2);
    green.setTo(Ogre::ColourValue::Green);
    green.save((*files / "green.png").string());
    // Added after the files are written, because a resource location is indexed when it is added.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(files->path().string(), "FileSystem", "General");
  }
  static void TearDownTestSuite() {
    // The location goes while the engine still runs, and the directory is deleted last.
    if (files) Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(files->path().string(), "General");
    SuiteEngineTest::TearDownTestSuite();
    files.reset();
  }
  void SetUp() override {
    SuiteEngineTest::SetUp();
    if (HasFatalFailure()) return;
    // The grid could cross the centre and be mistaken for the model.
    engine->getGridNode()->setVisible(false);
    engine->getWindow()->getViewport(0)->setBackgroundColour(kBackground);
  }
  void TearDown() override {
    for (const auto& model : models) model->clear();
    models.clear();
  }
  std::shared_ptr<ShownModel> place(const std::string& file) {
    auto model = std::make_shared<ShownModel>();
    model->init();
    model->addToScene(nullptr);
    model->setFileName(file);
    // Kept here so that TearDown clears the model even when an assertion ends the test early.
    models.push_back(model);
    return model;
  }
  // The centre once something covers the background: the shaders of a new
  // material are made while the first frames draw.
  Ogre::ColourValue centre() {
    Ogre::ColourValue seen;
    for (int frame = 0; frame < 10; ++frame) {
      engine->getRoot()->renderOneFrame();
      seen = GlTestWindow::pixelOf(*engine->getWindow(), cx, cy);
      if (seen != kBackground) break;
    }
    // After ten frames with nothing drawn this is still the background, whose blue fails the
    // colour checks.
    return seen;
  }
  static inline const Ogre::ColourValue kBackground{0, 0, 1};

  static inline std::unique_ptr<TempDir> files;
  std::vector<std::shared_ptr<ShownModel>> models;
};

TEST_F(ModelGlTest, anObjShowsTheColourOrTextureOfItsMtl) {
  struct Case {
    const char* file;
    int channel;  // the one above 200 of 255; the others stay below 40
  };
  for (const Case& c : {Case{"red.obj", 0}, Case{"green.obj", 1}}) {
    auto model = place(c.file);
    ASSERT_NE(model->getEntity(), nullptr) << c.file;
    const Ogre::ColourValue seen = centre();
    for (int channel = 0; channel < 3; ++channel) {
      if (channel == c.channel) {
        EXPECT_GT(seen.ptr()[channel] * 255, 200) << c.file << " " << seen;
      } else {
        EXPECT_LT(seen.ptr()[channel] * 255, 40) << c.file << " " << seen;
      }
    }
    // Both files are shown at the same place, so the first has to go before the second is read.
    // TearDown clears this model once more.
    model->clear();
  }
}

TEST_F(ModelGlTest, anObjectKeepsDrawingAMeshThatAnotherObjectLetGo) {
  auto leaving = place("red.obj");
  auto staying = place("red.obj");
  leaving->setFileName("small.obj");
  // A hundred frames give a wrongly released mesh time to show up as missing.
  for (int frame = 0; frame < 100; ++frame) engine->getRoot()->renderOneFrame();
  EXPECT_TRUE(staying->getEntity()->getMesh()->isLoaded());
  // The small box has sides of 10 and sits inside the red one of 200, so the centre shows the red
  // mesh as long as it is still drawn.
  EXPECT_GT(centre().r * 255, 200);
}

}  // namespace
