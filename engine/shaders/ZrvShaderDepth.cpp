// The depth picture of screen shaders (a depth technique for every material
// drawn in the depth scheme, skies left out) and the per-frame step that
// hands every user shader its built-in values.
#include "engine/app/ZrvFrameEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/core/ZrvViewpoint.h"
#include "engine/input/ZrvMouseManager.h"
#include "engine/shaders/ScreenShaderListeners.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreCamera.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueueListener.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

namespace Zorvane3D {

namespace {

// Both follow the user shaders' prelude (version and unified header).
constexpr const char* kDepthVertexSource =
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n"
    "OGRE_UNIFORMS(\n"
    "uniform mat4 worldViewProj;\n"
    "uniform mat4 worldView;\n"
    ")\n"
    "MAIN_PARAMETERS\n"
    "IN(vec4 vertex, POSITION)\n"
    "OUT(float vDepth, TEXCOORD0)\n"
    "MAIN_DECLARATION\n"
    "{\n"
    "    gl_Position = mul(worldViewProj, vertex);\n"
    "    vDepth = -mul(worldView, vertex).z;\n"
    "}\n";

// The depth fraction spread over four bytes: d = r + g/255 + b/65025 + a/16581375.
constexpr const char* kDepthFragmentSource =
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n"
    "OGRE_UNIFORMS(\n"
    "uniform float farClip;\n"
    ")\n"
    "MAIN_PARAMETERS\n"
    "IN(float vDepth, TEXCOORD0)\n"
    "MAIN_DECLARATION\n"
    "{\n"
    "    float normalizedDepth = clamp(vDepth / farClip, 0.0, 1.0);\n"
    "    vec4 encoded = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * normalizedDepth);\n"
    "    encoded -= encoded.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);\n"
    "    gl_FragColor = encoded;\n"
    "}\n";

// Gives every material drawn in the depth scheme a technique that writes its
// packed depth.
class DepthSchemeListener : public Ogre::MaterialManager::Listener {
 public:
  // Ogre asks here when a material has no technique for the active scheme. Null leaves the choice
  // to Ogre's own fallback.
  Ogre::Technique* handleSchemeNotFound(unsigned short, const Ogre::String& schemeName, Ogre::Material* material,
                                        unsigned short, const Ogre::Renderable*) override {
    if (schemeName != ZrvShaderManager::DEPTH_SCHEME || !material) return nullptr;
    // This has to be read before createTechnique: on a material without techniques the new one
    // would become index 0 and be asked about itself.
    const bool transparent = material->getNumTechniques() > 0 && material->getTechnique(0)->isTransparent();
    Ogre::Technique* technique = material->createTechnique();
    technique->setSchemeName(ZrvShaderManager::DEPTH_SCHEME);
    Ogre::Pass* pass = technique->createPass();
    pass->setLightingEnabled(false);
    if (transparent && ZrvShaderManager::getInstance()->depthExcludesTransparent()) {
      // The object keeps a pass that writes neither colour nor depth, so whatever lies behind it
      // stays in the picture. Returning null instead would let Ogre draw it with an ordinary
      // technique and put its colours among the packed depths.
      pass->setColourWriteEnabled(false);
      pass->setDepthWriteEnabled(false);
    }
    // Both programs must already exist under these names, which is why ensureDepthResources adds
    // this listener only after making them. The true gives the pass fresh parameters.
    pass->setVertexProgram(ZrvShaderManager::DEPTH_VP_NAME, true);
    pass->setFragmentProgram(ZrvShaderManager::DEPTH_FP_NAME, true);
    const Ogre::GpuProgramParametersSharedPtr vertex = pass->getVertexProgramParameters();
    vertex->setIgnoreMissingParams(true);
    vertex->setNamedAutoConstant("worldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
    // Ogre refills these constants for each object drawn. In view space things ahead of the camera
    // have negative z, so the vertex program negates it to get a positive distance.
    vertex->setNamedAutoConstant("worldView", Ogre::GpuProgramParameters::ACT_WORLDVIEW_MATRIX);
    const Ogre::GpuProgramParametersSharedPtr fragment = pass->getFragmentProgramParameters();
    fragment->setIgnoreMissingParams(true);
    // Divides the distance into the 0 to 1 range: with a far clip of 1000, a surface 500 away is
    // stored as 0.5.
    fragment->setNamedAutoConstant("farClip", Ogre::GpuProgramParameters::ACT_FAR_CLIP_DISTANCE);
    return technique;
  }
};

// Skies would cover the far end of the depth range: they are left out of it.
class DepthSkyQueueListener : public Ogre::RenderQueueListener {
 public:
  void renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String&, bool& skipThisInvocation) override {
    // The scheme test is needed because the same scene manager also draws the normal view, where
    // the skies must remain.
    if ((queueGroupId == Ogre::RENDER_QUEUE_SKIES_EARLY || queueGroupId == Ogre::RENDER_QUEUE_SKIES_LATE) &&
        Ogre::MaterialManager::getSingleton().getActiveScheme() == ZrvShaderManager::DEPTH_SCHEME) {
      skipThisInvocation = true;
    }
  }
};

// Both listeners are created on demand and owned here until releaseDepthListeners deletes them;
// null means none is registered.
DepthSchemeListener* depthSchemeListener = nullptr;
DepthSkyQueueListener* depthSkyQueueListener = nullptr;
// The scene manager the sky listener was added to, by name: it may be gone.
std::string depthSkySceneManager;

Ogre::HighLevelGpuProgramPtr makeDepthProgram(const std::string& name, Ogre::GpuProgramType type,
                                              const std::string& language, const char* source) {
  auto& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  // Ogre refuses to create a second program under a taken name, and one may be left from an
  // earlier attempt that failed to compile.
  if (programs.resourceExists(name, Ogre::RGN_DEFAULT)) programs.remove(name, Ogre::RGN_DEFAULT);
  Ogre::HighLevelGpuProgramPtr program = programs.createProgram(name, Ogre::RGN_DEFAULT, language, type);
  program->setSource(ZrvShader::sourcePrelude(language) + source);
  // Loading compiles the source, so the caller's hasCompileError check has a result to look at.
  program->load();
  return program;
}

}  // namespace

void releaseDepthListeners() {
  if (depthSchemeListener) {
    // Ogre may already be shut down, so its singletons are fetched as pointers and tested. A
    // listener has to be taken off its manager before it is deleted, or the manager would call a
    // dead object.
    if (auto* materials = Ogre::MaterialManager::getSingletonPtr()) {
      materials->removeListener(depthSchemeListener, ZrvShaderManager::DEPTH_SCHEME);
    }
    delete depthSchemeListener;
    depthSchemeListener = nullptr;
  }
  if (depthSkyQueueListener) {
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    // Looking the scene manager up by name avoids using a pointer to one that has been destroyed.
    if (root && root->hasSceneManager(depthSkySceneManager)) {
      root->getSceneManager(depthSkySceneManager)->removeRenderQueueListener(depthSkyQueueListener);
    }
    delete depthSkyQueueListener;
    depthSkyQueueListener = nullptr;
    depthSkySceneManager.clear();
  }
}

bool ZrvShaderManager::ensureDepthResources() {
  // The flag is set only at the very end, so after any failure the next call tries everything
  // again.
  if (depthResourcesReady) return true;
  const std::string language = ZrvShader::resolveShaderLanguage();
  if (language.empty()) return false;
  try {
    const auto vertex = makeDepthProgram(DEPTH_VP_NAME, Ogre::GPT_VERTEX_PROGRAM, language, kDepthVertexSource);
    const auto fragment =
        makeDepthProgram(DEPTH_FP_NAME, Ogre::GPT_FRAGMENT_PROGRAM, language, kDepthFragmentSource);
    // A compile error does not have to arrive as an exception, so it is checked separately from
    // the catch below.
    if (vertex->hasCompileError() || fragment->hasCompileError()) {
      ZrvLog::critical("ZrvShaderManager: depth program compile FAILED");
      return false;
    }
  } catch (const Ogre::Exception& error) {
    ZrvLog::critical("ZrvShaderManager: depth program creation failed: " + error.getDescription());
    return false;
  }
  if (!depthSchemeListener) {
    depthSchemeListener = new DepthSchemeListener();
    Ogre::MaterialManager::getSingleton().addListener(depthSchemeListener, DEPTH_SCHEME);
  }
  depthResourcesReady = true;
  return true;
}

bool ZrvShaderManager::depthExcludesTransparent() const {
  // One built screen shader that reads depth and has the setting at 0 is enough to keep
  // transparent objects in the picture for all of them. With no such shader, or no shaders at all,
  // the answer is true.
  return std::none_of(shaderOrder.begin(), shaderOrder.end(), [](const ZrvShader* shader) {
    return !shader->isMaterialTarget() && shader->isBuilt() && shader->usesDepthTexture() &&
           shader->getExcludeTransparentFromDepth() == 0;
  });
}

void ZrvShaderManager::ensureDepthSkyQueueListener(Ogre::SceneManager* sceneManager) {
  // There is a single sky listener, tied to the first scene manager passed in; later calls do
  // nothing until it is released.
  if (depthSkyQueueListener || !sceneManager) return;
  depthSkyQueueListener = new DepthSkyQueueListener();
  depthSkySceneManager = sceneManager->getName();
  sceneManager->addRenderQueueListener(depthSkyQueueListener);
}

void ZrvShaderManager::ensureFrameListener() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // An id of -1 means not yet registered. Without an engine nothing is recorded, so a later call
  // can still register. The callback captures this manager, which must therefore outlive the
  // registration.
  if (frameListenerId != -1 || !engine) return;
  frameListenerId = engine->addEventListener(
      ZrvEventEnum::FrameRenderingQueued,
      [this](std::shared_ptr<ZrvEvent> event) {
        if (const auto* frame = dynamic_cast<const ZrvFrameEvent*>(event.get())) {
          updateFrameBuiltins(frame->getFrameEvent().timeSinceLastFrame);
        }
      },
      ZrvListenerMode::Always);
}

void ZrvShaderManager::updateFrameBuiltins(float deltaSeconds) {
  if (canaryFramesLeft > 0) {
    // The canary is disarmed on the last counted frame: starting at 3, two calls lower the count
    // to 1 and the third disarms it.
    if (canaryFramesLeft == 1) {
      disarmScreenShaderCanary();
    } else {
      --canaryFramesLeft;
    }
  }
  if (anyScreenCompositorActive()) ensureViewportShaderScheme();
  // The steps above run even without shaders, but the clock below stands still until there is one.
  if (shaders.empty()) return;
  elapsedTime += deltaSeconds;
  const Ogre::Viewport* viewport = mainViewport();
  const float width = viewport ? static_cast<float>(viewport->getActualWidth()) : 1.0f;
  const float height = viewport ? static_cast<float>(viewport->getActualHeight()) : 1.0f;
  // A viewport can have zero width or height, and the divisions below need at least 1. The
  // resolution still carries the real size: 800 by 600 gives (800, 600, 0.00125, 0.00167).
  const float safeWidth = std::max(width, 1.0f);
  const float safeHeight = std::max(height, 1.0f);
  // After two frames of 0.25 seconds this holds 0.5 and 0.25: the running total, then the last
  // step.
  const Ogre::Vector4 time(elapsedTime, deltaSeconds, 0.0f, 0.0f);
  const Ogre::Vector4 resolution(width, height, 1.0f / safeWidth, 1.0f / safeHeight);
  const auto mouse = ZrvMouseManager::getInstance();
  // The position is a fraction of the viewport, so x = 400 in a width of 800 gives 0.5. The third
  // value is 1 while the left button is held.
  const Ogre::Vector4 mouseValues(static_cast<float>(mouse->getMouseX()) / safeWidth,
                                  static_cast<float>(mouse->getMouseY()) / safeHeight,
                                  mouse->isMouseButtonDown(OgreBites::BUTTON_LEFT) ? 1.0f : 0.0f, 0.0f);
  // These values stand when there is no viewport or camera, so the shaders still get defined
  // numbers.
  Ogre::Vector3 cameraPosition = Ogre::Vector3::ZERO;
  Ogre::Matrix4 inverseViewProjection = Ogre::Matrix4::IDENTITY;
  if (const Ogre::Camera* camera = viewport ? viewport->getCamera() : nullptr) {
    // With the z axis flip on, this is not the camera node's own position: a camera at z = 500
    // gives an eye at z = -500.
    cameraPosition = ZrvViewpoint::of(*camera).eye;
    // Projection times view takes world positions to clip space, so the inverse leads back from
    // there to the world. The projection used has the depth range of the active render system.
    inverseViewProjection = (camera->getProjectionMatrixWithRSDepth() * camera->getViewMatrix()).inverse();
  }
  for (const auto& [name, shader] : shaders) {
    shader->updateBuiltins(time, resolution, mouseValues, cameraPosition, inverseViewProjection);
  }
}

}  // namespace Zorvane3D
