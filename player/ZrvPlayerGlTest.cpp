// The player's roads to a running game against a stand-in service, what it
// draws of a game, and the editor aids it keeps off, in a window under Xvfb.
#include "player/ZrvPlayer.h"
#include "player/PlayerTestRequests.h"
#include "runtime/ZrvRuntimeTestFixture.h"

#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/LoginDialog.h"
#include "testing/GlTestWindow.h"

#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <gmock/gmock.h>

#include <cmath>
#include <random>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;

namespace {

// Runs a real player frame by frame against a stub HTTP server and judges it by the requests sent,
// the log, Lua variables, drawn pixels and the camera. A test first sets the stub's replies, then
// starts a load and renders frames until it ends, since replies and reloads are handled while
// frames run. The player subclass counts finished loads and collects failures before passing each
// event on to the real handler. Those records, the log and the server's request list grow across
// loads, so tests with several cases clear them or remember where they began.
class TestPlayer : public ZrvPlayer {
 public:
  TestPlayer() : ZrvPlayer("ZrvPlayer") {}
  void onGameLoaded() override {
    ++loaded;
    ZrvPlayer::onGameLoaded();
  }
  void onLoadFailed(const std::string& stage, const std::string& message) override {
    failures.push_back(stage + ": " + message);
    ZrvPlayer::onLoadFailed(stage, message);
  }
  void dropHttpClient() { httpClient.reset(); }
  bool gridShown() const { return gridVisible; }
  int loaded = 0;
  std::vector<std::string> failures;
};


class PlayerTest : public RuntimeTestOf<TestPlayer> {
 protected:
  // The start index lets a looped case look at its own requests alone: pass the server's request
  // count taken before the load.
  std::vector<std::string> compileBodies(std::size_t from = 0) const {
    return resourceBodies(server, "compileResource", from);
  }
  std::size_t packageGets() const { return packageDownloads(server); }
  // A failed assertion in here leaves just this helper; the calling test goes on to its own
  // checks.
  void loadToTheEnd(const std::string& pid = "03abcxyz42") {
    loadPid(pid);
    ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  }
  // Renders for a stretch of real time, for checks that something does not happen and for holding
  // a key down.
  void framesFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) frame();
  }
};

// The compile request expected for pid 03abcxyz42: its resource id is xyz42, the part after 03abc.
// Tests append further parameters in the order the player sends them.
constexpr const char* kBody = "action=compileResource&resource_id=xyz42&arch=64";

TEST_F(PlayerTest, aMissingBuildIsCompiledOnDemandOnceAndRuns) {
  serve(kPlayerPackagePath, StubReply::text(404, "gone"));
  serve(kPlayerResources, StubReply::text(200, gamePackageOf("which = 'compiled'")));
  loadToTheEnd();
  // The streamed text is evaluated on failure alone, so front() is not reached while the list is
  // empty.
  EXPECT_TRUE(engine->failures.empty()) << engine->failures.front();
  EXPECT_EQ(engine->loaded, 1);
  EXPECT_EQ(lua("which"), "compiled");
  // Matches the whole list, so a second compile request would fail the test as well.
  EXPECT_THAT(compileBodies(), ElementsAre(kBody));
  EXPECT_TRUE(log.recorder().contains("ZrvPlayer: bin not found (HTTP 404), requesting on-demand compilation..."));
  EXPECT_TRUE(log.recorder().contains("ZrvPlayer: Requesting compilation from " + server.baseUrl() + kPlayerResources));
  EXPECT_TRUE(log.recorder().contains("ZrvPlayer: On-demand compilation succeeded ("));
  EXPECT_TRUE(log.recorder().contains("ZrvPlayer: Game fully loaded!"));
  // A 404 for the published build leads on to compilation and must not be logged as a failed load.
  EXPECT_FALSE(log.recorder().contains("Load failed at step 'download'"));
}

// The recompiled package is again of version 120 while 146 is expected, and it has to run all the
// same. Otherwise a service with another compiler would keep the player asking for builds without
// end.
TEST_F(PlayerTest, anotherCompilerVersionIsRecompiledAndWhatComesBackRunsWhateverItsVersion) {
  struct Case {
    std::string name;
    StubReply download;
    std::vector<std::string> bodies;
  };
  const std::vector<Case> cases{
      {"a published build of version 120", StubReply::text(200, gamePackageOf("which = 'published'", {}, 0, 120)),
       {std::string(kBody) + "&package_version=120"}},
      {"no published build", StubReply::text(404, ""), {kBody, std::string(kBody) + "&package_version=120"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the load so that the requests of the previous case are not counted again.
    const std::size_t before = server.requestCount();
    log.recorder().clear();
    engine->loaded = 0;
    serve(kPlayerPackagePath, c.download);
    serve(kPlayerResources, StubReply::text(200, gamePackageOf("which = 'recompiled'", {}, 0, 120)));
    loadToTheEnd();
    EXPECT_TRUE(engine->failures.empty());
    EXPECT_EQ(engine->loaded, 1);
    EXPECT_EQ(lua("which"), "recompiled");
    EXPECT_EQ(compileBodies(before), c.bodies);
    EXPECT_TRUE(log.recorder().contains(
        "ZrvPlayer: Compiler version mismatch (package=120, expected=146), requesting recompilation..."));
  }
}

TEST_F(PlayerTest, aFreshBuildSkipsTheDownloadAndEveryCompileOfTheLoadSaysSo) {
  // Has to be set before the load starts. A published build is served nevertheless, so that a
  // wrongly made download would show up in the request count.
  engine->setClearCache(true);
  serve(kPlayerPackagePath, StubReply::text(200, gamePackageOf("which = 'published'")));
  serve(kPlayerResources, StubReply::text(200, gamePackageOf("which = 'fresh'", {}, 0, 120)));
  loadToTheEnd();
  EXPECT_EQ(engine->loaded, 1);
  EXPECT_EQ(lua("which"), "fresh");
  EXPECT_EQ(packageGets(), 0u);
  // The first reply is of version 120, which causes the second request; both must carry the flag,
  // or the recompile could be answered from a cache.
  EXPECT_THAT(compileBodies(), ElementsAre(std::string(kBody) + "&clear_cache=1",
                                           std::string(kBody) + "&package_version=120&clear_cache=1"));
  EXPECT_TRUE(log.recorder().contains("ZrvPlayer: clearCache=1, skipping cache"));
}

TEST_F(PlayerTest, aFailedCompileEndsTheLoadAtCompilationWithTheLoaderHidden) {
  // With no published build, each case gets as far as the compile request, whose reply is what
  // varies.
  serve(kPlayerPackagePath, StubReply::text(404, ""));
  struct Case {
    std::string name;
    StubReply reply;
    std::string failure;
  };
  std::vector<Case> cases;
  // Status 200 is not enough: an empty body ends the load as a failure too.
  cases.push_back({"empty", StubReply::text(200, ""), "compilation: HTTP 200"});
  cases.push_back({"refused", StubReply::text(403, "no"), "compilation: HTTP 403"});
  cases.push_back({"closed", StubReply::close(), "compilation: HTTP 0"});
  StubReply huge;
  // 300 MiB is 314572800 bytes, above the limit of 268435456 (256 MiB) named in the expected
  // message.
  huge.generatedBodyBytes = std::uint64_t{300} << 20;
  cases.push_back(
      {"over the package cap", huge, "compilation: HTTP 0: the response is larger than the limit of 268435456 bytes"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->failures.clear();
    serve(kPlayerResources, c.reply);
    loadToTheEnd();
    ASSERT_EQ(engine->failures.size(), 1u);
    // Compares the beginning alone, since a transport error may add its own wording after the
    // status.
    EXPECT_EQ(engine->failures[0].substr(0, c.failure.size()), c.failure);
    EXPECT_FALSE(engine->getLoader()->isVisible());
    EXPECT_EQ(engine->loaded, 0);
  }
  engine->failures.clear();
  // Skipping the download makes compilation the first step that needs the client. The failure is
  // expected straight from loadPid(), without a frame being rendered.
  engine->dropHttpClient();
  engine->setClearCache(true);
  loadPid("03abcxyz42");
  EXPECT_THAT(engine->failures, ElementsAre("compilation: HTTP client not available"));
}

TEST_F(PlayerTest, aCompiledPackageLargerThanAnOrdinaryReplyRuns) {
  // Incompressible, so the package itself is over 20 MiB.
  std::string padding(std::size_t{20} << 20, '\0');
  // The fixed seed gives the same bytes in each run.
  std::mt19937 random(7);
  for (char& byte : padding) byte = static_cast<char>(random());
  const std::string package =
      gamePackageBytes({{"meta.json", R"({"yieldCount":0,"compilerVersion":146})"},
                        {"bin.dat", "which = 'large'"},
                        {"padding.bin", padding}});
  // Guards the premise: had the package been compressed below 20 MiB, the rest of the test would
  // prove nothing about large replies.
  ASSERT_GT(package.size(), std::size_t{20} << 20);
  serve(kPlayerPackagePath, StubReply::text(404, ""));
  serve(kPlayerResources, StubReply::text(200, package));
  loadToTheEnd();
  EXPECT_TRUE(engine->failures.empty()) << engine->failures.front();
  EXPECT_EQ(lua("which"), "large");
}

// Two loads overlap: the first waits for its compile reply while the second runs to its end. The
// late reply must neither replace the running game nor count as a load or a failure.
TEST_F(PlayerTest, aCompileReplyOfASupersededLoadChangesNothing) {
  serve(kPlayerPackagePath, StubReply::text(404, ""));
  StubReply slow = StubReply::text(200, gamePackageOf("which = 'old'"));
  slow.delay = std::chrono::milliseconds(800);
  serve(kPlayerResources, slow);
  serve("/editor/data/new/game2/bin64.dat", StubReply::text(200, gamePackageOf("which = 'new'")));
  loadPid("03abcxyz42");
  // Waits until the first compile request has reached the server, so that a reply really is
  // outstanding when the second load begins.
  ASSERT_TRUE(frameUntil([this] { return !compileBodies().empty(); }));
  loadToTheEnd("03newgame2");
  // Longer than the 800 ms delay, so the old reply has time to arrive before the checks.
  framesFor(std::chrono::milliseconds(1500));
  EXPECT_EQ(engine->loaded, 1);
  EXPECT_EQ(lua("which"), "new");
  EXPECT_TRUE(engine->failures.empty());
  EXPECT_FALSE(log.recorder().contains("ZrvPlayer: On-demand compilation succeeded"));
}

TEST_F(PlayerTest, aHiddenGroupsMembersAreNotDrawnInThePublishedGame) {
  // Before the start camera (at z -500, looking along +z): a red cube in a
  // hidden group, a red sphere in a hidden cube, and a red cube in view;
  // above them a hidden group the game shows, holding a red cube and a red
  // sphere hidden itself.
  servePackage(compiledPackage(R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Hidden toys">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Material name="red" color="0xff0000"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <Group name="toys" visible="0"><Cube name="box" x="-150" z="-300" width="80" height="80" depth="80" texture="red"/></Group>
    <Cube name="crate" y="150" z="-300" width="40" height="40" depth="40" visible="0">
      <Sphere name="ball" y="-150" radius="40" texture="red"/>
    </Cube>
    <Cube name="shown" x="150" z="-300" width="80" height="80" depth="80" texture="red"/>
    <Group name="lid" visible="0">
      <Cube name="lidBox" x="-150" y="150" z="-300" width="60" height="60" depth="60" texture="red"/>
      <Sphere name="lidBall" x="150" y="150" z="-300" radius="40" visible="0" texture="red"/>
    </Group>
    <Set var="lid.visible" value="1"/>
  </Level>
</Quillmoor3D>)"));
  loadToTheEnd();
  ASSERT_TRUE(engine->failures.empty()) << engine->failures.front();
  // Compares ratios rather than exact values because lighting darkens the red. The background
  // #336699 fails it: 51 is not more than twice 102.
  const auto red = [](const Ogre::ColourValue& colour) { return colour.r > 2 * colour.g && colour.r > 2 * colour.b; };
  // Waiting for the visible cube first gives the negative checks their meaning; before anything is
  // drawn, no spot would be red.
  ASSERT_TRUE(frameUntil([&] { return red(colourAtCentreOf("shown")); })) << "the cube in view is not drawn";
  EXPECT_FALSE(red(colourAtCentreOf("box"))) << "the hidden group's cube is drawn";
  EXPECT_FALSE(red(colourAtCentreOf("ball"))) << "the hidden cube's sphere is drawn";
  EXPECT_TRUE(red(colourAtCentreOf("lidBox"))) << "the cube of the group the game shows is not drawn";
  EXPECT_FALSE(red(colourAtCentreOf("lidBall"))) << "showing the group drew the sphere hidden itself";
}

// Starts a login, waits for the dialog's text, then hides the dialog. The callback must not run on
// a cancel, and the shared flow manager must be free for the next login.
TEST_F(PlayerTest, theSignInFlowOpensThePlayersDialogWhichIsDrawnEachFrame) {
  ASSERT_NE(engine->getLoginDialog(), nullptr);
  EXPECT_FALSE(engine->getLoginDialog()->isShown());
  bool ran = false;
  AuthenticationFlowManager::getInstance().checkLogin([&] { ran = true; });
  // The characters the dialog's window drew in the last frame.
  const auto drawn = [] {
    ImGuiWindow* window = ImGui::FindWindowByName("Login to Zorvane3D");
    // The window does not exist before its first frame, and one no longer submitted must not count
    // with its old text.
    return window && window->WasActive ? drawnText(window) : std::string();
  };
  // Spaces draw no glyph, so the text searched for has none either.
  ASSERT_TRUE(frameUntil([&] { return drawn().find("SignintoyourZorvane3Daccount") != std::string::npos; }))
      << drawn();
  EXPECT_TRUE(engine->getLoginDialog()->isShown());
  frame();
  EXPECT_NE(drawn().find("SignintoyourZorvane3Daccount"), std::string::npos) << "drawn in the next frame too";
  engine->getLoginDialog()->hide();
  // Gives the player a frame in which to pass the cancel on to the flow.
  frame();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(AuthenticationFlowManager::getInstance().isLoginInProgress()) << "the cancel reached the flow";
}


class PlayerAidsTest : public PlayerTest {
 protected:
  // Every tenth pixel of the row at 90 % of the window's height is the
  // background colour.
  bool lowerRowIsBackground(std::string& seen) {
    Ogre::RenderWindow& window = *engine->getWindow();
    // In whole numbers: a window 600 high is sampled at row 540.
    const unsigned y = window.getHeight() * 9 / 10;
    for (unsigned x = 0; x < window.getWidth(); x += 10) {
      const Ogre::ColourValue colour = GlTestWindow::pixelOf(window, x, y);
      // The colour #336699, which the loaded game has to use as its background for this check to
      // hold.
      const Ogre::ColourValue expected(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f);
      // Allows three steps of 255 per channel for rounding in the frame buffer.
      if (std::fabs(colour.r - expected.r) > 3 / 255.0f || std::fabs(colour.g - expected.g) > 3 / 255.0f ||
          std::fabs(colour.b - expected.b) > 3 / 255.0f) {
        seen = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(colour.r * 255) + " " +
               std::to_string(colour.g * 255) + " " + std::to_string(colour.b * 255);
        return false;
      }
    }
    return true;
  }
  // Holds W for a second; true when the camera stayed where it was.
  bool cameraStaysWhileWIsHeld() {
    const Ogre::Vector3 before = engine->getCamNode()->getPosition();
    // Press and release must stay paired, or W would still be held during later checks and move
    // the camera there.
    engine->dispatchSyntheticKey('w', 0, true);
    framesFor(std::chrono::seconds(1));
    engine->dispatchSyntheticKey('w', 0, false);
    frame();
    return engine->getCamNode()->getPosition().positionEquals(before, 0.01f);
  }
  void expectNoAids(const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(engine->gridShown());
    std::string seen;
    EXPECT_TRUE(lowerRowIsBackground(seen)) << "a grid line at " << seen;
    EXPECT_TRUE(cameraStaysWhileWIsHeld()) << "the fly camera moved";
  }
};

TEST_F(PlayerAidsTest, gridAndFlyCameraStayOffAfterStopAndAfterRewind) {
  servePackage(compiledPackage(kPlayerTestGame));
  loadToTheEnd();
  ASSERT_EQ(engine->loaded, 1);
  frame();
  expectNoAids("playing");

  engine->stop(nullptr);
  // The reload that stop queued runs at a frame's end.
  ASSERT_TRUE(frameUntil([this] { return engine->scriptLoadsInFlight == 0; }));
  // A few more frames let anything the reload might switch back on become visible.
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_EQ(engine->getPlayStatus(), Stopped);
  expectNoAids("after stop");

  engine->restartFromBytecode();
  // The counter stood at 1 after the first load, so 2 means that the rewound game has finished
  // loading.
  ASSERT_TRUE(frameUntil([this] { return engine->loaded == 2; }));
  frame();
  expectNoAids("after rewind");

  // The same hold moves the editor's camera while its controller is on.
  engine->stop(nullptr);
  ASSERT_TRUE(frameUntil([this] { return engine->scriptLoadsInFlight == 0; }));
  engine->enableCameraController(true);
  // The counter-check for the three above: they would also pass if the synthetic key reached
  // nothing at all.
  EXPECT_FALSE(cameraStaysWhileWIsHeld());
}

}  // namespace
