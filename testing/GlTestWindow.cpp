#include "testing/GlTestWindow.h"

#include "utils/core/ZrvRootWithPlugins.h"

#include <Bites/OgreSGTechniqueResolverListener.h>
#include <OgreCamera.h>
#include <OgreConfigFile.h>
#include <OgreImGuiOverlay.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreRTShaderSystem.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>
#include <X11/Xlib.h>

#include <filesystem>
#include <stdexcept>

namespace Zorvane3D::Testing {

namespace {

// The folder of plugins.cfg and resources.cfg: the program's own, else the
// build's bin folder, for a test program started from somewhere else.
std::filesystem::path configFolder() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  if (!error && std::filesystem::exists(program / "plugins.cfg")) return program;
  return ZRV_TEST_BIN_DIR;
}

// Relative locations are taken from the folder of the file, never from the
// working folder.
void addResourceLocations(const std::filesystem::path& file) {
  Ogre::ConfigFile config;
  config.load(file.string());
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  const auto folder = file.parent_path();
  for (const auto& [section, settings] : config.getSettingsBySection()) {
    for (const auto& [type, location] : settings) {
      const std::filesystem::path path(location);
      groups.addResourceLocation(path.is_relative() ? (folder / path).string() : location, type, section);
    }
  }
}

}  // namespace

const Ogre::ColourValue GlTestWindow::kBackground(0.1f, 0.2f, 0.3f, 1.0f);

class GlTestWindow::ShaderResolver {
 public:
  explicit ShaderResolver(Ogre::RTShader::ShaderGenerator* generator) : listener(generator) {
    Ogre::MaterialManager::getSingleton().addListener(&listener);
  }
  ~ShaderResolver() { Ogre::MaterialManager::getSingleton().removeListener(&listener); }
  OgreBites::SGTechniqueResolverListener listener;
};

GlTestWindow::GlTestWindow(unsigned width, unsigned height) {
  requireDisplay();
  const auto folder = configFolder();
  root_ = makeRootWithPlugins((folder / "plugins.cfg").string(), "", "");
  try {
    Ogre::RenderSystem* renderSystem = root_->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
    if (!renderSystem) throw std::runtime_error("the GL3Plus render system is not loaded");
    renderSystem->setConfigOption("Full Screen", "No");
    renderSystem->setConfigOption("VSync", "No");
    root_->setRenderSystem(renderSystem);
    root_->initialise(false);

    Ogre::NameValuePairList options{{"hidden", "true"}};
    window_ = root_->createRenderWindow("Zorvane3D test", width, height, false, &options);

    overlaySystem_ = std::make_unique<Ogre::OverlaySystem>();
    sceneManager_ = root_->createSceneManager();
    sceneManager_->addRenderQueueListener(overlaySystem_.get());

    addResourceLocations(folder / "resources.cfg");
    if (!Ogre::RTShader::ShaderGenerator::initialize()) throw std::runtime_error("the shader generator failed");
    auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
    generator->addSceneManager(sceneManager_);
    shaderResolver_ = std::make_unique<ShaderResolver>(generator);
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();

    camera_ = sceneManager_->createCamera("TestCamera");
    camera_->setNearClipDistance(0.1f);
    camera_->setAutoAspectRatio(true);
    cameraNode_ = sceneManager_->getRootSceneNode()->createChildSceneNode();
    cameraNode_->attachObject(camera_);
    cameraNode_->setPosition(0, 0, 5);
    Ogre::Viewport* viewport = window_->addViewport(camera_);
    viewport->setBackgroundColour(kBackground);
    viewport->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
  } catch (const std::exception& error) {
    // OGRE's exceptions point into the plug-ins' static strings, which the
    // shutdown unloads: keep the message before tearing down.
    const std::string message = error.what();
    shutdown();
    throw std::runtime_error(message);
  }
}

GlTestWindow::~GlTestWindow() { shutdown(); }

void GlTestWindow::shutdown() {
  if (sceneManager_ && overlaySystem_) sceneManager_->removeRenderQueueListener(overlaySystem_.get());
  // The overlay system owns the overlays, the ImGui one included.
  overlaySystem_.reset();
  imgui_ = nullptr;
  shaderResolver_.reset();
  if (Ogre::RTShader::ShaderGenerator::getSingletonPtr()) Ogre::RTShader::ShaderGenerator::destroy();
  root_.reset();
}

Ogre::ImGuiOverlay& GlTestWindow::imgui() {
  if (!imgui_) {
    imgui_ = new Ogre::ImGuiOverlay();
    imgui_->setZOrder(300);
    imgui_->show();
    ImGui::GetIO().IniFilename = nullptr;  // tests leave no imgui.ini behind
    Ogre::OverlayManager::getSingleton().addOverlay(imgui_);
  }
  return *imgui_;
}

void GlTestWindow::renderFrame(const std::function<void()>& drawImGui) {
  if (drawImGui) imgui();
  // Once the overlay exists every frame must open an ImGui frame: the overlay
  // ends it while rendering.
  if (imgui_) {
    Ogre::ImGuiOverlay::NewFrame();
    if (drawImGui) drawImGui();
  }
  root_->renderOneFrame();
}

void GlTestWindow::requireDisplay() {
  // XOpenDisplay is the test programs' retrying wrapper (XDisplayRetry.cpp).
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    throw std::runtime_error("no X display: GL tests need DISPLAY set to a running X server (scripts/test starts Xvfb)");
  }
  XCloseDisplay(display);
}

// Reads back the one pixel asked for: a whole 1920 x 1080 window read back
// for each probe was a large share of the GL tests' time.
Ogre::ColourValue GlTestWindow::pixelOf(Ogre::RenderWindow& window, unsigned x, unsigned y) {
  Ogre::Image image(Ogre::PF_BYTE_RGBA, 1, 1);
  window.copyContentsToMemory(Ogre::Box(x, y, x + 1, y + 1), image.getPixelBox());
  return image.getColourAt(0, 0, 0);
}

void GlTest::SetUp() {
  try {
    gl_ = std::make_unique<GlTestWindow>();
  } catch (const std::exception& error) {
    FAIL() << error.what();
  }
}

}  // namespace Zorvane3D::Testing
