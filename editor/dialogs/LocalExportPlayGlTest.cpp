// A Web export played where it was unzipped, on a machine that never had
// its maker's asset store: each model shows its own picture, with the files
// it names carried in the export, the seven models as model sites lay them
// out among them.
#include "editor/dialogs/LocalExportService.h"
#include "engine/assets/LocalModelImport.h"
#include "engine/scene/ZrvBase3D.h"
#include "runtime/ZrvRuntimeTestFixture.h"
#include "testing/CraftedZip.h"
#include "testing/FramesUntil.h"
#include "testing/ModelSites.h"
#include "testing/RunProgram.h"
#include "testing/TexturedModels.h"
#include "utils/core/AppVersion.h"
#include "utils/export/TemplateManager.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <filesystem>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Three boxes 2 units wide, scaled to 100, before the editor's default
// camera (it sees the scene from z -500). No light: a lamp's highlight would
// wash the pictures out towards white.
constexpr const char* kThreeModels = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Three models">
  <Level name="Start">
    <Model name="box" fileName="local:box.glb" x="-250" scaleX="50" scaleY="50" scaleZ="50"/>
    <Model name="crate" fileName="local:crate.obj" x="0" scaleX="50" scaleY="50" scaleZ="50"/>
    <Model name="spin" fileName="local:spin.gltf" x="250" scaleX="50" scaleY="50" scaleZ="50"/>
  </Level>
</Quillmoor3D>)";

// The seven site models in a row, 60 units wide.
std::string sevenModelsGame() {
  std::string game = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Seven models">
  <Level name="Start">)";
  int x = -390;
  for (const SiteModel& model : siteModels()) {
    game += "\n    <Model name=\"" + model.folder + "\" fileName=\"local:" + model.file + "\" x=\"" + std::to_string(x) +
            "\" scaleX=\"30\" scaleY=\"30\" scaleZ=\"30\"/>";
    x += 130;
  }
  return game + "\n  </Level>\n</Quillmoor3D>";
}

// What a grid of pixels over a model's drawn box shows.
struct Seen {
  int red = 0, green = 0, white = 0, samples = 0;
  PictureSeen picture;
};

// A model imported into the author's store from its folder of downloads.
struct Authored {
  std::string folder;
  std::string file;
  TexturedModels::Files files;
};

class LocalExportPlayGlTest : public RuntimeTest {
 protected:
  // The models imported into `authorHome`'s store as a file dropped on the
  // editor is, by link to the files where the user keeps them, each with
  // the files it names; the Web export made there. Returns the archive.
  fs::path exportOnTheAuthorsMachine(const fs::path& authorHome, const std::vector<Authored>& models,
                                     const std::string& game) {
    const ScopedEnv homeEnv{"HOME", authorHome.string()};
    const ScopedEnv dataEnv{"XDG_DATA_HOME", (authorHome / "data").string()};
    const ScopedEnv cacheEnv{"XDG_CACHE_HOME", (authorHome / "cache").string()};
    const ScopedEnv configEnv{"XDG_CONFIG_HOME", (authorHome / "config").string()};
    for (const Authored& model : models) {
      const fs::path downloads = authorHome / "Downloads" / model.folder;
      TexturedModels::write(downloads, model.files);
      const LocalImportOutcome outcome = LocalModelImport::import((downloads / model.file).string(), "", nullptr, true);
      EXPECT_EQ(outcome.stored, model.file) << outcome.refusal;
      EXPECT_EQ(outcome.brought.size(), model.files.size() - 1) << model.file << ": what it names came with it";
      EXPECT_EQ(outcome.notes, std::vector<std::string>{}) << model.file;
    }
    serve("/updates/" + TemplateManager::platformTag(ExportService::Platform::web) + "/templates/v" + kAppVersion +
              "/" + TemplateManager::remoteZipName(ExportService::Platform::web),
          StubReply::text(200, craftZip({{"ZrvExportedPlayer.html", "<html>player</html>"},
                                         {"ZrvExportedPlayer.js", "player();"}})));
    const std::string output = LocalExportService::exportsOutputPath("Models", "-web.zip");
    int completions = 0;
    bool success = false;
    std::string text;
    std::string notice;
    LocalExportService::exportWeb(engine.get(), "Models", game, {}, output, {},
                                  [&](bool ok, const std::string& pathOrMessage, const std::string& caveats) {
                                    ++completions;
                                    success = ok;
                                    text = pathOrMessage;
                                    notice = caveats;
                                  });
    EXPECT_TRUE(framesUntil([this] { frame(); }, [&] { return completions > 0; }, std::chrono::seconds(60)));
    EXPECT_TRUE(success) << text;
    EXPECT_EQ(notice, "") << "everything the models name came along";
    return output;
  }

  // Pixels of a grid over the middle of where the model is drawn; those of
  // the site models' pictures told by `palette`.
  Seen seenOf(const std::string& name, const TexturedModels::Palette& palette = TexturedModels::kRedGreen) {
    Seen seen;
    ZrvBase3D* object = engine->getModelByName(name);
    if (!object || !object->getNode()) {
      ADD_FAILURE() << "no model " << name;
      return seen;
    }
    const Ogre::AxisAlignedBox bounds = object->getNode()->_getWorldAABB();
    if (!bounds.isFinite()) {
      ADD_FAILURE() << name << " draws nothing";
      return seen;
    }
    const Ogre::Camera& camera = *engine->getCamera();
    Ogre::RenderWindow& window = *engine->getWindow();
    float left = 1, right = -1, bottom = 1, top = -1;
    for (const Ogre::Vector3& corner : bounds.getAllCorners()) {
      const Ogre::Vector3 clip = camera.getProjectionMatrix() * (camera.getViewMatrix() * corner);
      left = std::min(left, clip.x);
      right = std::max(right, clip.x);
      bottom = std::min(bottom, clip.y);
      top = std::max(top, clip.y);
    }
    if (left < -1 || right > 1 || bottom < -1 || top > 1) {
      ADD_FAILURE() << name << " is not wholly in view";
      return seen;
    }
    constexpr int kSteps = 12;
    for (int i = 1; i < kSteps; ++i) {
      for (int j = 1; j < kSteps; ++j) {
        // The middle half of the drawn box: its faces, not the background.
        const float x = left + (right - left) * (0.25f + 0.5f * i / kSteps);
        const float y = bottom + (top - bottom) * (0.25f + 0.5f * j / kSteps);
        const Ogre::ColourValue pixel = GlTestWindow::pixelOf(
            window, static_cast<unsigned>(std::lround((x * 0.5f + 0.5f) * (window.getWidth() - 1))),
            static_cast<unsigned>(std::lround((0.5f - y * 0.5f) * (window.getHeight() - 1))));
        ++seen.samples;
        seen.picture.count(palette, pixel.r, pixel.g, pixel.b);
        seen.red += pixel.r > 0.2f && pixel.r > 2 * pixel.g && pixel.r > 2 * pixel.b;
        seen.green += pixel.g > 0.2f && pixel.g > 2 * pixel.r && pixel.g > 2 * pixel.b;
        seen.white += std::min({pixel.r, pixel.g, pixel.b}) > 0.5f;
      }
    }
    return seen;
  }

  // Plays the package unzipped into `sent`, on a machine with no store of
  // the maker's.
  void playWhereSent(const fs::path& sent) {
    ASSERT_FALSE(fs::exists(home / "Documents/Zorvane3D/Assets"));
    std::vector<std::uint8_t> package;
    ASSERT_TRUE(FileManager::readBinaryFile((sent / "bin.dat").string(), package));
    engine->loadEmbeddedPackage(package, sent.string());
    ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
    EXPECT_TRUE(engine->failures.empty()) << engine->failures.front();
    EXPECT_EQ(engine->loaded, 1);
    frame();
  }

  ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
};

TEST_F(LocalExportPlayGlTest, aWebExportUnzippedElsewhereShowsEachModelWithItsPicture) {
  TempDir author;
  const fs::path archive = exportOnTheAuthorsMachine(
      author.path(),
      {{"box", "box.glb", TexturedModels::glbWithPicture()}, {"crate", "crate.obj", TexturedModels::objWithLibrary()},
       {"spin", "spin.gltf", TexturedModels::gltfWithBuffer()}},
      kThreeModels);
  ASSERT_TRUE(fs::is_regular_file(archive));
  const fs::path sent = work / "sent";
  fs::create_directories(sent);
  const ProgramRun unzipped = runProgram("/usr/bin/unzip", {"-q", archive.string(), "-d", sent.string()}, work.path());
  ASSERT_EQ(unzipped.exitCode, 0) << unzipped.err;
  for (const char* file : {"models/local_box.glb", "models/local_crate.obj", "models/local_crate.obj.files/crate.mtl",
                           "models/local_crate.obj.files/crate.png", "models/local_spin.gltf",
                           "models/local_spin.gltf.files/spin.bin", "models/local_spin.gltf.files/spin.png"}) {
    EXPECT_TRUE(fs::is_regular_file(sent / file)) << file;
  }

  ASSERT_NO_FATAL_FAILURE(playWhereSent(sent));
  for (const char* name : {"crate", "spin", "box"}) {
    const Seen seen = seenOf(name);
    EXPECT_GT(seen.red, 0) << name << ": the picture's red half";
    EXPECT_GT(seen.green, 0) << name << ": the picture's green half";
    EXPECT_EQ(seen.white, 0) << name << " shows white in " << seen.white << " of " << seen.samples << " pixels";
  }
  EXPECT_FALSE(fs::exists(home / "Documents/Zorvane3D/Assets")) << "nothing was looked for in a store";
  EXPECT_EQ(server.requestCount(), 1u) << "only the author's template download";
}

TEST_F(LocalExportPlayGlTest, theSevenModelsAsModelSitesLayThemOutEachShowOnlyTheirOwnPictures) {
  TempDir author;
  std::vector<Authored> models;
  for (const SiteModel& model : siteModels()) models.push_back({model.folder, model.file, model.files});
  const fs::path archive = exportOnTheAuthorsMachine(author.path(), models, sevenModelsGame());
  ASSERT_TRUE(fs::is_regular_file(archive));
  const fs::path sent = work / "sent";
  fs::create_directories(sent);
  const ProgramRun unzipped = runProgram("/usr/bin/unzip", {"-q", archive.string(), "-d", sent.string()}, work.path());
  ASSERT_EQ(unzipped.exitCode, 0) << unzipped.err;
  for (const SiteModel& model : siteModels()) {
    for (const std::string& side : model.brought) {
      EXPECT_TRUE(fs::is_regular_file(sent / "models" / ("local_" + model.file + ".files") / side))
          << model.file << ": " << side;
    }
  }

  ASSERT_NO_FATAL_FAILURE(playWhereSent(sent));
  for (const SiteModel& model : siteModels()) {
    Seen seen;
    EXPECT_TRUE(frameUntil([&] {
      seen = seenOf(model.folder, model.palette);
      return seen.picture.onlyItsOwn(0);
    })) << model.file << ": " << seen.picture.describe();
  }
}

}  // namespace
