// The water's live reflection: a texture of its own that a mirrored camera
// renders the scene into every frame while the water is shown.
#include "engine/environment/ZrvWater.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/ZrvReflectionHelper.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreLogManager.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace Zorvane3D {

namespace {

// Size the reflection takes when no viewport can be read, and when the target has to be built
// while the window is minimised. capReflectionSize still applies to it.
constexpr int kNoWindowWidth = 1024;
constexpr int kNoWindowHeight = 768;
// Looked up in the scene manager when the target is built, and as the second choice when the
// window's viewport gives no camera.
constexpr const char* kMainCameraName = "myCam";
// Blue, green and red with a padding byte: the format the water was made for.
Ogre::PixelFormat wantedFormat = Ogre::PF_X8B8G8R8;
// Whether the fall-back from the wanted format was logged since it was set.
bool fallbackLogged = false;

void logOgre(const std::string& line) { Ogre::LogManager::getSingleton().logMessage(line); }

// The window's first viewport, or null.
Ogre::Viewport* mainViewport(const Zorvane3DEngine* engine) {
  Ogre::RenderWindow* window = engine ? engine->getWindow() : nullptr;
  return window && window->getNumViewports() > 0 ? window->getViewport(0) : nullptr;
}

// Leading blanks and a sign accepted, digits up to the first other
// character; no number, or one outside int, is 0, and so is a negative one.
int parseResolution(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would turn a good number
  // into 0. "512px" gives 512, "-5" gives 0 and "abc" leaves end at start, which also gives 0.
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  if (end == start || errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  return value < 0 ? 0 : static_cast<int>(value);
}

}  // namespace

// The texture manager holds the texture under this name, so removeReflectionRenderTarget has to
// take the old one out before createManual uses the name again.
std::string ZrvWater::getReflectionTextureName() const {
  return "WaterReflection_" + std::to_string(getXmlId()) + "_" + getId();
}

std::string ZrvWater::getReflectionCameraName() const {
  return "ReflectionCamera_" + std::to_string(getXmlId()) + "_" + getId();
}

std::string ZrvWater::getComponentName() const { return "ZrvWater_" + std::to_string(getXmlId()); }

// Asks for render-target support, not just for a texture that can be sampled. The fall-back is
// logged once for each call of setWantedReflectionFormat, since every rebuild of the target comes
// through here.
Ogre::PixelFormat ZrvWater::reflectionPixelFormat(Ogre::PixelFormat wanted) {
  if (Ogre::TextureManager::getSingleton().isFormatSupported(Ogre::TEX_TYPE_2D, wanted, Ogre::TU_RENDERTARGET)) {
    return wanted;
  }
  if (!fallbackLogged) {
    fallbackLogged = true;
    logOgre("ZrvWater: reflections cannot be rendered in " + Ogre::PixelUtil::getFormatName(wanted) + ", using " +
            Ogre::PixelUtil::getFormatName(Ogre::PF_A8R8G8B8));
  }
  return Ogre::PF_A8R8G8B8;
}

// Takes effect when the target is next built; an existing texture keeps its format. The format is
// shared by all waters.
void ZrvWater::setWantedReflectionFormat(Ogre::PixelFormat format) {
  wantedFormat = format;
  fallbackLogged = false;
}

// Each size that creates the texture or is compared with it passes through this cap. Comparing a
// capped texture with an uncapped window would find a difference every time.
bool ZrvWater::capReflectionSize(int& width, int& height) const {
  return Zorvane3DUtils::scaleToLongestSide(reflectionResolution, width, height);
}

// A viewport's own size is passed on unchanged, so a minimised window can give a side of 0;
// callers have to handle that. Only a null viewport gives 1024 x 768.
void ZrvWater::viewportSourceSize(const Ogre::Viewport* viewport, int& width, int& height) {
  width = viewport ? viewport->getActualWidth() : kNoWindowWidth;
  height = viewport ? viewport->getActualHeight() : kNoWindowHeight;
}

// An exception while reading the window counts as having no window.
void ZrvWater::reflectionSourceSize(int& width, int& height) const {
  try {
    viewportSourceSize(mainViewport(engine), width, height);
  } catch (...) {
    viewportSourceSize(nullptr, width, height);
  }
  capReflectionSize(width, height);
}

// Any non-zero value means on. Setting the same state again returns early, which spares a rebuild
// of the material.
void ZrvWater::setTrueReflections(int on) {
  const bool value = on != 0;
  if (value == trueReflections) return;
  trueReflections = value;
  updateTrueReflectionsState();
}

// Outside the scene only the flag changes, and no material is built.
void ZrvWater::updateTrueReflectionsState() {
  if (isInScene()) createWaterMaterial();
}

// The text is kept as given even when it parses to 0. The target is rebuilt only if the number
// changes and a live texture is in use: going from "512" to "512px" rebuilds nothing.
void ZrvWater::setReflectionResolution(std::string text) {
  reflectionResolutionText = std::move(text);
  const int value = parseResolution(reflectionResolutionText);
  if (value == reflectionResolution) return;
  reflectionResolution = value;
  if (trueReflections && reflectionTexture && material) recreateReflectionRenderTarget();
}

// In live mode this has to add the pass's third texture unit, because
// recreateReflectionRenderTarget later finds it by index 2.
void ZrvWater::fillReflectionUnit(Ogre::Pass& pass) {
  if (!trueReflections) {
    // The live target serves no build of this mode: it goes until turned on.
    removeReflectionRenderTarget();
    fillEnvironmentUnit(pass);
    return;
  }
  Ogre::TextureUnitState* unit = pass.createTextureUnitState();
  ensureReflectionRenderTarget();
  if (reflectionTexture) {
    unit->setTexture(reflectionTexture);
  } else {
    unit->setTextureName(kNoReflectionPicture);
  }
  // Lookups that fall outside the texture repeat its edge instead of wrapping round to the
  // opposite side.
  unit->setTextureAddressingMode(Ogre::TAM_CLAMP);
}

// Keeps the present target if texture, target and camera all exist and the size still fits;
// otherwise everything is built anew. A kept target still gets its frame listener and its activity
// refreshed.
void ZrvWater::ensureReflectionRenderTarget() {
  if (reflectionTexture && reflectionTarget && reflectionCamera && sceneManager) {
    int width = 0;
    int height = 0;
    reflectionSourceSize(width, height);
    // A minimised window (a side of 0) keeps the texture it had.
    const bool minimised = width <= 0 || height <= 0;
    if (minimised || (static_cast<int>(reflectionTexture->getWidth()) == width &&
                      static_cast<int>(reflectionTexture->getHeight()) == height)) {
      setupFrameListener();
      updateReflectionActivity();
      return;
    }
  }
  setupReflectionRenderTarget();
}

// Builds the texture, then its render target, then the camera and viewport that draw into it. A
// failure to make the camera is logged and keeps the texture, while any other standard exception
// removes whatever was built.
void ZrvWater::setupReflectionRenderTarget() {
  if (!sceneManager) return;
  removeReflectionRenderTarget();
  try {
    int width = 0;
    int height = 0;
    reflectionSourceSize(width, height);
    if (width <= 0 || height <= 0) {
      viewportSourceSize(nullptr, width, height);
      capReflectionSize(width, height);
    }
    reflectionTexture = Ogre::TextureManager::getSingleton().createManual(
        getReflectionTextureName(), Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, static_cast<Ogre::uint>(width),
        static_cast<Ogre::uint>(height), 0, reflectionPixelFormat(wantedFormat), Ogre::TU_RENDERTARGET, nullptr,
        false, 0);
    reflectionTarget = reflectionTexture->getBuffer(0, 0)->getRenderTarget();
    if (!reflectionTarget) return;
    Ogre::Camera* mainCamera = nullptr;
    try {
      if (sceneManager->hasCamera(kMainCameraName)) mainCamera = sceneManager->getCamera(kMainCameraName);
    } catch (...) {
      mainCamera = nullptr;
    }
    if (!mainCamera) {
      // The frame upkeep makes the camera once the main camera exists.
      reflectionTarget->setAutoUpdated(false);
    } else {
      // Caught separately so that the texture survives. If createCamera itself throws,
      // reflectionCamera stays null and reflectionUpkeep tries again on a later frame.
      try {
        createReflectionCamera(*mainCamera);
      } catch (const std::exception& error) {
        logOgre(std::string("ZrvWater::setupReflectionRenderTarget() - Failed to create reflection camera: ") +
                error.what());
      }
    }
    setupFrameListener();
    updateReflectionActivity();
  } catch (const std::exception& error) {
    logOgre(std::string("ZrvWater::setupReflectionRenderTarget() - Exception: ") + error.what());
    removeReflectionRenderTarget();
  }
}

// Needs sceneManager and reflectionTarget to be set. The camera hangs on the main camera's node,
// so it follows every move without copying, and the mirroring comes from aimReflectionCamera. If
// the main camera has no node, the camera gets one of its own, whose name
// removeReflectionRenderTarget recognises.
void ZrvWater::createReflectionCamera(Ogre::Camera& mainCamera) {
  reflectionCamera = sceneManager->createCamera(getReflectionCameraName());
  reflectionCamera->setNearClipDistance(mainCamera.getNearClipDistance());
  reflectionCamera->setFarClipDistance(mainCamera.getFarClipDistance());
  reflectionCamera->setAspectRatio(mainCamera.getAspectRatio());
  reflectionCamera->setFOVy(mainCamera.getFOVy());
  if (Ogre::SceneNode* mainNode = mainCamera.getParentSceneNode()) {
    mainNode->attachObject(reflectionCamera);
  } else {
    Ogre::SceneNode* own = sceneManager->getRootSceneNode()->createChildSceneNode(getReflectionCameraName() + "_node");
    own->attachObject(reflectionCamera);
  }
  aimReflectionCamera();
  reflectionViewport = reflectionTarget->addViewport(reflectionCamera, 0, 0, 0, 1, 1);
  reflectionViewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 0));
  // Overlays belong to the window and would otherwise show up mirrored in the water. The sky stays
  // on because the water should reflect it.
  reflectionViewport->setOverlaysEnabled(false);
  reflectionViewport->setSkiesEnabled(true);
  reflectionViewport->setShadowsEnabled(false);
  // The window's scheme: under GL3Plus the default scheme draws nothing
  // that the shader generator shades.
  if (const Ogre::Viewport* main = mainViewport(engine)) {
    reflectionViewport->setMaterialScheme(main->getMaterialScheme());
    reflectionViewport->setVisibilityMask(main->getVisibilityMask());
  }
  reflectionTarget->setAutoUpdated(true);
  // The listener hides the water during its own render. It must be removed before this object or
  // the target goes away.
  reflectionTarget->addListener(this);
}

// A plane holds the points where normal · p + d = 0, hence the minus signs. For water at y = 5, d
// is -5 for the mirror and -5.1 for the clip plane. Only geometry above 5.1 is drawn, so what lies
// under the water doesn't block the mirrored camera's view. Each branch first calls for the other
// kind of reflection to be switched off, as the flip setting can change between calls.
void ZrvWater::aimReflectionCamera() {
  const double height = getY();
  reflectionPlane.normal = Ogre::Vector3::UNIT_Y;
  reflectionPlane.d = static_cast<Ogre::Real>(-height);
  clipPlane.normal = Ogre::Vector3::UNIT_Y;
  clipPlane.d = static_cast<Ogre::Real>(-(height + 0.1));
  if (engine && engine->getEnableZAxisFlip()) {
    // The flip's mirror and the water's cancel: the winding stays right.
    reflectionCamera->disableReflection();
    ZrvReflectionHelper::applyZInvertedReflection(reflectionCamera, reflectionPlane);
  } else {
    // OGRE's own reflection also turns the winding round, so one-sided
    // faces keep showing their fronts in the water.
    ZrvReflectionHelper::disableReflection(reflectionCamera);
    reflectionCamera->enableReflection(reflectionPlane);
  }
  reflectionCamera->enableCustomNearClipPlane(clipPlane);
}

// Takes things down in reverse order of dependence: the listener and viewport while the target
// exists, the camera once no viewport uses it, and last the texture that owns the target. Each
// step checks for null, so this works on a half-built target and can be called repeatedly.
void ZrvWater::removeReflectionRenderTarget() {
  if (reflectionTarget) reflectionTarget->removeListener(this);
  if (reflectionViewport && reflectionTarget) reflectionTarget->removeViewport(reflectionViewport->getZOrder());
  reflectionViewport = nullptr;
  if (reflectionCamera && sceneManager) {
    Ogre::SceneNode* parent = reflectionCamera->getParentSceneNode();
    if (parent) {
      parent->detachObject(reflectionCamera);
      // Destroys only the node that createReflectionCamera made. The main camera's node still
      // carries the main camera, so it fails the empty test and stays.
      if (parent->numAttachedObjects() == 0 && parent->getName().find("ReflectionCamera") != std::string::npos) {
        sceneManager->destroySceneNode(parent);
      }
    }
    sceneManager->destroyCamera(reflectionCamera);
  }
  reflectionCamera = nullptr;
  reflectionTarget = nullptr;
  if (reflectionTexture) {
    Ogre::TextureManager::getSingleton().remove(reflectionTexture->getHandle());
    reflectionTexture.reset();
  }
  // With the listener gone, postRenderTargetUpdate can't clear this flag any more, and a flag left
  // set would make updateReflection return every time.
  renderingReflection = false;
}

// The material's unit still points at the removed texture, so it has to be given the new one after
// the rebuild.
void ZrvWater::recreateReflectionRenderTarget() {
  if (!trueReflections || !material) return;
  removeReflectionRenderTarget();
  setupReflectionRenderTarget();
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  if (reflectionTexture && pass->getNumTextureUnitStates() > 2) {
    pass->getTextureUnitState(2)->setTexture(reflectionTexture);
  }
}

// Prefers the camera that the window is showing and falls back to the one named kMainCameraName.
// Lens values and planes are set again on every call, so zoom, window shape, water height and the
// flip setting all carry over.
void ZrvWater::updateReflectionCamera() {
  if (!reflectionCamera || !sceneManager) return;
  Ogre::Camera* mainCamera = nullptr;
  try {
    if (const Ogre::Viewport* viewport = mainViewport(engine)) mainCamera = viewport->getCamera();
  } catch (...) {
    mainCamera = nullptr;
  }
  if (!mainCamera) {
    if (!sceneManager->hasCamera(kMainCameraName)) return;
    mainCamera = sceneManager->getCamera(kMainCameraName);
  }
  reflectionCamera->setNearClipDistance(mainCamera->getNearClipDistance());
  reflectionCamera->setFarClipDistance(mainCamera->getFarClipDistance());
  reflectionCamera->setAspectRatio(mainCamera->getAspectRatio());
  reflectionCamera->setFOVy(mainCamera->getFOVy());
  aimReflectionCamera();
}

// Renders the reflection at once instead of waiting for the automatic update. renderingReflection
// is set between the two target events, which keeps a call made during the render from starting
// another.
void ZrvWater::updateReflection() {
  if (!trueReflections || !reflectionTarget || !reflectionCamera || renderingReflection) return;
  if (entity && !entity->getVisible()) return;
  updateReflectionCamera();
  // One counter for all waters: a line is logged at renders 0, 60, 120 and so on, not for every
  // frame.
  static unsigned long renders = 0;
  if (renders % 60 == 0) {
    const Ogre::Vector3 at = reflectionCamera->getDerivedPosition();
    char text[128];
    std::snprintf(text, sizeof text, "%f, %f, %f", at.x, at.y, at.z);
    logOgre(std::string("ZrvWater::updateReflection() - Rendering reflection texture, camera pos: ") + text);
  }
  ++renders;
  reflectionTarget->update(true);
}

// Makes a camera that is still missing, brings it in line with the main one, matches the texture
// to the window and then sets the activity. The two try blocks are separate so that a failed
// camera doesn't stop the later steps.
void ZrvWater::reflectionUpkeep() {
  try {
    if (!reflectionCamera && reflectionTarget && sceneManager && sceneManager->hasCamera(kMainCameraName)) {
      createReflectionCamera(*sceneManager->getCamera(kMainCameraName));
    }
  } catch (...) {
    // Tried again next frame.
  }
  try {
    updateReflectionCamera();
    const Ogre::Viewport* viewport = mainViewport(engine);
    if (reflectionTexture && viewport) {
      int width = viewport->getActualWidth();
      int height = viewport->getActualHeight();
      // A minimised window: the texture stays as it is until it returns.
      if (width > 0 && height > 0) {
        capReflectionSize(width, height);
        if ((width != static_cast<int>(reflectionTexture->getWidth()) ||
             height != static_cast<int>(reflectionTexture->getHeight())) &&
            trueReflections && material) {
          recreateReflectionRenderTarget();
        }
      }
    }
  } catch (...) {
    // The frame goes on; the next one tries again.
  }
  updateReflectionActivity();
}

// A water without an entity counts as shown.
bool ZrvWater::entityShown() const { return !entity || entity->getVisible(); }

// Automatic updating costs a second render of the scene each frame, so it runs only while the mode
// is on, a camera exists and the water is in the scene and visible.
void ZrvWater::updateReflectionActivity() {
  if (!reflectionTarget) return;
  reflectionTarget->setAutoUpdated(trueReflections && reflectionCamera && isInScene() && entityShown());
}

// Hides the water from its own reflection; otherwise it would be drawn with the very texture being
// rendered into. The earlier visibility is remembered so that a hidden water isn't shown
// afterwards.
void ZrvWater::preRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!reflectionTarget || event.source != reflectionTarget) return;
  renderingReflection = true;
  if (entity) {
    shownBeforeReflection = entity->getVisible();
    entity->setVisible(false);
  }
}

// Counterpart of preRenderTargetUpdate, with the same source check so that the two stay paired.
void ZrvWater::postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) {
  if (!reflectionTarget || event.source != reflectionTarget) return;
  renderingReflection = false;
  if (entity) entity->setVisible(shownBeforeReflection);
}

}  // namespace Zorvane3D
