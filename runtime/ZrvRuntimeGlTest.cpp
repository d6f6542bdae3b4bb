// A compiled game from the stand-in service to the screen: download, check,
// assets, Lua text, start-up coroutine; and the faults on the way.
#include "runtime/ZrvRuntimeTestFixture.h"

#include "engine/scene/ZrvBase3D.h"
#include "testing/GlTestWindow.h"
#include "utils/storage/LocalStorage.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <gmock/gmock.h>

#include <cmath>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

// Returns the encoded PNG bytes in a string, so the same picture can be a stub reply's body or be
// written to a file.
std::string plainPng(const Ogre::ColourValue& colour) {
  Ogre::Image image(Ogre::PF_BYTE_RGBA, 8, 8);
  for (unsigned y = 0; y < 8; ++y) {
    for (unsigned x = 0; x < 8; ++x) image.setColourAt(colour, x, y, 0);
  }
  return image.encode("png")->getAsString();
}
std::string greenPng() { return plainPng(Ogre::ColourValue(0.0f, 1.0f, 0.0f)); }
std::string redPng() { return plainPng(Ogre::ColourValue(1.0f, 0.0f, 0.0f)); }

// The sun lights the materials' colours; the lamp, between the start camera
// (at z -500, looking along +z) and the cubes, adds uncoloured light on
// top, dim enough that each cube's own colour still leads.
constexpr const char* kGame = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Runtime game">
  <Level name="Start">
    <Material name="red" color="0xff0000"/>
    <Material name="grass" picture="green.png"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <PointLight name="lamp" x="0" y="0" z="-450" radius="2000" fallOff="4000" diffuse="0.25" effectAllMaterials="1"/>
    <Cube name="left" x="-120" y="0" z="-300" width="100" height="100" depth="100" texture="red"/>
    <Cube name="right" x="120" y="0" z="-300" width="100" height="100" depth="100" texture="grass"/>
  </Level>
</Quillmoor3D>)";

class ZrvRuntimeGlTest : public RuntimeTest {
 protected:
  // The engine's object list can hold null slots, so its size alone would count too many.
  std::size_t liveObjects() {
    std::size_t count = 0;
    for (const auto& object : engine->getObjectList()) count += object != nullptr;
    return count;
  }
  void serveGame() {
    serve("/editor/textures/green.png", StubReply::text(200, greenPng()));
    servePackage(compiledPackage(kGame));
  }
  // A fragment that is not found gets the index past the last line, so as the smaller side of
  // EXPECT_LT it fails the check.
  std::size_t lineIndex(const std::string& fragment) {
    const std::vector<std::string> lines = log.recorder().lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(fragment) != std::string::npos) return i;
    }
    return lines.size();
  }
};

// The id 03abcxyz42 reads as a two-digit length, 03, then a user id of that length, abc, and the
// rest, xyz42, as the resource id.
TEST_F(ZrvRuntimeGlTest, aPublishedGameLoadsItsAssetsFirstAndShowsItsCubesInTheirColours) {
  serveGame();
  loadPid("03abcxyz42");
  EXPECT_EQ(engine->getUserId(), "abc");
  EXPECT_EQ(engine->getResourceId(), "xyz42");
  EXPECT_EQ(engine->getProjectId(), "xyz42");
  // Waits for the load to end rather than to succeed, so a failed load stops the wait at once and
  // the next check prints its reason.
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  EXPECT_TRUE(engine->failures.empty()) << engine->failures.front();
  EXPECT_EQ(engine->loaded, 1);
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_FALSE(engine->getLoader()->isVisible());
  EXPECT_TRUE(progressNeverFell());
  EXPECT_EQ(requestsFor("green.png"), 1u);
  // The request for the picture must be logged before the line that onAssetsLoaded writes, which
  // shows that the game's Lua waits for its assets.
  EXPECT_LT(lineIndex("green.png"), lineIndex("ZrvRuntime: Assets loaded, running bytecode..."));
  EXPECT_GT(liveObjects(), 0u);
  EXPECT_TRUE(engine->mismatches.empty());

  // Draws the finished scene once more before its pixels are read.
  frame();
  const Ogre::ColourValue red = colourAtCentreOf("left");
  // Compares channels by ratio because the lights change the brightness: (0.5, 0.1, 0.1) passes as
  // red, while (0.5, 0.3, 0.1) does not, as 0.5 is below 0.6.
  EXPECT_TRUE(red.r > 2 * red.g && red.r > 2 * red.b) << "red cube drawn " << red;
  const Ogre::ColourValue green = colourAtCentreOf("right");
  EXPECT_TRUE(green.g > 2 * green.r && green.g > 2 * green.b) << "green-picture cube drawn " << green;
}

// The start camera stands at z -500 and looks along +z: a lamp between it
// and the cube lights the face it sees.
TEST_F(ZrvRuntimeGlTest, aPointLightAloneLightsTheFaceItShinesOn) {
  // No sun here, so the lamp has to do the lighting. It shares the cube's x and y and stands at z
  // -450, 150 in front of the cube's centre at z -300.
  servePackage(compiledPackage(R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Lamp only">
  <Level name="Start">
    <Material name="red" color="0xff0000"/>
    <PointLight name="lamp" x="-120" y="0" z="-450" radius="2000" fallOff="4000" effectAllMaterials="1"/>
    <Cube name="left" x="-120" y="0" z="-300" width="100" height="100" depth="100" texture="red"/>
  </Level>
</Quillmoor3D>)"));
  loadPid("03abcxyz42");
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  ASSERT_TRUE(engine->failures.empty()) << engine->failures.front();
  frame();
  const Ogre::ColourValue lit = colourAtCentreOf("left");
  // An absolute bound, since a ratio would also pass for a cube that is red but almost black.
  EXPECT_GT(lit.r, 0.5f) << "lamp-lit cube drawn " << lit;
}

}  // namespace

namespace {

class ZrvRuntimeLoadTest : public ZrvRuntimeGlTest {
 protected:
  // Loads the package served for 03abcxyz42 to its end.
  void loadServed() {
    // A test may load several times, and each new load starts its progress low again, which
    // progressNeverFell would take for a fall.
    progress.clear();
    loadPid("03abcxyz42");
    // A failed ASSERT leaves only this helper, and the calling test runs on, so callers check the
    // outcome themselves.
    ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  }
  // The default version has to equal GamePackage::kCompilerVersion, or each plain text game would
  // call the mismatch hook.
  void loadTextGame(const std::string& lua, std::int32_t version = 146) {
    servePackage(gamePackageOf(lua, {}, 0, version));
    loadServed();
  }
};

// The check fails before extractZipAndLoadAssets replaces the stored bytecode, so the first game
// is still there to restart.
TEST_F(ZrvRuntimeLoadTest, aPrecompiledChunkFailsAtExtractAndTheEarlierGameStillRestarts) {
  loadTextGame("first = 1");
  ASSERT_EQ(engine->loaded, 1);
  const std::string luac = (work / "chunk.out").string();
  {
    // The temporary stream closes at the end of the statement, so the text is on disk before luac
    // reads it.
    std::ofstream(work / "chunk.lua") << "binarySet = 1\n";
  }
  ASSERT_EQ(std::system((std::string(ZRV_LUAC) + " -o " + luac + " " + (work / "chunk.lua").string()).c_str()), 0);
  std::ifstream file(luac, std::ios::binary);
  std::ostringstream chunk;
  chunk << file.rdbuf();
  servePackage(gamePackageOf(chunk.str()));
  loadServed();
  EXPECT_THAT(engine->failures, ElementsAre("extract: Failed to extract game package"));
  EXPECT_TRUE(log.recorder().contains("GamePackageUtils: Precompiled Lua is not accepted in game packages"));
  // An unset global reads as "nil", so the binary chunk was not run.
  EXPECT_EQ(lua("binarySet"), "nil");

  engine->restartFromBytecode();
  ASSERT_TRUE(frameUntil([this] { return engine->loaded == 2; }));
  EXPECT_EQ(lua("first"), "1");
  EXPECT_EQ(lua("binarySet"), "nil");
}

// Going by the id format, these have a zero user length, too few characters, no leading number,
// and nothing left for the resource id.
TEST_F(ZrvRuntimeLoadTest, badIdsShowNoLoaderAndKeepTheLastGoodOne) {
  for (const char* pid : {"00abc", "9", "ab12x", "03abc"}) {
    SCOPED_TRACE(pid);
    // Cleared for each id, so that the message of the one before cannot satisfy the check.
    log.recorder().clear();
    loadPid(pid);
    EXPECT_TRUE(log.recorder().contains("ZrvRuntime: No valid game PID set"));
    EXPECT_FALSE(engine->getLoader()->isVisible());
    EXPECT_FALSE(engine->isLoading());
  }
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(engine->getProjectId(), "");

  servePackage(gamePackageOf("good = 1"));
  loadServed();
  // The rejected id leaves 03abcxyz42 in place, so this loads the good game a second time and
  // fetches its package again.
  loadPid("ab12x");
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  EXPECT_EQ(engine->loaded, 2);
  EXPECT_EQ(requestsFor("/editor/data/abc/xyz42/bin64.dat"), 2u);
}

TEST_F(ZrvRuntimeLoadTest, versionsOtherThanTheCompilersAskTheHookOncePerLoad) {
  loadTextGame("v = 146");
  EXPECT_TRUE(engine->mismatches.empty());

  loadTextGame("v = 145", 145);
  // The recording hook also calls the base one, and the Lua value below shows that the game of
  // version 145 still runs afterwards.
  EXPECT_THAT(engine->mismatches, ElementsAre(145));
  EXPECT_EQ(lua("v"), "145");
  // A second extraction in the same load, as after a recompilation.
  const std::string again = gamePackageOf("v = 'again'", {}, 0, 145);
  // Called without beginning a new load, so versionMismatchHandled is still set and the hook is
  // not asked again.
  engine->extractZipAndLoadAssets(bytesOf(again));
  // loadFinished already holds from the load before, so the wait has to go by the count of loaded
  // games.
  ASSERT_TRUE(frameUntil([this] { return engine->loaded == 3; }));
  EXPECT_THAT(engine->mismatches, ElementsAre(145));
  EXPECT_EQ(lua("v"), "again");

  // A package with only bin.dat states no version, which counts as 0 and is reported as a
  // mismatch.
  servePackage(gamePackageBytes({{"bin.dat", "v = 0"}}));
  loadServed();
  EXPECT_THAT(engine->mismatches, ElementsAre(145, 0));

  // The same kind of package, also without a version, but an embedded one goes straight to its
  // assets and the hook stays silent.
  engine->loadEmbeddedPackage(bytesOf(gamePackageBytes({{"bin.dat", "v = 'embedded'"}})), work.path().string());
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  EXPECT_THAT(engine->mismatches, ElementsAre(145, 0));
  EXPECT_EQ(lua("v"), "embedded");
}

TEST_F(ZrvRuntimeLoadTest, failedDownloadsAndPackagesReportTheirStage) {
  loadTextGame("kept = 1");
  ASSERT_EQ(engine->loaded, 1);

  // The failure field is a prefix of the expected text, so a client error added after the status
  // does not break the match.
  struct Case {
    std::string name;
    StubReply reply;
    std::string failure;
  };
  std::vector<Case> cases;
  // The download itself succeeds here; the package is turned down later, for its empty Lua text.
  cases.push_back({"empty bin.dat", StubReply::text(200, gamePackageOf("")), "extract: Failed to extract game package"});
  cases.push_back({"200 without a body", StubReply::text(200, ""), "download: HTTP 200"});
  cases.push_back({"404", StubReply::text(404, "gone"), "download: HTTP 404"});
  StubReply huge;
  // 300 shifted left by 20 is 314,572,800 bytes, which has to stay above
  // GamePackage::kMaxPackageBytes for this case to fail.
  huge.generatedBodyBytes = std::uint64_t{300} << 20;
  cases.push_back({"300 MiB", huge, "download: "});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->failures.clear();
    serve("/editor/data/abc/xyz42/bin64.dat", c.reply);
    loadServed();
    // Must stop the test when the list is empty, as the next line reads its first entry.
    ASSERT_EQ(engine->failures.size(), 1u);
    EXPECT_EQ(engine->failures[0].substr(0, c.failure.size()), c.failure);
    EXPECT_FALSE(engine->getLoader()->isVisible());
  }
  // The package accepted first is still the one Rewind plays.
  engine->restartFromBytecode();
  // The failed loads did not add to the count, so the restart makes it 2.
  ASSERT_TRUE(frameUntil([this] { return engine->loaded == 2; }));
  EXPECT_EQ(lua("kept"), "1");

  engine->failures.clear();
  engine->dropHttpClient();
  loadPid("03abcxyz42");
  // No frames are needed: without a client the failure is reported before loadGameByPid returns.
  EXPECT_THAT(engine->failures, ElementsAre("download: HTTP client not available"));
}

TEST_F(ZrvRuntimeLoadTest, anOlderLoadsLateReplyChangesNothing) {
  StubReply slow = StubReply::text(200, gamePackageOf("which = 'old'"));
  // Long enough for the second load to overtake this one.
  slow.delay = std::chrono::milliseconds(800);
  serve("/editor/data/old/game1/bin64.dat", slow);
  servePackage(gamePackageOf("which = 'new'"));
  loadPid("03oldgame1");
  frame();
  loadPid("03abcxyz42");
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  // Both requests must have reached the server, or there would be no late reply to ignore.
  ASSERT_TRUE(server.waitForRequests(2, std::chrono::seconds(5)));
  // Frames run for 1500 ms, well past the 800 ms delay, so the old reply has time to arrive and be
  // dropped.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) frame();
  EXPECT_EQ(engine->loaded, 1);
  EXPECT_EQ(lua("which"), "new");
  EXPECT_TRUE(engine->failures.empty());
}

// Each call begins a load of its own, so the second makes the ticket of the first one's deferred
// action stale, and only one restart goes through.
TEST_F(ZrvRuntimeLoadTest, twoRewindsRestartOnceWithoutAnEditModeReload) {
  serveGame();
  loadServed();
  ASSERT_EQ(engine->loaded, 1);
  const std::size_t objects = liveObjects();
  ASSERT_GT(objects, 0u);
  log.recorder().clear();
  engine->restartFromBytecode();
  engine->restartFromBytecode();
  std::vector<int> statuses;
  ASSERT_TRUE(frameUntil([&] {
    // Keeps a status only when it differs from the one before, so the short Starting phase is
    // still seen after the game is Playing.
    if (statuses.empty() || statuses.back() != engine->getPlayStatus()) statuses.push_back(engine->getPlayStatus());
    return engine->loaded == 2;
  }));
  // Gives a second restart or a queued edit-mode reload the time to show itself before the counts
  // are checked.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(engine->loaded, 2);
  // An equal count means the old objects were torn down and not left beside the new ones.
  EXPECT_EQ(liveObjects(), objects);
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), Starting), statuses.end());
  EXPECT_FALSE(log.recorder().contains("Inside LoadXmlAssets callback."));
  EXPECT_EQ(requestsFor("green.png"), 1u) << "the rewind keeps the assets";
}

TEST_F(ZrvRuntimeLoadTest, anEmbeddedPackageTakesItsAssetsFromItsFolder) {
  // The folder repeats the service's layout below its asset address: textures/green.png stands for
  // /editor/textures/green.png.
  std::filesystem::create_directories(work / "assets" / "textures");
  std::ofstream(work / "assets" / "textures" / "green.png", std::ios::binary) << greenPng();
  const std::string package = compiledPackage(kGame);
  engine->loadEmbeddedPackage(bytesOf(package), (work / "assets").string());
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  EXPECT_TRUE(engine->failures.empty());
  EXPECT_EQ(engine->loaded, 1);
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_GT(liveObjects(), 0u);
}

// The game's own "local:" assets travel in the folder as the export puts
// them; the user's store on this machine, here holding another picture
// under the same name, is not where they come from.
TEST_F(ZrvRuntimeLoadTest, anEmbeddedPackagesLocalAssetsComeFromItsFolderNotTheStore) {
  std::string game = kGame;
  // The replaced text, picture="green.png", is 19 characters long; the count must change with it.
  game.replace(game.find("picture=\"green.png\""), 19, "picture=\"local:green.png\"");
  const std::string package = compiledPackage(game);
  std::filesystem::create_directories(work / "sent" / "textures");
  // In an exported folder the asset "local:green.png" is stored as local_green.png.
  std::ofstream(work / "sent" / "textures" / "local_green.png", std::ios::binary) << greenPng();
  // The store's picture is red, so the right cube would be drawn red if the loader looked there.
  std::ofstream(LocalStorage::getAssetFilePath("textures", "green.png"), std::ios::binary) << redPng();

  engine->loadEmbeddedPackage(bytesOf(package), (work / "sent").string());
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  EXPECT_TRUE(engine->failures.empty()) << engine->failures.front();
  EXPECT_EQ(server.requestCount(), 0u);
  frame();
  const Ogre::ColourValue green = colourAtCentreOf("right");
  EXPECT_TRUE(green.g > 2 * green.r && green.g > 2 * green.b) << "the folder's picture drawn " << green;
}

// Code that calls itself once per level would go 100,000 calls deep on this document and could run
// out of stack.
TEST_F(ZrvRuntimeLoadTest, aDeepAssetListRuns) {
  std::string deep = "<Quillmoor3D>";
  for (int i = 0; i < 100000; ++i) deep += "<Group>";
  for (int i = 0; i < 100000; ++i) deep += "</Group>";
  deep += "</Quillmoor3D>";
  servePackage(gamePackageOf("deep = 1", deep));
  loadServed();
  EXPECT_TRUE(engine->failures.empty());
  EXPECT_EQ(engine->loaded, 1);
  EXPECT_EQ(lua("deep"), "1");
}

}  // namespace

namespace {

TEST_F(ZrvRuntimeLoadTest, aModelThatCrashesItsImporterIsLeftOutWithOneLine) {
  std::ifstream file(std::string(ZRV_FUZZ_CORPUS_DIR) + "/model-import/assimp-crash-md5-without-joints.md5mesh",
                     std::ios::binary);
  std::ostringstream model;
  model << file.rdbuf();
  // A corpus file that cannot be opened gives an empty string, and the test would then serve no
  // broken model at all.
  ASSERT_FALSE(model.str().empty());
  serve("/editor/models/broken.md5mesh", StubReply::text(200, model.str()));
  servePackage(compiledPackage(R"(<Quillmoor3D name="Broken model"><Level name="Start">
      <Model name="thing" fileName="broken.md5mesh"/></Level></Quillmoor3D>)"));
  loadServed();
  // A model that cannot be read costs the game that object only; the load itself still succeeds.
  EXPECT_TRUE(engine->failures.empty());
  EXPECT_EQ(engine->loaded, 1);
  // The mesh load's line, and the critical one of the block's failure.
  std::size_t naming = 0;
  std::size_t said = 0;
  for (const std::string& line : log.recorder().lines()) {
    // Adds 1 for each line that holds the text, so the exact counts below also fail when a message
    // is repeated.
    naming += line.find("could not read broken.md5mesh") != std::string::npos;
    said += line.find("cannot read the model 'broken.md5mesh': not a model that can be read") != std::string::npos;
  }
  EXPECT_EQ(naming, 2u);
  EXPECT_EQ(said, 1u);
}

}  // namespace
