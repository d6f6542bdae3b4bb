/*
 * Renders the distances around a point light into a cube texture that its shadows are looked up
 * in. setup makes the texture, then a camera and viewport for each face; update sets the reach,
 * and OGRE calls preRenderTargetUpdate ahead of each face to refresh the light's position and the
 * shared shader parameters. Cleaning up runs in the opposite order, targets before cameras before
 * texture. While the engine shuts down, textures are parked in a process-wide list instead, which
 * releaseShared empties, so it has to run after the mappers' cleanup and before OGRE's root goes.
 */
#include "engine/lighting/ZrvPointLightShadowMapper.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/PointLightShadowSchemeListener.h"
#include "engine/lighting/ZrvPointLight.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreCamera.h>
#include <OgreGpuProgramManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreRenderTexture.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <exception>
#include <vector>

namespace Zorvane3D {

namespace {

constexpr const char* kSharedParameters = "PointLightShadow/Params";

// The face cameras look along their local -Z: each face's node turns it to
// the face's side. Faces 4 and 5 look along -Z and +Z, so the shader's
// lookup negates z.
const std::array<Ogre::Quaternion, 6> kFaceRotations = {
    Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y), Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y),
    Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_X),  Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X),
    Ogre::Quaternion::IDENTITY,                                  Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y)};

// An empty function means that OGRE itself is asked. Being a function-local static, an override
// lasts across lights until it is replaced.
std::function<bool(Ogre::PixelFormat)>& formatCheck() {
  static std::function<bool(Ogre::PixelFormat)> check;
  return check;
}

bool& unavailabilityReported() {
  static bool reported = false;
  return reported;
}

// Said once per process: every later light runs unshadowed in silence.
void reportUnavailable(const std::string& why) {
  if (unavailabilityReported()) return;
  unavailabilityReported() = true;
  ZrvLog::critical("Point-light shadows unavailable: " + why);
}

// Textures of mappers cleaned up while the engine shuts down, released
// with the other shared resources before the root goes.
std::vector<Ogre::TexturePtr>& shutdownTextures() {
  static std::vector<Ogre::TexturePtr> textures;
  return textures;
}

}  // namespace

// May follow an explicit cleanup: handles are null by then and each step skips null ones.
ZrvPointLightShadowMapper::~ZrvPointLightShadowMapper() { cleanup(); }

Ogre::PixelFormat ZrvPointLightShadowMapper::chooseCubeFormat() {
  for (const Ogre::PixelFormat format : {Ogre::PF_FLOAT32_R, Ogre::PF_FLOAT16_R}) {
    // isFormatSupported is true only if OGRE can make this very format, not a substitute, so what
    // is chosen is what the cube really stores.
    const bool supported = formatCheck() ? formatCheck()(format)
                                         : Ogre::TextureManager::getSingleton().isFormatSupported(
                                               Ogre::TEX_TYPE_CUBE_MAP, format, Ogre::TU_RENDERTARGET);
    if (supported) return format;
  }
  return Ogre::PF_UNKNOWN;
}

void ZrvPointLightShadowMapper::overrideFormatCheck(std::function<bool(Ogre::PixelFormat)> supported) {
  formatCheck() = std::move(supported);
  unavailabilityReported() = false;
}

Ogre::GpuSharedParametersPtr ZrvPointLightShadowMapper::sharedParameters() {
  Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
  const auto& existing = programs.getAvailableSharedParameters();
  // Looked up first because OGRE throws when a shared parameter set is created twice under one
  // name. All mappers therefore write to the same set.
  if (const auto found = existing.find(kSharedParameters); found != existing.end()) return found->second;
  Ogre::GpuSharedParametersPtr parameters = programs.createSharedParameters(kSharedParameters);
  parameters->addConstantDefinition("lightPos", Ogre::GCT_FLOAT4);
  parameters->addConstantDefinition("farClip", Ogre::GCT_FLOAT1);
  return parameters;
}

void ZrvPointLightShadowMapper::releaseShared() {
  PointLightShadowSchemeListener::remove();
  if (auto* textures = Ogre::TextureManager::getSingletonPtr()) {
    // The manager drops its entries first and the list its own handles afterwards. If the manager
    // has already gone, only the handles are dropped.
    for (const Ogre::TexturePtr& texture : shutdownTextures()) textures->remove(texture);
  }
  shutdownTextures().clear();
}

// Each early return leaves `ready` false, which callers must check: a missing depth material ends
// it silently, while a missing format or a failed texture is reported once per process. Calling it
// on a ready mapper tears the old cube down first.
void ZrvPointLightShadowMapper::setup(Ogre::SceneManager* scene, const std::string& id, int edge,
                                      ZrvPointLight* owner) {
  if (ready) cleanup();
  sceneManager = scene;
  lightId = id;
  // A new id is drawn on every set-up, so a rebuilt cube does not reuse the name of the one before
  // it.
  nameStem = id + "_" + Zorvane3DUtils::getNextIdStr();
  size = edge;
  light = owner;
  textureName = "PointLightShadowCubemap_" + nameStem;
  ZrvLog::message("ZrvPointLightShadowMapper::setup - Creating cubemap for light '" + lightId + "' with size " +
                  std::to_string(size) + "x" + std::to_string(size));
  depthCasterMaterial = Ogre::MaterialManager::getSingleton().getByName(
      kDepthCasterMaterial, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  if (!depthCasterMaterial) return;
  const Ogre::PixelFormat format = chooseCubeFormat();
  if (format == Ogre::PF_UNKNOWN) {
    reportUnavailable("no renderable one-channel float cube format");
    return;
  }
  depthCasterMaterial->load();
  PointLightShadowSchemeListener::install(depthCasterMaterial);
  createCubemapTexture(format);
  if (!cubeTexture) return;
  createCameras();
  ready = true;
}

void ZrvPointLightShadowMapper::createCubemapTexture(Ogre::PixelFormat format) {
  try {
    // One level without mipmaps, gamma correction or antialiasing: the texels hold distances,
    // which must come back as written and not blended or converted like colours.
    cubeTexture = Ogre::TextureManager::getSingleton().createManual(
        textureName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_CUBE_MAP, size, size, 1, 0, format, Ogre::TU_RENDERTARGET,
        nullptr, false, 0);
    for (std::size_t face = 0; face < renderTargets.size(); ++face) {
      renderTargets[face] = cubeTexture->getBuffer(face, 0)->getRenderTarget();
    }
  } catch (const std::exception& error) {
    reportUnavailable(std::string("the cube texture could not be made: ") + error.what());
    // The texture is null if createManual itself threw. If a later step failed, it is registered
    // already and has to be removed, and the targets fetched so far are forgotten because they
    // belong to it.
    if (cubeTexture) Ogre::TextureManager::getSingleton().remove(cubeTexture);
    cubeTexture.reset();
    renderTargets.fill(nullptr);
  }
}

void ZrvPointLightShadowMapper::createCameras() {
  if (!sceneManager) return;
  // Only the position of this node is ever set, so the faces stay lined up with the world axes
  // however the light is turned.
  rootNode = sceneManager->getRootSceneNode()->createChildSceneNode("PointLightShadowRootNode_" + nameStem);
  for (std::size_t face = 0; face < cameras.size(); ++face) {
    const std::string suffix = nameStem + "_" + std::to_string(face);
    Ogre::Camera* camera = sceneManager->createCamera("PointLightShadowCam_" + suffix);
    cameras[face] = camera;
    // Six square views of 90 degrees meet edge to edge and cover every direction once. The far
    // clip is left to update().
    camera->setFOVy(Ogre::Radian(Ogre::Math::HALF_PI));
    camera->setAspectRatio(1.0f);
    camera->setNearClipDistance(0.1f);
    cameraNodes[face] = rootNode->createChildSceneNode("PointLightShadowCamNode_" + suffix);
    cameraNodes[face]->setOrientation(kFaceRotations[face]);
    cameraNodes[face]->attachObject(camera);
    Ogre::RenderTarget* target = renderTargets[face];
    if (!target) continue;
    Ogre::Viewport* viewport = target->addViewport(camera);
    viewport->setClearEveryFrame(true);
    viewport->setOverlaysEnabled(false);
    viewport->setShadowsEnabled(false);
    // Nothing drawn: as far as the shadow reaches.
    viewport->setBackgroundColour(Ogre::ColourValue::White);
    viewport->setMaterialScheme(kScheme);
    viewport->setVisibilityMask(kCasterVisibilityBit);
    // OGRE updates render textures ahead of the window within a frame, so the cube is current when
    // the scene is drawn.
    target->setAutoUpdated(true);
    // OGRE keeps a bare pointer to this mapper, so detachRenderTargets must take it off again
    // before the mapper dies.
    target->addListener(this);
  }
}

void ZrvPointLightShadowMapper::update(const Ogre::Vector3& position, float distance) {
  if (!ready || !rootNode) return;
  lightPosition = position;
  // Kept for the shader as well as the cameras: distances are divided by it, so with a reach of
  // 300 a surface 150 away is stored as 0.5.
  farDistance = distance;
  rootNode->setPosition(position);
  for (Ogre::Camera* camera : cameras) {
    if (camera) camera->setFarClipDistance(distance);
  }
}

// Runs for each face and not once per frame, since another light's faces overwrite the same
// parameter set. The position is read again from the light's node, so movement since the last
// update() is included. Exceptions are logged and stopped here rather than passing up through
// OGRE's frame loop; the face is then drawn with the parameters last written.
void ZrvPointLightShadowMapper::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  try {
    const Ogre::SceneNode* lightNode = light ? light->getNode() : nullptr;
    if (!rootNode || !lightNode) return;
    lightPosition = lightNode->_getDerivedPosition();
    rootNode->setPosition(lightPosition);
    const Ogre::GpuSharedParametersPtr parameters = sharedParameters();
    parameters->setNamedConstant("lightPos", Ogre::Vector4(lightPosition.x, lightPosition.y, lightPosition.z, 1.0f));
    parameters->setNamedConstant("farClip", farDistance);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error in preRenderTargetUpdate: ") + error.what());
  } catch (...) {
    ZrvLog::message("Unknown error in preRenderTargetUpdate");
  }
}

void ZrvPointLightShadowMapper::detachRenderTargets() {
  for (Ogre::RenderTarget*& target : renderTargets) {
    if (!target) continue;
    target->removeListener(this);
    // Viewports point at the face cameras, so they have to go before the cameras are destroyed.
    target->removeAllViewports();
    target = nullptr;
  }
}

void ZrvPointLightShadowMapper::cleanupCamerasAndNodes() {
  if (!sceneManager) return;
  for (std::size_t face = 0; face < cameras.size(); ++face) {
    // The camera goes before the node it hangs on, and the face nodes before their parent.
    if (cameras[face]) sceneManager->destroyCamera(cameras[face]);
    if (cameraNodes[face]) sceneManager->destroySceneNode(cameraNodes[face]);
    cameras[face] = nullptr;
    cameraNodes[face] = nullptr;
  }
  if (rootNode) sceneManager->destroySceneNode(rootNode);
  rootNode = nullptr;
}

void ZrvPointLightShadowMapper::cleanup() {
  // A set-up that failed half way is undone as well.
  if (Zorvane3DEngine::isShuttingDown()) {
    cleanupShutdown();
    return;
  }
  detachRenderTargets();
  cleanupCamerasAndNodes();
  if (cubeTexture) Ogre::TextureManager::getSingleton().remove(cubeTexture);
  cubeTexture.reset();
  depthCasterMaterial.reset();
  ready = false;
}

// Cameras and nodes are forgotten, not destroyed, as the scene manager disposes of them itself.
// The list's handle keeps the texture alive until releaseShared.
void ZrvPointLightShadowMapper::cleanupShutdown() {
  detachRenderTargets();
  if (cubeTexture) shutdownTextures().push_back(cubeTexture);
  cubeTexture.reset();
  depthCasterMaterial.reset();
  cameras.fill(nullptr);
  cameraNodes.fill(nullptr);
  rootNode = nullptr;
  ready = false;
}

}  // namespace Zorvane3D
