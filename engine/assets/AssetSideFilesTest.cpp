// The files a model names besides itself are outside input: a local
// model's side files come only from the user's asset folders, are regular
// files with an asset file's extension, and are never waited on. These
// models were stored before models had a folder of their own: their files
// stand flat in the store, and the cache keeps them in the model's folder.
#include "engine/assets/AssetPipelineFixture.h"
#include "testing/FifoRelease.h"
#include "testing/OpenWatch.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kObjTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
// The triangle of the glTF below, as its buffer file.
const std::string kTriangleBase64 = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
const std::string kTriangleBytes("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0",
                                 36);

std::string gltfWith(const std::string& bufferUri, const std::string& imageUri) {
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "buffers": [{"byteLength": 36, "uri": ")" +
         bufferUri + R"("}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
    "textures": [{"source": 0}], "images": [{"uri": ")" +
         imageUri + R"("}]})";
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The user's asset folders, and beside them files that must never be
// opened: each names a texture, "leaked.png", that would reach the cache
// if its library were read.
class AssetSideFilesTest : public AssetPipelineTest {
 protected:
  void SetUp() override {
    AssetPipelineTest::SetUp();
    if (HasFatalFailure()) return;
    models = LocalStorage::getAssetsPath("models");
    textures = LocalStorage::getAssetsPath("textures");
    assets = models.parent_path();
    outside = home / "outside";
    fs::create_directories(outside);
    writeFile(models / "good.mtl", "newmtl g\nmap_Kd good.png\n");
    writeFile(textures / "good.png", "good");
    writeFile(textures / "leaked.png", "leaked");
    writeFile(assets / "outside.mtl", "newmtl o\nmap_Kd leaked.png\n");
    writeFile(outside / "secret.mtl", "newmtl s\nmap_Kd leaked.png\n");
    writeFile(outside / "tri.bin", kTriangleBytes);
    writeFile(outside / "leaked.png", "outside");
    writeFile(models / "notes.txt", "newmtl n\nmap_Kd leaked.png\n");
    fs::create_directories(models / "folder.mtl");
    ASSERT_EQ(::mkfifo((models / "pipe.mtl").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((models / "pipe.bin").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((outside / "pipe.mtl").c_str(), 0600), 0);
    fs::create_symlink(outside / "pipe.mtl", models / "linked-pipe.mtl");
  }

  // Loads the local model `name` holding `text` and checks that it
  // completed at once.
  void loadLocalModel(const std::string& name, const std::string& text) {
    writeFile(models / name, text);
    FifoRelease release({models / "pipe.mtl", models / "pipe.bin", outside / "pipe.mtl"}, 3s);
    const auto start = std::chrono::steady_clock::now();
    load(R"(<Quillmoor3D><Model fileName="local:)" + name + R"("/></Quillmoor3D>)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << name << ": nothing may be waited on";
    EXPECT_EQ(completions, 1) << name;
  }

  // In the local model's own folder in the cache.
  bool cachedFor(const std::string& model, const std::string& name) const {
    return fs::exists(cacheDir() + "local_" + model + ".files/" + name);
  }
  // Flat in the cache, as downloads are.
  bool cached(const std::string& name) const { return fs::exists(cacheDir() + name); }

  fs::path models, textures, assets, outside;
};

TEST_F(AssetSideFilesTest, librariesOutsideTheAssetFoldersOrNotRegularFilesAreSkippedOnceAndNeverOpened) {
  struct Case {
    std::string library;
    // Empty: it is not there, and nothing is said.
    std::string reason;
  };
  const std::string leavesFolders = "it leads outside the asset folders";
  const std::string notRegular = "it is not a regular file inside the asset folders";
  // A path of another machine is looked for by its file name, in the
  // asset folders only.
  const Case cases[] = {
      {"../outside.mtl", leavesFolders},
      {"/etc/passwd", "its extension is not an asset file's"},
      {(outside / "secret.mtl").string(), ""},
      {(outside / "pipe.mtl").string(), notRegular},
      {"pipe.mtl", notRegular},
      {"linked-pipe.mtl", notRegular},
      {"folder.mtl", notRegular},
      {"notes.txt", "its extension is not an asset file's"},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string model = "hut" + std::to_string(++number) + ".obj";
    OpenWatch outsideOpens(outside);
    OpenWatch assetsOpens(assets);
    completions = 0;
    loadLocalModel(model, "mtllib " + c.library + "\nmtllib good.mtl\n" + kObjTriangle);

    EXPECT_EQ(countLinesWith(ogre.log(), "'" + c.library + "'"), c.reason.empty() ? 0u : 1u) << c.library;
    if (!c.reason.empty()) {
      EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Skipping side file '" + c.library + "' of local://models/" +
                                           model + ": " + c.reason),
                1u)
          << c.library;
    }
    EXPECT_TRUE(cachedFor(model, "good.mtl") && cachedFor(model, "good.png"))
        << c.library << ": the model's other files still come";
    EXPECT_FALSE(cachedFor(model, "leaked.png")) << c.library;
    EXPECT_TRUE(outsideOpens.opened().empty()) << c.library;
    EXPECT_EQ(assetsOpens.opened().count("outside.mtl"), 0u) << c.library;
  }
}

TEST_F(AssetSideFilesTest, aGltfBringsItsBufferAndImagesOnlyFromTheAssetFolders) {
  writeFile(models / "ship.bin", kTriangleBytes);
  writeFile(textures / "hull.png", "hull");
  const std::string dataBuffer = "data:application/octet-stream;base64," + kTriangleBase64;
  struct Case {
    std::string buffer, image;
    // What reaches the cache of the files below.
    std::set<std::string> cached;
    bool readable;
  };
  const Case cases[] = {
      // Both beside the model: both come, and the import reads the buffer.
      {"ship.bin", "hull.png", {"ship.bin", "hull.png"}, true},
      {dataBuffer, "hull.png", {"hull.png"}, true},
      // An image named by another machine's path is looked for by its
      // file name in the asset folders, never where the path says.
      {dataBuffer, (outside / "leaked.png").string(), {"leaked.png"}, true},
      // Without its buffer the model cannot be read: its picture still
      // comes, and one line names the buffer.
      {(outside / "tri.bin").string(), "hull.png", {"hull.png"}, false},
      {"../../../outside/tri.bin", "hull.png", {"hull.png"}, false},
      {"pipe.bin", "hull.png", {"hull.png"}, false},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string model = "ship" + std::to_string(++number) + ".gltf";
    OpenWatch outsideOpens(outside);
    completions = 0;
    loadLocalModel(model, gltfWith(c.buffer, c.image));

    for (const std::string file : {"hull.png", "leaked.png", "ship.bin", "tri.bin"}) {
      EXPECT_EQ(cachedFor(model, file), c.cached.count(file) == 1) << model << ": " << file;
    }
    for (const auto& [file, text] : {std::pair{"hull.png", "hull"}, std::pair{"leaked.png", "leaked"}}) {
      if (!c.cached.count(file)) continue;
      std::string content;
      EXPECT_TRUE(FileManager::readTextFile(cacheDir() + "local_" + model + ".files/" + file, content));
      EXPECT_EQ(content, text) << model << ": the asset folders' " << file;
    }
    EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Could not list the pictures the materials of " + model +
                                         " name (GLTF: could not open referenced file \"" + c.buffer + "\")"),
              c.readable ? 0u : 1u)
        << model;
    EXPECT_TRUE(outsideOpens.opened().empty()) << model;
  }
  EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Skipping side file 'pipe.bin' of local://models/ship6.gltf: it is "
                                   "not a regular file inside the asset folders"),
            1u);
}

// A downloaded model's names become URLs below its own folder and cache
// files inside the cache folder, never anything else.
TEST_F(AssetSideFilesTest, namesInADownloadedModelStayBelowItsUrlFolderAndInsideTheCache) {
  const std::string leavesFolders = "it leads outside the asset folders";
  const std::string changesRequest = "it would change the request";
  struct Case {
    std::string name, reason;
  };
  const Case refused[] = {
      {"sub/../../x1.mtl", leavesFolders},
      {"a\\..\\..\\x2.mtl", leavesFolders},
      {"/etc/passwd", "its extension is not an asset file's"},
      {"%2e%2e/x3.mtl", changesRequest},
      {"x?4.mtl", changesRequest},
      {"notes.txt", "its extension is not an asset file's"},
      {"lib.mtl?v=2", "its extension is not an asset file's"},
      {"pipe.mtl", "it is not a regular file inside the asset folders"},
  };
  std::string obj;
  for (const Case& c : refused) obj += "mtllib " + c.name + "\n";
  obj += "mtllib sub/lib.mtl\n";
  obj += kObjTriangle;
  serve("/editor/models/hill.obj", obj);
  serve("/editor/models/sub/lib.mtl", "newmtl l\nmap_Kd ..\\..\\evil.png\nmap_Ka x.exe\n");
  serve("/editor/models/evil.png", "evil");
  // Something that is no file of the client's stands in the cache.
  const fs::path cache = cacheDir();
  ASSERT_EQ(::mkfifo((cache / "pipe.mtl").c_str(), 0600), 0);
  std::set<fs::path> before;
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) before.insert(entry.path());

  FifoRelease release({cache / "pipe.mtl"}, 3s);
  const auto start = std::chrono::steady_clock::now();
  load(R"(<Quillmoor3D><Model fileName="hill.obj"/></Quillmoor3D>)");
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "nothing may be waited on";

  std::set<std::string> requested;
  for (const StubRequest& request : server.requests()) requested.insert(request.path);
  EXPECT_EQ(requested, (std::set<std::string>{"/editor/models/hill.obj", "/editor/models/sub/lib.mtl"}));
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    if (before.count(entry.path()) || entry.is_directory()) continue;
    const std::string inCache = fs::relative(entry.path(), cache).generic_string();
    EXPECT_TRUE(inCache.find('/') == std::string::npos && inCache.rfind("..", 0) != 0) << entry.path();
  }
  const std::string url = server.baseUrl() + "/editor/models/hill.obj";
  for (const Case& c : refused) {
    EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Skipping side file '" + c.name + "' of " + url + ": " + c.reason),
              1u)
        << c.name;
  }
  EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Skipping side file 'x.exe' of " + url +
                                       ": its extension is not an asset file's"),
            1u);
  EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Skipping side file '..\\..\\evil.png' of " + url + ": " + leavesFolders),
            1u);
  EXPECT_TRUE(cached("lib.mtl"));
  EXPECT_FALSE(cached("evil.png"));
}

}  // namespace
