/*
 * Plays small game documents through the asset loader and checks what it asks the server for, what
 * it leaves in the cache and when it reports completion. Download tests serve files on the stub,
 * start a load and poll until the completion count rises; loads answered by local files or the
 * cache must instead finish inside the call. The video tests add a warm-up held by hand, and there
 * completion also waits for a frame event that the test fires. The last tests need no server and
 * call static AssetLoader helpers directly.
 */
#include "engine/app/ZrvEvent.h"
#include "engine/assets/AssetPipelineFixture.h"
#include "engine/assets/VideoWarmup.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/script/ZrvScriptErrors.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/LocalStorage.h"

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace Zorvane3D::Testing {

// Asks `done` before the first poll, so a condition already met returns true without handling
// events. After each poll `done` is asked again before the clock, so work finished by the last
// poll still counts; past ten seconds the result is false.
bool AssetPipelineTest::pollUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client->pollEvents(10);
  }
  return true;
}

// Text that does not parse ends only this function: the loader is not called and the completion
// count stays as it was. The trailing 3 is the number of retries, so a download that keeps
// answering 500 is tried 4 times.
void AssetPipelineTest::load(const std::string& xml) {
  ASSERT_TRUE(document.load_string(xml.c_str())) << xml;
  pipeline->LoadXmlAssets(
      &document, [this] { ++completions; }, [this](double value) { progress.push_back(value); }, 3);
}

std::string AssetPipelineTest::cacheDir() const { return FileManager::getAssetsCachePath("Zorvane3D") + "/"; }

}  // namespace Zorvane3D::Testing

namespace {

// A glTF of one triangle, whose buffer is a data URI, with the given
// primitives, materials, textures and images.
std::string triangleGltf(const std::string& parts) {
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}],
    "buffers": [{"byteLength": 36,
                 "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)" +
         parts + "}";
}

// The ship names an external texture.
const std::string kShipGltf = triangleGltf(R"(
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
  "textures": [{"source": 0}], "images": [{"uri": "hull.png"}])");

constexpr const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// The stand-in's game: a version 1 OBJ in a sub-folder whose library names
// two textures, two version 2 OBJs sharing a library not named after
// either, a glTF whose buffer is inside it, a picture and a sound. Files
// named like the models but named by none of them are never asked for.
constexpr const char* kGame = R"(<Quillmoor3D>
  <Model fileName="trees/oak.obj"/>
  <Model version="2" fileName="42/car.obj"/>
  <Model version="2" fileName="42/van.obj"/>
  <Model fileName="ship.gltf"/>
  <Image picture="Textures/Wood.PNG"/>
  <LoadSound fileName="jump.wav"/>
</Quillmoor3D>)";

class AssetGameTest : public AssetPipelineTest {
 protected:
  void SetUp() override {
    AssetPipelineTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so without this check the
    // test would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    serve("/editor/models/trees/oak.obj", std::string("mtllib oak.mtl\n") + kTriangleObj);
    serve("/editor/models/trees/oak.mtl", "newmtl bark\nmap_Kd bark.png\nmap_bump maps\\Bark_N.png\n");
    serve("/editor/models/trees/bark.png", "bark");
    // Below the model's folder, as the library names it.
    serve("/editor/models/trees/maps/Bark_N.png", "bark-normals");
    serve(v2 + "car.obj", std::string("mtllib paint.mtl\n") + kTriangleObj);
    serve(v2 + "car.mtl", "# not used by the model\n");
    serve(v2 + "van.obj", std::string("mtllib paint.mtl\n") + kTriangleObj);
    serve(v2 + "van.mtl", "newmtl van\nmap_Kd paint.png\n");
    serve(v2 + "paint.mtl", "newmtl paint\nmap_Kd paint.png\n");
    serve(v2 + "paint.png", "paint");
    serve("/editor/models/ship.gltf", kShipGltf);
    serve("/editor/models/ship.bin", "unused buffer");
    serve("/editor/models/hull.png", "hull");
    serve("/editor/textures/Textures/Wood.PNG", "wood");
    serve("/editor/sounds/jump.wav", "RIFF");
  }

  // A version 2 model named 42/car.obj is asked for here, as /assets/users/000/42/models/car.obj,
  // and not under /editor/models/.
  const std::string v2 = "/assets/users/000/42/models/";
};

TEST_F(AssetGameTest, firstPlayFetchesEveryUrlOnceInThreeBatchesWithRisingProgress) {
  load(kGame);
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));

  // A multiset keeps duplicates, so a URL fetched twice would show. The 12 expected entries are 6
  // files named by the document, 3 named by the models and 3 named by the libraries, which is also
  // how the batches split.
  std::multiset<std::string> requested;
  for (const StubRequest& request : server.requests()) requested.insert(request.path);
  const std::multiset<std::string> expected = {
      "/editor/models/trees/oak.obj", "/editor/models/trees/oak.mtl", "/editor/models/trees/bark.png",
      "/editor/models/trees/maps/Bark_N.png", v2 + "car.obj", v2 + "van.obj", v2 + "paint.mtl", v2 + "paint.png",
      "/editor/models/ship.gltf", "/editor/models/hull.png",
      "/editor/textures/Textures/Wood.PNG", "/editor/sounds/jump.wav"};
  EXPECT_EQ(requested, expected) << "car.mtl, van.mtl and ship.bin are named by nothing";

  const auto asSet = [](const std::vector<std::string>& urls) { return std::set<std::string>(urls.begin(), urls.end()); };
  const std::string root = server.baseUrl();
  ASSERT_EQ(client->batches.size(), 3u) << "main assets, what the models' text names, the rest";
  EXPECT_EQ(client->batches[0].size(), 6u);
  // hull.png belongs to this round because the glTF names its picture directly, while the textures
  // of an OBJ are known only once its library has arrived, one batch later.
  EXPECT_EQ(asSet(client->batches[1]),
            (std::set<std::string>{root + "/editor/models/trees/oak.mtl", root + v2 + "paint.mtl",
                                   root + "/editor/models/hull.png"}));
  EXPECT_EQ(client->batches[1].size(), 3u) << "paint.mtl once for both vans";
  EXPECT_EQ(asSet(client->batches[2]),
            (std::set<std::string>{root + "/editor/models/trees/bark.png", root + "/editor/models/trees/maps/Bark_N.png",
                                   root + v2 + "paint.png"}));
  EXPECT_EQ(client->batches[2].size(), 3u) << "paint.png once for both vans";
  EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Downloading 3 companion files (e.g. .mtl) from model files"), 1u);

  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "progress never goes back";
  EXPECT_GE(progress.front(), 0.0);
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  // The first phase ends at 0.85 and the second covers half of what is left: 0.85 + 0.15 / 2 =
  // 0.925. The tolerance is there because a computed double need not equal the literal exactly.
  for (const double mark : {0.85, 0.925}) {
    EXPECT_NE(std::find_if(progress.begin(), progress.end(), [&](double v) { return std::abs(v - mark) < 1e-9; }),
              progress.end())
        << "a phase ends at " << mark;
  }

  EXPECT_EQ(completions, 1);
  EXPECT_EQ(countLinesWith(ogre.log(), "Added resource location '" + FileManager::getAssetsCachePath("Zorvane3D")),
            1u)
      << "one setupAssets";
  EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists(Ogre::RGN_DEFAULT, "bark_n.png"))
      << "textures were in the cache when it was registered";
  EXPECT_TRUE(pipeline->IsAssetsLoaded(&document));
  // Cached names are lower-case here: Bark_N.png is looked up as bark_n.png and Wood.PNG as
  // wood.png. The models keep their folders, while the files they name lie flat in the cache root.
  for (const char* file : {"trees/oak.obj", "oak.mtl", "bark.png", "bark_n.png", "paint.mtl", "paint.png",
                           "hull.png", "textures/wood.png", "jump.wav", "000/42/models/car.obj"}) {
    EXPECT_TRUE(fs::exists(cacheDir() + file)) << file;
  }

  // Second play: everything comes from the cache, inside the call.
  pipeline->Clear();
  EXPECT_FALSE(pipeline->IsAssetsLoaded(&document));
  const std::size_t before = server.requestCount();
  // Only the progress list is emptied; `completions` runs on from 1, hence the 2 expected right
  // after load, with no polling in between.
  progress.clear();
  load(kGame);
  EXPECT_EQ(completions, 2) << "completes inside LoadXmlAssets";
  EXPECT_EQ(server.requestCount(), before);
  EXPECT_EQ(client->batches.size(), 4u) << "only the main assets, answered by the cache";
  EXPECT_TRUE(pipeline->IsAssetsLoaded(&document));
}

TEST_F(AssetPipelineTest, failuresAreLoggedOnceAndLeaveNothingBehind) {
  // Three ways to fail: a 404 is final at the first answer, a 500 is tried again until the retries
  // are used up, and a 200 with an empty body counts as failed without a retry. The load still
  // completes, once, but IsAssetsLoaded stays false.
  serve("/editor/textures/missing.png", "no", 404);
  serve("/editor/textures/broken.png", "down", 500);
  serve("/editor/textures/empty.png", "");
  load(R"(<Quillmoor3D><Image picture="missing.png"/><Image picture="broken.png"/><Image picture="empty.png"/>
          </Quillmoor3D>)");
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
  EXPECT_EQ(server.requestCount(), 6u) << "1 + 4 (3 retries) + 1";
  for (const char* name : {"missing.png", "broken.png", "empty.png"}) {
    EXPECT_EQ(countLines(ogre.log(), "Failed to fetch data for url " + server.baseUrl() + "/editor/textures/" + name),
              1u)
        << name;
    EXPECT_FALSE(fs::exists(cacheDir() + name)) << name;
    EXPECT_FALSE(engine->getMaterialManager()->isMaterialLoaded(name)) << name;
  }
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(pipeline->IsAssetsLoaded(&document));
}

// What cannot be had is said on the block that names it once the load is
// final (a download after its retries): a picture or a model, each reason
// in one line; a sound only in the log.
TEST_F(AssetPipelineTest, aPictureOrModelThatCannotBeHadIsSaidOnTheBlockThatNamesIt) {
  // Keyed by block id: emplace refuses a second entry for the same block, so the listener catches
  // a repeated report as it comes. An element without an id is reported under -1.
  std::map<std::int64_t, std::string> heard;
  engine->getScriptErrors().setListener([&](const ZrvScriptErrors::Report& report) {
    EXPECT_TRUE(report.failure);
    EXPECT_TRUE(heard.emplace(report.blockId, report.message).second) << "said twice: " << report.message;
  });
  const auto put = [](const std::string& type, const std::string& name, const std::string& text) {
    std::ofstream(LocalStorage::getAssetFilePath(type, name), std::ios::binary) << text;
  };
  put("textures", "empty.png", "");
  put("textures", "words.png", "not a picture");
  // PNG headers alone, declaring more pixels than may be decoded.
  const auto declaring = [](std::uint32_t width, std::uint32_t height) {
    // The length 33 is passed because the literal holds NUL bytes, at which a plain C-string
    // constructor would stop. It covers the 8-byte signature and one 25-byte IHDR chunk; no image
    // data follows.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\0\x08\x02\0\0\0\0\0\0\0", 33);
    for (int i = 0; i < 4; ++i) {
      // PNG stores sizes big-endian, width at offset 16 and height at 20, so i = 0 takes the top
      // byte. 10000 is 0x2710 and gives the bytes 00 00 27 10.
      header[16 + i] = static_cast<char>(width >> (24 - 8 * i));
      header[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return header;
  };
  // 10000 x 10000 is 100000000 pixels, over the total although each side is below 16384; 20000 x
  // 100 is only 2000000 pixels but too wide; 20000 x 20000 breaks both limits and must name both
  // in one message.
  put("textures", "tall.png", declaring(10000, 10000));
  put("textures", "wide.png", declaring(20000, 100));
  put("textures", "huge.png", declaring(20000, 20000));
  serve("/editor/textures/gone.png", "no", 404);
  serve("/editor/models/down.glb", "down", 500);
  load(R"(<Quillmoor3D><Image id="1" picture="local:missing.png"/><Image id="2" picture="local:empty.png"/>
          <SkyBox id="3" right="local:words.png"/><Image id="4" picture="gone.png"/>
          <Model id="5" fileName="down.glb"/><Model id="6" fileName="local:lost.obj"/>
          <Material id="7" name="m" picture="local:missing.png"/><LoadSound id="8" fileName="local:quiet.wav"/>
          <Terrain id="9" heightMap="local:tall.png"/><Image id="10" picture="local:wide.png"/>
          <Image id="11" picture="local:huge.png"/>
          <Image picture="local:nobody.png"/></Quillmoor3D>)");
  // Local files are read inside the call: nothing downloaded is said before
  // its retries are over.
  EXPECT_EQ(heard.count(4), 0u);
  EXPECT_EQ(heard.count(5), 0u);
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
  const std::map<std::int64_t, std::string> expected = {
      {-1, "cannot read the picture 'nobody.png': not found"},
      {1, "cannot read the picture 'missing.png': not found"},
      {2, "cannot read the picture 'empty.png': the file is empty"},
      {3, "cannot read the picture 'words.png': not a picture that can be read"},
      {4, "cannot read the picture 'gone.png': not found"},
      {5, "cannot read the model 'down.glb': it could not be downloaded (HTTP 500)"},
      {6, "cannot read the model 'lost.obj': not found"},
      {7, "cannot read the picture 'missing.png': not found"},
      {9, "cannot read the picture 'tall.png': too large (10000 x 10000 pixels: over the limit of 67108864 in all)"},
      {10, "cannot read the picture 'wide.png': too large (20000 x 100 pixels: over the limit of 16384 a side)"},
      {11,
       "cannot read the picture 'huge.png': too large (20000 x 20000 pixels: over the limit of 16384 a side and "
       "67108864 in all)"}};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(countLinesWith(ogre.log(), "cannot read the picture 'missing.png': not found"), 2u)
      << "once for each of the two blocks that name it";
  // The listener holds `heard` by reference, so it is taken off while the map still exists.
  engine->getScriptErrors().setListener(nullptr);
}

TEST_F(AssetPipelineTest, anEmptyDocumentCompletesInsideTheCallWithoutProgressOrSetup) {
  // The plane's texture is only noted by name and puts no URL on the list, so there is nothing to
  // load and completion runs inside the call. A null document counts as loaded too.
  load("<Quillmoor3D><Plane texture=\"grass.png\"/></Quillmoor3D>");
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(countLinesWith(ogre.log(), "Added resource location"), 0u);
  EXPECT_EQ(countLinesWith(ogre.log(), "AssetLoader: URLs to load"), 0u);
  EXPECT_TRUE(client->batches.empty());
  EXPECT_EQ(pipeline->getPlaneTextures().count("grass.png"), 1u);
  EXPECT_TRUE(pipeline->IsAssetsLoaded(&document));
  EXPECT_TRUE(pipeline->IsAssetsLoaded(nullptr));
}

TEST_F(AssetPipelineTest, localAssetsAreCopiedInsideTheCallAndNamesFromFilesStayInTheCache) {
  const auto put = [](const std::string& type, const std::string& name, const std::string& text) {
    std::ofstream(LocalStorage::getAssetFilePath(type, name), std::ios::binary) << text;
  };
  // Of the three libraries only hut.mtl ends up in the cache: `../../x.mtl` climbs out of the
  // store and nothing is stored for `/etc/y.mtl`. The paths inside hut.mtl are cut to their last
  // part, /etc/x.png to x.png for example, and those names are then found among the stored
  // textures.
  put("models", "hut.obj", std::string("mtllib ../../x.mtl\nmtllib /etc/y.mtl\nmtllib hut.mtl\n") + kTriangleObj);
  put("models", "hut.mtl", "newmtl a\nmap_Kd /etc/x.png\nmap_Ka C:\\t\\bark.png\n");
  put("textures", "x.png", "x");
  put("textures", "bark.png", "bark");
  const fs::path outside = fs::path(LocalStorage::getAssetsPath("models")).parent_path().parent_path() / "x.mtl";
  // Written before the snapshot, so it does not count as new itself; a copy of it in the cache
  // would.
  std::ofstream(outside) << "map_Kd z.png";

  // The snapshot covers the whole home folder, not just the cache: a new file outside the cache
  // would enter `written` with a path starting with `..` and fail the comparison.
  std::set<fs::path> before;
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) before.insert(entry.path());
  load(R"(<Quillmoor3D><Model fileName="local:hut.obj"/></Quillmoor3D>)");

  EXPECT_EQ(completions, 1) << "completes inside the call";
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(client->batches.empty());
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(countLines(ogre.log(), "AssetLoader: URLs to load: 0 remote, 1 local"), 1u);
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    if (before.count(entry.path()) || !entry.is_regular_file()) continue;
    written.insert(fs::relative(entry.path(), cacheDir()).generic_string());
  }
  // A model stored before models had a folder of their own finds its files
  // flat in the store, and keeps them in its own folder in the cache.
  EXPECT_EQ(written, (std::set<std::string>{"local_hut.obj", "local_hut.obj.files/hut.mtl", "local_hut.obj.files/x.png",
                                            "local_hut.obj.files/bark.png"}));
  EXPECT_TRUE(pipeline->IsAssetsLoaded(&document));
}

TEST_F(AssetPipelineTest, namesInDownloadedFilesOnlyReachTheModelsFolder) {
  // `../up.mtl` is skipped with a log line, `/abs.mtl` is reduced to abs.mtl beside the model, and
  // lib.mtl and parts/more.mtl are taken as written. The absolute texture paths in lib.mtl are cut
  // down the same way, so all six requests stay under /editor/models/.
  serve("/editor/models/hill.obj",
        std::string("mtllib ../up.mtl\nmtllib /abs.mtl\nmtllib lib.mtl\nmtllib parts/more.mtl\n") + kTriangleObj);
  serve("/editor/models/hill.mtl", "newmtl h\n");
  serve("/editor/models/lib.mtl", "newmtl l\nmap_Kd C:\\t\\bark.png\nmap_Ka /etc/x.png\n");
  serve("/editor/models/bark.png", "bark");
  serve("/editor/models/x.png", "x");
  serve("/editor/models/parts/more.mtl", "newmtl m\n");
  load(R"(<Quillmoor3D><Model fileName="hill.obj"/></Quillmoor3D>)");
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
  std::multiset<std::string> requested;
  for (const StubRequest& request : server.requests()) requested.insert(request.path);
  // Another machine's path is asked for beside the model, once, though the
  // server has no such file; a folder below it is asked for there.
  EXPECT_EQ(requested, (std::multiset<std::string>{"/editor/models/hill.obj", "/editor/models/abs.mtl",
                                                   "/editor/models/lib.mtl", "/editor/models/parts/more.mtl",
                                                   "/editor/models/bark.png", "/editor/models/x.png"}))
      << "hill.mtl is named by nothing";
  EXPECT_EQ(countLines(ogre.log(), std::string("AssetLoader: Skipping side file '../up.mtl' of ") + server.baseUrl() +
                                       "/editor/models/hill.obj: it leads outside the asset folders"),
            1u);
  for (const char* file : {"lib.mtl", "more.mtl", "bark.png", "x.png"}) {
    EXPECT_TRUE(fs::exists(cacheDir() + file)) << file;
  }
}

TEST_F(AssetPipelineTest, oneElementLoadsItsOwnAssetsWithoutProgress) {
  serve("/editor/models/rock.obj", kTriangleObj);
  serve("/editor/models/rock.mtl", "newmtl r\n");
  ASSERT_TRUE(document.load_string(R"(<Quillmoor3D><Model fileName="rock.obj"><Model fileName="child.obj"/></Model>
                                        <Rotate/></Quillmoor3D>)"));
  // Rotate names no asset and raises this to 1 before LoadNodeAssets returns, with no polling; the
  // model's download then raises it to 2.
  int done = 0;
  pipeline->LoadNodeAssets(document.child("Quillmoor3D").child("Rotate"), 1, [&] { ++done; }, 3);
  EXPECT_EQ(done, 1) << "no assets: at once";
  pipeline->LoadNodeAssets(document.child("Quillmoor3D").child("Model"), 1, [&] { ++done; }, 3);
  ASSERT_TRUE(pollUntil([&] { return done == 2; }));
  EXPECT_EQ(server.requestCount(), 1u) << "not the child's model, nor a library the model does not name";
  EXPECT_TRUE(fs::exists(cacheDir() + "rock.obj"));
}

// The stand-in holds the picture until the document is gone.
TEST_F(AssetPipelineTest, aReplyArrivingAfterTheDocumentIsGoneStillCompletes) {
  // Kept or not, the promise lets the reply go when it ends.
  std::promise<void> release;
  // Shared ownership, because the server belongs to the fixture and keeps the handler after this
  // test's locals are gone. The shared future is captured by value for the same reason.
  auto arrived = std::make_shared<std::atomic<bool>>(false);
  server.setHandler([held = release.get_future().share(), arrived](const StubRequest&) {
    *arrived = true;
    held.wait();
    return StubReply::text(200, "late");
  });
  // A document of the test's own, so that it can be destroyed while the reply is held. Both
  // elements name the same picture, yet the load must complete only once.
  auto game = std::make_unique<pugi::xml_document>();
  ASSERT_TRUE(
      game->load_string(R"(<Quillmoor3D><Image picture="late.png"/><Image picture="late.png"/></Quillmoor3D>)"));
  pipeline->LoadXmlAssets(game.get(), [this] { ++completions; }, {}, 3);
  ASSERT_TRUE(pollUntil([&] { return arrived->load(); }));
  client->pollEvents(0);
  EXPECT_EQ(completions, 0) << "the reply is held";
  // The order matters: the document goes first and the reply is let go after, so completion runs
  // with the XML nodes already freed and must not depend on them.
  game.reset();
  release.set_value();
  ASSERT_TRUE(pollUntil([&] { return completions > 0; }));
  EXPECT_EQ(server.requests().front().path, "/editor/textures/late.png");
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(fs::exists(cacheDir() + "late.png"));
}

// A warm-up that runs until the test lets it end.
class HeldWarmup : public VideoWarmup {
 public:
  // The first notify lets waitStarted see the new thread; the wait then gives up the mutex until
  // release sets `open`, and the second notify is for waitWarmedUp. All waiters share one
  // condition variable, so each tests its own predicate and notify_all is used.
  void warmUp() override {
    std::unique_lock lock(mutex);
    ++threads;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
    done = true;
    changed.notify_all();
  }
  bool isWarmedUp() const override { return done; }
  bool isWarmupStarted() const override { return threads > 0; }
  // `open` is not set back, so a warmUp that begins after the release passes straight through.
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  // Each waits for the warm-up thread; the limit only keeps a broken run
  // from hanging.
  bool waitStarted() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [this] { return threads > 0; });
  }
  bool waitWarmedUp() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [this] { return done.load(); });
  }

  // Atomic because isWarmedUp and isWarmupStarted read these without the mutex; they are still
  // changed under it so that a waiter cannot miss the notify. `threads` counts calls to warmUp and
  // so reveals a second start.
  std::atomic<int> threads{0};
  std::atomic<bool> done{false};

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
};

class VideoGateTest : public AssetPipelineTest {
 protected:
  void SetUp() override {
    AssetPipelineTest::SetUp();
    if (HasFatalFailure()) return;
    pipeline->setVideoWarmup(warmup);
  }
  void TearDown() override {
    // Released first, so that a warm-up the test itself never let go, as in the time-out test, can
    // end.
    warmup->release();
    // Two frame ends: the gate's listener is removed.
    engine->executeDeferredActions();
    engine->executeDeferredActions();
    AssetPipelineTest::TearDown();
  }
  // Fires the frame event by hand, without rendering, so the test decides when a held load may go
  // on.
  void frame() {
    engine->fireEvents(ZrvEventEnum::FrameRenderingQueued,
                       std::make_shared<ZrvEvent>(ZrvEventEnum::FrameRenderingQueued));
  }

  std::shared_ptr<HeldWarmup> warmup = std::make_shared<HeldWarmup>();
};

TEST_F(VideoGateTest, theGameStartsAtTheFirstFrameAfterTheWarmUp) {
  // A document can need the player through a Video element or through a script that uses
  // videoplayer. Each round gets a fresh warm-up, since a finished one would hold nothing back.
  for (const char* xml : {"<Quillmoor3D><Video/></Quillmoor3D>",
                          "<Quillmoor3D><Script code=\"videoplayer:play()\"/></Quillmoor3D>"}) {
    SCOPED_TRACE(xml);
    completions = 0;
    warmup = std::make_shared<HeldWarmup>();
    pipeline->setVideoWarmup(warmup);
    load(xml);
    ASSERT_TRUE(warmup->waitStarted());
    frame();
    EXPECT_EQ(completions, 0) << "held while the warm-up runs";
    // A second load while the first is held: both must share the running warm-up, so `threads`
    // stays 1 and a single frame completes both.
    load(xml);
    warmup->release();
    ASSERT_TRUE(warmup->waitWarmedUp());
    EXPECT_EQ(warmup->threads, 1) << "one warm-up thread";
    // Still 0 although the warm-up has ended: completion comes with the frame event, not from the
    // warm-up thread.
    EXPECT_EQ(completions, 0);
    frame();
    EXPECT_EQ(completions, 2) << "both loads, at the first frame after";
    frame();
    EXPECT_EQ(completions, 2);
    engine->executeDeferredActions();
    engine->executeDeferredActions();
  }
  // A warm player holds nothing back.
  completions = 0;
  // `warmup` is still the one from the last round, finished by now, so completion comes inside the
  // call and no new thread starts.
  load("<Quillmoor3D><Video/></Quillmoor3D>");
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(warmup->threads, 1);
}

TEST_F(VideoGateTest, aWarmUpThatNeverEndsIsLoggedAndPassedAtTheTimeOut) {
  // Replaces the gate's clock and moves only where the test adds to it, so the speed of the
  // machine does not change the outcome. At 49 ms the load is still held; 49 + 1 = 50 reaches the
  // limit, which is enough to let it go.
  FrameTime now{};
  pipeline->setVideoWarmupClock([&now] { return now; });
  pipeline->setVideoWarmupTimeout(50ms);
  load("<Quillmoor3D><Video/></Quillmoor3D>");
  frame();
  EXPECT_EQ(completions, 0);
  now += 49ms;
  frame();
  EXPECT_EQ(completions, 0) << "a millisecond before the time-out";
  now += 1ms;
  frame();
  // A further frame after the time-out shows that neither the completion nor the log line is
  // repeated.
  frame();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(countLines(ogre.log(), "AssetLoader: Video warm-up did not finish within 50 ms; starting without it"), 1u);
  EXPECT_EQ(countLinesWith(ogre.log(), "AssetLoader: Video warm-up"), 1u) << "said once";
}

TEST_F(AssetPipelineTest, runtimeSettingsFollowTheElementsAttributes) {
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("bark", Ogre::RGN_DEFAULT);
  material->createTechnique()->createPass();
  // Set to true first, so that the false read back below shows the effect of shadowType.
  material->setReceiveShadows(true);
  ASSERT_TRUE(document.load_string(R"(<Quillmoor3D><Model shadowType="None" lightPicker="sun"/>
                                        <Model bothSides="1"/><Model bothSides="true"/><Model/></Quillmoor3D>)"));
  const pugi::xml_node first = document.first_child().first_child();
  // The light manager is a singleton, so marks left from before are wiped before the test asks
  // whether the light was marked.
  ZrvLightManager::getInstance()->clearShadowRequirements();
  pipeline->applyMaterialRuntimeSettings(first, "bark");
  const auto materials = engine->getMaterialManager();
  EXPECT_EQ(materials->getMaterialShadowType("bark"), "None");
  EXPECT_EQ(materials->resolveEffectiveLightPicker("bark"), "sun");
  EXPECT_FALSE(ZrvLightManager::getInstance()->lightNeedsShadows("sun")) << "no light marked";
  EXPECT_FALSE(material->getReceiveShadows());

  // Only the value 1 turns both sides on; `true` and a lacking attribute both give false.
  const std::pair<pugi::xml_node, bool> bothSides[] = {
      {first, false}, {first.next_sibling(), true}, {first.next_sibling().next_sibling(), false},
      {document.first_child().last_child(), false}};
  for (const auto& [element, expected] : bothSides) {
    EXPECT_EQ(pipeline->determineBothSides(element, "bark"), expected) << element.attribute("bothSides").value();
  }
}

}  // namespace

namespace {

TEST(AssetModelFiles, modelUrlsKeepTheirCaseAndLoseTheirQuery) {
  struct Case {
    std::string url;
    bool model;
    std::string extension, base, file;
  };
  // The query is cut before the extension is read, so oak.obj?v=2 yields obj. The extension keeps
  // its case, yet Ship.GLTF still counts as a model. oak.obj.png is judged by its last extension,
  // and a text with neither dot nor slash is the file name as it stands and, with a slash added,
  // the base folder.
  const Case cases[] = {
      {"http://h/editor/models/trees/oak.obj?v=2", true, "obj", "http://h/editor/models/trees/", "oak.obj"},
      {"http://h/editor/models/Ship.GLTF", true, "GLTF", "http://h/editor/models/", "Ship.GLTF"},
      {"http://h/editor/models/rig.md5mesh", true, "md5mesh", "http://h/editor/models/", "rig.md5mesh"},
      {"http://h/editor/textures/wood.png", false, "png", "http://h/editor/textures/", "wood.png"},
      {"http://h/editor/models/oak.obj.png", false, "png", "http://h/editor/models/", "oak.obj.png"},
      {"local://models/hut.obj", true, "obj", "local://models/", "hut.obj"},
      {"nodots", false, "", "nodots/", "nodots"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssetLoader::isModelFileUrl(c.url), c.model) << c.url;
    EXPECT_EQ(AssetLoader::extractUrlExtension(c.url), c.extension) << c.url;
    EXPECT_EQ(AssetLoader::extractUrlBaseDir(c.url), c.base) << c.url;
    EXPECT_EQ(AssetLoader::modelFileName(c.url), c.file) << c.url;
  }
}

std::vector<std::string> sideFilesOf(const std::string& model, const std::string& text) {
  return AssetLoader::listSideFiles(model, {text.begin(), text.end()}, {});
}

TEST(AssetModelFiles, sideFilesAreWhatTheModelNamesLessWhatItCarries) {
  HeadlessOgre ogre;
  const std::string gltf = triangleGltf(R"(
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0},
                               {"attributes": {"POSITION": 0}, "material": 1}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}, "normalTexture": {"index": 1}},
                  {"pbrMetallicRoughness": {"baseColorTexture": {"index": 2}}}],
    "textures": [{"source": 0}, {"source": 1}, {"source": 2}],
    "images": [{"uri": "sub/dir/Bark.png"}, {"uri": "bark_n.png"},
               {"uri": "data:image/png;base64,iVBORw0KGgo=", "name": "inline"}])");
  // Names keep their folder and case and come in the order of the images. The third image carries
  // its data in the URI and is left out, though a material uses it.
  EXPECT_EQ(sideFilesOf("ship.gltf", gltf), (std::vector<std::string>{"sub/dir/Bark.png", "bark_n.png"}));

  EXPECT_TRUE(sideFilesOf("ship.gltf", "").empty());
  EXPECT_TRUE(sideFilesOf("notes.txt", "mtllib a.mtl\n").empty()) << "no model";
  EXPECT_TRUE(sideFilesOf("ship.gltf", "{ not a model").empty());
  EXPECT_EQ(countLinesWith(ogre.log(), "AssetLoader: Could not list the pictures the materials of ship.gltf name ("),
            1u);
}

// A downloaded model is outside input: the libraries it names are neither
// fetched by its bytes' reader nor read from this machine's disk.
TEST(AssetModelFiles, sideFilesNeverComeFromFilesOnThisMachine) {
  HeadlessOgre ogre;
  TempDir folder;
  const std::string library = (folder / "local.mtl").string();
  std::ofstream(library) << "newmtl paint\nmap_Kd secret.png\n";
  // `usemtl paint` ties the face to the material in that library, so if the file were opened,
  // secret.png would be listed as well. The one name returned is the library's path exactly as
  // written.
  const std::string obj = "mtllib " + library + "\nusemtl paint\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  EXPECT_EQ(sideFilesOf("hut.obj", obj), std::vector<std::string>{library}) << "named, but never read";
}

}  // namespace
