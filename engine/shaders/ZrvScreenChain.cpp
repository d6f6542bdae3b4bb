// The compositor chain of the screen shaders on the main viewport: built in
// code, switched with play mode and the gizmo, rebuilt at the end of a frame.
#include "engine/core/Zorvane3DEngine.h"
#include "engine/shaders/ScreenCompositorListener.h"
#include "engine/shaders/ScreenShaderListeners.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreCamera.h>
#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorManager.h>
#include <OgreMaterialManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderSystemCapabilities.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreRTShaderSystem.h>
#include <OgreTechnique.h>
#include <OgreViewport.h>

#include <algorithm>
#include <unordered_set>

namespace Zorvane3D {

namespace {

// Gives materials without a technique in the viewport's scheme one made by
// the shader generator, so the scene still draws once the scheme is set.
class ShaderGenSchemeBridge : public Ogre::MaterialManager::Listener {
 public:
  // Called by OGRE when a material has no technique for the active scheme; a null answer leaves
  // OGRE to its own fallback.
  Ogre::Technique* handleSchemeNotFound(unsigned short, const Ogre::String& schemeName, Ogre::Material* material,
                                        unsigned short, const Ogre::Renderable*) override;

 private:
  // Names of materials the generator could not serve. The set lives as long as the bridge, so a
  // failed material costs one attempt and not one per lookup.
  std::unordered_set<std::string> failedMaterials;
};

// Null means no bridge is registered. rebuildScreenChainNow makes and registers it,
// releaseShaderGenSchemeBridge takes it back, and a later rebuild then starts with a new one and
// an empty failure set.
ShaderGenSchemeBridge* shaderGenSchemeBridge = nullptr;

// Looks for a finished technique first, then for a remembered failure, and runs the generator
// last, because that is the costly step.
Ogre::Technique* ShaderGenSchemeBridge::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                             Ogre::Material* material, unsigned short,
                                                             const Ogre::Renderable*) {
  const std::string& generated = Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME;
  // A miss on the generator's own scheme is not answered, since techniques of that scheme are what
  // the bridge hands out for other schemes.
  if (!material || schemeName == generated) return nullptr;
  Ogre::RenderSystem* renderSystem = Ogre::Root::getSingleton().getRenderSystem();
  // A render system with a fixed-function pipeline can draw these materials without programs, so
  // nothing is generated for it.
  if (!renderSystem || renderSystem->getCapabilities()->hasCapability(Ogre::RSC_FIXED_FUNCTION)) return nullptr;
  // The technique may exist already from an earlier miss; returning it keeps the material from
  // collecting duplicates.
  for (Ogre::Technique* technique : material->getTechniques()) {
    if (technique->getSchemeName() == generated) return technique;
  }
  const std::string& name = material->getName();
  if (failedMaterials.count(name) != 0) return nullptr;
  auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  if (generator && generator->createShaderBasedTechnique(*material, Ogre::MaterialManager::DEFAULT_SCHEME_NAME, generated)) {
    // Creating the technique just registers it with the generator; validation builds its programs.
    // The new technique is then found by its scheme name, as above.
    generator->validateMaterial(generated, name, material->getGroup());
    for (Ogre::Technique* technique : material->getTechniques()) {
      if (technique->getSchemeName() == generated) return technique;
    }
    return nullptr;
  }
  failedMaterials.insert(name);
  return nullptr;
}

std::string compositorName(const std::string& shaderName) {
  return ZrvShaderManager::SCREEN_COMPOSITOR_PREFIX + shaderName;
}

// Inverse of compositorName: "zrvshader/comp/A" gives "A". The argument must carry the prefix,
// which is not checked here; names in screenChain do, as they come from compositorName.
std::string shaderNameOf(const std::string& compositor) {
  return compositor.substr(std::string(ZrvShaderManager::SCREEN_COMPOSITOR_PREFIX).size());
}

// Frees the name for the next build, because OGRE refuses to create a second compositor under a
// name already in the group.
void removeCompositorResource(const std::string& name) {
  auto& compositors = Ogre::CompositorManager::getSingleton();
  if (compositors.resourceExists(name, Ogre::RGN_DEFAULT)) compositors.remove(name, Ogre::RGN_DEFAULT);
}

// Errors while taking one compositor away must not keep the others.
void removeCompositor(Ogre::Viewport* viewport, const std::string& name) {
  // The instance leaves the viewport before the definition behind it is removed. A null viewport
  // skips the first step, for a compositor that was never added to one.
  try {
    if (viewport) Ogre::CompositorManager::getSingleton().removeCompositor(viewport, name);
    removeCompositorResource(name);
  } catch (const std::exception&) {
    // Already gone or half made: nothing more to take away.
  }
}

}  // namespace

// The listener is taken from the material manager before it is deleted, or the manager would call
// a dead object at the next missing scheme. If the manager is gone already, just the object is
// freed. A second call does nothing.
void releaseShaderGenSchemeBridge() {
  if (!shaderGenSchemeBridge) return;
  if (auto* materials = Ogre::MaterialManager::getSingletonPtr()) materials->removeListener(shaderGenSchemeBridge);
  delete shaderGenSchemeBridge;
  shaderGenSchemeBridge = nullptr;
}

// ---- Listener ----

ScreenCompositorListener::~ScreenCompositorListener() { dropParams(); }

// The shader is looked up by name instead of being held as a pointer, so a listener that outlives
// its shader finds nothing and merely clears its list.
void ScreenCompositorListener::dropParams() {
  if (ZrvShader* shader = ZrvShaderManager::getInstance()->getShaderByName(shaderName)) {
    for (const std::string& material : materialNames) shader->unregisterExternalParams(material);
  }
  materialNames.clear();
}

// OGRE hands over the compositor's own copy of the quad's material, not the shader's material.
// Registering that copy's parameters lets the shader reach the programs that really draw. Earlier
// registrations go first, since a renewed setup brings a new copy and the old names would pile up.
void ScreenCompositorListener::notifyMaterialSetup(Ogre::uint32, Ogre::MaterialPtr& material) {
  dropParams();
  ZrvShader* shader = ZrvShaderManager::getInstance()->getShaderByName(shaderName);
  if (!shader || !material || material->getNumTechniques() == 0) return;
  Ogre::Technique* technique = material->getTechnique(0);
  if (technique->getNumPasses() == 0) return;
  Ogre::Pass* pass = technique->getPass(0);
  // Both parameter sets are passed on below, so a pass with one program missing is left out.
  if (!pass->hasVertexProgram() || !pass->hasFragmentProgram()) return;
  shader->registerExternalParams(material->getName(), pass->getVertexProgramParameters(),
                                 pass->getFragmentProgramParameters());
  materialNames.push_back(material->getName());
}

// ---- Modes ----

Ogre::Viewport* ZrvShaderManager::mainViewport() const {
  // The result is null while there is no engine, window or viewport; the callers here test for
  // that and do nothing.
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  Ogre::RenderWindow* window = engine ? engine->getWindow() : nullptr;
  return window && window->getNumViewports() > 0 ? window->getViewport(0) : nullptr;
}

// Play mode or the edit-mode switch is enough here. The gizmo is left out on purpose of this test,
// so a capture can show the shaders while the window does not.
bool ZrvShaderManager::screenShadersEnabledForCapture() const {
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine && (engine->isRunning() || engine->getShowShadersInEditMode());
}

bool ZrvShaderManager::screenShaderModeEnabled() const {
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // The order matters: the first test fails on a null engine, so the pointer is not followed in
  // that case.
  return screenShadersEnabledForCapture() && !engine->isGizmoAttached();
}

// ---- Building ----

std::string ZrvShaderManager::createScreenCompositor(ZrvShader* shader) {
  // An empty result means nothing was built. A negative cap marks a shader that was lowered past
  // the last step of the size ladder and stays off the view; 0 means no cap.
  const int cap = effectiveScreenRenderCap(*shader);
  if (cap < 0) return {};
  const bool depth = shader->usesDepthTexture();
  if (depth && !ensureDepthResources()) return {};
  const std::string name = compositorName(shader->getName());
  try {
    Ogre::CompositorPtr compositor =
        Ogre::CompositorManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::CompositionTechnique* technique = compositor->createTechnique();
    // A size of 0 tells OGRE to follow the target's size, and computeScreenRttSize leaves both at
    // 0 when no scaling applies. A capped shader gets fixed pixel counts instead, which is why
    // onViewportResized has to rebuild.
    int width = 0;
    int height = 0;
    computeScreenRttSize(cap, width, height);
    const auto define = [&](const char* textureName, Ogre::PixelFormat format) {
      Ogre::CompositionTechnique::TextureDefinition* texture = technique->createTextureDefinition(textureName);
      texture->width = static_cast<Ogre::uint32>(width);
      texture->height = static_cast<Ogre::uint32>(height);
      texture->formatList.push_back(format);
      texture->hwGammaWrite = false;
    };
    define("scene", Ogre::PF_BYTE_RGB);
    // The packed depth lives in all four channels: exact bytes, no gamma.
    if (depth) define("depth", Ogre::PF_BYTE_RGBA);
    // "scene" receives what the chain has drawn so far: the scene itself for the first enabled
    // compositor, the previous shader's picture for the next. This is how the shaders stack.
    Ogre::CompositionTargetPass* copy = technique->createTargetPass();
    copy->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
    copy->setOutputName("scene");
    if (depth) {
      // The scene is drawn a second time with the depth scheme's materials. The clear must come
      // before the render pass: where no object draws, white stays and reads as the far end of the
      // depth range.
      Ogre::CompositionTargetPass* depthPass = technique->createTargetPass();
      depthPass->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
      depthPass->setOutputName("depth");
      depthPass->setMaterialScheme(DEPTH_SCHEME);
      depthPass->setShadowsEnabled(false);
      Ogre::CompositionPass* clearPass = depthPass->createPass(Ogre::CompositionPass::PT_CLEAR);
      clearPass->setClearColour(Ogre::ColourValue::White);
      depthPass->createPass(Ogre::CompositionPass::PT_RENDERSCENE);
    }
    Ogre::CompositionTargetPass* output = technique->getOutputTargetPass();
    // The quad covers the whole output and reads its picture from "scene", so nothing has to be
    // copied in beforehand.
    output->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
    Ogre::CompositionPass* quad = output->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
    quad->setMaterialName(shader->getName());
    quad->setInput(0, "scene");
    // Channels past the pass's units have no sampler (the shader said so
    // when it was built); OGRE's compositor aborts on an input beyond them.
    const auto& channels = shader->getChannels();
    const std::size_t bound = shader->boundChannelCount();
    for (std::size_t index = 0; index < bound; ++index) {
      // Screen channels share the one "scene" texture, each on its own unit; channels with another
      // source are not inputs of the compositor.
      if (channels[index].source == "Screen") {
        quad->setInput(static_cast<std::size_t>(shader->channelUnit(index)), "scene");
      }
    }
    if (depth) quad->setInput(static_cast<std::size_t>(shader->depthTextureUnit()), "depth");
    return name;
  } catch (const Ogre::Exception& error) {
    shader->reportFailure("compositor creation failed: " + error.getDescription(),
                          "the screen shader could not be put on the view: " + error.getDescription());
    // No instance was added to a viewport yet, so just the half-made definition goes. Left in
    // place, it would block the name at the next rebuild.
    removeCompositor(nullptr, name);
    return {};
  }
}

// Builds the definition, appends an instance at the end of the viewport's chain and records the
// name last, so a shader that throws on the way does not enter screenChain. The order of calls is
// therefore the order of drawing.
void ZrvShaderManager::attachScreenCompositorForShader(ZrvShader* shader, Ogre::Viewport* viewport) {
  const std::string name = compositorName(shader->getName());
  if (createScreenCompositor(shader).empty()) return;
  auto& compositors = Ogre::CompositorManager::getSingleton();
  try {
    Ogre::CompositorInstance* instance = compositors.addCompositor(viewport, name, -1);
    if (!instance) {
      ZrvLog::warning("ZrvShaderManager: addCompositor failed for '" + name + "'");
      return;
    }
    // A hidden shader is attached as well, but disabled. Showing it later then needs a switch in
    // refreshScreenShaderActivation and no rebuild.
    compositors.setCompositorEnabled(viewport, name, shader->isActive() && screenShaderModeEnabled());
    listenToCompositorInstance(instance, shader, viewport);
    screenChain.push_back(name);
  } catch (const std::exception& error) {
    // rebuildScreenChainNow skips names in this set, so a shader that threw is not tried again at
    // each rebuild.
    failedScreenShaders.insert(shader->getName());
    shader->reportFailure(std::string("failed and will be hidden: ") + error.what(),
                          std::string("the screen shader failed and is hidden: ") + error.what());
    removeCompositor(viewport, name);
  }
}

void ZrvShaderManager::rebuildScreenChain() {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  // Requests made while one is waiting are merged: two shaders built in the same frame cause one
  // rebuild.
  if (rebuildPending || !engine) return;
  rebuildPending = true;
  engine->deferAction([this] {
    // The flag is cleared before the work, so a request raised during the rebuild schedules
    // another one and is not lost.
    rebuildPending = false;
    rebuildScreenChainNow();
  });
}

void ZrvShaderManager::rebuildScreenChainNow() {
  Ogre::Viewport* viewport = mainViewport();
  if (!viewport) return;
  ++screenChainRebuilds;
  // This must precede the use of caps and the arming below: it applies the lowered sizes and reads
  // the last run's canary, which arming would overwrite.
  loadScreenShaderSafety();
  ensureViewportShaderScheme();
  if (!shaderGenSchemeBridge) {
    shaderGenSchemeBridge = new ShaderGenSchemeBridge();
    Ogre::MaterialManager::getSingleton().addListener(shaderGenSchemeBridge);
  }
  // The old instances go before their listeners. OGRE holds bare pointers to the listeners, so
  // erasing those first would leave the instances pointing at freed objects.
  for (const std::string& name : screenChain) removeCompositor(viewport, name);
  screenChain.clear();
  compositorListeners.erase(viewport);
  std::vector<ZrvShader*> attaching;
  std::vector<const ZrvShader*> running;
  for (ZrvShader* shader : shaderOrder) {
    // Shaders hidden at the moment still pass this filter; just material shaders, unbuilt ones and
    // those that threw before are left out.
    if (shader->isMaterialTarget() || !shader->isBuilt() || failedScreenShaders.count(shader->getName()) != 0) continue;
    attaching.push_back(shader);
    // The narrower list for the canary: shaders that will really draw. One with a negative cap is
    // not built at all and must not be blamed for a crash.
    if (shader->isActive() && screenShaderModeEnabled() && effectiveScreenRenderCap(*shader) >= 0) {
      running.push_back(shader);
    }
  }
  // Building a compositor can end the process as surely as drawing with it:
  // the shaders about to run are on record before the build starts.
  armScreenShaderCanary(running);
  for (ZrvShader* shader : attaching) attachScreenCompositorForShader(shader, viewport);
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) engine->refreshEditModeGrid();
  // Arms again from the finished chain, which drops shaders that failed to attach and restarts the
  // frame count.
  armScreenShaderCanary();
}

// ---- Switching ----

void ZrvShaderManager::refreshScreenShaderActivation() {
  Ogre::Viewport* viewport = mainViewport();
  if (!viewport) return;
  // Only the enabled flags change here; the chain and its textures stay. A name whose shader is no
  // longer registered is switched off and remains in the chain until the next rebuild.
  const bool mode = screenShaderModeEnabled();
  auto& compositors = Ogre::CompositorManager::getSingleton();
  for (const std::string& name : screenChain) {
    const ZrvShader* shader = getShaderByName(shaderNameOf(name));
    compositors.setCompositorEnabled(viewport, name, shader && mode && shader->isActive());
  }
  armScreenShaderCanary();
}

bool ZrvShaderManager::anyScreenCompositorActive() const {
  if (screenChain.empty() || !screenShaderModeEnabled()) return false;
  return std::any_of(screenChain.begin(), screenChain.end(), [this](const std::string& name) {
    const ZrvShader* shader = getShaderByName(shaderNameOf(name));
    return shader && shader->isActive();
  });
}

// Puts the chain on a further viewport, such as one for a capture. It reuses the definitions made
// by the last rebuild and leaves screenChain alone, so the main view is not affected.
// detachScreenCompositors undoes it.
void ZrvShaderManager::attachScreenCompositors(Ogre::Viewport* viewport) {
  if (!viewport || screenChain.empty()) return;
  auto& compositors = Ogre::CompositorManager::getSingleton();
  const bool shown = screenShadersEnabledForCapture();
  for (const std::string& name : screenChain) {
    Ogre::CompositorInstance* instance = compositors.addCompositor(viewport, name, -1);
    if (!instance) continue;
    ZrvShader* shader = getShaderByName(shaderNameOf(name));
    if (!shader) {
      compositors.setCompositorEnabled(viewport, name, false);
      continue;
    }
    compositors.setCompositorEnabled(viewport, name, shader->isActive() && shown);
    listenToCompositorInstance(instance, shader, viewport);
  }
}

// The chain is removed first and the listeners after it, for the same reason as in a rebuild. Call
// it while the viewport still exists, because the viewport is both used and the key of its
// listeners.
void ZrvShaderManager::detachScreenCompositors(Ogre::Viewport* viewport) {
  if (!viewport) return;
  Ogre::CompositorManager::getSingleton().removeCompositorChain(viewport);
  compositorListeners.erase(viewport);
}

// ---- Sizes ----

void ZrvShaderManager::computeScreenRttSize(int cap, int& width, int& height) const {
  // Both stay 0, meaning "follow the view", unless a positive cap really yields a scaled size.
  width = 0;
  height = 0;
  const Ogre::Viewport* viewport = mainViewport();
  if (cap <= 0 || !viewport) return;
  int scaledWidth = viewport->getActualWidth();
  int scaledHeight = viewport->getActualHeight();
  if (!Zorvane3DUtils::scaleToLongestSide(cap, scaledWidth, scaledHeight)) return;
  width = scaledWidth;
  height = scaledHeight;
}

void ZrvShaderManager::onViewportResized() {
  const Ogre::Viewport* viewport = mainViewport();
  if (!viewport) return;
  for (const std::string& name : screenChain) {
    const ZrvShader* shader = getShaderByName(shaderNameOf(name));
    // Uncapped textures follow the view by themselves. One capped shader is enough to ask for a
    // rebuild, since that renews the whole chain, so the loop ends there.
    const int cap = shader ? effectiveScreenRenderCap(*shader) : 0;
    if (cap <= 0) continue;
    int width = viewport->getActualWidth();
    int height = viewport->getActualHeight();
    if (Zorvane3DUtils::scaleToLongestSide(cap, width, height) && width > 0) {
      rebuildScreenChain();
      return;
    }
  }
}

void ZrvShaderManager::listenToCompositorInstance(Ogre::CompositorInstance* instance, ZrvShader* shader,
                                                  Ogre::Viewport* viewport) {
  // The map owns the listener and the instance gets a bare pointer, so the entry must live until
  // the instance is gone.
  auto listener = std::make_unique<ScreenCompositorListener>(shader->getName());
  instance->addListener(listener.get());
  compositorListeners[viewport].push_back(std::move(listener));
  if (shader->usesDepthTexture() && viewport->getCamera()) {
    ensureDepthSkyQueueListener(viewport->getCamera()->getSceneManager());
  }
}

void ZrvShaderManager::ensureViewportShaderScheme() {
  Ogre::Viewport* viewport = mainViewport();
  Ogre::RenderSystem* renderSystem = Ogre::Root::getSingleton().getRenderSystem();
  // A scheme that is already set is kept; just an empty one is filled in.
  if (!viewport || !renderSystem || !viewport->getMaterialScheme().empty()) return;
  viewport->setMaterialScheme(renderSystem->_getDefaultViewportMaterialScheme());
}

void ZrvShaderManager::detachEngineListeners() {
  releaseShaderGenSchemeBridge();
  releaseDepthListeners();
  depthResourcesReady = false;
}

}  // namespace Zorvane3D
