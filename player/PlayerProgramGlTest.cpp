// The player program as a user meets it: started by a link under the test's
// X server, with a home of its own and the service at a loopback stand-in;
// second launches, the link handler, and a clean end.
#include "engine/assets/LocalModelImport.h"
#include "runtime/GamePackageTestKit.h"
#include "testing/FileText.h"
#include "testing/FramesUntil.h"
#include "testing/OneConnectionDisplay.h"
#include "testing/RunProgram.h"
#include "testing/ScoreGame.h"
#include "testing/ScopedEnv.h"
#include "testing/SpawnedProgram.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "testing/TexturedModels.h"
#include "testing/TitleScreenGame.h"
#include "testing/WalkingFigureGame.h"
#include "testing/XTestInput.h"
#include "testing/XWindowProbe.h"
#include "testing/XvfbScreen.h"
#include "utils/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <unistd.h>

using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;
using WindowId = XWindowProbe::WindowId;

namespace {

constexpr const char* kTitle = "ZrvPlayer";
// A player's window and first picture, and its end after a close request,
// on a loaded machine (limits for a plain build; the waits scale them).
constexpr std::chrono::milliseconds kStartLimit = 90s;
constexpr std::chrono::milliseconds kCloseLimit = 20s;
constexpr const char* kPackagePath = "/editor/data/abc/xyz42/bin64.dat";

// A red cube before the start camera (at z -500, looking along +z), on a
// blue-grey background. A point light adds uncoloured light on top of a
// surface's colour, so the sun's ambient gives the cube its red and the
// lamp, between the camera and the cube, stays dim.
constexpr const char* kGame = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Player acceptance">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Material name="red" color="0xff0000"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <PointLight name="lamp" x="0" y="100" z="-300" radius="2000" fallOff="4000" diffuse="0.25" effectAllMaterials="1"/>
    <Cube name="box" x="0" y="100" z="0" width="150" height="150" depth="150" texture="red"/>
  </Level>
</Quillmoor3D>)";

std::string rgbText(const std::optional<std::array<int, 3>>& colour) {
  if (!colour) return "none";
  return std::to_string((*colour)[0]) + "," + std::to_string((*colour)[1]) + "," + std::to_string((*colour)[2]);
}

bool isBackground(const std::array<int, 3>& colour) {
  return std::abs(colour[0] - 0x33) <= 2 && std::abs(colour[1] - 0x66) <= 2 && std::abs(colour[2] - 0x99) <= 2;
}

bool isRed(const std::array<int, 3>& colour) { return colour[0] > 2 * colour[1] && colour[0] > 2 * colour[2]; }

// One of the control bar's buttons as drawn along the bar's middle row.
struct BarButton {
  int centre = 0;
  // An enabled button's image is drawn white, a disabled one's dimmed.
  bool enabled = false;
};

std::string describe(const std::vector<BarButton>& buttons) {
  std::string text = std::to_string(buttons.size()) + " buttons:";
  for (const BarButton& button : buttons) {
    text += " " + std::to_string(button.centre) + (button.enabled ? " enabled" : " disabled");
  }
  return text;
}

bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& done) { return waitUntil(done, limit); }

class PlayerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.open()) << "no X display";
    becomeChildSubreaper();
  }
  std::vector<std::string> environment() const { return privateEnvironment(home.path(), service.baseUrl()); }
  std::unique_ptr<SpawnedProgram> start(const std::vector<std::string>& args, const std::string& name,
                                        const std::string& program = ZRV_PLAYER,
                                        const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<std::string> variables = environment();
    variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
    return std::make_unique<SpawnedProgram>(program, args, variables, home / (name + ".err"), home / (name + ".out"));
  }
  // The published package of `game`, compiled once per game and process.
  void servePackage(const std::string& path = kPackagePath, const std::string& game = kGame) {
    static std::map<std::string, std::string> packages;
    auto [entry, fresh] = packages.try_emplace(game);
    if (fresh) {
      try {
        entry->second = compiledGamePackage(game, ZRV_TEST_MEDIA_DIR, home / "package");
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
    }
    service.replaceReplies("GET", path, StubReply::text(200, entry->second));
  }
  // What the programs of this test logged (the engine's log goes to
  // standard output), one after another.
  std::string logs() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
      if (entry.path().extension() == ".out") text += readFileText(entry.path());
    }
    return text;
  }
  bool waitForLog(const std::string& line, std::chrono::milliseconds limit = kStartLimit) {
    return waitFor(limit, [&] { return logs().find(line) != std::string::npos; });
  }
  std::size_t gets(const std::string& path) const {
    std::size_t count = 0;
    for (const StubRequest& request : service.requests()) count += request.method == "GET" && request.path == path;
    return count;
  }
  // A player started and playing the game of 03abcxyz42.
  std::pair<std::unique_ptr<SpawnedProgram>, WindowId> playing(const std::string& name,
                                                               const std::string& game = kGame) {
    servePackage(kPackagePath, game);
    auto run = start({"Zorvane3DPlayer://play?pid=03abcxyz42"}, name);
    const std::optional<WindowId> window = x.waitForWindow(run->pid, kTitle, kStartLimit);
    EXPECT_TRUE(window.has_value()) << run->errors();
    EXPECT_TRUE(waitForLog("ZrvPlayer: Game fully loaded!")) << run->errors();
    return {std::move(run), window.value_or(0)};
  }
  // Closes the player as the window manager would and checks a clean end.
  void closeCleanly(SpawnedProgram& run, WindowId window) {
    x.requestClose(window);
    const std::optional<int> code = run.waitExit(kCloseLimit);
    ASSERT_TRUE(code.has_value()) << "still running after the close request";
    EXPECT_EQ(*code, 0) << run.errors();
    EXPECT_EQ(run.errors().find("Fatal"), std::string::npos) << run.errors();
    EXPECT_EQ(run.errors().find("Error while rendering"), std::string::npos) << run.errors();
  }
  // A second launch that hands over: it ends with 0 within 2 s and never
  // shows a window.
  void handsOver(const std::vector<std::string>& args, const std::string& name,
                 const std::string& program = ZRV_PLAYER) {
    auto second = start(args, name, program);
    const std::optional<int> code = second->waitExit(2s);
    ASSERT_TRUE(code.has_value()) << name << " still runs after 2 s";
    EXPECT_EQ(*code, 0) << second->errors();
    EXPECT_TRUE(x.windowsOf(second->pid, kTitle).empty());
  }
  // The one player window of a process other than `other`, within `limit`.
  std::optional<XWindowProbe::Found> otherPlayerWindow(pid_t other, std::chrono::milliseconds limit) {
    std::optional<XWindowProbe::Found> found;
    waitFor(limit, [&] {
      for (const XWindowProbe::Found& entry : x.windowsTitled(kTitle)) {
        if (entry.pid > 0 && entry.pid != other) found = entry;
      }
      return found.has_value();
    });
    return found;
  }

  // The control bar's buttons from the left (Play, Pause, Rewind, Mute, ...):
  // along the middle row of the bar (40 pixels high at a pixel ratio of 1),
  // each run of pixels off the bar's own colour wider than a border is a
  // button.
  std::vector<BarButton> barButtons(WindowId window, int width, int height) {
    const int barMiddle = height - 20;
    const std::vector<std::array<int, 3>> pixels = x.row(window, 0, barMiddle, std::min(width, 400));
    std::map<std::array<int, 3>, int> counts;
    for (const auto& pixel : pixels) ++counts[pixel];
    if (counts.empty()) return {};
    const std::array<int, 3> ground =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    std::vector<BarButton> buttons;
    std::size_t start = 0;
    int brightest = 0;
    for (std::size_t i = 0; i <= pixels.size(); ++i) {
      if (i < pixels.size() && pixels[i] != ground) {
        if (i == start) brightest = 0;
        brightest = std::max(brightest, std::min({pixels[i][0], pixels[i][1], pixels[i][2]}));
        continue;
      }
      if (i - start >= 10) buttons.push_back({static_cast<int>(start + i) / 2, brightest >= 230});
      start = i + 1;
    }
    return buttons;
  }

  TempDir home;
  StubHttpServer service;
  XWindowProbe x;
};

}  // namespace

TEST_F(PlayerProgramTest, aLinkPlaysThePublishedGameInItsWindowAndClosingEndsIt) {
  auto [run, window] = playing("play");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(gets(kPackagePath), 1u);
  std::string corner;
  EXPECT_TRUE(waitFor(kStartLimit, [&] {
    const auto colour = x.pixel(window, 20, 20);
    corner = rgbText(colour);
    return colour && isBackground(*colour);
  })) << "(20, 20) reads " << corner;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  std::optional<std::array<int, 3>> centre;
  const bool red = waitFor(kStartLimit, [&] {
    centre = x.pixel(window, width / 2, height / 2);
    return centre && isRed(*centre);
  });
  closeCleanly(*run, window);
  EXPECT_TRUE(red) << "the centre reads " << rgbText(centre);
  // One download for the whole run, not only until the game showed.
  EXPECT_EQ(gets(kPackagePath), 1u);
}

TEST_F(PlayerProgramTest, withoutArgumentsAnEmptyPlayerOpensAndAsksNothing) {
  auto run = start({}, "empty");
  const std::optional<WindowId> window = x.waitForWindow(run->pid, kTitle, kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  EXPECT_TRUE(waitForLog("ZrvRuntime: No valid game PID set")) << run->errors();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(service.requestCount(), 0u);
  closeCleanly(*run, *window);
}

// The render system's own connection to the display refused after the
// player's first check of it passed: the player says why and ends with 1.
TEST_F(PlayerProgramTest, aDisplayThatRefusesTheRenderSystemEndsThePlayerWithOneAndTheReason) {
  OneConnectionDisplay display(std::getenv("DISPLAY"));
  ASSERT_TRUE(display.ready()) << "no display to stand in for " << std::getenv("DISPLAY");
  auto run = start({"pid=03abcxyz42"}, "refused", ZRV_PLAYER, {"DISPLAY=" + display.display()});
  const std::optional<int> code = run->waitExit(kStartLimit);
  ASSERT_TRUE(code.has_value()) << "still running without a display\n" << run->errors();
  EXPECT_EQ(*code, 1) << run->errors();
  EXPECT_NE(run->errors().find("Fatal exception in main: OGRE's plug-in RenderSystem_GL3Plus failed to start: "),
            std::string::npos)
      << run->errors();
  EXPECT_NE(run->errors().find("open X display " + display.display()), std::string::npos) << run->errors();
  EXPECT_GE(display.refused(), 1);
}

TEST_F(PlayerProgramTest, secondLaunchesForTheSameGameOrNoGameOnlyRaiseThePlayer) {
  auto [first, window] = playing("first");
  ASSERT_NE(window, 0u);
  handsOver({"Zorvane3DPlayer://play?pid=03abcxyz42"}, "same");
  handsOver({"clearCache=1"}, "nopid");
  handsOver({}, "noargs");
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(first->running());
  // The control bar's statistics may come at any time; the package only
  // with a load.
  EXPECT_EQ(gets(kPackagePath), 1u) << "the playing game was loaded again";
  for (const StubRequest& request : service.requests()) {
    EXPECT_NE(request.body.rfind("action=compileResource", 0), 0u) << "the playing game was compiled again";
  }
  EXPECT_FALSE(otherPlayerWindow(first->pid, 500ms).has_value());
  closeCleanly(*first, window);
}

TEST_F(PlayerProgramTest, aSecondLaunchForAnotherGameStartsAFreshPlayerWithOnlyItsValues) {
  auto [first, window] = playing("first");
  ASSERT_NE(window, 0u);
  servePackage("/editor/data/def/game7/bin64.dat");
  handsOver({"Zorvane3DPlayer://play?pid=03defgame7&clearCache="}, "other");
  const std::optional<int> firstCode = first->waitExit(15s);
  ASSERT_TRUE(firstCode.has_value()) << "the first player still runs";
  EXPECT_EQ(*firstCode, 0) << first->errors();
  const std::optional<XWindowProbe::Found> fresh = otherPlayerWindow(first->pid, kStartLimit);
  ASSERT_TRUE(fresh.has_value()) << "no new player window";
  auto relaunched = SpawnedProgram::adopt(fresh->pid, home / "first.err");
  const std::vector<std::string> args = processArguments(fresh->pid);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], "pid=03defgame7") << "an empty clearCache is not handed on";
  EXPECT_TRUE(waitFor(kStartLimit, [&] { return gets("/editor/data/def/game7/bin64.dat") == 1; }));
  closeCleanly(*relaunched, fresh->window);
}

TEST_F(PlayerProgramTest, aRelaunchThatCannotStartKeepsTheGameAndLaterLaunchesStillReachIt) {
  // A second name of the program beside it: removed, the running player's
  // own file is gone and its relaunch cannot start; made again, later
  // launches by that name look for the same player.
  const std::filesystem::path alias =
      std::filesystem::path(ZRV_PLAYER).parent_path() / ("ZrvExportedPlayer-relaunch-" + std::to_string(getpid()));
  struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } aliasGuard{alias};
  std::filesystem::remove(alias);
  std::filesystem::create_hard_link(ZRV_PLAYER, alias);
  servePackage();
  auto first = start({"pid=03abcxyz42"}, "first", alias.string());
  const std::optional<WindowId> window = x.waitForWindow(first->pid, kTitle, kStartLimit);
  std::filesystem::remove(alias);
  ASSERT_TRUE(window.has_value()) << first->errors();
  ASSERT_TRUE(waitForLog("ZrvPlayer: Game fully loaded!")) << first->errors();
  std::filesystem::create_hard_link(ZRV_PLAYER, alias);

  handsOver({"pid=03defgame7"}, "other", alias.string());
  EXPECT_TRUE(waitForLog("ZrvPlayer: Relaunch failed; this player goes on and keeps the instance", 10s))
      << first->errors();
  auto later = start({"pid=03ghigame8"}, "later", alias.string());
  const std::optional<int> code = later->waitExit(2s);
  std::filesystem::remove(alias);
  ASSERT_TRUE(code.has_value()) << "the later launch started a player of its own";
  EXPECT_EQ(*code, 0) << later->errors();
  EXPECT_TRUE(first->running());
  EXPECT_FALSE(otherPlayerWindow(first->pid, 500ms).has_value());
  closeCleanly(*first, *window);
}

TEST_F(PlayerProgramTest, theRegisteredLinkHandlerStartsThePlayerFromXdgOpen) {
  std::vector<std::unique_ptr<ScopedEnv>> scope;
  for (const std::string& entry : environment()) {
    const std::size_t equals = entry.find('=');
    scope.push_back(std::make_unique<ScopedEnv>(entry.substr(0, equals), entry.substr(equals + 1)));
  }
  // Debian 12's xdg-open reads a scheme holding a digit as a file name
  // unless a desktop's opener takes the link: GNOME's gio here.
  scope.push_back(std::make_unique<ScopedEnv>("XDG_CURRENT_DESKTOP", "GNOME"));
  const std::filesystem::path work = home / "tools";
  std::filesystem::create_directories(work);

  const ProgramRun registered =
      runProgram(std::string(ZRV_SOURCE_DIR) + "/scripts/register-player-handler", {ZRV_PLAYER}, work);
  ASSERT_EQ(registered.exitCode, 0) << registered.err;
  const std::filesystem::path entry = home / "data" / "applications" / "zorvane3d-player.desktop";
  const ProgramRun validated = runProgram("/usr/bin/desktop-file-validate", {entry.string()}, work);
  EXPECT_EQ(validated.exitCode, 0) << validated.out << validated.err;
  EXPECT_NE(readFileText(entry).find("Exec=\"" + std::filesystem::canonical(ZRV_PLAYER).string() + "\" %u"),
            std::string::npos)
      << readFileText(entry);
  const ProgramRun query =
      runProgram("/usr/bin/xdg-mime", {"query", "default", "x-scheme-handler/zorvane3dplayer"}, work);
  EXPECT_EQ(query.out, "zorvane3d-player.desktop\n") << query.err;

  servePackage();
  // The player started for the link writes to xdg-open's standard error.
  const std::filesystem::path errFile = home / "opened.err";
  auto opener = std::make_unique<SpawnedProgram>("/usr/bin/xdg-open",
                                                 std::vector<std::string>{"zorvane3dplayer://play?pid=03abcxyz42"},
                                                 environment(), errFile, home / "opened.out");
  const std::optional<int> opened = opener->waitExit(30s);
  ASSERT_TRUE(opened.has_value()) << "xdg-open still runs";
  EXPECT_EQ(*opened, 0) << opener->errors();
  const std::optional<XWindowProbe::Found> started = otherPlayerWindow(-1, kStartLimit);
  ASSERT_TRUE(started.has_value()) << "no player window" << opener->errors();
  auto player = SpawnedProgram::adopt(started->pid, errFile);
  EXPECT_TRUE(waitFor(kStartLimit, [&] { return gets(kPackagePath) == 1; }));
  closeCleanly(*player, started->window);
}

TEST_F(PlayerProgramTest, aGameWhoseScriptNeverYieldsIsStoppedAndTheSignalStillEndsThePlayer) {
  // A published game's Lua is anyone's: this one never gives the frame loop its turn.
  service.replaceReplies("GET", kPackagePath,
                         StubReply::text(200, gamePackageOf("n = 0 while true do n = n + 1 end")));
  auto run = start({"Zorvane3DPlayer://play?pid=03abcxyz42"}, "hang");
  const std::optional<WindowId> window = x.waitForWindow(run->pid, kTitle, kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  const auto stoppedLine = [&] { return logs() + run->errors(); };
  EXPECT_TRUE(waitFor(15s, [&] { return stoppedLine().find("script stopped: it ran longer than") != std::string::npos; }))
      << "no line says the script was stopped within 15 s\n"
      << stoppedLine();
  ASSERT_EQ(kill(run->pid, SIGTERM), 0);
  const std::optional<int> code = run->waitExit(kCloseLimit);
  ASSERT_TRUE(code.has_value()) << "still running after SIGTERM";
  EXPECT_EQ(*code, 0) << run->errors();
}

TEST_F(PlayerProgramTest, aSignalEndsThePlayerEvenInsideAScriptThatNeverYields) {
  // The watchdog's limit is far off: only the signal can stop this script.
  service.replaceReplies("GET", kPackagePath,
                         StubReply::text(200, gamePackageOf("n = 0 while true do n = n + 1 end")));
  auto run = start({"Zorvane3DPlayer://play?pid=03abcxyz42"}, "hangSignal", ZRV_PLAYER, {"ZRV_SCRIPT_TIME_LIMIT=600"});
  const std::optional<WindowId> window = x.waitForWindow(run->pid, kTitle, kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  ASSERT_TRUE(waitForLog("ZrvRuntime: Assets loaded, running bytecode...")) << run->errors();
  ASSERT_EQ(kill(run->pid, SIGTERM), 0);
  const std::optional<int> code = run->waitExit(kCloseLimit);
  ASSERT_TRUE(code.has_value()) << "still running after SIGTERM";
  EXPECT_EQ(*code, 0) << run->errors();
  EXPECT_NE((logs() + run->errors()).find("Stop signal received: closing"), std::string::npos) << run->errors();
}

// On a screen smaller than 1600 x 900 the player's window lies wholly on the
// screen, its edges and the game's 2D title with it.
bool isWhite(const std::array<int, 3>& colour) { return colour[0] > 220 && colour[1] > 220 && colour[2] > 220; }

// A button's face: a dark blue-grey gradient, far from the blue background.
bool isButtonFace(const std::array<int, 3>& colour) {
  return colour[0] < 80 && colour[1] < 115 && colour[2] < 125 && colour[2] > colour[0];
}

// The middle of the button face drawn between a third and two thirds down
// the window, where the games of these tests keep their buttons.
bool buttonFaceMiddle(XWindowProbe& x, WindowId window, int width, int height, int& bx, int& by) {
  int top = -1;
  int bottom = -1;
  int left = width;
  int right = -1;
  for (int y = height / 3; y < height * 2 / 3; y += 2) {
    const std::vector<std::array<int, 3>> row = x.row(window, 0, y, width);
    for (int at = 0; at < static_cast<int>(row.size()); ++at) {
      if (!isButtonFace(row[at])) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, at);
      right = std::max(right, at);
    }
  }
  bx = (left + right) / 2;
  by = (top + bottom) / 2;
  return top >= 0 && right - left > 20;
}

TEST_F(PlayerProgramTest, aPublishedTitleScreenIsWhereTheGameStartsAndItsButtonsMoveBetweenItsLevels) {
  auto [run, window] = playing("title", titleScreenGame());
  ASSERT_NE(window, 0u);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  // The title's letters along the rows of the window's top third.
  const auto titleDrawn = [&] {
    for (int y = height / 20; y < height / 3; y += 3) {
      const std::vector<std::array<int, 3>> row = x.row(window, 0, y, width);
      if (std::count_if(row.begin(), row.end(), isWhite) >= 5) return true;
    }
    return false;
  };
  // Go on the title screen, Back on the next level.
  const auto buttonAt = [&](int& bx, int& by) { return buttonFaceMiddle(x, window, width, height, bx, by); };
  ASSERT_TRUE(waitFor(kStartLimit, titleDrawn)) << "the title screen is not drawn";
  // Each text of the level reads as its twin, whatever names it holds: the
  // canvas fills the window, 720 units high.
  const auto textsRead = [&](const std::string& level) {
    for (const ShownText& shown : kShownTexts) {
      if (shown.level != level) continue;
      std::string why;
      const bool read = waitFor(kCloseLimit, [&] {
        std::vector<std::vector<std::array<int, 3>>> rows;
        for (int y = (shown.canvasY - 5) * height / 720; y < (shown.canvasY + 56) * height / 720; ++y) {
          rows.push_back(x.row(window, 0, y, width));
        }
        return readsAsItsTwin(rows, why);
      });
      EXPECT_TRUE(read) << shown.object << " does not read \"" << shown.text << "\": " << why;
    }
  };
  textsRead("Start");
  EXPECT_TRUE(waitForLog("Setting level: Start"));
  EXPECT_EQ(logs().find("Setting level: Second"), std::string::npos) << "the game left its title by itself";
  int bx = 0;
  int by = 0;
  ASSERT_TRUE(waitFor(kStartLimit, [&] { return buttonAt(bx, by); })) << "Go is not drawn";

  XTestInput input;
  ASSERT_TRUE(input.open()) << "no XTest on the display";
  input.target(window);
  input.clickAt(bx, by);
  ASSERT_TRUE(waitForLog("Setting level: Second")) << "Go did not enter Second";
  EXPECT_TRUE(waitFor(kStartLimit, [&] { return !titleDrawn(); })) << "the title stayed";
  textsRead("Second");
  ASSERT_TRUE(waitFor(kStartLimit, [&] { return buttonAt(bx, by); })) << "Back is not drawn";
  input.clickAt(bx, by);
  EXPECT_TRUE(waitFor(kStartLimit, [&] {
    const std::string text = logs();
    const std::size_t second = text.find("Setting level: Second");
    return second != std::string::npos && text.find("Setting level: Start", second) != std::string::npos;
  })) << "Back did not return to Start";
  EXPECT_TRUE(waitFor(kStartLimit, titleDrawn)) << "the title did not come back";
  EXPECT_EQ(logs().find("does not exist"), std::string::npos) << logs();
  closeCleanly(*run, window);
}

// How many pixels of text ink the left half of a row band holds where the
// right half holds none, and the other way round, each half's ink taken
// from its first inked column: 0 for two texts drawn alike.
int inkDifference(const std::vector<std::vector<std::array<int, 3>>>& rows) {
  const auto [left, right] = inkSpans(rows);
  if (left[0] < 0 || right[0] < 0) return -1;
  int differing = 0;
  for (const auto& row : rows) {
    const int width = std::max(left[1] - left[0], right[1] - right[0]) + 1;
    for (int at = 0; at < width; ++at) {
      const int l = left[0] + at;
      const int r = right[0] + at;
      const bool inLeft = l < static_cast<int>(row.size()) / 2 && isTextInk(row[l]);
      const bool inRight = r < static_cast<int>(row.size()) && isTextInk(row[r]);
      differing += inLeft != inRight;
    }
  }
  return differing;
}

// Five real clicks on a published game's Button count the level's score:
// its label, "Score: 0" at first, then reads as its twin "Score: 5".
TEST_F(PlayerProgramTest, fiveClicksOnAPublishedGamesButtonShowScoreFive) {
  auto [run, window] = playing("score", kScoreGame);
  ASSERT_NE(window, 0u);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  // The label's row, the canvas 720 units high.
  const auto scoreRows = [&] {
    std::vector<std::vector<std::array<int, 3>>> rows;
    for (int y = (kScoreRow - 5) * height / 720; y < (kScoreRow + 56) * height / 720; ++y) {
      rows.push_back(x.row(window, 0, y, width));
    }
    return rows;
  };
  int bx = 0;
  int by = 0;
  ASSERT_TRUE(waitFor(kStartLimit, [&] { return buttonFaceMiddle(x, window, width, height, bx, by); }))
      << "the button is not drawn";
  int atStart = -1;
  ASSERT_TRUE(waitFor(kStartLimit, [&] { return (atStart = inkDifference(scoreRows())) > 0; }))
      << "the label and its twin are not drawn";

  XTestInput input;
  ASSERT_TRUE(input.open()) << "no XTest on the display";
  input.target(window);
  for (int click = 1; click <= 5; ++click) {
    const auto before = scoreRows();
    input.clickAt(bx, by);
    ASSERT_TRUE(waitFor(kCloseLimit, [&] { return scoreRows() != before; })) << "click " << click << " changed no score";
  }
  int atEnd = -1;
  EXPECT_TRUE(waitFor(kCloseLimit, [&] {
    atEnd = inkDifference(scoreRows());
    return atEnd >= 0 && atEnd * 4 < atStart;
  })) << "the label does not read \"Score: 5\": " << atEnd << " pixels differ from its twin, " << atStart
      << " at \"Score: 0\"";
  closeCleanly(*run, window);
}

// A platformer counts its plays under the key "falls", named like the
// variable that holds them: the count outlives closing the player, and what
// comes after the blocks is built in both runs (green at the centre, red
// from the second run on).
TEST_F(PlayerProgramTest, aValueSavedUnderAKeyNamedLikeItsVariableIsThereWhenThePlayerOpensAgain) {
  const std::string game = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="falls">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Var var="falls" value="0"/>
    <Load file="save" fileKey="falls" target="falls"/>
    <Increment var="falls"/>
    <Save file="save" fileKey="falls" value="falls"/>
    <Rectangle name="after" x="440" y="160" rectWidth="400" rectHeight="400" color="0x00FF00"/>
    <Rectangle name="again" x="540" y="260" rectWidth="200" rectHeight="200" color="0xFF0000" visible="0"/>
    <If var="falls" ge="2"><Set var="again.visible" value="1"/></If>
  </Level>
</Quillmoor3D>)";
  const auto centreOf = [&](const std::string& name, const std::function<bool(const std::array<int, 3>&)>& seen) {
    auto [run, window] = playing(name, game);
    ASSERT_NE(window, 0u);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.size(window, width, height));
    std::optional<std::array<int, 3>> centre;
    EXPECT_TRUE(waitFor(kStartLimit, [&] {
      centre = x.pixel(window, width / 2, height / 2);
      return centre && seen(*centre);
    })) << name << ": the centre reads " << rgbText(centre);
    closeCleanly(*run, window);
  };
  const auto isGreen = [](const std::array<int, 3>& c) { return c[1] > 2 * c[0] && c[1] > 2 * c[2]; };
  ASSERT_NO_FATAL_FAILURE(centreOf("first", isGreen));
  ASSERT_NO_FATAL_FAILURE(centreOf("second", isRed));
  EXPECT_EQ(logs().find("bad argument"), std::string::npos) << logs();
}

TEST(PlayerOnSmallScreenTest, theWindowFitsA1280x720Screen) {
  TempDir home;
  StubHttpServer service;
  XvfbScreen screen(1280, 720, home.path());
  ASSERT_TRUE(screen.ready()) << "no Xvfb of 1280x720";
  ScopedEnv display("DISPLAY", screen.display());
  XWindowProbe x;
  ASSERT_TRUE(x.open()) << screen.display();
  std::vector<std::string> environment = privateEnvironment(home.path(), service.baseUrl());
  environment.push_back("DISPLAY=" + screen.display());
  SpawnedProgram run(ZRV_PLAYER, {}, environment, home / "player.err", home / "player.out");
  const std::optional<WindowId> window = x.waitForWindow(run.pid, kTitle, kStartLimit);
  ASSERT_TRUE(window.has_value()) << run.errors();
  std::string seen;
  const bool inside = waitFor(kStartLimit, [&] {
    int left = 0, top = 0, width = 0, height = 0;
    if (!x.place(*window, left, top) || !x.size(*window, width, height)) return false;
    seen = std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(left) + "," +
           std::to_string(top);
    return left >= 0 && top >= 0 && left + width <= 1280 && top + height <= 720 && width > 0 && height > 0;
  });
  EXPECT_TRUE(inside) << "the window never lay inside the screen: " << seen;
  x.requestClose(*window);
  EXPECT_TRUE(run.waitExit(kCloseLimit).has_value());
}

TEST_F(PlayerProgramTest, theFirstClickOnPauseAsAHandOverBringsThePlayerForwardPausesTheGame) {
  auto [first, window] = playing("first");
  ASSERT_NE(window, 0u);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  std::vector<BarButton> buttons;
  const auto showsPlaying = [&] {
    buttons = barButtons(window, width, height);
    return buttons.size() >= 2 && !buttons[0].enabled && buttons[1].enabled;
  };
  ASSERT_TRUE(waitFor(kStartLimit, showsPlaying)) << "the bar shows no playing game: " << describe(buttons);
  const int pause = buttons[1].centre;

  XTestInput input;
  ASSERT_TRUE(input.open()) << "no XTest on the display";
  input.target(window);
  // The user follows a link in another program, which holds the focus.
  input.blur();
  auto second = start({"Zorvane3DPlayer://play?pid=03abcxyz42"}, "again");
  // The hand-over brings the player forward, and the user clicks Pause at
  // once: the focus and the click reach the player together.
  const auto end = std::chrono::steady_clock::now() + scaled(kCloseLimit);
  while (!input.targetFocused() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(input.targetFocused()) << "the hand-over did not bring the player forward";
  input.clickAt(pause, height - 20);
  EXPECT_TRUE(waitFor(kStartLimit, [&] {
    buttons = barButtons(window, width, height);
    return buttons.size() >= 2 && buttons[0].enabled && !buttons[1].enabled;
  })) << "the first click on Pause did not pause the game: " << describe(buttons);
  const std::optional<int> code = second->waitExit(2s);
  ASSERT_TRUE(code.has_value()) << "the second launch still runs";
  EXPECT_EQ(*code, 0) << second->errors();
  closeCleanly(*first, window);
}

namespace {

// Three boxes 2 units wide (testing/TexturedModels.h) at scale 50 before the
// start camera, each a model of the user's local store: a .glb with its
// picture inside, an .obj with its .mtl and picture, a .gltf with its .bin
// and picture.
constexpr const char* kThreeModelsGame = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Three models">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Model name="packed" fileName="local:box.glb" x="-250" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
    <Model name="crate" fileName="local:crate.obj" x="0" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
    <Model name="spin" fileName="local:spin.gltf" x="250" y="0" z="0" scaleX="50" scaleY="50" scaleZ="50"/>
  </Level>
</Quillmoor3D>)";

// Where a box 100 units wide centred at (x, 0, 0) lies in a player window
// of `width` x `height`: the start camera stands at (0, 100, 500) with a
// 60 degree vertical view over the whole window, and the view mirrors z, so
// a larger z is nearer.
struct WindowRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
WindowRect boxInPlayerWindow(float x, int width, int height) {
  const float tanHalf = 0.57735027f;
  const float half = 0.5f * static_cast<float>(height);
  WindowRect rect{width, height, 0, 0};
  for (const float dx : {-50.0f, 50.0f}) {
    for (const float y : {-50.0f, 50.0f}) {
      for (const float z : {-50.0f, 50.0f}) {
        const float depth = 500.0f - z;
        const int px = static_cast<int>(0.5f * static_cast<float>(width) + (x + dx) / depth / tanHalf * half);
        const int py = static_cast<int>(half - (y - 100.0f) / depth / tanHalf * half);
        rect = {std::min(rect.left, px), std::min(rect.top, py), std::max(rect.right, px), std::max(rect.bottom, py)};
      }
    }
  }
  return rect;
}

// Pixels of pure colours, as an unlit picture shows them.
struct Picture {
  int red = 0, green = 0, blue = 0, white = 0;
};

class PlayerModelsTest : public PlayerProgramTest {
 protected:
  // The player's environment (its home) set in this process while the
  // result lives, so the store's paths are the player's.
  std::vector<std::unique_ptr<ScopedEnv>> inPlayersHome() const {
    std::vector<std::unique_ptr<ScopedEnv>> scope;
    for (const std::string& entry : environment()) {
      const std::size_t equals = entry.find('=');
      scope.push_back(std::make_unique<ScopedEnv>(entry.substr(0, equals), entry.substr(equals + 1)));
    }
    return scope;
  }
  // The models of `files` in the local store of the player's home, as the
  // editor imports them, each with the files it names.
  void importedModels(const std::vector<std::pair<std::string, TexturedModels::Files>>& models) {
    const auto scope = inPlayersHome();
    for (const auto& [model, files] : models) {
      const std::filesystem::path folder = home / "Downloads" / std::filesystem::path(model).stem();
      TexturedModels::write(folder, files);
      const Zorvane3D::LocalImportOutcome outcome =
          Zorvane3D::LocalModelImport::import((folder / model).string(), "", nullptr, false);
      SCOPED_TRACE(model);
      EXPECT_EQ(outcome.refusal, "");
      EXPECT_EQ(outcome.stored, model);
      EXPECT_EQ(outcome.brought.size(), files.size() - 1) << "what the model names came with it";
    }
  }
  // `name` in the textures of the local store of the player's home, as the
  // library imports a picture.
  void storedPicture(const std::string& name, const std::string& bytes) {
    const auto scope = inPlayersHome();
    writeFileText(std::filesystem::path(Zorvane3D::LocalStorage::getAssetsPath("textures")) / name, bytes);
  }
  // The pure colours of `rect` in the window, clipped to its size.
  Picture pictureIn(WindowId window, const WindowRect& rect, int width, int height) {
    Picture seen;
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y) {
      for (const std::array<int, 3>& c : x.row(window, std::max(rect.left, 0), y,
                                               std::min(rect.right, width) - std::max(rect.left, 0))) {
        seen.red += c[0] > 100 && c[1] < 40 && c[2] < 40;
        seen.green += c[1] > 100 && c[0] < 40 && c[2] < 40;
        seen.blue += c[2] > 100 && c[0] < 40 && c[1] < 40;
        seen.white += std::min({c[0], c[1], c[2]}) > 220;
      }
    }
    return seen;
  }
};

}  // namespace

// The game published and played in a home whose local store holds the
// models as the editor imports them, each with the files it names: every
// box shows both halves of its picture in the player's window, none white.
TEST_F(PlayerModelsTest, aPublishedGameShowsTheLocalStoresModelsWithTheirPictures) {
  importedModels({{"box.glb", TexturedModels::glbWithPicture()},
                  {"crate.obj", TexturedModels::objWithLibrary()},
                  {"spin.gltf", TexturedModels::gltfWithBuffer()}});
  auto [run, window] = playing("models", kThreeModelsGame);
  ASSERT_NE(window, 0u);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  std::string said;
  const bool shown = waitFor(kStartLimit, [&] {
    said.clear();
    bool all = true;
    for (const auto& [name, at] : {std::pair{"box.glb", -250.0f}, std::pair{"crate.obj", 0.0f},
                                   std::pair{"spin.gltf", 250.0f}}) {
      const Picture seen = pictureIn(window, boxInPlayerWindow(at, width, height), width, height);
      said += std::string(name) + ": " + std::to_string(seen.red) + " red, " + std::to_string(seen.green) +
              " green, " + std::to_string(seen.white) + " white; ";
      all = all && seen.red > 500 && seen.green > 500 && seen.white == 0;
    }
    return all;
  });
  closeCleanly(*run, window);
  EXPECT_TRUE(shown) << said;
  EXPECT_EQ(logs().find("Failed to fetch data for url"), std::string::npos) << logs();
  EXPECT_EQ(logs().find("Skipping"), std::string::npos) << logs();
}

// A box 100 units wide in the middle, drawn by a shader that shows its
// channel's picture, a picture of the user's local store.
constexpr const char* kShadedGame = R"xml(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Shaded">
  <Setup backgroundColor="#336699"/>
  <Shader name="Checker">
    <ShaderChannel name="tex0" picture="local:checker.png"/>
    <PixelShader><Set var="outColor" value="texture(tex0, uv)"/></PixelShader>
  </Shader>
  <Level name="Start">
    <Cube name="shown" x="0" y="0" z="0" width="100" height="100" depth="100" texture="Checker"/>
  </Level>
</Quillmoor3D>)xml";

// The game published and played in a home whose local store holds the
// picture as the library imports it: the shader's channel shows both its
// halves on the box in the player's window.
TEST_F(PlayerModelsTest, aPublishedShaderSamplesThePictureOfTheLocalStore) {
  storedPicture("checker.png", TexturedModels::redGreenPng());
  auto [run, window] = playing("shaded", kShadedGame);
  ASSERT_NE(window, 0u);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  Picture seen;
  const bool shown = waitFor(kStartLimit, [&] {
    seen = pictureIn(window, boxInPlayerWindow(0.0f, width, height), width, height);
    return seen.red > 500 && seen.green > 500;
  });
  closeCleanly(*run, window);
  EXPECT_TRUE(shown) << seen.red << " red, " << seen.green << " green";
  EXPECT_EQ(logs().find("channel picture load FAILED"), std::string::npos) << logs();
  EXPECT_EQ(logs().find("Failed to fetch data for url"), std::string::npos) << logs();
}

namespace {

// An X server of its own of the size a test names, made the display before
// the fixture's probe and input open theirs: a base ahead of the fixture.
struct OwnScreen {
  explicit OwnScreen(std::pair<int, int> size) : screen(size.first, size.second, logs.path()) {}
  TempDir logs;
  XvfbScreen screen;
  ScopedEnv display{"DISPLAY", screen.display()};
};

// The player on a screen of the size the parameter gives.
class PlayerOnScreenTest : private OwnScreen,
                           public PlayerModelsTest,
                           public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  PlayerOnScreenTest() : OwnScreen(GetParam()) {}
  void SetUp() override {
    ASSERT_TRUE(screen.ready()) << "no Xvfb of " << GetParam().first << "x" << GetParam().second;
    PlayerModelsTest::SetUp();
  }
};

const auto kScreens = ::testing::Values(std::pair{1920, 1080}, std::pair{1280, 720});

std::string screenName(const ::testing::TestParamInfo<std::pair<int, int>>& info) {
  return "at" + std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

class PlayerFigureTest : public PlayerOnScreenTest {};
class PlayerLoadFailureTest : public PlayerOnScreenTest {};

}  // namespace

// The walking figure's game published and played: the follow camera stays
// behind the figure, which faces the way it walks, so the middle of the
// window shows its green back square on, no red front and no blue side.
TEST_P(PlayerFigureTest, aPublishedFigureWalkingAwayFromTheFollowCameraShowsItsBack) {
  importedModels({{kWalkingFigureFile, TexturedModels::facingFigure()}});
  auto [run, window] = playing("figure", kWalkingFigureGame);
  ASSERT_NE(window, 0u);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  // The camera aims at the figure's middle; the figure covers more than a
  // fifth of the window's height there.
  const int half = height / 10;
  const WindowRect middle{width / 2 - half, height / 2 - half, width / 2 + half, height / 2 + half};
  Picture seen;
  const bool back = waitFor(kStartLimit, [&] {
    seen = pictureIn(window, middle, width, height);
    return seen.green > half * half && seen.red == 0 && seen.blue == 0;
  });
  closeCleanly(*run, window);
  EXPECT_TRUE(back) << "in " << width << "x" << height << ": " << seen.red << " red (front), " << seen.green
                    << " green (back), " << seen.blue << " blue (sides)";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayerFigureTest, kScreens, screenName);

// An unknown game (the service answers 404 to the download and to the
// compile request), a package cut in half and a link whose pid names no
// game: the window says why in its middle, and the bar's right end, where the likes and plays of a game go,
// stays empty.
TEST_P(PlayerLoadFailureTest, aGameThatCannotLoadSaysWhyInTheWindowWithNoLikesOrPlays) {
  std::string package;
  try {
    package = compiledGamePackage(kGame, ZRV_TEST_MEDIA_DIR, home / "package");
  } catch (const std::exception& error) {
    FAIL() << error.what();
  }
  struct Case {
    const char* name;
    const char* pid;
    std::optional<std::string> served;
    const char* logged;
  };
  const Case cases[] = {
      {"unknown", "03abcxyz42", std::nullopt, "ZrvRuntime: Load failed at step 'compilation': HTTP 404"},
      {"cut", "03abcxyz42", package.substr(0, package.size() / 2), "ZrvRuntime: Load failed at step 'extract'"},
      {"no game id", "zz", std::nullopt, "ZrvRuntime: No valid game PID set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.served) service.replaceReplies("GET", kPackagePath, StubReply::text(200, *c.served));
    auto run = start({std::string("Zorvane3DPlayer://play?pid=") + c.pid}, c.name);
    const std::optional<WindowId> window = x.waitForWindow(run->pid, kTitle, kStartLimit);
    ASSERT_TRUE(window.has_value()) << run->errors();
    ASSERT_TRUE(waitForLog(c.logged)) << PlayerProgramTest::logs();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(x.size(*window, width, height));
    const WindowRect middle{width / 2 - 330, height / 2 - 100, width / 2 + 330, height / 2 + 60};
    Picture text;
    const bool told = waitFor(kStartLimit, [&] {
      text = pictureIn(*window, middle, width, height);
      return text.white > 100;
    });
    // The engagement group's place: the bar's last 300 pixels.
    const WindowRect groupPlace{width - 300, height - 34, width - 4, height - 6};
    const Picture group = pictureIn(*window, groupPlace, width, height);
    closeCleanly(*run, *window);
    EXPECT_TRUE(told) << "in " << width << "x" << height << ": " << text.white << " white pixels in the middle";
    EXPECT_EQ(group.white, 0) << "the bar's right end shows something";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayerLoadFailureTest, kScreens, screenName);

namespace {

// A terrain as the palette places one (its pictures the schema's, the media
// folder's own), colliding, and a red ball with physics dropped on it from
// 600 before the start camera.
constexpr const char* kBallOnTerrainGame = R"(<?xml version="1.0" encoding="utf-8"?>
<Quillmoor3D name="Ball on terrain">
  <Setup backgroundColor="#336699"/>
  <Level name="Start">
    <Material name="red" color="0xff0000"/>
    <DirectionalLight name="sun" rotationX="60" rotationY="20" effectAllMaterials="1"/>
    <Terrain name="ground" static="1" collision="1"/>
    <Sphere name="ball" x="0" y="600" z="0" radius="50" collision="1" mass="1" texture="red"/>
  </Level>
</Quillmoor3D>)";

}  // namespace

// The published game's terrain is drawn in the player's window and holds
// the ball: it comes to rest standing on the ground before the camera.
TEST_F(PlayerProgramTest, aPublishedTerrainIsDrawnAndABallDroppedOnItRestsOnIt) {
  auto [run, window] = playing("terrain", kBallOnTerrainGame);
  ASSERT_NE(window, 0u);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x.size(window, width, height));
  // The start camera at (0, 100, 500) with a 60 degree view over the
  // window's height: the ball resting at y 50 has its middle 50 units
  // below the camera at a depth of 500.
  const float half = 0.5f * static_cast<float>(height);
  const float scale = half / 500.0f / 0.57735027f;
  const int cx = width / 2;
  const int cy = static_cast<int>(half + 50.0f * scale);
  const int r = static_cast<int>(50.0f * scale);
  struct Seen {
    int redAtRest = 0, inside = 0, redAbove = 0, ground = 0, background = 0;
  };
  const auto look = [&] {
    Seen seen;
    // The middle of the ball's place, and the band above it it fell through.
    for (int y = cy - r / 2; y <= cy + r / 2; y += 2) {
      for (const std::array<int, 3>& c : x.row(window, cx - r / 2, y, r)) {
        ++seen.inside;
        seen.redAtRest += isRed(c);
      }
    }
    for (int y = std::max(0, cy - 4 * r); y < cy - 2 * r; y += 4) {
      for (const std::array<int, 3>& c : x.row(window, cx - r, y, 2 * r)) seen.redAbove += isRed(c);
    }
    // Beside the ball, low in the window: the terrain's ground, lit by the
    // sun, not the background.
    for (const std::array<int, 3>& c : x.row(window, width / 10, cy + 2 * r, width / 5)) {
      seen.ground += c[0] > c[2] + 10 && !isRed(c);
      seen.background += isBackground(c);
    }
    return seen;
  };
  Seen seen;
  int restingLooks = 0;
  const bool rests = waitFor(kStartLimit, [&] {
    seen = look();
    const bool atRest = seen.inside > 0 && seen.redAtRest * 10 >= seen.inside * 9 && seen.redAbove == 0;
    restingLooks = atRest ? restingLooks + 1 : 0;
    return restingLooks >= 3;
  });
  closeCleanly(*run, window);
  EXPECT_TRUE(rests) << seen.redAtRest << " of " << seen.inside << " red where the ball rests, " << seen.redAbove
                     << " red above it";
  EXPECT_GT(seen.ground, width / 5 * 9 / 10) << "the ground beside the ball";
  EXPECT_EQ(seen.background, 0);
  EXPECT_EQ(logs().find("the terrain is not built"), std::string::npos) << logs();
  EXPECT_EQ(logs().find("Failed to fetch data for url"), std::string::npos) << logs();
}
