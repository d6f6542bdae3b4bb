// The engine's set-up: the core services and Lua (also headless), the
// systems that need a window (assets, camera, shadows, physics) and the
// editor extras (grid).
#include "engine/core/Zorvane3DEngine.h"

#include "engine/app/ZrvSetup.h"
#include "engine/assets/AssetLoader.h"
#include "engine/camera/ZrvEditorCameraController.h"
#include "engine/core/EngineCommands.h"
#include "engine/engineui/AllEngineUI.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/input/ZrvKeyboard.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvPointLightShadowMapper.h"
#include "engine/models/ModelFileCodec.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/script/CodeRunner.h"
#include "engine/script/ScriptParser.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/RTShaderPointLightShadow.h"
#include "engine/shaders/ZrvGlslProgramWriter.h"
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"
#include "engine/sound/ZrvSoundManager.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/net/MyHttpClient.h"
#include "utils/storage/FileManager.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreRTShaderSystem.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>
#include <btBulletDynamicsCommon.h>

#include <filesystem>

namespace Zorvane3D {

namespace {

constexpr const char* kAssetGroup = "General";

}  // namespace

void Zorvane3DEngine::setup() {
  ZrvAppContext::setup();
  setupEngineCore();
  setupEngineSystems();
  setupEngineExtras();
}

void Zorvane3DEngine::setupHeadless(std::shared_ptr<CodeSchema> schema) {
  headless = true;
  headlessSchema = std::move(schema);
  setupEngineCore();
}

void Zorvane3DEngine::setupEngineCore() {
  guarded("setupEngineCore", [this] {
    if (Ogre::MeshManager::getSingletonPtr()) {
      Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0.0f);
      if (!modelFileCodecs) modelFileCodecs = std::make_unique<ModelFileCodecs>();
    }
    // First: the loader must exist whatever step fails after it. Building
    // the root touches no ImGui, so the headless set-up has one too.
    setupEngineUI();
    initLua();
    if (!headless) setupSound();
    materialManager = std::make_shared<MaterialManager>();
    keyboard = std::make_shared<ZrvKeyboard>(lua.get());
    engineCommands = std::make_shared<EngineCommands>();
    bindVideoPlayerLua();
    // The HTTP client feeds OGRE's resource system; a host without an OGRE
    // root (the script compiler) downloads nothing.
    if (Ogre::Root::getSingletonPtr()) httpClient = std::make_shared<MyHttpClient>("Zorvane3D");
  });
  // Last, after the other core services exist. A headless host goes on
  // without a schema; a program's window cannot run a game without the
  // schema it is installed with, so a missing or broken one ends its start,
  // naming the file.
  if (headless) {
    guarded("setupEngineCore", [this] { setupScriptServices(); });
  } else {
    setupScriptServices();
  }
}

void Zorvane3DEngine::setupScriptServices() {
  scriptParser = headlessSchema ? std::make_shared<ScriptParser>(headlessSchema) : std::make_shared<ScriptParser>();
  codeRunner = std::make_shared<CodeRunner>();
  // Reads the generator, the HTTP client and the material manager.
  assetLoader = std::make_shared<AssetLoader>();
}

void Zorvane3DEngine::setupEngineUI() {
  // The old root goes first, so the new one's panels take the names.
  engineUI.reset();
  engineUI = std::make_shared<AllEngineUI>("allEngineUI");
}

void Zorvane3DEngine::setupEngineSystems() {
  guarded("setupEngineSystems", [this] {
    setupAssets();
    if (httpClient) {
      // The clean-up thread may call back: hand the work to the frame step.
      httpClient->startCacheCleanup([this] { assetsSetupRequested.store(true); });
    }
    if (mWindows.empty()) throw std::runtime_error("no window to take input from");
    // The window's events wait in the input queue; each frame hands its
    // share to the handlers (deliverQueuedInput).
    addInputListener(mWindows.front().native, &getInputQueue().windowListener());
    setupCamera();
    setupShadows();
    ZrvLightManager::getInstance()->updateLightingState();
    setupPhysics();
  });
}

void Zorvane3DEngine::setupEngineExtras() {
  guarded("setupEngineExtras", [this] {
    setupGrid();
    setupGizmo();
    setupGizmo2D();
    setupJoystick();
    // An object held by the gizmo is edited without screen shaders over it.
    for (const ZrvEventEnum type : {ZrvEventEnum::GizmoAttached, ZrvEventEnum::GizmoDetached}) {
      engineEventListeners.emplace_back(type, addEventListener(
                                                  type,
                                                  [this](std::shared_ptr<ZrvEvent>) {
                                                    ZrvShaderManager::getInstance()->refreshScreenShaderActivation();
                                                    refreshEditModeGrid();
                                                  },
                                                  ZrvListenerMode::Always));
    }
    // The trays' own cursor would draw over the view and take mouse events.
    if (trayManager) trayManager->hideCursor();
    addListenerToChain(cameraController.get());
    setDefaults();
  });
}

void Zorvane3DEngine::setupGizmo() {
  if (gizmo) {
    gizmo->removeFromScene();
    gizmo->clear();
  }
  gizmo = std::make_shared<ZrvGizmo>();
  gizmo->addToScene(nullptr);
  gizmo->setEnable(!running);
}

void Zorvane3DEngine::setDefaults() {
  enableCameraController(true);
  enableGrid(true);
  showLights = !isMobile();
}

void Zorvane3DEngine::setupSound(const AudioDeviceFactory& deviceFactory) {
  // The process has one audio context: the old manager gives it up first,
  // also while a script still holds a copy of it.
  if (soundManager) soundManager->retire();
  soundManager.reset();
  try {
    soundManager = std::make_shared<ZrvSoundManager>(deviceFactory);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Sound disabled: ") + error.what());
  }
  // The binding registry publishes the first manager itself.
  if (engineCommands) ZrvSoundManager::publish(lua.get(), soundManager);
}

void Zorvane3DEngine::setupAssets() {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  // Without an asset cache (its folder could not be made) there is nothing
  // to register: an empty location would be the working folder.
  const std::string cachePath = FileManager::getAssetsCachePath("Zorvane3D");
  if (!cacheLocation.empty()) groups.removeResourceLocation(cacheLocation, kAssetGroup);
  cacheLocation = cachePath;
  if (!cachePath.empty()) groups.addResourceLocation(cachePath, "FileSystem", kAssetGroup, true, true);

  for (const char* folder : {"textures", "models", "sounds"}) {
    std::error_code error;
    const auto path = std::filesystem::current_path(error) / folder;
    if (error || !std::filesystem::exists(path, error)) continue;
    if (assetFoldersAdded) groups.removeResourceLocation(path.string(), kAssetGroup);
    groups.addResourceLocation(path.string(), "FileSystem", kAssetGroup, true, true);
  }
  assetFoldersAdded = true;
  groups.initialiseResourceGroup(kAssetGroup);
}

void Zorvane3DEngine::setupCamera() {
  camera = sceneManager->createCamera("myCam");
  camNode = rootSceneNode->createChildSceneNode();
  camNode->resetOrientation();
  camNode->setPosition(0, 100, 500);
  camera->setNearClipDistance(15);
  camera->setFarClipDistance(1000000);
  camera->setAutoAspectRatio(true);
  camera->setFOVy(Ogre::Radian(1.0471976f));
  if (enableZAxisFlip) camera->enableReflection(Ogre::Plane(Ogre::Vector3::UNIT_Z, 0));
  camNode->attachObject(camera);

  Ogre::Viewport* viewport = renderWindow->addViewport(camera, 0, 0, 0, 1, 1);
  viewport->setMaterialScheme(mRoot->getRenderSystem()->_getDefaultViewportMaterialScheme());
  setBackgroundColor(ZrvSetup::getInstance()->getBackgroundColour());
  viewport->setVisibilityMask(1);
  Ogre::MaterialManager::getSingleton().setActiveScheme(viewport->getMaterialScheme());
  cameraController = std::make_shared<ZrvEditorCameraController>(camera, camNode);
}

void Zorvane3DEngine::enableCameraController(bool enabled) {
  cameraControllerEnabled = enabled;
  if (cameraController) cameraController->setEnabled(enabled);
}

void Zorvane3DEngine::setupShadows() {
  auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  if (!generator) return;
  generator->addSceneManager(sceneManager);
  if (renderWindow->getNumViewports() > 0) {
    Ogre::MaterialManager::getSingleton().setActiveScheme(renderWindow->getViewport(0)->getMaterialScheme());
  }
  ZrvGlslProgramWriter::registerWith(*generator);
  // Available only: the first point light adds the stage to the scheme.
  RTShaderPointLightShadowFactory::registerWith(*generator);
  // Fade and layers join only the passes of materials that have them.
  RTShaderMaterialFadeFactory::registerWith(*generator);
  RTShaderMaterialFade::ensureTemplateInScheme();
  ZrvMaterialShaderSubRenderStateFactory::registerWith(*generator);
  ZrvMaterialShaderSubRenderState::ensureTemplateInScheme();
}

void Zorvane3DEngine::setupPhysics() {
  dynamicsWorld = std::make_unique<Bullet::DynamicsWorld>(Ogre::Vector3(0, -10 * physicsScale, 0));
  // Ghost objects keep track of what overlaps them.
  ghostPairCallback = std::make_unique<btGhostPairCallback>();
  dynamicsWorld->getBtWorld()->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(
      ghostPairCallback.get());
}

void Zorvane3DEngine::setupGrid() {
  Ogre::MeshManager::getSingleton().createPlane(
      "grid", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 5000,
      5000, 1, 1, true, 1, 100, 100, enableZAxisFlip ? Ogre::Vector3::NEGATIVE_UNIT_Z : Ogre::Vector3::UNIT_Z,
      Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false, false);
  Ogre::Entity* grid = sceneManager->createEntity("grid");
  MaterialManager::assignNamedMaterial(*grid, "Grid", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  grid->setRenderQueueGroup(100);
  // Scene queries and picking never find the grid.
  grid->setQueryFlags(0);
  // Nor do point-light shadow cubes draw it: it would shade what lies below.
  grid->setVisibilityFlags(grid->getVisibilityFlags() & ~ZrvPointLightShadowMapper::kCasterVisibilityBit);
  gridNode = rootSceneNode->createChildSceneNode();
  gridNode->attachObject(grid);
  gridNode->setPosition(0, -50, 0);
}

}  // namespace Zorvane3D
