// A model reaches the asset cache with the files it names and no others: a
// local one from the user's asset folders, a downloaded one from its URL
// folder. Nothing is guessed from its extension.
#include "engine/assets/AssetPipelineFixture.h"
#include "testing/TexturedModels.h"
#include "utils/storage/LocalStorage.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string>;

// The fixtures' files, and beside them files named like their models that
// none of them names.
TexturedModels::Files texturedModels() {
  TexturedModels::Files files;
  for (const TexturedModels::Files& model : {TexturedModels::glbWithPicture(), TexturedModels::objWithLibrary(),
                                             TexturedModels::gltfWithBuffer(), TexturedModels::gltfWithDataUris()}) {
    files.insert(model.begin(), model.end());
  }
  // These share a stem with a model, such as "box.png" beside "box.glb". A loader that guessed
  // side files from the model's name would pick them up, and the exact comparisons below would
  // fail.
  for (const char* unnamed : {"box.png", "box.bin", "crate.bin", "figure.bin", "figure.png"}) files[unnamed] = "unnamed";
  return files;
}

class AssetModelSideFilesTest : public AssetPipelineTest {
 protected:
  // Only file names are kept, so the folder layout inside the cache plays no part in the
  // comparisons.
  Names cachedFiles() const {
    Names names;
    for (const auto& entry : fs::recursive_directory_iterator(cacheDir())) {
      if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    }
    return names;
  }
  // Gives each pass of a loop a cold start: pipeline, client and disk are emptied, then the
  // recorded batches and the completion count, so that the next figures start from zero. The cache
  // folder itself stays.
  void clearCache() {
    pipeline->Clear();
    client->clearCache();
    for (const auto& entry : fs::directory_iterator(cacheDir())) fs::remove_all(entry.path());
    client->batches.clear();
    completions = 0;
  }
  std::string modelGame(const std::string& fileName) {
    // The name goes into the attribute unescaped, so it must hold no quote, "<" or "&".
    return R"(<Quillmoor3D><Model name="model" fileName=")" + fileName + R"("/></Quillmoor3D>)";
  }
};

struct ModelCase {
  std::string model;
  // The files expected beside the model, without the model itself; empty when it names none.
  Names named;
};

const ModelCase kModels[] = {
    {"crate.obj", {"crate.mtl", "crate.png"}},
    {"spin.gltf", {"spin.bin", "spin.png"}},
    {"figure.gltf", {}},
    {"box.glb", {}},
};

TEST_F(AssetModelSideFilesTest, aLocalModelBringsEveryFileItNamesFromTheUsersFolders) {
  TexturedModels::write(LocalStorage::getAssetsPath("models"), texturedModels());
  for (const ModelCase& c : kModels) {
    SCOPED_TRACE(c.model);
    clearCache();
    // The log is emptied for each model because the line counts below are per model.
    ogre.log().clear();
    load(modelGame("local:" + c.model));
    EXPECT_EQ(completions, 1) << "local files complete inside the call";
    Names expected = c.named;
    // Only the model's own copy gets the "local_" prefix. Its side files keep the names the model
    // uses for them, so "crate.obj" leaves "local_crate.obj", "crate.mtl" and "crate.png".
    expected.insert("local_" + c.model);
    EXPECT_EQ(cachedFiles(), expected);
    EXPECT_EQ(countLines(ogre.log(), "AssetLoader: URLs to load: 0 remote, 1 local"), 1u) << "no guessed file";
    EXPECT_EQ(countLinesWith(ogre.log(), "Failed to fetch"), 0u);
    EXPECT_EQ(countLinesWith(ogre.log(), "Skipping side file"), 0u);
  }
}

// The glTF's reader finds its buffer beside it in the cache.
TEST_F(AssetModelSideFilesTest, aLocalGltfsMeshLoadsFromTheCacheWithItsBuffer) {
  TexturedModels::write(LocalStorage::getAssetsPath("models"), TexturedModels::gltfWithBuffer());
  load(modelGame("local:spin.gltf"));
  ASSERT_EQ(completions, 1);
  // Software buffers and the default material stand in for a render system.
  Ogre::DefaultHardwareBufferManager buffers;
  Ogre::MaterialManager::getSingleton().initialise();
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load("local_spin.gltf", "General");
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->getNumSubMeshes(), 0u);
  EXPECT_EQ(countLinesWith(ogre.log(), "could not open referenced file"), 0u);
  // The manager would otherwise keep the mesh after the local buffer manager, which its buffers
  // came from, is destroyed at the end of the test.
  Ogre::MeshManager::getSingleton().remove(mesh);
}

// A downloaded model's text names what comes in the first batch; what its
// libraries name comes in the second.
TEST_F(AssetModelSideFilesTest, aDownloadedModelGetsWhatItsTextNamesFirstFromItsUrlFolder) {
  // The unnamed files are served too, so a guessed request would succeed and show up in the counts
  // instead of failing unnoticed.
  for (const auto& [name, bytes] : texturedModels()) serve("/editor/models/" + name, bytes);
  struct Case {
    std::string model;
    std::vector<Names> batches;
  };
  // Each inner set is one batch. The glTF names its buffer and picture itself, so two batches do;
  // "crate.png" is named only in "crate.mtl", which has to arrive first, so the OBJ takes three.
  const Case cases[] = {
      {"spin.gltf", {{"spin.gltf"}, {"spin.bin", "spin.png"}}},
      {"crate.obj", {{"crate.obj"}, {"crate.mtl"}, {"crate.png"}}},
      {"figure.gltf", {{"figure.gltf"}}},
      {"box.glb", {{"box.glb"}}},
  };
  const std::string folder = server.baseUrl() + "/editor/models/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    clearCache();
    ogre.log().clear();
    // The server's count runs on across the models, so each one is measured from here.
    const std::size_t before = server.requestCount();
    load(modelGame(c.model));
    ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
    std::vector<Names> batches;
    for (const std::vector<std::string>& batch : client->batches) {
      Names names;
      for (const std::string& url : batch) {
        // A search anchored at position 0 is a prefix test; it also makes the cut below valid.
        EXPECT_EQ(url.rfind(folder, 0), 0u) << url;
        names.insert(url.substr(folder.size()));
      }
      batches.push_back(names);
    }
    EXPECT_EQ(batches, c.batches);
    std::size_t files = 0;
    for (const Names& batch : c.batches) files += batch.size();
    // For "spin.gltf" this is 1 + 2 = 3 requests; a repeated or guessed fetch would raise it.
    EXPECT_EQ(server.requestCount() - before, files) << "each once, nothing else";
    EXPECT_EQ(countLinesWith(ogre.log(), "Failed to fetch"), 0u);
    Names cached;
    for (const Names& batch : c.batches) cached.insert(batch.begin(), batch.end());
    // Downloaded models are cached under their own names, without the "local_" prefix.
    EXPECT_EQ(cachedFiles(), cached);
  }
}

}  // namespace
