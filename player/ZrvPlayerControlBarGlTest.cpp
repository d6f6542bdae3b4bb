// The player's control bar and engagement group as a user meets them: the
// player in a window under Xvfb, its service and sign-in on a stand-in,
// buttons pressed by synthetic clicks where the recorder saw them, and what
// they show read from pixels and from the requests the service received.
#include "player/ZrvPlayer.h"
#include "player/PlayerTestRequests.h"
#include "runtime/ZrvRuntimeTestFixture.h"

#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/DrawnTextTestSupport.h"
#include "engine/engineui/LoginDialog.h"
#include "engine/engineui/ZrvImguiUiTracker.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/multiplayer/ZrvMultiplayer.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/sound/AudioDevice.h"
#include "engine/sound/ZrvSoundManager.h"
#include "testing/GlTestWindow.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <OgreSceneNode.h>
#include <gmock/gmock.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

// Named: the player's other tests share this program's unity sources.
namespace ControlBarTests {

// Counts finished loads, so a test can tell a game that resumed (count unchanged) from one that
// started again (count one higher).
class BarPlayer : public ZrvPlayer {
 public:
  BarPlayer() : ZrvPlayer("ZrvPlayer") {}
  void onGameLoaded() override {
    // Raised before the base class does its work, so the count is already up to date in whatever
    // that work sets off.
    ++loaded;
    ZrvPlayer::onGameLoaded();
  }
  int loaded = 0;
};

constexpr const char* kLogin = "/api/login_api.php";
// The whole form body of a signed-out statistics request. A signed-in one is this text plus
// "&token=" and the percent-encoded token. The resource id is the tail of the pid the tests load,
// 03abcxyz42.
constexpr const char* kStatsBody = "action=gameStats&resource_id=xyz42";
// The tests take a pixel of this colour above the bar to be the game's empty background, #336699.
// The picture game further down declares the same colour itself.
const Ogre::ColourValue kBackground(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f);


// Allows three steps of 255 on each channel, so 0x33 (51) matches 48 to 54. Alpha is not compared.
bool near(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::fabs(a.r - b.r) <= 3 / 255.0f && std::fabs(a.g - b.g) <= 3 / 255.0f && std::fabs(a.b - b.b) <= 3 / 255.0f;
}

// A pixel of a white glyph, also one dimmed on a disabled button; the bar
// and a button's own ground are far darker.
bool lit(const Ogre::ColourValue& colour) { return colour.r > 0.45f && colour.g > 0.45f && colour.b > 0.45f; }

// Turns a colour back into the 0 to 255 steps that image tools show, for failure messages.
std::string describe(const Ogre::ColourValue& colour) {
  return std::to_string(std::lround(colour.r * 255)) + " " + std::to_string(std::lround(colour.g * 255)) + " " +
         std::to_string(std::lround(colour.b * 255));
}

// The service's answers live in two tables: replies to the resources endpoint by action, other
// replies by path. The request handler reads both under routesMutex while the test body may be
// changing them, so a new helper that touches either table has to take the same lock.
class ControlBarTest : public RuntimeTestOf<BarPlayer> {
 protected:
  void SetUp() override {
    RuntimeTestOf::SetUp();
    // A fatal assertion in the base SetUp leaves that function only. Without this return the lines
    // below would use an engine that may not have been set up.
    if (HasFatalFailure()) return;
    // The process's account: nobody signed in from an earlier test.
    AuthenticationManager::getInstance().dropSession();
    engine->enableInputSimulation();
    tracker.arm();
    // The resources endpoint serves several actions under one path, so its requests are told apart
    // by their body and all others by path. What no test has prepared gets a 404.
    server.setHandler([this](const StubRequest& request) {
      std::lock_guard lock(routesMutex);
      if (request.path == kPlayerResources) {
        for (const auto& [action, reply] : actionReplies) {
          // The closing "&" makes the action match as a whole word: "setLike" does not catch a
          // longer action that starts the same way. It also means that an action sent without a
          // further parameter is not matched.
          if (request.body.rfind("action=" + action + "&", 0) == 0) return reply;
        }
        // An unprepared action ends here and does not fall through to the path table, so serving
        // kPlayerResources by path would have no effect.
        return StubReply::text(404, "");
      }
      const auto found = routes.find(request.path);
      return found == routes.end() ? StubReply::text(404, "") : found->second;
    });
    // Plain successes as defaults, so a test prepares only the replies it is about. answer()
    // replaces these when called again for the same action.
    answer("gameStats", StubReply::text(200, R"({"success":true})"));
    answer("setLike", StubReply::text(200, R"({"success":true})"));
    answer("setFavorite", StubReply::text(200, R"({"success":true})"));
  }
  void TearDown() override {
    tracker.armed = false;
    // The mouse manager outlives the test. A test that stopped between press and release would
    // otherwise hand a held button to the next one.
    ZrvMouseManager::getInstance()->setMouseButtonDown(OgreBites::BUTTON_LEFT, false);
    // A test may end with the login dialog still waiting. The flow manager is shared by the whole
    // process too, so the login is cancelled here rather than left in progress for the next test.
    if (AuthenticationFlowManager::getInstance().isLoginInProgress()) {
      AuthenticationFlowManager::getInstance().notifyLoginCancelled();
    }
    AuthenticationManager::getInstance().dropSession();
    // Undoes the scaling test's ratio, which would change the bar's size in later tests. The
    // pointer form copes with an overlay manager that does not exist.
    if (auto* overlays = Ogre::OverlayManager::getSingletonPtr()) overlays->setPixelRatio(1.0f);
    RuntimeTestOf::TearDown();
    // The server (the base fixture's) outlives this fixture's members, which
    // the handler reads: a late request must not reach it.
    server.setHandler(nullptr);
  }

  // The stand-in's answer to POSTs of the resources endpoint with `action`.
  void answer(const std::string& action, StubReply reply) {
    std::lock_guard lock(routesMutex);
    // Assignment replaces an earlier reply, which lets a test change the service's mind between
    // two requests.
    actionReplies[action] = std::move(reply);
  }
  // A delay keeps the request in flight for that long, giving a test time to act while the player
  // is still fetching.
  void answerStats(const std::string& body, std::chrono::milliseconds delay = 0ms) {
    StubReply reply = StubReply::text(200, body);
    reply.delay = delay;
    answer("gameStats", reply);
  }
  // `from` is a position among all the requests the server has received, not among those of this
  // action. Callers take it from server.requestCount() before the step they examine.
  std::vector<std::string> bodiesOf(const std::string& action, std::size_t from = 0) const {
    return resourceBodies(server, action, from);
  }
  std::size_t packageGets() const { return packageDownloads(server); }
  // Frames for `time` with small pauses, so replies have time to come.
  void framesFor(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      frame();
      std::this_thread::sleep_for(2ms);
    }
  }
  // The statistics asked for so far have all been answered.
  bool statsSettled() { return frameUntil([this] { return !engine->isFetchingStats(); }); }
  // Loads the game and waits for the statistics its start asks for.
  void playGame() {
    // The assertions here are fatal but return from this helper only, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    servePackage(compiledPackage(kPlayerTestGame));
    loadPid("03abcxyz42");
    ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
    ASSERT_EQ(engine->loaded, 1);
    // This wait has to come before statsSettled(): the fetching flag is also false before the
    // first request has left, so settling alone could succeed too early.
    ASSERT_TRUE(frameUntil([this] { return !bodiesOf("gameStats").empty(); }));
    ASSERT_TRUE(statsSettled());
    // One more frame, so the bar has been drawn with the figures from the reply.
    frame();
  }
  void signIn(const std::string& token, const std::string& name) {
    signInThroughBrowser(AuthenticationManager::getInstance(), token, name);
    // The frame step announces the change, and the statistics follow it.
    frame();
    ASSERT_TRUE(statsSettled());
    frame();
  }

  ZrvImguiUiTracker::UiTarget target(const std::string& label) { return tracker.findTarget(label, 0, false, false); }
  // A control of the bar's own window known only by its "##" identifier.
  ZrvImguiUiTracker::UiTarget barTarget(const char* identifier) {
    ImGuiWindow* bar = ImGui::FindWindowByName("BottomBar");
    // Before the bar has ever been drawn ImGui has no such window and so no ID to hash with. An
    // empty target then stands for "no such control".
    if (!bar) return {};
    // Rebuilds the ID that ImGui gives an item submitted directly in the bar's window, where the
    // window's own ID is the seed. An item in a child window or under a pushed ID has another seed
    // and would not be found this way.
    return tracker.findTarget("", ImHashStr(identifier, 0, bar->ID), true, false);
  }
  void click(const ImVec2& at) {
    std::string error;
    // The position is cut to whole pixels, and the button is held for 0.05 seconds, so the press
    // and the release can fall into different frames.
    ASSERT_TRUE(engine->queueSyntheticClick(static_cast<int>(at.x), static_cast<int>(at.y), OgreBites::BUTTON_LEFT,
                                            0.05f, error))
        << error;
    // The click is only queued above. Frames have to run until both press and release have been
    // played, or the checks that follow would look too early.
    ASSERT_TRUE(frameUntil([this] { return !engine->isSyntheticInputActive(); }));
    // ImGui sees the release in the next frame; the one after draws what
    // the press did.
    frame();
    frame();
  }
  // Requires the control to be visible but not enabled, because some tests click disabled buttons
  // on purpose to see that nothing happens.
  void clickLabel(const std::string& label) {
    const auto found = target(label);
    ASSERT_TRUE(found.found && found.visible) << label;
    click(found.center);
  }
  void clickBar(const char* identifier) {
    const auto found = barTarget(identifier);
    ASSERT_TRUE(found.found && found.visible) << identifier;
    click(found.center);
  }

  // ImGui keeps a window's record after the window is no longer submitted, so finding it by name
  // proves little. Active tells whether it is part of the current frames.
  static bool barDrawn() {
    ImGuiWindow* bar = ImGui::FindWindowByName("BottomBar");
    return bar && bar->Active;
  }
  static std::string barText() { return drawnText(ImGui::FindWindowByName("BottomBar")); }
  // The textures the playback buttons' child window drew last frame.
  static std::vector<void*> buttonTextures() {
    std::vector<void*> textures;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      // ImGui names a child window after its parent, then its own name and a hash, so the name is
      // matched by its beginning.
      if (!window->Active || std::string(window->Name).rfind("BottomBar/PlayerButtons", 0) != 0) continue;
      // One entry per draw command, which may include the font's texture and repeats. The list
      // therefore serves to ask whether an image is present, not how many buttons there are.
      for (const ImDrawCmd& command : window->DrawList->CmdBuffer) textures.push_back(command.TextureId);
    }
    return textures;
  }
  bool drawsTexture(ZrvPlayer::ControlBarImage image) {
    const std::vector<void*> textures = buttonTextures();
    return std::find(textures.begin(), textures.end(), engine->getControlBarTexture(image)) != textures.end();
  }
  std::size_t logged(const std::string& fragment) {
    std::size_t count = 0;
    // Counts lines that hold the fragment; a line with the fragment twice still counts once.
    for (const std::string& line : log.recorder().lines()) count += line.find(fragment) != std::string::npos;
    return count;
  }
  Ogre::Image snapshot() {
    // Reads back the window's pixels as they stand, so a change shows up here only after a frame
    // has been drawn.
    Ogre::RenderWindow& window = *engine->getWindow();
    Ogre::Image image(Ogre::PF_BYTE_RGBA, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    return image;
  }
  // The columns from the first to the last lit pixel of the middle row of a
  // button's image (the button without its frame padding).
  int litSpan(const ZrvImguiUiTracker::UiTarget& button) {
    const Ogre::Image image = snapshot();
    const float padding = ImGui::GetStyle().FramePadding.x;
    // Halfway between the top and bottom bounds, in rows counted from the top as in the image.
    const auto y = static_cast<std::size_t>((button.bounds[1] + button.bounds[3]) / 2);
    int first = -1;
    int last = -1;
    // The scan starts and ends two pixels outside the image's expected edges, so an icon drawn
    // slightly too wide gives a larger span instead of being cut to the right answer.
    const int left = static_cast<int>(button.bounds[0] + padding) - 2;
    const int right = static_cast<int>(button.bounds[2] - padding) + 2;
    for (int x = left; x <= right; ++x) {
      // Dark gaps inside the glyph do not matter, since only the outermost lit columns count. Lit
      // pixels at 100 and 119 give 119 - 100 + 1 = 20 whatever lies between them.
      if (!lit(image.getColourAt(static_cast<std::size_t>(x), y, 0))) continue;
      if (first < 0) first = x;
      last = x;
    }
    // No lit pixel at all gives 0, not the 1 that the plain formula would make of two values of
    // -1.
    return first < 0 ? 0 : last - first + 1;
  }
  // The connection address the multiplayer session would use now: it
  // carries the game's public details.
  static std::string sessionDetails() {
    return ZrvMultiplayer::getInstance()->buildConnectUrl("ws://127.0.0.1:1/", 1, "");
  }

  // A reference to the process-wide tracker: SetUp arms it and TearDown disarms it, so recording
  // does not run on into other fixtures.
  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
  // Read by the request handler; answer() is the way to change it under the lock.
  std::map<std::string, StubReply> actionReplies;
};

TEST_F(ControlBarTest, noBarWhileLoadingThenThePlaybackButtonsFollowThePlayStatus) {
  // Slow enough for many frames of the load.
  StubReply slow = StubReply::text(200, compiledPackage(kPlayerTestGame));
  slow.delay = 800ms;
  serve(kPlayerPackagePath, slow);
  loadPid("03abcxyz42");
  int loadingFrames = 0;
  // The cap of 2000 frames turns a load that hangs into a failed assertion below instead of an
  // endless loop.
  while (engine->isLoading() && loadingFrames < 2000) {
    frame();
    // The frame in which the load ends may draw the bar.
    if (!engine->isLoading()) break;
    ++loadingFrames;
    ASSERT_FALSE(barDrawn()) << "frame " << loadingFrames << " of the load";
  }
  ASSERT_FALSE(engine->isLoading());
  // Guards against an empty pass: if the load ended in the first frame, the loop would have
  // checked no loading frame at all.
  ASSERT_GE(loadingFrames, 1);
  frame();
  ASSERT_TRUE(barDrawn());
  ASSERT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_FALSE(target("Play").enabled);
  EXPECT_TRUE(target("Pause").enabled);
  EXPECT_TRUE(target("Rewind").enabled);
  // The statistics of the game's start have to be answered before requests are counted, or a late
  // one would look like a result of the click.
  ASSERT_TRUE(statsSettled());

  const std::size_t requests = server.requestCount();
  clickLabel("Play");
  // Nothing is expected to happen, so there is no condition to wait for. The 200 ms give an
  // unwanted request time to arrive and be counted.
  framesFor(200ms);
  EXPECT_EQ(server.requestCount(), requests) << "a click on a disabled Play asks for nothing";
  EXPECT_EQ(engine->getPlayStatus(), Playing);
  EXPECT_EQ(engine->loaded, 1);

  clickLabel("Pause");
  EXPECT_TRUE(frameUntil([this] { return engine->getPlayStatus() == Paused; })) << "Pause";
  EXPECT_TRUE(target("Play").enabled);
  EXPECT_FALSE(target("Pause").enabled);
  clickLabel("Play");
  EXPECT_TRUE(frameUntil([this] { return engine->getPlayStatus() == Playing; })) << "Play";
  EXPECT_EQ(engine->loaded, 1) << "resumed, not loaded again";

  clickLabel("Rewind");
  // Rewind starts the game anew, so the count goes to 2, while the package is still downloaded
  // once: the restart uses what the player already has.
  ASSERT_TRUE(frameUntil([this] { return engine->loaded == 2; }));
  EXPECT_EQ(packageGets(), 1u) << "Play and Rewind download nothing";
}

TEST_F(ControlBarTest, afterAFailedLoadRewindDoesNothingAndPlayLoadsAgain) {
  serve(kPlayerPackagePath, StubReply::text(404, ""));
  // The download and the compile request are both refused, so the load ends without a game and the
  // player stands at Stopped.
  answer("compileResource", StubReply::text(500, ""));
  loadPid("03abcxyz42");
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  frame();
  ASSERT_EQ(engine->getPlayStatus(), Stopped);
  ASSERT_TRUE(barDrawn());
  EXPECT_FALSE(target("Rewind").enabled);
  EXPECT_FALSE(target("Pause").enabled);
  EXPECT_TRUE(target("Play").enabled);

  const std::size_t requests = server.requestCount();
  clickLabel("Rewind");
  framesFor(200ms);
  EXPECT_EQ(server.requestCount(), requests);
  EXPECT_FALSE(engine->isLoading());

  clickLabel("Play");
  // The first GET came from the failed load. A second one shows that Play went back to the
  // service, having nothing to resume.
  ASSERT_TRUE(frameUntil([this] { return packageGets() == 2; }));
}

namespace {

// Text read back from the window comes without spaces, so the expected sentence has to lose its
// own before the two are compared. Only the space character is removed.
std::string withoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

}  // namespace

TEST_F(ControlBarTest, aGameThatCannotLoadIsExplainedInTheWindowAndOffersNothingThatNeedsIt) {
  const std::string package = compiledPackage(kPlayerTestGame);
  struct Case {
    const char* name;
    StubReply download;
    const char* reason;
  };
  // One failure where no package arrives and one where it arrives unusable. Each must give its own
  // reason after the shared headline.
  const Case cases[] = {
      {"an unknown id", StubReply::text(404, ""), "The service has no game of this id (HTTP 404)."},
      {"a package cut in half", StubReply::text(200, package.substr(0, package.size() / 2)),
       "The game's package is damaged or incomplete (Failed to extract game package)."},
  };
  answer("compileResource", StubReply::text(404, ""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve(kPlayerPackagePath, c.download);
    loadPid("03abcxyz42");
    ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
    frame();
    frame();
    ImGuiWindow* failure = ImGui::FindWindowByName("LoadFailure");
    ASSERT_TRUE(failure && failure->Active) << "no reason in the window";
    EXPECT_EQ(drawnText(failure), withoutSpaces(std::string(ZrvPlayer::kLoadFailureHeadline) + c.reason));
    const ImRect drawn = drawnTextBounds(failure);
    Ogre::RenderWindow& window = *engine->getWindow();
    EXPECT_GE(drawn.Min.x, 0.0f);
    EXPECT_LE(drawn.Max.x, static_cast<float>(window.getWidth()));
    // Compares the text's lower edge with the bar's upper edge, using the bar's scaled height, so
    // the check holds at other pixel ratios too.
    EXPECT_LE(drawn.Max.y, static_cast<float>(window.getHeight()) - engine->scaledSize(ZrvPlayer::kControlBarHeight))
        << "above the bar";
    // Nothing of the game's own: no heart, no counts, no sign-in for them.
    ASSERT_TRUE(barDrawn());
    EXPECT_FALSE(barTarget("##like_btn").found);
    EXPECT_FALSE(target("Sign In").found);
    EXPECT_EQ(barText().find("Guest"), std::string::npos) << barText();
    EXPECT_FALSE(target("Pause").enabled);
    EXPECT_FALSE(target("Rewind").enabled);
    EXPECT_TRUE(target("Play").enabled) << "a new try";
  }
  // The next load that succeeds takes the reason away and brings the group.
  servePackage(package);
  clickLabel("Play");
  // The count is 1 and not 3, because the two failed loads above never reach onGameLoaded.
  ASSERT_TRUE(frameUntil([this] { return engine->loaded == 1 && !engine->isLoading(); }));
  ASSERT_TRUE(frameUntil([this] { return barTarget("##like_btn").found; })) << "the heart";
  const ImGuiWindow* failure = ImGui::FindWindowByName("LoadFailure");
  EXPECT_FALSE(failure && failure->Active);
  EXPECT_EQ(engine->getLoadFailure(), "");
}

TEST_F(ControlBarTest, muteTurnsTheSoundOffAndTheFourthButtonIntoUnmute) {
  ASSERT_NE(engine->getSoundManager(), nullptr);
  frame();
  frame();
  ASSERT_TRUE(target("Mute").visible);
  EXPECT_TRUE(drawsTexture(ZrvPlayer::SoundImage));
  clickLabel("Mute");
  // State, label and image are awaited together, since they need not change in the same frame. The
  // single checks that follow then name the part that is wrong if the wait runs out.
  EXPECT_TRUE(frameUntil([this] {
    return engine->getSoundManager()->isMuted() && target("Unmute").visible && drawsTexture(ZrvPlayer::NoSoundImage);
  })) << "Mute";
  EXPECT_TRUE(engine->getSoundManager()->isMuted());
  EXPECT_TRUE(target("Unmute").visible);
  EXPECT_FALSE(target("Mute").visible);
  EXPECT_TRUE(drawsTexture(ZrvPlayer::NoSoundImage));
  EXPECT_FALSE(drawsTexture(ZrvPlayer::SoundImage));
  clickLabel("Unmute");
  EXPECT_TRUE(frameUntil([this] {
    return !engine->getSoundManager()->isMuted() && target("Mute").visible && drawsTexture(ZrvPlayer::SoundImage);
  })) << "Unmute";
  EXPECT_FALSE(engine->getSoundManager()->isMuted());
  EXPECT_TRUE(target("Mute").visible);
  EXPECT_TRUE(drawsTexture(ZrvPlayer::SoundImage));
}

// No audio device opened, so no sound manager: the button still answers
// and shows what was asked, and the log says sound is off.
TEST_F(ControlBarTest, withoutAnAudioDeviceMuteStillShowsItsStateAndTheLogSaysSoundIsOff) {
  // A factory that returns no device leaves the player without a sound manager, so from here on
  // the muted state is asked of the player itself.
  engine->setupSound([] { return std::unique_ptr<AudioDevice>(); });
  ASSERT_EQ(engine->getSoundManager(), nullptr);
  frame();
  frame();
  ASSERT_TRUE(target("Mute").visible);
  clickLabel("Mute");
  EXPECT_TRUE(frameUntil([this] {
    return engine->isSoundMuted() && target("Unmute").visible && drawsTexture(ZrvPlayer::NoSoundImage);
  })) << "Mute";
  EXPECT_TRUE(engine->isSoundMuted());
  EXPECT_TRUE(target("Unmute").visible);
  EXPECT_TRUE(drawsTexture(ZrvPlayer::NoSoundImage));
  EXPECT_FALSE(drawsTexture(ZrvPlayer::SoundImage));
  // Exactly one line for one click: the message belongs to the change and is not repeated with
  // each frame drawn.
  EXPECT_EQ(logged("ZrvPlayer: Muted; no audio device is open, so sound is off"), 1u);
  clickLabel("Unmute");
  EXPECT_TRUE(frameUntil([this] {
    return !engine->isSoundMuted() && target("Mute").visible && drawsTexture(ZrvPlayer::SoundImage);
  })) << "Unmute";
  EXPECT_FALSE(engine->isSoundMuted());
  EXPECT_TRUE(target("Mute").visible);
  EXPECT_TRUE(drawsTexture(ZrvPlayer::SoundImage));
  EXPECT_EQ(logged("ZrvPlayer: Unmuted; no audio device is open, so sound is off"), 1u);
}

TEST_F(ControlBarTest, theBarScalesWithThePixelRatioButNeverBelowOne) {
  ASSERT_NO_FATAL_FAILURE(playGame());
  struct Case {
    float ratio;
    int barRows;
    int iconColumns;
  };
  // Sizes are the base size times the ratio, with the ratio raised to at least 1: 0.5 still gives
  // a bar of 40 rows and an icon of 20 columns, while 2.0 gives 80 and 40.
  for (const Case& c : {Case{0.5f, 40, 20}, Case{1.0f, 40, 20}, Case{2.0f, 80, 40}}) {
    SCOPED_TRACE("pixel ratio " + std::to_string(c.ratio));
    Ogre::OverlayManager::getSingleton().setPixelRatio(c.ratio);
    // The new ratio shows only in frames drawn after it is set, so the snapshot waits for them.
    frame();
    frame();
    const Ogre::Image image = snapshot();
    const std::size_t height = image.getHeight();
    // Samples columns across the whole width, so a bar that covers only part of the window fails
    // too.
    for (std::size_t x = 0; x < image.getWidth(); x += 97) {
      // The two rows on either side of the bar's edge. In a window 600 rows high with a bar of 40,
      // row 559 must show the game and row 560 the bar, which fixes the height to the exact row.
      const Ogre::ColourValue above = image.getColourAt(x, height - c.barRows - 1, 0);
      const Ogre::ColourValue top = image.getColourAt(x, height - c.barRows, 0);
      ASSERT_TRUE(near(above, kBackground)) << "the game shows above the bar at " << x << ": " << describe(above);
      ASSERT_FALSE(near(top, kBackground)) << "the bar's top row at " << x << ": " << describe(top);
    }
    EXPECT_EQ(litSpan(target("Play")), c.iconColumns);
  }
}

TEST_F(ControlBarTest, signedOutThereIsNoFavouriteAndALikeSignsInThenRefreshesAndLikes) {
  answerStats(R"({"success":true,"watch_count":12,"rate":5})");
  ASSERT_NO_FATAL_FAILURE(playGame());
  EXPECT_NE(barText().find("Guest"), std::string::npos) << barText();
  EXPECT_NE(barText().find("12"), std::string::npos) << barText();
  EXPECT_FALSE(barTarget("##favorite_btn").visible);
  // Kept from the signed-out bar, to be compared with the button's place after the sign-in.
  const auto signedOutLike = barTarget("##like_btn");
  ASSERT_TRUE(signedOutLike.visible);

  // Signed in under an empty name the label still reads "Guest": only the
  // favourite button and the Sign Out text change the group's width.
  signIn("t0", "");
  EXPECT_NE(barText().find("Guest"), std::string::npos);
  ASSERT_TRUE(barTarget("##favorite_btn").visible);
  const ImGuiStyle& style = ImGui::GetStyle();
  // The width the favourite button adds: padding on both sides, a 20 pixel icon and the gap to its
  // neighbour. With a padding of 4 and a spacing of 8 that is 8 + 20 + 8 = 36, and the like button
  // must move left by just that much.
  const float favourite = 2 * style.FramePadding.x + 20 + style.ItemSpacing.x;
  EXPECT_NEAR(signedOutLike.bounds[0] - barTarget("##like_btn").bounds[0], favourite, 0.01f);
  clickLabel("Sign Out");
  ASSERT_TRUE(statsSettled());
  EXPECT_TRUE(frameUntil([this] { return !barTarget("##favorite_btn").visible; })) << "Sign Out";

  StubReply signedIn = StubReply::text(200, R"({"success":true,"token":"a+b/c","expiry":4102444800})");
  // The token holds "+" and "/", which mean something else in a form body. The requests below must
  // carry it as a%2Bb%2Fc.
  serve(kLogin, signedIn);
  const std::size_t before = server.requestCount();
  clickBar("##like_btn");
  ASSERT_TRUE(frameUntil([this] { return engine->getLoginDialog()->isShown() && target("Login").found; }));
  // The click opened the dialog and sent no like. The like has to wait for a token.
  EXPECT_TRUE(bodiesOf("setLike").empty());
  // The dialog's two fields, user name then password, from the UI tree.
  std::vector<ZrvUiComponent> fields;
  // The tree is built from what was last drawn, so the dialog gets another frame before it is
  // read.
  frame();
  const auto tree = tracker.buildTree("Login to Zorvane3D", 0, true, -1, false, false);
  ASSERT_FALSE(tree.empty());
  for (const ZrvUiComponent& child : tree.front().children) {
    if (child.type == "input") fields.push_back(child);
  }
  ASSERT_EQ(fields.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& bounds = fields[i].screenBounds;
    click(ImVec2((bounds[0] + bounds[2]) / 2, (bounds[1] + bounds[3]) / 2));
    const ImGuiID clicked = fields[i].id;
    // Typed text goes to ImGui's active item. Queuing it before the clicked field is active would
    // lose it or put it into the other field.
    ASSERT_TRUE(frameUntil([clicked] { return ImGui::GetActiveID() == clicked; })) << "field " << i;
    std::string error;
    ASSERT_TRUE(engine->queueSyntheticText(i == 0 ? "ada" : "secret", false, error)) << error;
    ASSERT_TRUE(frameUntil([this] { return !engine->isSyntheticInputActive(); }));
  }
  frame();
  clickLabel("Login");
  ASSERT_TRUE(frameUntil([this, before] { return !bodiesOf("setLike", before).empty(); }));
  const std::vector<StubRequest> requests = server.requests();
  std::vector<std::string> order;
  for (std::size_t i = before; i < requests.size(); ++i) {
    if (requests[i].path == kLogin) order.push_back("login");
    if (requests[i].path == kPlayerResources) order.push_back(requests[i].body);
  }
  // After the sign-in: the statistics (asked for by the like's
  // continuation and by the sign-in's announcement, folded) and one like.
  // They leave close together on connections of their own, so the order
  // in which they reach the stand-in is not fixed.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "login");
  const std::vector<std::string> after(order.begin() + 1, order.end());
  EXPECT_THAT(after, ::testing::Contains(std::string(kStatsBody) + "&token=a%2Bb%2Fc"));
  // Statistics may have been asked for more than once, but nothing else may appear: in particular
  // no request without the token. The count below then holds the like to exactly one.
  EXPECT_THAT(after, ::testing::Each(::testing::AnyOf(std::string(kStatsBody) + "&token=a%2Bb%2Fc",
                                                      "action=setLike&resource_id=xyz42&like=1&token=a%2Bb%2Fc")));
  EXPECT_EQ(std::count(after.begin(), after.end(), "action=setLike&resource_id=xyz42&like=1&token=a%2Bb%2Fc"), 1);
}

TEST_F(ControlBarTest, aLikeOrFavouriteShowsAtOnceAndIsTakenBackWhenTheServiceRefuses) {
  answerStats(R"({"success":true,"watch_count":3,"rate":5,"my_rate":0,"is_favorite":0})");
  ASSERT_NO_FATAL_FAILURE(playGame());
  ASSERT_NO_FATAL_FAILURE(signIn("a+b/c", "ada"));
  EXPECT_NE(barText().find("ada"), std::string::npos) << barText();
  EXPECT_EQ(bodiesOf("gameStats").back(), std::string(kStatsBody) + "&token=a%2Bb%2Fc");

  StubReply refused = StubReply::text(500, "");
  // The half second keeps the refusal away long enough to see the like shown before the service
  // has answered.
  refused.delay = 500ms;
  answer("setLike", refused);
  clickBar("##like_btn");
  EXPECT_TRUE(frameUntil([this] { return engine->isLiked(); })) << "the like";
  // The rate of 5 from the service plus the user's own like, counted by the player without asking
  // again.
  EXPECT_EQ(engine->getRate(), 6);
  EXPECT_TRUE(engine->isLiked());
  EXPECT_NE(barText().find("6"), std::string::npos) << barText();
  ASSERT_TRUE(frameUntil([this] { return !bodiesOf("setLike").empty(); }));
  EXPECT_EQ(bodiesOf("setLike").back(), "action=setLike&resource_id=xyz42&like=1&token=a%2Bb%2Fc");
  // The refusal clears the like, and the rate goes back from 6 to 5.
  ASSERT_TRUE(frameUntil([this] { return !engine->isLiked(); }));
  EXPECT_EQ(engine->getRate(), 5);

  // An unlike at 0 shows 0, and its refusal gives nothing back.
  answerStats(R"({"success":true,"rate":0,"my_rate":1})");
  // Asks for the prepared state directly: liked, yet with a rate of 0, so the unlike has nothing
  // to subtract from.
  engine->fetchGameStats();
  ASSERT_TRUE(statsSettled());
  ASSERT_TRUE(engine->isLiked());
  answer("setLike", refused);
  clickBar("##like_btn");
  EXPECT_TRUE(frameUntil([this] { return !engine->isLiked(); })) << "the unlike";
  EXPECT_EQ(engine->getRate(), 0);
  EXPECT_FALSE(engine->isLiked());
  ASSERT_TRUE(frameUntil([this] { return engine->isLiked(); }));
  // Since the unlike took nothing off the 0, taking it back must add nothing; a plain plus one
  // would show 1 here.
  EXPECT_EQ(engine->getRate(), 0);

  StubReply forbidden = StubReply::text(403, "");
  forbidden.delay = 500ms;
  answer("setFavorite", forbidden);
  clickBar("##favorite_btn");
  EXPECT_TRUE(frameUntil([this] { return engine->isFavorite(); })) << "the favourite";
  ASSERT_TRUE(frameUntil([this] { return !engine->isFavorite(); }));
  EXPECT_EQ(bodiesOf("setFavorite").back(), "action=setFavorite&resource_id=xyz42&favorite=1&token=a%2Bb%2Fc");
}

TEST_F(ControlBarTest, statisticsAskedForDuringARequestFoldIntoOneMore) {
  ASSERT_NO_FATAL_FAILURE(playGame());
  // Slow enough that the calls below all fall into the time of the first request.
  answerStats(R"({"success":true})", 400ms);
  const std::size_t before = bodiesOf("gameStats").size();
  // The first call sends a request. The other three find it still running and together leave one
  // follow-up, so four calls make two requests.
  engine->fetchGameStats();
  engine->fetchGameStats();
  engine->fetchGameStats();
  engine->fetchGameStats();
  // Until the first reply has come and the folded request has gone out.
  ASSERT_TRUE(frameUntil([&] { return bodiesOf("gameStats").size() >= before + 2; }));
  ASSERT_TRUE(statsSettled());
  // Checked again after settling, when a third request would have been counted as well.
  EXPECT_EQ(bodiesOf("gameStats").size(), before + 2);
}

TEST_F(ControlBarTest, theStatisticsReplyIsReadUntilAValueOfTheWrongType) {
  ASSERT_NO_FATAL_FAILURE(playGame());
  struct State {
    // What the player should report after the reply.
    std::int32_t watchCount;
    std::int32_t rate;
    bool liked;
    bool favorite;
  };
  // Every value differs from what an absent field gives (0, false), so a field that was reset can
  // be told from one that was left alone.
  constexpr const char* kBase =
      R"({"success":true,"watch_count":7,"rate":3,"my_rate":1,"is_favorite":1,"resource_name":"Base"})";
  const State base{7, 3, true, true};
  struct Case {
    std::string name;
    std::string body;
    State state;
    // Fragment the session's address holds after the reply; empty: unchanged.
    std::string details;
  };
  // A reply without a true "success", or one that is no JSON object, changes nothing. In an
  // accepted reply an absent field counts as 0 or false, and numbers beyond 32 bits stop at the
  // limits: 1099511627776 becomes 2147483647. A value of the wrong type ends the reading, but what
  // was read before it stays: with "listed" as text the watch count is 8, while the session's
  // details keep the old name.
  const std::vector<Case> cases{
      {"success false", R"({"success":false,"watch_count":1,"resource_name":"No"})", base, ""},
      {"no success", R"({"watch_count":1})", base, ""},
      {"not JSON", "<html>", base, ""},
      {"not an object", "[1,2]", base, ""},
      {"no my_rate", R"({"success":true,"watch_count":1,"rate":2,"is_favorite":1})", {1, 2, false, true},
       "pid=03abcxyz42&listed=0"},
      {"a string watch_count", R"({"success":true,"watch_count":"9","rate":2,"resource_name":"No"})", base, ""},
      {"a fraction", R"({"success":true,"watch_count":5.5,"resource_name":"No"})", base, ""},
      {"past 32 bits", R"({"success":true,"watch_count":1099511627776,"rate":-1099511627776})",
       {2147483647, -2147483647 - 1, false, false}, "pid=03abcxyz42&listed=0"},
      {"booleans count as 1", R"({"success":true,"watch_count":true,"my_rate":true,"is_favorite":false})",
       {1, 0, true, false}, "pid=03abcxyz42&listed=0"},
      {"every detail, listed 1",
       R"({"success":true,"watch_count":4,"rate":1,"my_rate":0,"is_favorite":0,"thumbnail":"t.png","category":"Race",)"
       R"("owner":"abc","listed":1,"resource_name":"Moon Race"})",
       {4, 1, false, false}, "&pid=03abcxyz42&listed=1&game=Moon%20Race&owner=abc&cat=Race&thumb=t.png"},
      {"listed true", R"({"success":true,"listed":true,"resource_name":"Sun"})", {0, 0, false, false},
       "&pid=03abcxyz42&listed=1&game=Sun"},
      {"listed as text", R"({"success":true,"watch_count":8,"listed":"1","resource_name":"No"})", {8, 0, false, false},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the base reply, so its result does not depend on the case before
    // it.
    answerStats(kBase);
    engine->fetchGameStats();
    ASSERT_TRUE(statsSettled());
    const std::string details = sessionDetails();
    // Makes sure the base reply reached the session's address; otherwise "unchanged" below would
    // compare two addresses that never held it.
    ASSERT_NE(details.find("game=Base"), std::string::npos) << details;
    answerStats(c.body);
    engine->fetchGameStats();
    ASSERT_TRUE(statsSettled());
    EXPECT_EQ(engine->getWatchCount(), c.state.watchCount);
    EXPECT_EQ(engine->getRate(), c.state.rate);
    EXPECT_EQ(engine->isLiked(), c.state.liked);
    EXPECT_EQ(engine->isFavorite(), c.state.favorite);
    if (c.details.empty()) {
      EXPECT_EQ(sessionDetails(), details);
    } else {
      EXPECT_NE(sessionDetails().find(c.details), std::string::npos) << sessionDetails();
    }
  }
  // The largest count possible has to be drawn with all its digits.
  answerStats(R"({"success":true,"watch_count":2147483647})");
  engine->fetchGameStats();
  ASSERT_TRUE(statsSettled());
  frame();
  EXPECT_NE(barText().find("2147483647"), std::string::npos) << barText();
}

TEST_F(ControlBarTest, signingOutLogsOutThenAsksForTheStatisticsWithoutAToken) {
  ASSERT_NO_FATAL_FAILURE(playGame());
  ASSERT_NO_FATAL_FAILURE(signIn("a+b/c", "ada"));
  const std::size_t before = server.requestCount();
  clickLabel("Sign Out");
  ASSERT_TRUE(frameUntil([this, before] { return !bodiesOf("gameStats", before).empty(); }));
  ASSERT_TRUE(statsSettled());
  // The logout and the statistics leave in the same frame on connections
  // of their own; every statistics request after the click has no token.
  std::size_t logouts = 0;
  const std::vector<StubRequest> requests = server.requests();
  for (std::size_t i = before; i < requests.size(); ++i) {
    // Adds 1 for a request that is a GET and names the logout task, and 0 for any other.
    logouts += requests[i].method == "GET" && requests[i].target.find("task=user.logout") != std::string::npos;
  }
  EXPECT_EQ(logouts, 1u);
  // Equality with the bare body, not a search in it, so a token left at the end of any of these
  // requests fails.
  for (const std::string& body : bodiesOf("gameStats", before)) EXPECT_EQ(body, kStatsBody);
  frame();
  EXPECT_TRUE(target("Sign In").visible);
}

TEST_F(ControlBarTest, aMissingImageMeansNoBarAndOneLogLine) {
  const std::filesystem::path shipped = std::filesystem::path(ZRV_TEST_MEDIA_DIR) / "player";
  TempDir media;
  for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
    // The shipped set without one image: a single gap is enough to keep the whole bar away.
    if (entry.path().filename() != "star.png") {
      std::filesystem::copy_file(entry.path(), media / entry.path().filename());
    }
  }
  engine->setControlBarFolder(media.path().string());
  // Many frames, so that a failed load which was tried and logged again in each frame would show
  // in the counts below.
  for (int i = 0; i < 100; ++i) {
    frame();
    ASSERT_FALSE(barDrawn()) << "frame " << i;
  }
  EXPECT_EQ(logged("ZrvPlayer: Failed to load control bar textures: "), 1u);
  // The shorter fragment also catches the message in another form. Both counts being 1 means that
  // the one line has a detail after the colon.
  EXPECT_EQ(logged("ZrvPlayer: Failed to load control bar textures"), 1u);

  // Once the images are there the bar comes.
  std::filesystem::copy_file(shipped / "star.png", media / "star.png");
  // The path is the same as before, but setting it makes the player try the images again. Adding
  // the file is not what the test relies on alone.
  engine->setControlBarFolder(media.path().string());
  frame();
  EXPECT_TRUE(barDrawn());
}

TEST_F(ControlBarTest, aGamePictureNamedLikeAnIconKeepsItsOwnTexture) {
  // Plain red under the file name of the Play icon, so a mix-up of the two textures in either
  // direction shows in the pixels.
  Ogre::Image red(Ogre::PF_BYTE_RGBA, 8, 8);
  for (unsigned y = 0; y < 8; ++y) {
    for (unsigned x = 0; x < 8; ++x) red.setColourAt(Ogre::ColourValue(1.0f, 0.0f, 0.0f), x, y, 0);
  }
  serve("/editor/textures/play.png", StubReply::text(200, red.encode("png")->getAsString()));
  servePackage(compiledPackage(R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Picture game">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Material name="picture" picture="play.png"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <Cube name="box" x="0" y="100" z="0" width="100" height="100" depth="100" texture="picture"/>
  </Level>
</Quillmoor3D>)"));
  loadPid("03abcxyz42");
  ASSERT_TRUE(frameUntil([this] { return loadFinished(); }));
  ASSERT_EQ(engine->loaded, 1);
  frame();
  frame();

  ZrvBase3D* box = engine->getModelByName("box");
  ASSERT_TRUE(box && box->getNode());
  const Ogre::Camera& camera = *engine->getCamera();
  // Takes the cube's centre through view and projection. Ogre divides by w when a 4x4 matrix
  // multiplies a Vector3, so the result is already in the range -1 to 1.
  const Ogre::Vector3 clip =
      camera.getProjectionMatrix() * (camera.getViewMatrix() * box->getNode()->_getDerivedPosition());
  const Ogre::Image image = snapshot();
  // Maps -1..1 to pixel columns: a centre at 0 in an image 801 wide is column 400.
  const auto x = static_cast<std::size_t>(std::lround((clip.x * 0.5f + 0.5f) * (image.getWidth() - 1)));
  // The sign is turned because clip space points up while image rows count down.
  const auto y = static_cast<std::size_t>(std::lround((0.5f - clip.y * 0.5f) * (image.getHeight() - 1)));
  const Ogre::ColourValue cube = image.getColourAt(x, y, 0);
  // Lighting changes how bright the cube is, so the test asks for red to outweigh the other
  // channels and not for an exact colour.
  EXPECT_TRUE(cube.r > 2 * cube.g && cube.r > 2 * cube.b) << "the cube reads " << describe(cube);

  // The Play icon is the shipped white glyph, not the game's red picture.
  const auto play = target("Play");
  ASSERT_TRUE(play.visible);
  // A red icon would have no lit pixel, as lit() needs all three channels, and the span would be
  // 0.
  EXPECT_EQ(litSpan(play), 20);
}

// A session saved by an earlier run, which the service refuses as the
// player starts: no sign-in is announced, so only the check's own outcome
// asks for the statistics.
class RestoredSignInTest : public ControlBarTest {
 protected:
  void SetUp() override {
    // Stored before the base SetUp, so the session is already there when the player starts. Both
    // times lie in the future, so the session does not count as run out by the clock.
    AuthenticationManager::getInstance().saveToken("saved+token", nowSeconds() + 3600, nowSeconds() + 3000);
    ControlBarTest::SetUp();
  }
};

TEST_F(RestoredSignInTest, theStatisticsFollowTheSavedSessionsCheckAlsoWhenItIsRefused) {
  serve("/api/validate_token_api.php", StubReply::text(401, R"({"success":false})"));
  // The game's id without a load, so the load asks for nothing.
  engine->parsePid("03abcxyz42");
  // No load and no sign-in happens here, so a statistics request can only come from the end of the
  // saved session's check.
  ASSERT_TRUE(frameUntil([this] { return !bodiesOf("gameStats").empty(); }));
  EXPECT_EQ(requestsFor("validate_token_api.php"), 1u);
  // The first request is the one that matters: a token sent once and dropped later would still
  // fail here.
  EXPECT_EQ(bodiesOf("gameStats").front(), kStatsBody) << "the refused session's token is not sent";
  EXPECT_EQ(packageGets(), 0u);
}

}  // namespace ControlBarTests
