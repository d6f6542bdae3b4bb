// The files a model names besides itself are outside input: a local
// model's side files come only from the user's asset folders, are regular
// files with an asset file's extension, and are never waited on.
#include "engine/assets/AssetPipelineFixture.h"
#include "testing/OpenWatch.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Opens the write end of each FIFO once `after` has passed, so that a
// reader wrongly waiting on one is let go and the test fails on its time
// instead of hanging.
class FifoRelease {
 public:
  FifoRelease(std::vector<fs::path> fifos, std::chrono::milliseconds after)
      : thread([this, fifos = std::move(fifos), after] {
          const auto start = std::chrono::steady_clock::now();
          while (!stop) {
            if (std::chrono::steady_clock::now() - start > after) {
              for (const fs::path& fifo : fifos) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
              }
            }
            std::this_thread::sleep_for(50ms);
          }
        }) {}
  ~FifoRelease() {
    stop = true;
    thread.join();
  }

 private:
  std::atomic<bool> stop{false};
  std::thread thread;
};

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

  bool cached(const std::string& name) const { return fs::exists(cacheDir() + name); }

  fs::path models, textures, assets, outside;
};

TEST_F(AssetSideFilesTest, librariesOutsideTheAssetFoldersOrNotRegularFilesAreSkippedOnceAndNeverOpened) {
  struct Case {
    std::string library;
    std::string reason;
  };
  const std::string leavesFolders = "it leads outside the asset folders";
  const std::string notRegular = "it is not a regular file inside the asset folders";
  const Case cases[] = {
      {"../outside.mtl", leavesFolders},
      {"/etc/passwd", leavesFolders},
      {(outside / "secret.mtl").string(), leavesFolders},
      {(outside / "pipe.mtl").string(), leavesFolders},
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

    EXPECT_EQ(countLinesWith(ogre.log(), "'" + c.library + "'"), 1u) << c.library;
    EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Skipping side file '" + c.library + "' of local://models/" +
                                         model + ": " + c.reason),
              1u)
        << c.library;
    EXPECT_TRUE(cached("good.mtl") && cached("good.png")) << c.library << ": the model's other files still come";
    EXPECT_FALSE(cached("leaked.png")) << c.library;
    EXPECT_TRUE(outsideOpens.opened().empty()) << c.library;
    EXPECT_EQ(assetsOpens.opened().count("outside.mtl"), 0u) << c.library;
  }
}

TEST_F(AssetSideFilesTest, aGltfReadsItsBufferOnlyFromTheAssetFoldersAndItsImagesByBareName) {
  writeFile(models / "ship.bin", kTriangleBytes);
  writeFile(textures / "hull.png", "hull");
  struct Case {
    std::string buffer, image;
    // The texture that reaches the cache, if any, and what it must hold.
    std::string texture, content;
  };
  const Case cases[] = {
      // The buffer beside the model: the import reads it and names its texture.
      {"ship.bin", "hull.png", "hull.png", "hull"},
      // An absolute image is looked for by its bare name, in the folders only.
      {"data:application/octet-stream;base64," + kTriangleBase64, (outside / "leaked.png").string(), "leaked.png",
       "leaked"},
      // Without its buffer the model cannot be read: no texture, one line.
      {(outside / "tri.bin").string(), "hull.png", "", ""},
      {"../../../outside/tri.bin", "hull.png", "", ""},
      {"pipe.bin", "hull.png", "", ""},
  };
  int number = 0;
  for (const Case& c : cases) {
    fs::remove(cacheDir() + "hull.png");
    fs::remove(cacheDir() + "leaked.png");
    const std::string model = "ship" + std::to_string(++number) + ".gltf";
    OpenWatch outsideOpens(outside);
    completions = 0;
    loadLocalModel(model, gltfWith(c.buffer, c.image));

    for (const std::string texture : {"hull.png", "leaked.png"}) {
      EXPECT_EQ(cached(texture), texture == c.texture) << c.buffer << ": " << texture;
    }
    if (!c.texture.empty()) {
      std::string content;
      EXPECT_TRUE(FileManager::readTextFile(cacheDir() + c.texture, content));
      EXPECT_EQ(content, c.content) << c.buffer;
    } else {
      EXPECT_EQ(countLinesWith(ogre.log(), "extractTexturePathsFromModel: Failed to import model with extension 'gltf' "
                                           "(GLTF: could not open referenced file \"" +
                                               c.buffer + "\")"),
                1u)
          << c.buffer;
    }
    EXPECT_TRUE(outsideOpens.opened().empty()) << c.buffer;
  }
  EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Skipping side file 'pipe.bin' of local://models/ship5.gltf: it is "
                                   "not a regular file inside the asset folders"),
            1u);
}

}  // namespace
