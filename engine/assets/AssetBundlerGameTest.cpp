// A compiled game's media folder, gathered by the export's asset bundler
// with the engine's own rules, holds the files its asset loader fetches.

#include "engine/assets/AssetPathManager.h"
#include "engine/assets/AssetPipelineFixture.h"
#include "utils/export/AssetBundler.h"
#include "utils/export/BytecodeCompiler.h"
#include "utils/storage/FileManager.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOakMesh = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// One triangle whose buffer is a data URI and whose material names hull.png.
constexpr const char* kHullShipGltf = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [0, 0, 0], "max": [1, 1, 0]}],
  "bufferViews": [{"buffer": 0, "byteLength": 36}],
  "buffers": [{"byteLength": 36,
               "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
  "textures": [{"source": 0}], "images": [{"uri": "hull.png"}]})";

constexpr const char* kExportedGame = R"(<Quillmoor3D guidId="{0c7e5d1a-0000-4000-8000-0000000000aa}">
  <Level name="start">
    <Model name="oak" fileName="trees/oak.obj"/>
    <Model name="ship" fileName="ship.gltf"/>
    <Image name="pictures" picture="a.png,b.png"/>
    <SkyBox name="sky" right="sky_rt.png" left="sky_lf.png" top="sky_up.png" bottom="sky_dn.png"
            front="sky_ft.png" back="sky_bk.png"/>
  </Level>
</Quillmoor3D>)";

class AssetBundlerGameTest : public AssetPipelineTest {
 protected:
  void SetUp() override {
    AssetPipelineTest::SetUp();
    if (HasFatalFailure()) return;
    serve("/editor/models/trees/oak.obj", std::string("mtllib oak.mtl\n") + kOakMesh);
    serve("/editor/models/trees/oak.mtl", "newmtl bark\nmap_Kd bark.png\n");
    serve("/editor/models/trees/bark.png", "bark");
    serve("/editor/models/ship.gltf", kHullShipGltf);
    serve("/editor/models/ship.bin", "unused buffer");
    serve("/editor/models/hull.png", "hull");
    for (const char* name : {"a.png", "b.png", "sky_rt.png", "sky_lf.png", "sky_up.png", "sky_dn.png", "sky_ft.png",
                             "sky_bk.png"}) {
      serve(std::string("/editor/textures/") + name, name);
    }
  }

  std::set<std::string> servedFileNames(std::size_t from) const {
    std::set<std::string> names;
    const auto requests = server.requests();
    for (std::size_t i = from; i < requests.size(); ++i) names.insert(fs::path(requests[i].path).filename().string());
    return names;
  }
};

TEST_F(AssetBundlerGameTest, theMediaFolderHoldsTheFilesTheLoaderFetchesForTheSameGame) {
  load(kExportedGame);
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
  const std::set<std::string> loaderFiles = servedFileNames(0);
  ASSERT_TRUE(loaderFiles.count("hull.png")) << "the glTF's texture";

  const fs::path work = home / "work";
  BytecodeCompileInput compile;
  compile.gameXml = kExportedGame;
  compile.mediaPath = ZRV_TEST_MEDIA_DIR;
  compile.workDir = work.string();
  compile.luaDump = [](const std::string& luaPath, std::vector<std::uint8_t>& bytecode) {
    return FileManager::readBinaryFile(luaPath, bytecode);
  };
  const BytecodeCompileResult compiled = BytecodeCompiler::compile(compile);
  ASSERT_TRUE(compiled.ok) << compiled.error;

  // As the local export fills it, from a fresh cache.
  client->clearCache();
  const std::size_t before = server.requestCount();
  pugi::xml_document game;
  ASSERT_TRUE(game.load_string(kExportedGame));
  const AssetPathManager paths;
  const int version = paths.getVersionFromXml(&game);
  std::vector<std::string> resolved;
  AssetBundleInput in;
  in.assetsXmlPath = compiled.assetsXmlPath;
  in.outputMediaDir = (home / "export" / "media").string();
  in.httpClient = client;
  in.resolver = [&](const std::string& value, const std::string& assetType) {
    resolved.push_back(value);
    try {
      return paths.buildAssetUrl(version, paths.getNodeNameForAssetType(assetType), value);
    } catch (const std::invalid_argument&) {
      return std::string();
    }
  };
  in.expandValue = [this](const std::string& node, const std::string& attribute, const std::string& value) {
    return pipeline->expandAssetValue(node, attribute, value);
  };
  in.modelTextures = [](const std::vector<std::uint8_t>& bytes, const std::string& extension) {
    if (!AssetLoader::isModelFileUrl("." + extension)) return std::vector<std::string>();
    return AssetLoader::extractTexturePathsFromModel(bytes, extension);
  };
  int bundled = 0;
  bool ok = false;
  std::string message;
  AssetBundler::bundle(in, {}, [&](bool success, const std::string& text) {
    ++bundled;
    ok = success;
    message = text;
  });
  ASSERT_TRUE(pollUntil([&] { return bundled > 0; }));
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(bundled, 1);
  EXPECT_EQ(std::count(resolved.begin(), resolved.end(), "{0c7e5d1a-0000-4000-8000-0000000000aa}"), 0);

  std::set<std::string> mediaFiles;
  for (const auto& entry : fs::recursive_directory_iterator(in.outputMediaDir)) {
    if (entry.is_regular_file()) mediaFiles.insert(entry.path().filename().string());
  }
  EXPECT_EQ(mediaFiles, loaderFiles);
  EXPECT_EQ(servedFileNames(before), loaderFiles) << "the bundler fetched the same files";
  EXPECT_TRUE(fs::exists(fs::path(in.outputMediaDir) / "models/ship.bin"));
  EXPECT_TRUE(fs::exists(fs::path(in.outputMediaDir) / "textures/sky_bk.png"));
}

}  // namespace
