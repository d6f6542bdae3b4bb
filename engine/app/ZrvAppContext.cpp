#include "engine/app/ZrvAppContext.h"

#include "engine/app/Common.h"
#include "engine/app/ImGuiPixelSpace.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/input/ZrvKeyCapture.h"
#include "engine/input/ZrvPanelCapture.h"
#include "engine/script/binding/LuaWatchdog.h"
#include "utils/core/InstallFile.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"
#include "utils/core/ZrvRootWithPlugins.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/KnownFolders.h"

#include <Bites/OgreImGuiInputListener.h>
#include <OgreConfigFile.h>
#include <OgreFileSystemLayer.h>
#include <OgreGpuProgramManager.h>
#include <OgreImGuiOverlay.h>
#include <OgreLogManager.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreRTShaderSystem.h>
#include <OgreSceneManager.h>
#include <SDL.h>
#include <X11/Xlib.h>
#include <imgui.h>
#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace Zorvane3D {

ZrvAppContext* ZrvAppContext::appContextInstance = nullptr;
std::int32_t ZrvAppContext::startMonitorIndex = 0;
bool ZrvAppContext::startMinimized = false;
bool ZrvAppContext::fitToScreen = false;

namespace {

// OGRE keeps ogre.cfg (the video mode, anti-aliasing and the other render
// settings) and ogre.log in "<cache folder>/<application>", which it makes
// with a single mkdir; when the cache folder itself is missing, as on a
// fresh account, it falls back to the working folder, so one program's
// settings would land in whatever folder it was started from (its own) and
// be read by the next program started there. The cache folder is made
// first, whole; when it cannot be made OGRE keeps no files (ogreFile).
const std::string& withCacheFolder(const std::string& appName) {
  std::filesystem::path cache;
  if (const char* chosen = std::getenv("XDG_CACHE_HOME")) {
    cache = chosen;
  } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) {
    // OGRE takes the account's home folder, not $HOME.
    cache = std::filesystem::path(user->pw_dir) / ".cache";
  }
  if (!cache.empty()) {
    std::error_code error;
    std::filesystem::create_directories(cache / appName, error);
    if (error) {
      std::fprintf(stderr, "Cannot make the cache folder %s: %s; the render settings and OGRE's log are not kept\n",
                   (cache / appName).c_str(), error.message().c_str());
    }
  }
  return appName;
}

}  // namespace

int ZrvAppContext::startAntiAliasing() {
  const char* chosen = std::getenv("ZRV_ANTI_ALIASING");
  if (!chosen) return 4;
  for (const int samples : {0, 2, 4, 8}) {
    if (std::to_string(samples) == chosen) return samples;
  }
  std::fprintf(stderr, "ZRV_ANTI_ALIASING=%s is not 0, 2, 4 or 8: the window takes 4 samples\n", chosen);
  return 4;
}

ZrvAppContext::ZrvAppContext(const std::string& appName)
    : OgreBites::ApplicationContextSDL(withCacheFolder(appName)),
      inputChain(std::make_shared<OgreBites::InputListenerChain>()),
      inputQueue(std::make_unique<ZrvInputQueue>()),
      panelCapture(std::make_unique<ZrvPanelCapture>()),
      keyCapture(std::make_unique<ZrvKeyCapture>()) {
  appContextInstance = this;
  // The standby wakes on input that waits in the queue.
  inputQueue->setOnEvent([this] { markInputActivity(); });
}

ZrvAppContext::~ZrvAppContext() {
  // Services that look the context up (mouse, touch, full screen) must not
  // reach a destroyed one.
  if (appContextInstance == this) appContextInstance = nullptr;
}

SDL_Window* ZrvAppContext::getPrimaryNativeWindow() const {
  return mWindows.empty() ? nullptr : mWindows.front().native;
}

void ZrvAppContext::createRoot() {
  // The usual failure of OGRE's GL plug-in, which opens the X display as it
  // starts, said plainly; a display that refuses the plug-in's own
  // connection after this is reported by makeRootWithPlugins.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    throw std::runtime_error(std::string("Cannot open the X display \"") + (name ? name : "") + "\"");
  }
  XCloseDisplay(display);
  // As OgreBites makes it, but with the plug-ins loaded so that a failing
  // one's text survives its unloading.
  mRoot = makeRootWithPlugins(installFilePath("plugins.cfg"), ogreFile("ogre.cfg"), ogreFile("ogre.log")).release();
  mOverlaySystem = new Ogre::OverlaySystem();
}

std::string ZrvAppContext::ogreFile(const std::string& name) const {
  // OGRE's fallback for a folder it could not make is the working folder.
  const std::string path = mFSLayer->getWritablePath(name);
  return std::filesystem::path(path).is_absolute() ? path : std::string();
}

std::string ZrvAppContext::installFilePath(const std::string& name) const {
  const std::string own = mFSLayer->getWritablePath(name);
  if (std::filesystem::path(own).is_absolute() && Ogre::FileSystemLayer::fileExists(own)) return own;
  return KnownFolders::besideProgram(name).string();
}

bool ZrvAppContext::oneTimeConfig() {
  // Without a configuration file OGRE "restores" nothing and says it did.
  if (mRoot->restoreConfig() && mRoot->getRenderSystem()) {
    configRestored = true;
    return true;
  }
  Ogre::RenderSystem* renderSystem = mRoot->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
  if (!renderSystem) {
    const auto& available = mRoot->getAvailableRenderers();
    if (available.empty()) return OgreBites::ApplicationContextBase::oneTimeConfig();
    renderSystem = available.front();
  }
  // OGRE's own configuration dialog would wait for a user.
  mRoot->setRenderSystem(renderSystem);
  renderSystem->setConfigOption("Full Screen", "No");
  renderSystem->setConfigOption("VSync", "No");
  return true;
}

void ZrvAppContext::setup() {
  setupWindow();
  if (renderWindow) {
    setupSceneManager();
    setupResources();
    setupImGui();
    setupInputChain();
    return;
  }
  const char* message =
      "Failed to initialize the graphics window.\nYour system may not support the required OpenGL 3.3+ context. "
      "Please update your graphics drivers and try again.";
  if (Ogre::LogManager::getSingletonPtr()) ZrvLog::message(message);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Zorvane3D", message, nullptr);
  std::exit(1);
}

void ZrvAppContext::setupWindow() {
  // The base set-up reads resources.cfg (locateResources): a broken one
  // ends the start, naming it, where other failures leave no window.
  std::optional<BrokenInstallFile> broken;
  guarded("setupWindow", [this, &broken] {
    applyStartAntiAliasing();
    if (Ogre::RenderSystem* renderSystem = mRoot->getRenderSystem()) renderSystem->setConfigOption("VSync", "true");
    try {
      OgreBites::ApplicationContextBase::setup();
    } catch (const BrokenInstallFile& error) {
      broken = error;
      return;
    }
    renderWindow = mWindows.empty() ? nullptr : mWindows.front().render;
    if (!mWindows.empty() && mWindows.front().native) applyStartupWindowState(mWindows.front().native);
    if (renderWindow) renderWindow->windowMovedOrResized();
    updateDesktopDPIScaling(renderWindow);
  });
  if (broken) throw *broken;
}

void ZrvAppContext::applyStartAntiAliasing() {
  Ogre::RenderSystem* renderSystem = mRoot->getRenderSystem();
  if (configRestored && renderSystem) {
    // The saved choice (the graphics settings dialog's, or the last run's)
    // governs; it is only recorded, for the Antialiasing menu.
    const Ogre::ConfigOptionMap& options = renderSystem->getConfigOptions();
    if (const auto fsaa = options.find("FSAA"); fsaa != options.end()) {
      const std::string& saved = fsaa->second.currentValue;
      int samples = 0;
      const auto [end, error] = std::from_chars(saved.data(), saved.data() + saved.size(), samples);
      if (error == std::errc() && end == saved.data() + saved.size()) antiAliasing = samples;
      return;
    }
  }
  setAntiAliasing(startAntiAliasing());
}

void ZrvAppContext::setupSceneManager() {
  guarded("setupSceneManager", [this] {
    sceneManager = mRoot->createSceneManager();
    rootSceneNode = sceneManager->getRootSceneNode();
    if (!mOverlaySystem) mOverlaySystem = new Ogre::OverlaySystem();
    // Before the overlay system, which queues the ImGui overlay.
    if (!imguiPixelSpace) imguiPixelSpace = std::make_unique<ImGuiPixelSpace>();
    sceneManager->addRenderQueueListener(imguiPixelSpace.get());
    sceneManager->addRenderQueueListener(mOverlaySystem);
    renderWindow->addListener(this);
  });
}

void ZrvAppContext::setupResources() {
  guarded("setupResources", [this] {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    try {
      if (!groups.resourceGroupExists("Essential")) groups.createResourceGroup("Essential", false);
      groups.initialiseResourceGroup("Essential");
    } catch (const Ogre::Exception&) {
      // The trays' media are optional: without them there is no tray manager.
    }
    try {
      trayManager = new OgreBites::TrayManager("Zorvane3DTrayManager", renderWindow);
      addInputListener(mWindows.front().native, trayManager);
    } catch (const Ogre::Exception&) {
      delete trayManager;
      trayManager = nullptr;
    }
    if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) generator->addSceneManager(sceneManager);
  });
}

void ZrvAppContext::locateResources() {
  // The programs ship their resources.cfg: one that is missing or broken
  // ends the start naming it, where OgreBites would carry on with OGRE's
  // own sample media.
  const std::string file = installFilePath("resources.cfg");
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  Ogre::ConfigFile config;
  InstallFile::loadConfig(config, file, "FileSystem");
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  for (const auto& [group, settings] : config.getSettingsBySection()) {
    for (const auto& [type, location] : settings) {
      const std::filesystem::path path(location);
      const std::string resolved = path.is_relative() ? (folder / path).string() : location;
      // OGRE takes a folder that is not there and reports only the first
      // file then looked for in it.
      if (type == "FileSystem") InstallFile::requireNamedFolder(file, resolved);
      groups.addResourceLocation(resolved, type, group);
    }
  }
}

void ZrvAppContext::pollEvents() {
  // A frame step starts with its events: the game's Lua time budget is whole again.
  LuaWatchdog::beginFrameStep();
  OgreBites::ApplicationContextSDL::pollEvents();
  if (!quitRequested && quitRequestHandler && mRoot && mRoot->endRenderingQueued() && !quitRequestHandler()) {
    mRoot->queueEndRendering(false);
  }
  resyncWindowSizeIfChanged();
}

void ZrvAppContext::shutdown() {
  // A start that failed before OGRE's managers existed left nothing of
  // OGRE's to close, and the base class would reach for them.
  if (!Ogre::GpuProgramManager::getSingletonPtr()) return;
  guarded("shutdown", [this] {
    if (trayManager) {
      removeListenerFromChain(trayManager);
      if (!mWindows.empty()) removeInputListener(mWindows.front().native, trayManager);
      delete trayManager;
      trayManager = nullptr;
    }
    if (imguiInputListener) {
      removeListenerFromChain(imguiInputListener.get());
      imguiInputListener.reset();
    }
    // The overlay's vertex buffers and font texture go while their GL
    // context is still there; the base class would delete it with the
    // overlay system, after the window.
    if (imguiOverlay) {
      auto* overlays = Ogre::OverlayManager::getSingletonPtr();
      if (overlays && overlays->getByName(imguiOverlay->getName()) == imguiOverlay) {
        overlays->destroy(imguiOverlay);
      } else {
        delete imguiOverlay;
      }
      imguiOverlay = nullptr;
    }
    if (renderWindow) renderWindow->removeListener(this);
    if (sceneManager && mOverlaySystem) sceneManager->removeRenderQueueListener(mOverlaySystem);
    if (sceneManager && imguiPixelSpace) sceneManager->removeRenderQueueListener(imguiPixelSpace.get());
  });
  // Panels read the main window on use: none may find this one once it is gone.
  if (Common::window == renderWindow) Common::window = nullptr;
  renderWindow = nullptr;
  sceneManager = nullptr;
  rootSceneNode = nullptr;
  OgreBites::ApplicationContextSDL::shutdown();
}

void ZrvAppContext::closeApp() {
  const std::string configFile = ogreFile("ogre.cfg");
  OgreBites::ApplicationContextBase::closeApp();
  if (configForNextStart.empty() || configFile.empty()) return;
  std::string error;
  if (!AtomicFileWriter::write(configFile, configForNextStart.data(), configForNextStart.size(), error)) {
    // OGRE's log went with its root.
    std::fprintf(stderr, "Error in closeApp: %s\n", error.c_str());
  }
  configForNextStart.clear();
}

bool ZrvAppContext::saveConfigForNextStart(const std::string& text, std::string& error) {
  const std::string configFile = ogreFile("ogre.cfg");
  if (configFile.empty()) {
    error = "there is no folder for the render settings (the cache folder cannot be made)";
    return false;
  }
  if (!AtomicFileWriter::write(configFile, text.data(), text.size(), error)) return false;
  configForNextStart = text;
  return true;
}

void ZrvAppContext::windowResized(Ogre::RenderWindow* window) {
  guarded("windowResized", [this, window] {
    if (window) window->windowMovedOrResized();
    updateDesktopDPIScaling(window);
  });
}

bool ZrvAppContext::frameRenderingQueued(const Ogre::FrameEvent& evt) {
  bool result = true;
  guarded("frameRenderingQueued", [&] {
    std::lock_guard lock(contextMutex);
    if (!isStopping) result = OgreBites::ApplicationContextBase::frameRenderingQueued(evt);
  });
  return result;
}

void ZrvAppContext::setAntiAliasing(int samples) {
  antiAliasing = samples;
  if (mRoot && mRoot->getRenderSystem()) mRoot->getRenderSystem()->setConfigOption("FSAA", std::to_string(samples));
}

void ZrvAppContext::setQuitRequestHandler(std::function<bool()> handler) { quitRequestHandler = std::move(handler); }

void ZrvAppContext::requestQuit() {
  quitRequested = true;
  if (mRoot) mRoot->queueEndRendering(true);
}

}  // namespace Zorvane3D
