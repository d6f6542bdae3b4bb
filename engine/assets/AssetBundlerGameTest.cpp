// A compiled game's media folder, gathered by the export's asset bundler
// with the engine's own rules, holds the files its asset loader fetches:
// the assets and every file each model names beside itself.

#include "engine/assets/AssetPathManager.h"
#include "engine/assets/AssetPipelineFixture.h"
#include "testing/TexturedModels.h"
#include "utils/export/AssetBundler.h"
#include "utils/export/BytecodeCompiler.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

// Has no "mtllib" line of its own; SetUp puts one in front, which makes oak.mtl a file that the
// model names.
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

// Names two models, two pictures in one comma list and six sky box faces. oak.mtl, bark.png and
// hull.png are absent here, so they can be found only by reading the models.
constexpr const char* kExportedGame = R"(<Quillmoor3D guidId="{0c7e5d1a-0000-4000-8000-0000000000aa}">
  <Level name="start">
    <Model name="oak" fileName="trees/oak.obj"/>
    <Model name="ship" fileName="ship.gltf"/>
    <Image name="pictures" picture="a.png,b.png"/>
    <SkyBox name="sky" right="sky_rt.png" left="sky_lf.png" top="sky_up.png" bottom="sky_dn.png"
            front="sky_ft.png" back="sky_bk.png"/>
  </Level>
</Quillmoor3D>)";

// Serves one game's files and lets the loader and the bundler fetch from the same server, so that
// its request log and the resulting folders can be compared.
class AssetBundlerGameTest : public AssetPipelineTest {
 protected:
  void SetUp() override {
    AssetPipelineTest::SetUp();
    // A failed ASSERT in the base set-up returns only from that function; without this check the
    // serving below would run on a half-made fixture.
    if (HasFatalFailure()) return;
    serve("/editor/models/trees/oak.obj", std::string("mtllib oak.mtl\n") + kOakMesh);
    serve("/editor/models/trees/oak.mtl", "newmtl bark\nmap_Kd bark.png\n");
    // The picture bodies are plain text, not image data: the tests compare which files arrive, not
    // what they show.
    serve("/editor/models/trees/bark.png", "bark");
    serve("/editor/models/ship.gltf", kHullShipGltf);
    // Named by nothing: the ship's buffer is inside it.
    serve("/editor/models/ship.bin", "unused buffer");
    serve("/editor/models/hull.png", "hull");
    for (const char* name : {"a.png", "b.png", "sky_rt.png", "sky_lf.png", "sky_up.png", "sky_dn.png", "sky_ft.png",
                             "sky_bk.png"}) {
      serve(std::string("/editor/textures/") + name, name);
    }
  }

  // `from` is a request count noted earlier, so only requests made since then are covered. Folders
  // are dropped and repeats fold together: a file fetched twice counts once.
  std::set<std::string> servedFileNames(std::size_t from) const {
    std::set<std::string> names;
    const auto requests = server.requests();
    for (std::size_t i = from; i < requests.size(); ++i) names.insert(fs::path(requests[i].path).filename().string());
    return names;
  }
  // Reduced to bare names like servedFileNames, because the folders being compared need not be
  // laid out alike. A folder that does not exist makes the iterator throw.
  static std::set<std::string> fileNamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Compiles `gameXml` and bundles its assets list from a fresh cache, as
  // the local export fills the input, into `media`; false when the bundler
  // reported a failure.
  bool bundle(const std::string& gameXml, const fs::path& media) {
    BytecodeCompileInput compile;
    compile.gameXml = gameXml;
    compile.mediaPath = ZRV_TEST_MEDIA_DIR;
    compile.workDir = (home / "work").string();
    // Hands back the Lua source's own bytes as the bytecode, so no Lua compiler is needed; only
    // the assets list of the result is used below.
    compile.luaDump = [](const std::string& luaPath, std::vector<std::uint8_t>& bytecode) {
      return FileManager::readBinaryFile(luaPath, bytecode);
    };
    const BytecodeCompileResult compiled = BytecodeCompiler::compile(compile);
    EXPECT_TRUE(compiled.ok) << compiled.error;

    // The loader may have fetched the same URLs through this client just before. Answers from its
    // cache would not reach the server, and the request log would miss them.
    client->clearCache();
    pugi::xml_document game;
    EXPECT_TRUE(game.load_string(gameXml.c_str()));
    const AssetPathManager paths;
    // Taken from the game itself, as the loader does, so that both sides build URLs for the same
    // version.
    const int version = paths.getVersionFromXml(&game);
    AssetBundleInput in;
    in.assetsXmlPath = compiled.assetsXmlPath;
    in.outputMediaDir = media.string();
    in.httpClient = client;
    // Notes each value before trying to build its URL, so `resolved` also holds the ones that
    // fail. The path manager works with node names, hence the step from asset type to node name.
    in.resolver = [&](const std::string& value, const std::string& assetType) {
      resolved.push_back(value);
      try {
        return paths.buildAssetUrl(version, paths.getNodeNameForAssetType(assetType), value);
      } catch (const std::invalid_argument&) {
        // An empty URL for a path that cannot be built matches what the loader's tryBuildAssetUrl
        // returns.
        return std::string();
      }
    };
    // Expansion and the listing of side files both go through the loader's own functions, so the
    // schema's rules are not repeated here and cannot drift apart.
    in.expandValue = [this](const std::string& node, const std::string& attribute, const std::string& value) {
      return pipeline->expandAssetValue(node, attribute, value);
    };
    in.modelSideFiles = &AssetLoader::listSideFiles;
    // A count instead of a flag, so that a completion called twice before the wait ends fails the
    // comparison with 1.
    int bundled = 0;
    bool ok = false;
    std::string message;
    AssetBundler::bundle(in, {}, [&](bool success, const std::string& text, const std::vector<LeftOutAsset>&) {
      ++bundled;
      ok = success;
      message = text;
    });
    EXPECT_TRUE(pollUntil([&] { return bundled > 0; }));
    EXPECT_EQ(bundled, 1);
    EXPECT_TRUE(ok) << message;
    return ok;
  }

  // The values given to the resolver by the test's bundle calls, in order with duplicates kept;
  // bundle adds to it and does not clear it.
  std::vector<std::string> resolved;
};

TEST_F(AssetBundlerGameTest, theMediaFolderHoldsTheFilesTheLoaderFetchesForTheSameGame) {
  load(kExportedGame);
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
  // Read before the bundler runs, so that it holds the loader's requests alone.
  const std::set<std::string> loaderFiles = servedFileNames(0);
  // Two equal sets could both lack the side files; this shows that the loader did look inside the
  // glTF before the sets are compared.
  ASSERT_TRUE(loaderFiles.count("hull.png")) << "the glTF's texture";

  const std::size_t before = server.requestCount();
  const fs::path media = home / "export" / "media";
  ASSERT_TRUE(bundle(kExportedGame, media));
  // The root's guidId is an attribute value but no asset, so it must not be offered to the
  // resolver.
  EXPECT_EQ(std::count(resolved.begin(), resolved.end(), "{0c7e5d1a-0000-4000-8000-0000000000aa}"), 0);

  EXPECT_EQ(fileNamesIn(media), loaderFiles);
  EXPECT_EQ(servedFileNames(before), loaderFiles) << "the bundler fetched the same files";
  // The server does have ship.bin, so guessing a buffer from the model's name would have succeeded
  // and left the file here.
  EXPECT_FALSE(fs::exists(media / "models/ship.bin")) << "the ship names no buffer file";
  EXPECT_TRUE(fs::exists(media / "textures/sky_bk.png"));
}

// The three ways a model carries its picture: inside itself (box.glb),
// beside it through its material library (crate.obj), beside it with its
// buffer (spin.gltf); from the user's store and from the service.
TEST_F(AssetBundlerGameTest, theMediaFolderHoldsWhatTheLoaderBringsOfEachTexturedModel) {
  TexturedModels::Files files;
  for (const TexturedModels::Files& model : {TexturedModels::glbWithPicture(), TexturedModels::objWithLibrary(),
                                             TexturedModels::gltfWithBuffer()}) {
    files.insert(model.begin(), model.end());
  }
  for (const auto& [name, bytes] : files) serve("/editor/models/" + name, bytes);
  // The service and the user's store both hold all the files, so only the "local:" prefix decides
  // where a model comes from.
  TexturedModels::write(LocalStorage::getAssetsPath("models"), files);
  // box.glb adds nothing here, its picture being inside it. These names stay the same in both
  // cases, while a local model itself is stored as "local_" plus its name.
  const std::set<std::string> beside = {"crate.mtl", "crate.png", "spin.bin", "spin.png"};
  struct Case {
    std::string label, prefix;
    std::set<std::string> media;
  };
  const Case cases[] = {
      {"from the service", "", {"box.glb", "crate.obj", "spin.gltf"}},
      {"from the user's store", "local:", {"local_box.glb", "local_crate.obj", "local_spin.gltf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string game = "<Quillmoor3D><Level name=\"start\"><Model name=\"box\" fileName=\"" + c.prefix +
                             "box.glb\"/><Model name=\"crate\" fileName=\"" + c.prefix +
                             "crate.obj\"/><Model name=\"spin\" fileName=\"" + c.prefix +
                             "spin.gltf\"/></Level></Quillmoor3D>";
    std::set<std::string> expected = c.media;
    expected.insert(beside.begin(), beside.end());

    // The second case expects the same side files as the first. Bookkeeping, HTTP cache and cache
    // folder are all emptied, or leftovers could pass for files that this load brought.
    pipeline->Clear();
    client->clearCache();
    for (const auto& entry : fs::directory_iterator(cacheDir())) fs::remove_all(entry.path());
    const std::size_t before = server.requestCount();
    // The wait below ends once the count is above 0, so a count kept from the previous case would
    // end it at once.
    completions = 0;
    load(game);
    ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
    EXPECT_EQ(fileNamesIn(cacheDir()), expected) << "what the loader brought";

    // A folder for each case, so that files bundled earlier are not counted again.
    const fs::path media = home / ("media " + c.label);
    const std::size_t loaded = server.requestCount();
    ASSERT_TRUE(bundle(game, media));
    EXPECT_EQ(fileNamesIn(media / "models"), expected);
    // Looking at the whole media folder as well shows a file with an unexpected name outside
    // "models".
    EXPECT_EQ(fileNamesIn(media), expected);
    // The right side runs from before the load up to now, so it covers load and bundling together.
    // The sets are equal when the loader fetched no file that the bundler did not fetch too.
    EXPECT_EQ(servedFileNames(loaded), servedFileNames(before)) << "the bundler fetched what the loader fetched";
  }
}

}  // namespace
