// Textured model files seen through the engine's camera: the picture inside
// a glTF binary or in a data URI, and one beside the file found by its
// name, show on the box's faces, each model its own even where two name
// pictures of one name or differ in their names' letter case; a picture
// inside that cannot be decoded leaves the box its colour and logs one
// line.
#include "engine/core/SuiteEngineWindow.h"
#include "engine/models/ModelPictureFixtures.h"
#include "engine/models/ZrvModelBase.h"
#include "testing/TexturedModels.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class PicturedModel : public ZrvModelBase {};

bool looksRed(const Ogre::ColourValue& c) { return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f; }
bool looksGreen(const Ogre::ColourValue& c) { return c.g > 0.8f && c.r < 0.2f && c.b < 0.2f; }
bool looksBlue(const Ogre::ColourValue& c) { return c.b > 0.8f && c.r < 0.2f && c.g < 0.2f; }
bool looksMagenta(const Ogre::ColourValue& c) { return c.r > 0.8f && c.b > 0.8f && c.g < 0.2f; }

class ModelPicturesGlTest : public SuiteEngineTest {
 protected:
  static void SetUpTestSuite() {
    SuiteEngineTest::SetUpTestSuite();
    if (!window) return;
    files = std::make_unique<TempDir>();
    const std::string glb = TexturedModels::glbWithPicture("box").at("box.glb");
    TexturedModels::Files written = {
        {"box.glb", glb},
        {"garbled.glb",
         ModelPictureFixtures::withGarbledPicture(ModelPictureFixtures::withBaseColour(glb, 0, 0, 1))}};
    written.merge(TexturedModels::gltfWithDataUris("figure"));
    written.merge(TexturedModels::gltfWithBuffer("spin"));
    written.merge(TexturedModels::objWithLibrary("crate"));
    // Of one name but its letter case, with other colours.
    written["BOX.GLB"] = TexturedModels::glbWithPicture("BOX", TexturedModels::kBlueMagenta).at("BOX.glb");
    // Two models each with its own library and picture of one name, in a
    // folder of the model's own.
    for (const auto& [stem, palette] : {std::pair{"chair", TexturedModels::kRedGreen},
                                        std::pair{"table", TexturedModels::kBlueMagenta}}) {
      for (auto& [name, bytes] :
           TexturedModels::objNamingPicture(stem, "materials.mtl", "maps/texture.png", "maps/texture.png", palette)) {
        written[name.find(".obj") != std::string::npos ? name : std::string(stem) + ".obj.files/" + name] = bytes;
      }
    }
    TexturedModels::write(files->path(), written);
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(files->path().string(), "FileSystem", "General");
  }
  static void TearDownTestSuite() {
    if (files) Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(files->path().string(), "General");
    SuiteEngineTest::TearDownTestSuite();
    files.reset();
  }
  void SetUp() override {
    SuiteEngineTest::SetUp();
    if (HasFatalFailure()) return;
    engine->getGridNode()->setVisible(false);
    engine->getWindow()->getViewport(0)->setBackgroundColour(kBackground);
  }
  void TearDown() override {
    for (const auto& model : models) model->clear();
    models.clear();
  }
  // The box, 2 units wide, at 50 times its size in front of the camera.
  std::shared_ptr<PicturedModel> place(const std::string& file) {
    auto model = std::make_shared<PicturedModel>();
    model->init();
    model->addToScene(nullptr);
    model->setFileName(file);
    if (model->getNode()) model->getNode()->setScale(50, 50, 50);
    models.push_back(model);
    return model;
  }
  Ogre::ColourValue seenAt(const Ogre::Vector3& point) {
    Ogre::Camera* camera = engine->getCamera();
    const Ogre::Vector3 projected = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    const Ogre::RenderWindow& target = *engine->getWindow();
    return GlTestWindow::pixelOf(*engine->getWindow(),
                                 static_cast<unsigned>(std::lround((projected.x * 0.5f + 0.5f) * target.getWidth())),
                                 static_cast<unsigned>(std::lround((0.5f - projected.y * 0.5f) * target.getHeight())));
  }
  // Halfway out from the face's middle to its left and right edges: the
  // picture's two halves, in whichever order the view's mirror puts them.
  struct FaceHalves {
    Ogre::ColourValue left;
    Ogre::ColourValue right;
    bool showsThePicture() const {
      return (looksRed(left) && looksGreen(right)) || (looksGreen(left) && looksRed(right));
    }
    bool showsTheOtherPicture() const {
      return (looksBlue(left) && looksMagenta(right)) || (looksMagenta(left) && looksBlue(right));
    }
  };
  FaceHalves halves() {
    return {seenAt(Ogre::Vector3(-25, 0, 0)), seenAt(Ogre::Vector3(25, 0, 0))};
  }
  // Frames until the face shows `done`: the shaders of a new material are
  // made while the first frames draw.
  template <class Done>
  FaceHalves drawnUntil(Done done) {
    FaceHalves seen;
    framesUntil([this] { engine->getRoot()->renderOneFrame(); },
                [&] {
                  seen = halves();
                  return done(seen);
                },
                std::chrono::seconds(20));
    return seen;
  }
  long logLinesWith(const std::string& fragment) {
    long count = 0;
    for (const std::string& line : window->log.recorder().lines()) count += line.find(fragment) != std::string::npos;
    return count;
  }

  static inline const Ogre::ColourValue kBackground{0.3f, 0.3f, 0.3f};
  static inline std::unique_ptr<TempDir> files;
  std::vector<std::shared_ptr<PicturedModel>> models;
};

TEST_F(ModelPicturesGlTest, eachTexturedFileShowsBothHalvesOfItsPictureOnItsFace) {
  // Inside the file, in a data URI, and beside it by name.
  for (const char* file : {"box.glb", "figure.gltf", "spin.gltf", "crate.obj"}) {
    auto model = place(file);
    ASSERT_NE(model->getEntity(), nullptr) << file;
    const FaceHalves seen = drawnUntil([](const FaceHalves& face) { return face.showsThePicture(); });
    EXPECT_TRUE(seen.showsThePicture()) << file << ": left " << seen.left << ", right " << seen.right;
    model->clear();
  }
}

TEST_F(ModelPicturesGlTest, eachModelShowsItsOwnPictureWhereAnotherNamesOneOfTheSameName) {
  const struct {
    const char* file;
    bool redGreen;
  } cases[] = {{"box.glb", true}, {"BOX.GLB", false}, {"chair.obj", true}, {"table.obj", false}, {"box.glb", true}};
  for (const auto& c : cases) {
    auto model = place(c.file);
    ASSERT_NE(model->getEntity(), nullptr) << c.file;
    const auto own = [&](const FaceHalves& face) {
      return c.redGreen ? face.showsThePicture() : face.showsTheOtherPicture();
    };
    const FaceHalves seen = drawnUntil(own);
    EXPECT_TRUE(own(seen)) << c.file << ": left " << seen.left << ", right " << seen.right;
    model->clear();
  }
}

TEST_F(ModelPicturesGlTest, aPictureThatCannotBeDecodedLeavesTheColourAndOneLine) {
  const std::string line =
      "ModelFileCodec: Skipping picture '*0' of garbled.glb: it is not a picture that can be decoded (";
  const long before = logLinesWith(line);
  auto model = place("garbled.glb");
  auto second = place("garbled.glb");
  ASSERT_NE(model->getEntity(), nullptr);
  ASSERT_NE(second->getEntity(), nullptr);
  const auto blue = [](const Ogre::ColourValue& c) { return c.b > 0.8f && c.r < 0.2f && c.g < 0.2f; };
  const FaceHalves seen = drawnUntil([&](const FaceHalves& face) { return blue(face.left) && blue(face.right); });
  EXPECT_TRUE(blue(seen.left) && blue(seen.right)) << "its own colour: left " << seen.left << ", right "
                                                   << seen.right;
  EXPECT_EQ(logLinesWith(line) - before, 1) << "one line, for the two objects sharing its mesh";
}

}  // namespace
