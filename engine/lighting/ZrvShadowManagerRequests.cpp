// The lights' texture-shadow requests and the scene-wide settings merged
// from them.
#include "engine/lighting/ZrvShadowManager.h"

#include "engine/core/Zorvane3DEngine.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreLight.h>
#include <OgreRenderSystem.h>
#include <OgreRenderSystemCapabilities.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreShaderExIntegratedPSSM3.h>
#include <OgreShaderGenerator.h>
#include <OgreShaderRenderState.h>
#include <OgreShadowCameraSetupLiSPSM.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <exception>

namespace Zorvane3D {

namespace {

// A reference, not a copy: OGRE's string is a global too, and binding to it does not read it
// before it has been constructed.
const std::string& kShaderScheme = Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME;
const Ogre::ColourValue kShadowColour(0.5f, 0.5f, 0.5f, 1.0f);

Ogre::SceneManager* currentSceneManager() {
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  return engine ? engine->getSceneManager() : nullptr;
}

// Null when the generator or the scheme does not exist, which turnOffTextureShadows takes as no
// stage to remove.
Ogre::RTShader::RenderState* shaderRenderState() {
  auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  if (!generator || !generator->hasRenderState(kShaderScheme)) return nullptr;
  return generator->getRenderState(kShaderScheme);
}

Ogre::RTShader::SubRenderState* findShadowStage(Ogre::RTShader::RenderState& state) {
  const auto& stages = state.getSubRenderStates();
  const auto found = std::find_if(stages.begin(), stages.end(), [](Ogre::RTShader::SubRenderState* stage) {
    return stage->getType() == Ogre::RTShader::IntegratedPSSM3::Type;
  });
  return found == stages.end() ? nullptr : *found;
}

// Once per scheme, however many lights cast.
void addShadowStage() {
  auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  if (!generator) return;
  Ogre::RTShader::RenderState* state = generator->getRenderState(kShaderScheme);
  if (findShadowStage(*state)) return;
  if (Ogre::RTShader::SubRenderState* stage = generator->createSubRenderState(Ogre::RTShader::IntegratedPSSM3::Type)) {
    state->addTemplateSubRenderState(stage);
  }
  // Shaders generated earlier know nothing of the new stage; invalidating the scheme has them
  // generated again with it.
  generator->invalidateScheme(kShaderScheme);
}

bool canRenderToTexture() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  const Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
  const Ogre::RenderSystemCapabilities* caps = system ? system->getCapabilities() : nullptr;
  // Unknown capabilities count as yes. The checks of the actual texture in applyTextureShadows
  // then decide.
  return !caps || caps->hasCapability(Ogre::RSC_HWRENDER_TO_TEXTURE);
}

// A shadow camera of the kind asked for, made only when the light has
// another: each light holds its own, which goes with the OGRE light.
void setShadowCamera(Ogre::Light& light, bool focused) {
  Ogre::ShadowCameraSetup* current = light.getCustomShadowCameraSetup().get();
  const bool isFocused = dynamic_cast<Ogre::LiSPSMShadowCameraSetup*>(current) != nullptr;
  // A light without a set-up of its own also has isFocused false, so the test of `current` is
  // needed: otherwise a request for the plain camera would return here and leave the light without
  // one.
  if (current && isFocused == focused) return;
  if (focused) {
    light.setCustomShadowCameraSetup(std::make_shared<Ogre::LiSPSMShadowCameraSetup>(0.1f, true, Ogre::Radian(0.451f)));
  } else {
    light.setCustomShadowCameraSetup(std::make_shared<Ogre::DefaultShadowCameraSetup>());
  }
}

}  // namespace

// The request is filed before it is tried, because applyTextureShadows merges whatever is in the
// map. If that fails, the entry is taken out again and the settings are merged anew from the
// remaining requests.
ShadowSetupResult ZrvShadowManager::requestTextureShadows(const void* owner, Ogre::Light* light,
                                                          const TextureShadowRequest& request, std::string* error) {
  if (!owner || !light) return ShadowSetupResult::Failed;
  const bool fresh = requests.count(owner) == 0;
  requests[owner] = FiledRequest{light, request};
  const ShadowSetupResult result = applyTextureShadows(error);
  if (result == ShadowSetupResult::Ready) {
    // Replacing a request does not count as a change of who asks for shadows.
    if (fresh) ++settingsGeneration;
    return result;
  }
  requests.erase(owner);
  // applyTextureShadows turns casting on before it checks the texture, so a failure can leave this
  // light switched on.
  light->setCastShadows(false);
  // The others keep what they had; without them shadows go off.
  std::string ignored;
  if (requests.empty()) {
    turnOffTextureShadows();
  } else {
    // Uses a string of its own, so a second failure cannot overwrite the reason the caller is
    // given.
    applyTextureShadows(&ignored);
  }
  return result;
}

void ZrvShadowManager::releaseTextureShadows(const void* owner) {
  // An owner without a request changes nothing, so clean-up may release more than once.
  if (requests.erase(owner) == 0) return;
  ++settingsGeneration;
  // During shutdown only the bookkeeping is done, and OGRE's scene is left alone.
  if (Zorvane3DEngine::isShuttingDown()) return;
  std::string ignored;
  if (requests.empty()) {
    turnOffTextureShadows();
  } else {
    applyTextureShadows(&ignored);
  }
}

void ZrvShadowManager::releaseAllTextureShadows() {
  requests.clear();
  ++settingsGeneration;
  if (!Zorvane3DEngine::isShuttingDown()) turnOffTextureShadows();
}

// Recomputes the scene's settings from all requests, so the order in which lights file or release
// does not matter. Every return before the try block leaves `error` untouched.
ShadowSetupResult ZrvShadowManager::applyTextureShadows(std::string* error) {
  Ogre::SceneManager* sceneManager = currentSceneManager();
  if (!sceneManager) return ShadowSetupResult::Failed;
  if (!canRenderToTexture()) return ShadowSetupResult::NoCapability;
  try {
    int size = 0;
    float farDistance = 0.0f;
    bool selfShadow = false;
    // For example, a request of 1024 with far distance 400 and one of 512 with far distance 900
    // and self-shadowing merge to 1024, 900 and self-shadowing on.
    for (const auto& [owner, filed] : requests) {
      size = std::max(size, filed.request.textureSize);
      farDistance = std::max(farDistance, filed.request.farDistance);
      selfShadow = selfShadow || filed.request.selfShadow;
    }
    if (sceneManager->getShadowTechnique() != Ogre::SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED) {
      sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE_INTEGRATED);
    }
    // OGRE takes the size as 16 bits, so a request must stay below 65536.
    const auto textureSize = static_cast<Ogre::uint16>(size);
    const Ogre::ShadowTextureConfigList& configs = sceneManager->getShadowTextureConfigList();
    // Changing the settings rebuilds the textures: only when they differ.
    if (configs.size() != 1 || configs[0].width != textureSize || configs[0].format != Ogre::PF_DEPTH16) {
      sceneManager->setShadowTextureSettings(textureSize, 1, Ogre::PF_DEPTH16, 0, 1);
    }
    sceneManager->setShadowDirLightTextureOffset(0);
    sceneManager->setShadowFarDistance(farDistance);
    sceneManager->setShadowTextureSelfShadow(selfShadow);
    // Drawing back faces into the depth map keeps the stored depth away from the lit front faces,
    // which reduces speckles when objects shadow themselves.
    sceneManager->setShadowCasterRenderBackFaces(true);
    sceneManager->setShadowColour(kShadowColour);
    for (const auto& [owner, filed] : requests) {
      // The map holds plain pointers and this loop writes to every one of them, so an owner has to
      // release its request before its OGRE light is destroyed.
      Ogre::Light& light = *filed.light;
      light.setCastShadows(true);
      setShadowCamera(light, filed.request.focusedCamera);
      light.setShadowFarDistance(filed.request.farDistance);
      if (filed.request.nearClip > 0.0f) light.setShadowNearClipDistance(filed.request.nearClip);
      if (filed.request.farClip > 0.0f) light.setShadowFarClipDistance(filed.request.farClip);
    }
    // Without a texture manager there is nothing to render shadows into.
    if (!Ogre::TextureManager::getSingletonPtr()) return ShadowSetupResult::NoTexture;
    // Index 0 is the single texture configured above.
    const Ogre::TexturePtr& texture = sceneManager->getShadowTexture(0);
    if (!texture || texture->getWidth() == 0) return ShadowSetupResult::NoTexture;
    if (!texture->getBuffer() || !texture->getBuffer()->getRenderTarget()) return ShadowSetupResult::NoRenderTarget;
    // Comes last, so a set-up that fails on the texture does not add the shadow stage to the
    // shaders.
    addShadowStage();
    return ShadowSetupResult::Ready;
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return ShadowSetupResult::Failed;
  }
}

// Runs on clean-up paths, light destructors among them, so no exception may leave it.
void ZrvShadowManager::turnOffTextureShadows() {
  try {
    Ogre::SceneManager* sceneManager = currentSceneManager();
    // The technique goes first: shadows stop even when there is no shader state to tidy up below.
    if (sceneManager && sceneManager->getShadowTechnique() != Ogre::SHADOWTYPE_NONE) {
      sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    }
    Ogre::RTShader::RenderState* state = shaderRenderState();
    if (!state) return;
    Ogre::RTShader::SubRenderState* stage = findShadowStage(*state);
    if (!stage) return;
    state->removeSubRenderState(stage);
    auto& generator = Ogre::RTShader::ShaderGenerator::getSingleton();
    // Without the flush and the invalidation, shaders generated with the shadow stage would stay
    // in use after it is gone.
    generator.flushShaderCache();
    generator.invalidateScheme(kShaderScheme);
  } catch (...) {
    // Shadows that cannot be turned off go with the scene.
  }
}

}  // namespace Zorvane3D
