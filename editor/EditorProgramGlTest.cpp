// The editor program as a user starts it: under the test's X server, with a
// home of its own and the service at a loopback stand-in.
#include "engine/document/ZrvSourceFiles.h"
#include "testing/FramesUntil.h"
#include "testing/OneConnectionDisplay.h"
#include "testing/ScopedEnv.h"
#include "testing/SpawnedProgram.h"
#include "testing/StubHttpServer.h"
#include "testing/TempDir.h"
#include "testing/XWindowProbe.h"
#include "testing/XvfbScreen.h"
#include "utils/storage/DataPersist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using EditorRun = SpawnedProgram;

// An editor's window and first picture, and its end after a close request,
// on a loaded machine (limits for a plain build; the waits scale them).
constexpr std::chrono::milliseconds kStartLimit = 90s;
constexpr std::chrono::milliseconds kCloseLimit = 20s;
using WindowId = XWindowProbe::WindowId;

// Screen point of a document point for the editor camera placed at
// (0, 100, 500) with a 60° vertical view; the view mirrors z, so a larger z
// is nearer the camera. In edit mode the view is centred on what the panels
// leave free, as if that part were the whole window: right of the palette
// (150 px) and the workflow panel (0.3 of the width, at most 450 px), below
// the top bar and the tabs (85 px) and above the bottom bar (40 px; the
// probes stay inside the toys when a narrow bar takes a second row).
void project(float x, float y, float z, int width, int height, int& px, int& py) {
  const float tanHalf = 0.57735027f;
  const float depth = 500.0f - z;
  const float left = 150.0f + std::min(0.3f * static_cast<float>(width), 450.0f);
  const float top = 85.0f;
  const float bottom = static_cast<float>(height) - 40.0f;
  const float half = 0.5f * (bottom - top);
  px = static_cast<int>(0.5f * (left + static_cast<float>(width)) + (x / depth) / tanHalf * half);
  py = static_cast<int>(0.5f * (top + bottom) - ((y - 100.0f) / depth) / tanHalf * half);
}

bool lit(const std::array<int, 3>& colour) { return colour[0] + colour[1] + colour[2] > 60; }
bool grey(const std::array<int, 3>& colour) {
  return std::abs(colour[0] - colour[1]) < 24 && std::abs(colour[1] - colour[2]) < 24 && lit(colour);
}

class EditorProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.open()) << "no X display";
    std::filesystem::create_directories(home / "startup");
  }
  std::vector<std::string> environment() const {
    std::vector<std::string> values = privateEnvironment(home.path(), service.baseUrl());
    values.push_back("ZRV_EDITOR_STARTUP_DIR=" + (home / "startup").string());
    return values;
  }
  void startupGame(const std::string& xml) { std::ofstream(home / "startup" / "src.xml") << xml; }
  // A session saved by an earlier run, which the start-up restores: a cloud
  // project opens only for a signed-in user.
  void savedSession() {
    const std::filesystem::path persist = home / "data" / "Temp" / "Zorvane3D" / "DataPersist";
    std::filesystem::create_directories(persist);
    std::filesystem::permissions(persist, std::filesystem::perms::owner_all);
    std::ofstream(persist / "zorvane3d_token") << "dG9rfDQxMDI0NDQ4MDB8MA==";  // "tok|4102444800|0" in base64
    std::filesystem::permissions(persist / "zorvane3d_token",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    service.reply("POST", "/api/validate_token_api.php",
                  StubReply::text(200, R"({"success":true,"user":{"id":3,"username":"bob"}})"));
  }
  // An autosave an earlier editor left when it was killed.
  void crashCopy(const std::string& xml, const std::string& projectName) {
    const ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
    const std::string packed = Zorvane3D::ZrvSourceFiles::compressXml(xml);
    ASSERT_TRUE(Zorvane3D::DataPersist::SavePersistData("zrvAutoSave/xml", {packed.begin(), packed.end()}));
    ASSERT_TRUE(Zorvane3D::DataPersist::SavePersistText("zrvAutoSave/meta",
                                                        R"({"projectName":")" + projectName + R"(","timestamp":1})"));
  }
  std::optional<Zorvane3D::ZrvSourceFiles::AutoSaveSnapshot> offeredCopy() {
    const ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
    return Zorvane3D::ZrvSourceFiles::loadSnapshotFromKeys("zrvAutoSave/xml", "zrvAutoSave/meta");
  }
  // Started with its log (standard output) kept in "<name>.out".
  std::unique_ptr<EditorRun> startLogged(const std::vector<std::string>& args, const std::string& name) {
    return std::make_unique<EditorRun>(ZRV_EDITOR, args, environment(), home / (name + ".err"),
                                       home / (name + ".out"));
  }
  // Waits until the log of the run `name` holds `line`.
  bool waitForLog(const std::string& name, const std::string& line, std::chrono::milliseconds limit) {
    return waitUntil([&] { return readWhole(home / (name + ".out")).find(line) != std::string::npos; }, limit);
  }
  std::unique_ptr<EditorRun> start(const std::vector<std::string>& args, const std::string& name) {
    return std::make_unique<EditorRun>(ZRV_EDITOR, args, environment(), home / (name + ".err"));
  }
  // Closes the editor as the window manager would and checks a clean end.
  void closeCleanly(EditorRun& run, WindowId window) {
    x.requestClose(window);
    const std::optional<int> code = run.waitExit(kCloseLimit);
    ASSERT_TRUE(code.has_value()) << "still running after the close request";
    EXPECT_EQ(*code, 0) << run.errors();
    EXPECT_EQ(run.errors().find("Fatal"), std::string::npos) << run.errors();
    EXPECT_EQ(run.errors().find("Error while rendering"), std::string::npos) << run.errors();
  }
  // Waits until `check` holds for the window's pixels.
  bool waitForPicture(WindowId window, std::chrono::milliseconds limit, const std::function<bool(int, int)>& check) {
    return waitUntil(
        [&] {
          int width = 0;
          int height = 0;
          return x.size(window, width, height) && check(width, height);
        },
        limit, 250ms);
  }

  TempDir home;
  StubHttpServer service;
  XWindowProbe x;
};

}  // namespace

// The colour channel that stands out, or -1 when none leads by a clear margin.
int dominantChannel(const std::array<int, 3>& colour) {
  for (int channel = 0; channel < 3; ++channel) {
    const int other1 = colour[(channel + 1) % 3];
    const int other2 = colour[(channel + 2) % 3];
    if (colour[channel] > other1 + 30 && colour[channel] > other2 + 30) return channel;
  }
  return -1;
}

std::string rgbText(const std::optional<std::array<int, 3>>& colour) {
  if (!colour) return "none";
  return std::to_string((*colour)[0]) + "," + std::to_string((*colour)[1]) + "," + std::to_string((*colour)[2]);
}

TEST_F(EditorProgramTest, firstGameSampleShowsAColouredBoxAndBallOnALitGreyFloor) {
  startupGame(readWhole(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml"));
  auto run = start({}, "sample");
  const std::optional<WindowId> window = x.waitForWindow(run->pid, "Zorvane3D", kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  std::string seen;
  const bool shown = waitForPicture(*window, kStartLimit, [&](int width, int height) {
    int bx = 0, by = 0, sx = 0, sy = 0, fx = 0, fy = 0;
    project(-150, 50, 0, width, height, bx, by);
    project(150, 50, 0, width, height, sx, sy);
    project(0, 0, 200, width, height, fx, fy);  // the floor before the toys
    const auto box = x.pixel(*window, bx, by);
    const auto ball = x.pixel(*window, sx, sy);
    const auto floor = x.pixel(*window, fx, fy);
    seen = "box " + rgbText(box) + " ball " + rgbText(ball) + " floor " + rgbText(floor);
    return box && ball && floor && lit(*box) && dominantChannel(*box) == 0 && lit(*ball) &&
           dominantChannel(*ball) == 2 && grey(*floor);
  });
  EXPECT_TRUE(shown) << seen << "\n" << run->errors();
  closeCleanly(*run, *window);
}

// The sample on screens of common sizes, each an X server of the test's
// own: the window fits the screen and the toys show where the user looks.
class EditorOnScreenTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EditorOnScreenTest, theWindowFitsTheScreenAndTheSampleShowsBoxAndBallOnTheFloor) {
  const auto [screenWidth, screenHeight] = GetParam();
  TempDir home;
  StubHttpServer service;
  XvfbScreen screen(screenWidth, screenHeight, home.path());
  ASSERT_TRUE(screen.ready()) << "no Xvfb of " << screenWidth << "x" << screenHeight;
  const std::string display = screen.display();
  ScopedEnv displayVariable("DISPLAY", display.c_str());
  XWindowProbe x;
  ASSERT_TRUE(x.open()) << display;
  std::filesystem::create_directories(home / "startup");
  std::ofstream(home / "startup" / "src.xml") << readWhole(std::filesystem::path(ZRV_SAMPLES_DIR) / "FirstGame.xml");
  std::vector<std::string> environment = privateEnvironment(home.path(), service.baseUrl());
  environment.push_back("ZRV_EDITOR_STARTUP_DIR=" + (home / "startup").string());
  environment.push_back("DISPLAY=" + display);
  EditorRun run(ZRV_EDITOR, {}, environment, home / "sample.err");
  const std::optional<WindowId> window = x.waitForWindow(run.pid, "Zorvane3D", 60s);
  ASSERT_TRUE(window.has_value()) << run.errors();

  std::string seen;
  const auto end = std::chrono::steady_clock::now() + 60s;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < end) {
    int width = 0, height = 0, left = 0, top = 0;
    if (x.size(*window, width, height) && x.place(*window, left, top)) {
      // The whole window on the screen: its bars and menu can be reached.
      const bool inside = left >= 0 && top >= 0 && left + width <= screenWidth && top + height <= screenHeight;
      int bx = 0, by = 0, sx = 0, sy = 0, fx = 0, fy = 0;
      project(-150, 50, 0, width, height, bx, by);
      project(150, 50, 0, width, height, sx, sy);
      project(0, 0, 200, width, height, fx, fy);
      const auto box = x.pixel(*window, bx, by);
      const auto ball = x.pixel(*window, sx, sy);
      const auto floor = x.pixel(*window, fx, fy);
      seen = "window " + std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(left) + "," +
             std::to_string(top) + " box " + rgbText(box) + " ball " + rgbText(ball) + " floor " + rgbText(floor);
      shown = inside && box && ball && floor && lit(*box) && dominantChannel(*box) == 0 && lit(*ball) &&
              dominantChannel(*ball) == 2 && grey(*floor);
    }
    if (!shown) std::this_thread::sleep_for(250ms);
  }
  EXPECT_TRUE(shown) << "waited 60 s for the window inside the screen with the toys in view: " << seen << "\n"
                     << run.errors();
  x.requestClose(*window);
  EXPECT_TRUE(run.waitExit(kCloseLimit).has_value()) << "still running 10 s after the close request";
}

INSTANTIATE_TEST_SUITE_P(Screens, EditorOnScreenTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1366, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST_F(EditorProgramTest, emptyGameShowsOnlyTheBackgroundWhereTheToysWouldBe) {
  // A level and nothing in it: a document without any element would open
  // the template dialog over the view.
  startupGame("<Quillmoor3D><Level name=\"Main\"/></Quillmoor3D>");
  auto run = start({}, "empty");
  const std::optional<WindowId> window = x.waitForWindow(run->pid, "Zorvane3D", kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  // The editor has drawn once its palette shows down the left side.
  int width = 0;
  int height = 0;
  ASSERT_TRUE(waitForPicture(*window, kStartLimit, [&](int w, int h) {
    width = w;
    height = h;
    const auto palette = x.pixel(*window, 10, h / 3);
    return palette && lit(*palette);
  })) << "the editor drew no palette\n" << run->errors();
  int bx = 0, by = 0, sx = 0, sy = 0;
  project(-150, 50, 0, width, height, bx, by);
  project(150, 50, 0, width, height, sx, sy);
  const auto box = x.pixel(*window, bx, by);
  const auto ball = x.pixel(*window, sx, sy);
  ASSERT_TRUE(box && ball);
  // The dark clear colour, or a grey grid line over it.
  const auto background = [](const std::array<int, 3>& colour) {
    return grey(colour) || std::max({colour[0], colour[1], colour[2]}) < 80;
  };
  EXPECT_TRUE(background(*box)) << rgbText(box);
  EXPECT_TRUE(background(*ball)) << rgbText(ball);
  for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR((*box)[channel], (*ball)[channel], 4);
  closeCleanly(*run, *window);
}

// The render system's own connection to the display refused after the
// editor's first check of it passed: the editor says why and ends with 1.
TEST_F(EditorProgramTest, aDisplayThatRefusesTheRenderSystemEndsTheEditorWithOneAndTheReason) {
  OneConnectionDisplay display(std::getenv("DISPLAY"));
  ASSERT_TRUE(display.ready()) << "no display to stand in for " << std::getenv("DISPLAY");
  std::vector<std::string> values = environment();
  values.push_back("DISPLAY=" + display.display());
  EditorRun run(ZRV_EDITOR, {}, values, home / "refused.err");
  const std::optional<int> code = run.waitExit(kStartLimit);
  ASSERT_TRUE(code.has_value()) << "still running without a display\n" << run.errors();
  EXPECT_EQ(*code, 1) << run.errors();
  EXPECT_NE(run.errors().find("Fatal exception in main: OGRE's plug-in RenderSystem_GL3Plus failed to start: "),
            std::string::npos)
      << run.errors();
  EXPECT_NE(run.errors().find("open X display " + display.display()), std::string::npos) << run.errors();
  EXPECT_GE(display.refused(), 1);
}

// The template dialog opens over the first frames' panels: ImGui refuses a
// modal that comes up in the frame that first shows the panels drawn after it.
TEST_F(EditorProgramTest, anEmptyGameOpensTheTemplateDialogAndClosesCleanly) {
  startupGame("<Quillmoor3D/>");
  auto run = start({}, "templates");
  const std::optional<WindowId> window = x.waitForWindow(run->pid, "Zorvane3D", kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  const auto listed = [this] {
    for (const StubRequest& request : service.requests()) {
      if (request.path == "/api/templates.php") return true;
    }
    return false;
  };
  const auto end = std::chrono::steady_clock::now() + scaled(kStartLimit);
  while (!listed() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(listed()) << "the template dialog did not ask for the templates\n" << run->errors();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(run->running()) << run->errors();
  closeCleanly(*run, *window);
}

TEST_F(EditorProgramTest, secondLaunchWithALinkHandsItOverAndTheFirstOpensThatProject) {
  // A level with a speck far out of view: a document without any element
  // would open the template dialog over the view, and the speck makes the
  // load end by entering the level.
  startupGame("<Quillmoor3D><Level name=\"Main\"><Cube name=\"speck\" x=\"-5000\" width=\"1\" height=\"1\" "
              "depth=\"1\"/></Level></Quillmoor3D>");
  savedSession();
  service.reply("POST", "/api/resources.php",
                StubReply::text(200, "{\"resource_name\":\"Wall\"}\n<Quillmoor3D name=\"wall\"><Level name=\"Main\">"
                                     "<Cube name=\"wall\" x=\"0\" y=\"100\" z=\"0\" width=\"1000\" height=\"1000\" "
                                     "depth=\"10\"/></Level></Quillmoor3D>"));
  auto first = startLogged({}, "first");
  const std::optional<WindowId> window = x.waitForWindow(first->pid, "Zorvane3D", kStartLimit);
  ASSERT_TRUE(window.has_value()) << first->errors();
  // The link comes once the start-up game is loaded.
  ASSERT_TRUE(waitForLog("first", "Setting level: Main", kStartLimit)) << first->errors();
  // The level is set before the frame that shows it is drawn.
  const bool emptyView = waitForPicture(*window, kStartLimit, [&](int w, int h) {
    const auto centre = x.pixel(*window, w / 2, h / 2);
    return centre && !grey(*centre);
  });
  ASSERT_TRUE(emptyView) << "the centre shows a cube before the hand-over";

  auto second = start({"Zorvane3DApp://open?resId=42"}, "second");
  const std::optional<int> code = second->waitExit(2s);
  ASSERT_TRUE(code.has_value()) << "the second editor still runs after 2 s";
  EXPECT_EQ(*code, 0) << second->errors();
  EXPECT_TRUE(x.windowsOf(second->pid, "Zorvane3D").empty());

  // The document is asked for, then the frame that shows it is drawn.
  std::string paths;
  const bool asked = waitUntil(
      [&] {
        paths.clear();
        bool found = false;
        for (const StubRequest& request : service.requests()) {
          found = found || (request.path == "/api/resources.php" && request.body.find("id=42") != std::string::npos);
          paths += " " + request.path;
        }
        return found;
      },
      kStartLimit);
  EXPECT_TRUE(asked) << "document 42 was not asked for; asked:" << paths;
  std::string seen;
  const bool shown = waitForPicture(*window, kStartLimit, [&](int w, int h) {
    const auto centre = x.pixel(*window, w / 2, h / 2);
    if (!centre) return false;
    seen = std::to_string((*centre)[0]) + "," + std::to_string((*centre)[1]) + "," + std::to_string((*centre)[2]);
    return grey(*centre);
  });
  EXPECT_TRUE(shown) << "centre " << seen << "\n" << first->errors();
  closeCleanly(*first, *window);
}

TEST_F(EditorProgramTest, multiSessionEditorsRunOnePerPort) {
  startupGame("<Quillmoor3D/>");
  auto first = start({"--multi-session", "--mcp-port=49300"}, "first");
  auto second = start({"--multi-session", "--mcp-port=49301"}, "second");
  const std::optional<WindowId> firstWindow = x.waitForWindow(first->pid, "Zorvane3D", kStartLimit);
  const std::optional<WindowId> secondWindow = x.waitForWindow(second->pid, "Zorvane3D", kStartLimit);
  ASSERT_TRUE(firstWindow.has_value()) << first->errors();
  ASSERT_TRUE(secondWindow.has_value()) << second->errors();
  auto third = start({"--multi-session", "--mcp-port=49300"}, "third");
  const std::optional<int> code = third->waitExit(kCloseLimit);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << third->errors();
  EXPECT_TRUE(x.windowsOf(third->pid, "Zorvane3D").empty());
  closeCleanly(*first, *firstWindow);
  closeCleanly(*second, *secondWindow);
}

// A launch link while the start-up offers a crash copy: the linked project
// is not opened behind the question (nor asked for), and the crash copy
// stays as it was.
TEST_F(EditorProgramTest, aLaunchLinkWaitsWhileTheCrashCopyIsOffered) {
  startupGame("<Quillmoor3D><Level name=\"Main\"/></Quillmoor3D>");
  const std::string crashed = "<Quillmoor3D name=\"crashed\"><Level name=\"Main\"/></Quillmoor3D>";
  crashCopy(crashed, "Crashed");
  savedSession();
  service.reply("POST", "/api/resources.php",
                StubReply::text(200, "{\"resource_name\":\"Wall\"}\n<Quillmoor3D name=\"wall\"/>"));
  auto run = startLogged({"Zorvane3DApp://open?resId=42"}, "link");
  const std::optional<WindowId> window = x.waitForWindow(run->pid, "Zorvane3D", kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  ASSERT_TRUE(waitForLog("link", "Offering the autosave of \"Crashed\" back", kStartLimit)) << run->errors();
  ASSERT_TRUE(waitForLog("link", "this waits for the answer", kStartLimit)) << run->errors();
  closeCleanly(*run, *window);
  for (const StubRequest& request : service.requests()) {
    EXPECT_EQ(request.body.find("id=42"), std::string::npos) << "project 42 was asked for behind the question";
  }
  const auto kept = offeredCopy();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->xml, crashed);
}

// A relaunch that kept unsaved work ("--recover-autosave") offers it back
// even in a multi-session editor, which keeps no autosave of its own.
TEST_F(EditorProgramTest, aMultiSessionRelaunchOffersTheWorkItKept) {
  startupGame("<Quillmoor3D><Level name=\"Main\"/></Quillmoor3D>");
  crashCopy("<Quillmoor3D name=\"kept\"><Level name=\"Main\"/></Quillmoor3D>", "Kept");
  auto run = startLogged({"--multi-session", "--mcp-port=49310", "--recover-autosave"}, "relaunched");
  const std::optional<WindowId> window = x.waitForWindow(run->pid, "Zorvane3D", kStartLimit);
  ASSERT_TRUE(window.has_value()) << run->errors();
  EXPECT_TRUE(waitForLog("relaunched", "Offering the autosave of \"Kept\" back", kStartLimit)) << run->errors();
  closeCleanly(*run, *window);
}
