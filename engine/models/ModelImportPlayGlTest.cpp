// A played game whose model file makes Assimp crash or loop, as fuzzing
// found them: the model importer ends, the engine logs one line naming the
// file, the model is missing, and the rest of the game draws and plays on.
#include "engine/assets/AssetTestFixture.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/models/ModelImporterProcess.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/FramesUntil.h"
#include "testing/GlTestWindow.h"
#include "testing/StubHttpServer.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A corpus file of the model-import fuzz target, without its first line
// (the extension).
std::string fuzzedModel(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZRV_MODEL_CORPUS_DIR) / name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.substr(text.find('\n') + 1);
}

// Sets the importer's limits while it lives.
class ScopedImportLimits {
 public:
  explicit ScopedImportLimits(const ModelImportLimits& limits) : saved(ModelImportLimits::current()) {
    ModelImportLimits::current() = limits;
  }
  ~ScopedImportLimits() { ModelImportLimits::current() = saved; }
  ScopedImportLimits(const ScopedImportLimits&) = delete;
  ScopedImportLimits& operator=(const ScopedImportLimits&) = delete;

 private:
  ModelImportLimits saved;
};

// An engine of its own, made once the service's web root is the stand-in
// that serves the game's models.
class ModelImportPlayGlTest : public WindowedEngineTestOf<DefaultWindowEngine> {
 protected:
  void TearDown() override {
    stopGame();
    WindowedEngineTestOf::TearDown();
  }
  // The document goes first: the editor's view would load its models again.
  void stopGame() {
    store->clear();
    if (!engine) return;
    engine->stop(nullptr);
    for (int index = 0; index < 5; ++index) frame();
  }
  void frame() { engine->getRoot()->renderOneFrame(); }
  void play(const std::string& body) {
    store->clear();
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D>" + body + "</Quillmoor3D>"));
    engine->play();
    // The models load first, each import in a process of its own: on a busy
    // machine no number of frames bounds that.
    ASSERT_TRUE(Testing::framesUntil([this] { frame(); }, [this] { return engine->getPlayStatus() == Playing; },
                                     std::chrono::seconds(60)));
    frame();
  }
  long ticks() {
    auto result = LuaState::run(engine->getLua(), "return ticks or -1");
    return result ? static_cast<long>(result.values.front().as<double>()) : -2;
  }
  // The window pixel where a scene point is drawn.
  std::pair<unsigned, unsigned> pixelOf(const Ogre::Vector3& point) {
    Ogre::Camera* camera = engine->getCamera();
    const Ogre::Vector3 projected = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    const Ogre::RenderWindow& target = *engine->getWindow();
    return {static_cast<unsigned>(std::lround((projected.x * 0.5f + 0.5f) * target.getWidth())),
            static_cast<unsigned>(std::lround((0.5f - projected.y * 0.5f) * target.getHeight()))};
  }
  // Log lines since `from` that name `file` and tell of a failure.
  std::vector<std::string> errorsNaming(std::size_t from, const std::string& file) {
    std::vector<std::string> found;
    const std::vector<std::string> lines = log.recorder().lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const bool failure = line.find("rror") != std::string::npos || line.find("could not") != std::string::npos ||
                           line.find("ailed") != std::string::npos;
      if (failure && line.find(file) != std::string::npos) found.push_back(line);
    }
    return found;
  }

  StubHttpServer server;
  ScopedWebRoot webRoot{server.baseUrl()};
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
};

TEST_F(ModelImportPlayGlTest, aModelFileThatEndsTheImporterIsMissingAndTheGameDrawsAndPlaysOn) {
  struct Case {
    const char* corpus;
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"assimp-crash-md5-without-joints.md5mesh", "broken.md5mesh",
       "ZrvModelImporter could not read broken.md5mesh: it crashed (signal "},
      {"assimp-hang-md5-cut-in-weights.md5mesh", "looping.md5mesh",
       "ZrvModelImporter could not read looping.md5mesh: it went past its CPU limit of 1 s"},
  };
  // The loop allocates as it goes, about 2.5 GB in its second of CPU: under
  // the usual limits the memory limit would end it first, and at 4 GiB it
  // still did on a quick machine.
  ModelImportLimits limits;
  limits.cpuSeconds = 1;
  limits.memoryMiB = 16384;
  const ScopedImportLimits scoped(limits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    server.reply("GET", std::string("/editor/models/") + c.file, StubReply::text(200, fuzzedModel(c.corpus)));
    const std::size_t before = log.recorder().lines().size();

    play(std::string(R"(<Cube name="Box" z="-200"/><Model name="Broken" fileName=")") + c.file +
         R"("/><Loop><Increment var="ticks"/></Loop>)");
    ZrvBase3D* model = engine->getModelByName("Broken");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getEntity(), nullptr) << "the model is missing";
    // The mesh load's line, then the one the model's block gets.
    const std::vector<std::string> errors = errorsNaming(before, c.file);
    ASSERT_EQ(errors.size(), 2u) << "two error lines name the file";
    EXPECT_NE(errors.front().find(c.reason), std::string::npos) << errors.front();
    EXPECT_NE(errors.back().find("): cannot read the model '" + std::string(c.file) +
                                 "': not a model that can be read (" + c.reason),
              std::string::npos)
        << errors.back();

    const long ticksBefore = ticks();
    for (int index = 0; index < 10; ++index) frame();
    EXPECT_GT(ticks(), ticksBefore) << "the game plays on";

    ZrvBase3D* box = engine->getModelByName("Box");
    ASSERT_NE(box, nullptr);
    const auto [x, y] = pixelOf(box->getNode()->_getDerivedPosition());
    const Ogre::ColourValue cube = GlTestWindow::pixelOf(*engine->getWindow(), x, y);
    const Ogre::ColourValue background = GlTestWindow::pixelOf(*engine->getWindow(), 5, 5);
    EXPECT_GT(std::abs(cube.r - background.r) + std::abs(cube.g - background.g) + std::abs(cube.b - background.b),
              0.15f)
        << "the cube draws: " << cube << " on " << background;
    stopGame();
  }
}

}  // namespace
