/*
 * Checks the application context and the whole engine with real windows: display scale, ImGui
 * set-up, clipboard, colours, full screen, window calls, start-up and shutdown. The DPI tests use
 * a bare context on a plain GL window, while the fixture tests drive an engine that is already
 * running, by its methods or through Lua. The lifetime tests create and close engines themselves,
 * because they look at what is left once OGRE is gone. Results are read from log text, SDL state,
 * pixels and files, so rewording a log message can break a test here.
 */
#include "engine/app/ZrvAppContext.h"

#include "engine/app/Common.h"
#include "engine/app/ZrvFontManager.h"
#include "engine/core/WindowedEngineFixture.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/engineui/TestPanel.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "testing/GlTestWindow.h"
#include "testing/LogRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreImGuiOverlay.h>
#include <OgreMaterialManager.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Compares red, green and blue, not alpha. The tolerance of 0.02 lets a channel read from an 8-bit
// target be 5 steps off (5/255 is 0.0196) but not 6.
bool near(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

// The display scale a bare context decides for a real window of the given
// size (an X window may be larger than Xvfb's screen).
float desktopScaleOf(unsigned width, unsigned height, LogRecorder*& log, std::unique_ptr<GlTestWindow>& gl) {
  // The window goes back to the caller because the log belongs to it: the log pointer is valid
  // only as long as gl holds this window.
  gl = std::make_unique<GlTestWindow>(width, height);
  log = &gl->log();
  ZrvAppContext context("dpi test");
  context.updateDesktopDPIScaling(&gl->window());
  return context.getCurrentDPIScale();
}

}  // namespace

// The system reports a raw scale of 1, so the 2 can only come from the window's size. The
// overlay's pixel ratio is read after the context is gone and still has to be 2.
TEST(DesktopDpi, aWindowOf3840By2160IsScaledTwice) {
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  std::unique_ptr<GlTestWindow> gl;
  LogRecorder* log = nullptr;
  EXPECT_FLOAT_EQ(desktopScaleOf(3840, 2160, log, gl), 2.0f);
  EXPECT_TRUE(log->contains("Desktop DPI - Raw scale from system: 1.000000"));
  EXPECT_TRUE(log->contains("Desktop DPI - Detected 4K display, forcing 2x scale"));
  EXPECT_TRUE(log->contains("Desktop DPI Scaling - Final scale: 2.000000"));
  EXPECT_FLOAT_EQ(Ogre::OverlayManager::getSingleton().getPixelRatio(), 2.0f);
}

// Pins the lower edge of the rule: 3839 by 2159 is one short on both sides and stays at 1. A
// window short on one side only is not covered.
TEST(DesktopDpi, aWindowOnepixelSmallerEachWayKeepsScaleOne) {
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  std::unique_ptr<GlTestWindow> gl;
  LogRecorder* log = nullptr;
  EXPECT_FLOAT_EQ(desktopScaleOf(3839, 2159, log, gl), 1.0f);
  EXPECT_FALSE(log->contains("Detected 4K display"));
  EXPECT_TRUE(log->contains("Desktop DPI Scaling - Final scale: 1.000000"));
}

// The whole engine under Xvfb, with the Debian font packages reached
// through OGRE's resources.
using EngineShellTest = WindowedEngineTestOf<DefaultWindowEngine>;

TEST_F(EngineShellTest, imGuiRunsWithRobotoInFourSizesAndNoSettingsFile) {
  EXPECT_TRUE(log.recorder().contains("Font loading complete: 4 sizes loaded (with Hebrew, Arabic support)"));
  // The size asked for is not the pixel size: 24 comes back as a font of 32, a factor of 4/3.
  ImFont* font = ZrvFontManager::getInstance().getFont("Roboto", 24);
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(font->FontSize, 32.0f);

  Ogre::ImGuiOverlay* overlay = engine->getImGuiOverlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->getZOrder(), 300);
  EXPECT_TRUE(overlay->isVisible());
  const ImGuiIO& io = ImGui::GetIO();
  // A null name turns off ImGui's own loading and saving of window settings, which would otherwise
  // use imgui.ini in the working folder.
  EXPECT_EQ(io.IniFilename, nullptr);
  EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
  EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange);
  EXPECT_EQ(io.FontGlobalScale, engine->getCurrentDPIScale());

  renderFrame();
  renderFrame();
  EXPECT_FALSE(std::filesystem::exists("imgui.ini"));
  EXPECT_FALSE(log.recorder().contains("Error in"));
}

TEST_F(EngineShellTest, theClipboardIsSdlsAndNeverNull) {
  const ImGuiIO& io = ImGui::GetIO();
  // Calls the functions through ImGui's own pointers, as its widgets do. Storing empty text first
  // makes the result independent of what the clipboard held before.
  io.SetClipboardTextFn(nullptr, "");
  const char* empty = io.GetClipboardTextFn(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  io.SetClipboardTextFn(nullptr, "copied");
  EXPECT_STREQ(io.GetClipboardTextFn(nullptr), "copied");
}

TEST_F(EngineShellTest, aGameSetsTheBackgroundColour) {
  // The colour is read back in one normal form: '#FF0000' goes in and '0xFF0000' comes out.
  auto result = LuaState::run(engine->getLua(), "engine.setup.backgroundColor = '#FF0000' return engine.setup.backgroundColor");
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.values.at(0).as<std::string>(), "0xFF0000");
  // The new colour reaches the window's pixels only when a frame is drawn, so this has to come
  // before the pixel is read.
  renderFrame();
  EXPECT_TRUE(near(GlTestWindow::pixelOf(*engine->getWindow(), 2, 2), Ogre::ColourValue::Red));
  ASSERT_TRUE(LuaState::run(engine->getLua(), "engine.setup.backgroundColor = '0x000033'"));
}

TEST_F(EngineShellTest, aGamesForcedFullScreenSwitchesTheWindowOnlyOutsideEditMode) {
  SDL_Window* window = engine->getPrimaryNativeWindow();
  // SDL's desktop full-screen flag includes the bit of ordinary full screen, so a non-zero result
  // means either kind.
  const auto fullScreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  const auto force = [&](int value) {
    const auto result = LuaState::run(engine->getLua(), "engine.setup.forceFullScreen = " + std::to_string(value));
    // A failed ASSERT inside a lambda leaves only the lambda; the test itself goes on.
    ASSERT_TRUE(result) << result.error;
  };
  ASSERT_FALSE(fullScreen());
  force(1);
  EXPECT_FALSE(fullScreen()) << "edit mode";
  // Clears the setting before play starts, so the full screen seen below comes from the assignment
  // made while playing and not from the one made in edit mode.
  force(0);
  engine->setPlayStatus(Playing);
  force(1);
  EXPECT_TRUE(fullScreen());
  force(0);
  EXPECT_FALSE(fullScreen());
  engine->setPlayStatus(Stopped);
}

TEST_F(EngineShellTest, windowOperationsActOnTheSdlWindow) {
  engine->setWindowTitle("Zorvane3D - test");
  EXPECT_STREQ(SDL_GetWindowTitle(engine->getPrimaryNativeWindow()), "Zorvane3D - test");
  // Starting at -1 makes the checks fail if the call reports success without filling the values
  // in.
  int width = -1;
  int height = -1;
  ASSERT_TRUE(engine->getMaxResolution(width, height));
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  engine->bringToFront();
  EXPECT_TRUE(SDL_GetWindowFlags(engine->getPrimaryNativeWindow()) & SDL_WINDOW_SHOWN);
  // A negative level is kept unchanged and reaches the render system's FSAA option as the text
  // "-2".
  engine->setAntiAliasing(-2);
  EXPECT_EQ(engine->getAntiAliasing(), -2);
  EXPECT_EQ(engine->getRoot()->getRenderSystem()->getConfigOptions().at("FSAA").currentValue, "-2");
}

TEST_F(EngineShellTest, aDrawableSizeChangeCallsWindowResizedOnce) {
  // Brings the remembered drawable size up to date, so that the second call, after the log is
  // cleared, has no difference to find. The DPI log line serves as the sign that the resize
  // handler ran.
  engine->resyncWindowSizeIfChanged();
  log.recorder().clear();
  engine->resyncWindowSizeIfChanged();
  EXPECT_FALSE(log.recorder().contains("Desktop DPI Scaling")) << "nothing changed";
  SDL_Window* window = engine->getPrimaryNativeWindow();
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_SetWindowSize(window, width, height + 1);
  // Lets SDL take in the window system's events for the new size before the engine compares sizes.
  // One pixel more in height is enough to count as a change.
  SDL_PumpEvents();
  engine->resyncWindowSizeIfChanged();
  EXPECT_TRUE(log.recorder().contains("Desktop DPI Scaling - Final scale: 1.000000"));
}

namespace {

// Gives the ImGui overlay something to draw, so it holds GL buffers.
class Square2D : public ZrvBase2D {
 public:
  // Fills the top left 64 by 64 pixels, so the pixel at 10, 10 read by the lifetime test lies well
  // inside the green.
  void draw(const Ogre::RenderTargetViewportEvent&) override {
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(64, 64), IM_COL32(0, 255, 0, 255));
  }
};

}  // namespace

// Closing lets go of what the shell added to OGRE while OGRE still exists,
// so engines can follow one another in one process.
TEST(EngineShellLifetime, closedEnginesLeaveNothingBehindAndTheNextOneRenders) {
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  TempDir home;
  // The variables are declared after the folder they point into, so they are put back before it is
  // removed.
  ScopedEnv homeEnv("HOME", home.path().string());
  ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
  TestLogManager log;
  // One round would show only that closing works; the second and third show that an engine can
  // start after another was closed in the same process.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "engine " << round + 1);
    // Made before the host stores its window, as the engine's own panels are.
    TestPanel panel("lifetime");
    auto engine = std::make_unique<DefaultWindowEngine>();
    engine->initApp();
    ASSERT_NE(engine->getWindow(), nullptr);
    Common::window = engine->getWindow();
    // The panel was built before this round's window existed and still has to report it.
    EXPECT_EQ(panel.getWindow(), engine->getWindow());
    ASSERT_NE(engine->getImGuiOverlay(), nullptr);
    auto square = std::make_shared<Square2D>();
    engine->add2DObject(square.get(), nullptr);
    engine->getRoot()->renderOneFrame();
    engine->getRoot()->renderOneFrame();
    EXPECT_TRUE(near(GlTestWindow::pixelOf(*engine->getWindow(), 10, 10), Ogre::ColourValue::Green));

    // The closing order is onClose, then closeApp; the getters below are read while the engine
    // object itself still exists.
    engine->onClose();
    engine->closeApp();
    EXPECT_EQ(engine->getWindow(), nullptr);
    EXPECT_EQ(panel.getWindow(), nullptr) << "the closed window is no panel's any more";
    EXPECT_EQ(engine->getSceneManager(), nullptr);
    EXPECT_EQ(engine->getImGuiOverlay(), nullptr);
    EXPECT_EQ(engine->getTrayManager(), nullptr);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    // Root is a singleton, so the next round can create its own only if this one is really gone.
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
    // The engine was given a bare pointer to the square. Destroying it here, while the square is
    // alive, matters because at the end of the scope the square would go first.
    engine.reset();
  }
}

namespace {

// The working folder moved elsewhere for the life of the object.
class WorkingFolder {
 public:
  // The old folder is read before the body changes it. If the new folder cannot be entered, the
  // constructor throws and the working folder stays as it was.
  explicit WorkingFolder(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous); }
  // Not copyable, since each copy would move the process back to the old folder at its own end.
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous;
};

// The engine started from a folder other than the programs' own.
class EngineShellElsewhereTest : public WindowedEngineTestOf<DefaultWindowEngine> {
 protected:
  // Must stay above workingFolder: the folder has to exist before it is entered, and it is left
  // again before it is removed.
  TempDir elsewhere;
  WorkingFolder workingFolder{elsewhere.path()};
};

}  // namespace

TEST_F(EngineShellElsewhereTest, theProgramsOwnFilesAreFoundFromAnyWorkingFolder) {
  EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists("General", "codeSchema.xml"));
  EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("Grid", "General"));
  EXPECT_FALSE(log.recorder().contains("Error in material lookup"));
}

// Without a display the renderer cannot start: the engine says why in an
// error that outlives OGRE's plug-ins, and closing it afterwards is safe.
TEST(EngineShellLifetime, anEngineThatCannotOpenTheDisplayFailsWithItsReasonAndClosesCleanly) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path().string());
  ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
  ScopedEnv displayEnv("DISPLAY", ":9999");
  TestLogManager log;
  auto engine = std::make_unique<DefaultWindowEngine>();
  try {
    engine->initApp();
    // FAIL returns from the test and does not throw, so the handler below sees only what initApp
    // threw.
    FAIL() << "the engine started without a display";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("display"), std::string::npos) << error.what();
  }
  // Closing has to cope with a start that stopped halfway: there is no window, and onClose was not
  // called.
  engine->closeApp();
  EXPECT_EQ(engine->getWindow(), nullptr);
  EXPECT_EQ(Ogre::Root::getSingletonPtr(), nullptr);
}

// OGRE keeps its render settings (ogre.cfg) in the user's cache folder, made
// whole when missing as on a fresh account: never in the folder the program
// was started from, where the next program started there would read them.
TEST(EngineShellLifetime, renderSettingsGoToTheCacheFolderEvenWhenItIsMissing) {
  ASSERT_NO_THROW(GlTestWindow::requireDisplay());
  TempDir home;
  TempDir started;
  // Two levels are missing, so creating just the last folder would not be enough.
  const std::filesystem::path cache = home / "missing" / "cache";
  ScopedEnv homeEnv("HOME", home.path().string());
  ScopedEnv dataEnv("XDG_DATA_HOME", (home / "data").string());
  ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.string());
  TestLogManager log;
  {
    // Declared before the engine, so the engine starts, closes and is destroyed inside this
    // folder. The block then restores the old folder before the files are looked for.
    WorkingFolder workingFolder(started.path());
    auto engine = std::make_unique<DefaultWindowEngine>();
    engine->initApp();
    ASSERT_NE(engine->getWindow(), nullptr);
    engine->onClose();
    engine->closeApp();
  }
  EXPECT_TRUE(std::filesystem::exists(cache / "Zorvane3D" / "ogre.cfg"));
  EXPECT_FALSE(std::filesystem::exists(started / "ogre.cfg")) << "written into the working folder";
}
