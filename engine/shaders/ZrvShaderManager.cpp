// The registry of user shaders and the shaders of materials: extra passes
// and layers, live parameters, and the reset at every game reload.
#include "engine/shaders/ZrvShaderManager.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/shaders/ScreenCompositorListener.h"
#include "engine/shaders/ZrvMaterialLayerCheck.h"
#include "engine/shaders/ZrvMaterialShaderSubRenderState.h"
#include "engine/shaders/ZrvShader.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreCompositorManager.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRTShaderSystem.h>
#include <OgreTechnique.h>

#include <algorithm>

namespace Zorvane3D {

namespace {

// Gives a null pointer when OGRE's material manager is not there, the name is empty or nothing is
// found; callers test for that.
Ogre::MaterialPtr findMaterial(const std::string& name) {
  auto* materials = Ogre::MaterialManager::getSingletonPtr();
  return materials && !name.empty() ? materials->getByName(name, Ogre::RGN_AUTODETECT) : Ogre::MaterialPtr();
}

// The engine's clones of a material; none without an engine.
MaterialManager::CloneSet clonesOf(const std::string& materialName) {
  Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  const auto materials = engine ? engine->getMaterialManager() : nullptr;
  return materials ? materials->getClonesOf(materialName) : MaterialManager::CloneSet();
}

// The search starts at position 0 and can only go backwards, so it matches nowhere but at the
// start.
bool hasPrefix(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

ZrvShaderManager* ZrvShaderManager::getInstance() {
  // Never destroyed: shaders and materials call it up to the process's end.
  static auto* instance = new ZrvShaderManager();
  return instance;
}

// ---- Registry ----

void ZrvShaderManager::registerShader(ZrvShader* shader) {
  // Shaders are filed by name, so one without a name stays out of the registry.
  if (!shader || shader->getName().empty()) return;
  // The newest shader of a name takes it over. An older one stays in shaderOrder and can get the
  // name back when the newer one goes.
  shaders[shader->getName()] = shader;
  // Registering again, as for a rebuild, keeps the shader's place and adds no second entry.
  if (std::find(shaderOrder.begin(), shaderOrder.end(), shader) == shaderOrder.end()) shaderOrder.push_back(shader);
  shader->registered = true;
  ensureFrameListener();
}

void ZrvShaderManager::unregisterShader(ZrvShader* shader) {
  if (!shader) return;
  shader->registered = false;
  shaderOrder.erase(std::remove(shaderOrder.begin(), shaderOrder.end(), shader), shaderOrder.end());
  // Searched by object, not by name: a shader whose name was taken over by a newer one finds no
  // entry, so its leaving disturbs neither the newer shader nor the materials.
  const auto entry = std::find_if(shaders.begin(), shaders.end(), [shader](const auto& item) { return item.second == shader; });
  if (entry == shaders.end()) return;
  // A copy, because erasing the entry destroys the key and the name is still needed below.
  const std::string name = entry->first;
  shaders.erase(entry);
  // The newest other object of the name takes it back.
  const auto holder = std::find_if(shaderOrder.rbegin(), shaderOrder.rend(),
                                   [&name](const ZrvShader* other) { return other->getName() == name; });
  if (holder != shaderOrder.rend()) {
    shaders[name] = *holder;
    return;
  }
  // Runs after the entry is erased, so the lookup of the name fails and the materials are built up
  // again without this shader.
  refreshMaterialsUsing(name);
  if (shader->isMaterialTarget()) {
    armScreenShaderCanary();
  } else {
    rebuildScreenChain();
  }
}

ZrvShader* ZrvShaderManager::getShaderByName(const std::string& name) const {
  const auto found = shaders.find(name);
  return found == shaders.end() ? nullptr : found->second;
}

bool ZrvShaderManager::nameHeldByOther(const std::string& name, const ZrvShader* shader) const {
  return std::any_of(shaderOrder.begin(), shaderOrder.end(),
                     [&](const ZrvShader* other) { return other != shader && other->getName() == name; });
}

int ZrvShaderManager::highestGeneration(const std::string& name) const {
  // Walks shaderOrder because the map holds just one shader for a name. With two of them at v1 and
  // v2 the answer is 2; with none it is 0.
  int highest = 0;
  for (const ZrvShader* shader : shaderOrder) {
    if (shader->getName() == name) highest = std::max(highest, shader->getProgramGeneration());
  }
  return highest;
}

void ZrvShaderManager::shaderBuilt(ZrvShader* shader) {
  if (!shader) return;
  const std::string& name = shader->getName();
  // The mark of an earlier failure is removed before the chain is rebuilt below, so the fresh
  // build is not held to it.
  failedScreenShaders.erase(name);
  refreshMaterialsUsing(name);
  rebuildScreenChain();
  if (shader->isMaterialTarget()) armScreenShaderCanary();
  // A build may replace the texture that other shaders sample. If 'Sampler' has a channel on
  // 'Painted', building 'Painted' binds the channel of 'Sampler' again, whichever of the two was
  // built first.
  for (const auto& [otherName, other] : shaders) {
    if (other == shader) continue;
    const auto& channels = other->getChannels();
    const bool samples = std::any_of(channels.begin(), channels.end(), [&name](const ZrvShader::ChannelDef& channel) {
      return channel.source == "Shader" && channel.shader == name;
    });
    if (!samples) continue;
    // The shader's own bindings come first, then the passes made from it on the listed materials.
    other->refreshChannelBindings();
    // Its passes on game materials sample the new texture too.
    refreshMaterialsUsing(otherName);
  }
}

void ZrvShaderManager::shaderVisibilityChanged(ZrvShader* shader) {
  if (!shader) return;
  if (shader->isMaterialTarget()) {
    // Applying the lists leaves out shaders that are not active, so showing and hiding are both
    // done by building the passes again.
    refreshMaterialsUsing(shader->getName());
    armScreenShaderCanary();
    return;
  }
  // A compositor in the chain is only switched: no rebuild.
  const std::string compositor = SCREEN_COMPOSITOR_PREFIX + shader->getName();
  Ogre::Viewport* viewport = mainViewport();
  // Without a viewport, or while the shader has no compositor in the chain, there is nothing to
  // switch and the chain has to be built.
  if (!viewport || std::find(screenChain.begin(), screenChain.end(), compositor) == screenChain.end()) {
    rebuildScreenChain();
    return;
  }
  // Both must hold: the shader is active and screen shaders are switched on at all.
  Ogre::CompositorManager::getSingleton().setCompositorEnabled(viewport, compositor,
                                                               shader->isActive() && screenShaderModeEnabled());
  if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) engine->refreshEditModeGrid();
}

// ---- Material shader lists ----

bool ZrvShaderManager::csvContains(const std::string& shaderList, const std::string& name) {
  // Compares whole, trimmed names, so 'Glow' is found in 'Lit, Glow' but not in 'Glowing, Lit'.
  const std::vector<std::string> pieces = splitList(shaderList);
  return std::find(pieces.begin(), pieces.end(), name) != pieces.end();
}

std::vector<std::string> ZrvShaderManager::splitList(const std::string& shaderList) {
  return Zorvane3DUtils::splitStringTrimmed(shaderList, ',');
}

void ZrvShaderManager::setMaterialShaders(const std::string& materialName, const std::string& shaderList) {
  if (materialName.empty()) return;
  // An empty list removes the entry, and applying it below strips the passes that are there.
  if (shaderList.empty()) {
    materialShaders.erase(materialName);
  } else {
    // Kept even when no such material is found yet; a later refresh, such as after a listed shader
    // is built, applies it then.
    materialShaders[materialName] = shaderList;
  }
  applyShaderPassesToMaterialAndClones(materialName, shaderList);
}

std::string ZrvShaderManager::getMaterialShaders(const std::string& materialName) const {
  const auto found = materialShaders.find(materialName);
  return found == materialShaders.end() ? std::string() : found->second;
}

void ZrvShaderManager::applyShaderPasses(const Ogre::MaterialPtr& material, const std::string& shaderList) {
  // Everything from earlier calls is stripped before the list is applied, so calling this
  // repeatedly does not pile up passes, and an empty list simply restores the material.
  if (!material) return;
  const std::string name = material->getName();
  auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
  // Generated techniques are derived from the material's own, so they go first; the loops below
  // then neither strip them nor add passes to them.
  if (generator) generator->removeAllShaderBasedTechniques(name, Ogre::RGN_DEFAULT);
  // Asks every shader, not only those listed now, because the passes being stripped may come from
  // an earlier list.
  for (ZrvShader* shader : shaderOrder) shader->unregisterExternalParams(name);
  for (Ogre::Technique* technique : material->getTechniques()) {
    // Goes backwards because removing a pass moves the later ones down. The index is signed so
    // that it can reach -1 and end the loop, also for a technique without passes.
    for (int index = static_cast<int>(technique->getNumPasses()) - 1; index >= 0; --index) {
      if (hasPrefix(technique->getPass(static_cast<unsigned short>(index))->getName(), LAYERED_PASS_PREFIX)) {
        technique->removePass(static_cast<unsigned short>(index));
      }
    }
  }
  std::vector<ZrvMaterialShaderLayer> layers;
  for (const std::string& shaderName : splitList(shaderList)) {
    ZrvShader* shader = getShaderByName(shaderName);
    // Unknown names, hidden shaders and screen shaders are skipped without a word; a list may name
    // a shader that is built later.
    if (!shader || !shader->isActive() || !shader->isMaterialTarget()) continue;
    const std::string& blend = shader->getBlendMode();
    // Alpha shaders get no pass of their own: they are collected as layers and become part of the
    // shader generated for the material.
    if (blend == "Alpha") {
      layers.push_back(buildMaterialShaderLayer(*shader));
      continue;
    }
    // Any blend mode other than Modulate and Replace adds its colour.
    const Ogre::SceneBlendType blending =
        blend == "Modulate" ? Ogre::SBT_MODULATE : blend == "Replace" ? Ogre::SBT_REPLACE : Ogre::SBT_ADD;
    for (Ogre::Technique* technique : material->getTechniques()) {
      // Techniques of the depth scheme keep the passes they have; the shader's colour pass goes
      // only into the others.
      if (technique->getSchemeName() == DEPTH_SCHEME) continue;
      Ogre::Pass* pass = technique->createPass();
      pass->setName(LAYERED_PASS_PREFIX + shaderName);
      pass->setDepthWriteEnabled(false);
      pass->setLightingEnabled(false);
      // The pass draws the same geometry a second time, at the depth the base pass already wrote.
      // A strict "less" would reject those equal depths and nothing would be seen.
      pass->setDepthFunction(Ogre::CMPF_LESS_EQUAL);
      pass->setSceneBlending(blending);
      if (shader->configurePassPrograms(pass)) {
        // Filed under the material's name, the key by which the parameters are dropped at the next
        // apply or when the material goes.
        shader->registerExternalParams(name, pass->getVertexProgramParameters(), pass->getFragmentProgramParameters());
      }
    }
  }
  // Asked before the layers are set or cleared, since afterwards the old state is lost.
  const bool had = ZrvMaterialShaderSubRenderState::hasMaterialShaders(name);
  if (layers.empty()) {
    ZrvMaterialShaderSubRenderState::clearMaterialShaders(name);
  } else {
    ZrvMaterialShaderSubRenderState::setMaterialShaders(name, layers);
  }
  // Losing the last layer needs a new generated shader just as gaining one does: with layers empty
  // but had true, the old shader would otherwise go on drawing them.
  if (generator && (!layers.empty() || had)) {
    generator->invalidateMaterial(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME, name, Ogre::RGN_DEFAULT);
    if (!layers.empty()) keepLayersThatCompile(name);
  }
}

void ZrvShaderManager::applyShaderPassesToMaterialAndClones(const std::string& materialName,
                                                             const std::string& shaderList) {
  applyShaderPasses(findMaterial(materialName), shaderList);
  // Clones have no list of their own here; they follow the list of the material they were made
  // from.
  for (const std::string& clone : clonesOf(materialName)) applyShaderPasses(findMaterial(clone), shaderList);
}

void ZrvShaderManager::refreshMaterialsUsing(const std::string& shaderName) {
  // Applying may not change the lists, but a copy keeps the walk safe.
  const auto lists = materialShaders;
  for (const auto& [material, list] : lists) {
    if (csvContains(list, shaderName)) applyShaderPassesToMaterialAndClones(material, list);
  }
}

void ZrvShaderManager::materialRemoved(const std::string& materialName) {
  // Only what hangs on the material itself is dropped. Its list stays in materialShaders, so a
  // material made again under the name can still get its shaders.
  for (ZrvShader* shader : shaderOrder) shader->unregisterExternalParams(materialName);
  ZrvMaterialShaderSubRenderState::clearMaterialShaders(materialName);
}

ZrvMaterialShaderLayer ZrvShaderManager::buildMaterialShaderLayer(const ZrvShader& shader) const {
  ZrvMaterialShaderLayer layer;
  layer.shaderName = shader.getName();
  layer.pixelBody = shader.getPixelBody();
  layer.alphaTest = true;
  // A plain text search that also finds the word inside longer ones: 'runtime' counts as using
  // time. An input may thus be marked without need, but one that the body names is not missed.
  const auto uses = [&layer](const char* word) { return layer.pixelBody.find(word) != std::string::npos; };
  layer.usesUv = uses("uv");
  layer.usesTime = uses("time");
  layer.usesResolution = uses("resolution");
  layer.usesPixelSize = uses("pixelSize");
  // Names and types only; the values are not part of the layer.
  for (const ZrvShader::ParamDef& param : shader.getParams()) layer.params.push_back({param.name, param.type});
  return layer;
}

// ---- Live parameters ----

void ZrvShaderManager::applyLiveMaterialParam(ZrvShader* shader, const std::string& paramName) {
  // Alpha shaders are layers inside the generated shader and have no named pass to write to, so
  // this way is not for them.
  if (!shader || shader->getBlendMode() == "Alpha") return;
  const std::string passName = LAYERED_PASS_PREFIX + shader->getName();
  for (const auto& [material, list] : materialShaders) {
    if (!csvContains(list, shader->getName())) continue;
    applyLayeredParamToPasses(material, passName, shader, paramName);
    // Clones have passes of their own, so a value written to the source alone would leave them
    // with the old one.
    for (const std::string& clone : clonesOf(material)) applyLayeredParamToPasses(clone, passName, shader, paramName);
  }
}

void ZrvShaderManager::applyLayeredParamToPasses(const std::string& materialName, const std::string& passName,
                                                 ZrvShader* shader, const std::string& paramName) {
  const Ogre::MaterialPtr material = findMaterial(materialName);
  if (!material || !shader) return;
  for (Ogre::Technique* technique : material->getTechniques()) {
    for (Ogre::Pass* pass : technique->getPasses()) {
      // The shader has one pass of this name in each technique it was added to, so the search does
      // not stop at the first match.
      if (pass->getName() == passName) shader->applyParamToPass(paramName, pass);
    }
  }
}

void ZrvShaderManager::setParam(const std::string& shaderName, const std::string& paramName,
                                const std::string& value) {
  if (ZrvShader* shader = getShaderByName(shaderName)) {
    // The text is handed on as it is; an unknown parameter is the shader's to deal with.
    shader->setParamValue(paramName, value);
    return;
  }
  ZrvLog::warning("ZrvShaderManager setParam: unknown shader '" + ZrvLog::printable(shaderName) + "'");
}

// ---- Reset ----

void ZrvShaderManager::clear() {
  // Takes everything down from the outside in: first the compositors that draw with the shaders,
  // then the passes and layers on materials, then the shaders, and last their pictures, listeners
  // and clock.
  Ogre::Viewport* viewport = mainViewport();
  auto* compositors = Ogre::CompositorManager::getSingletonPtr();
  for (const std::string& name : screenChain) {
    try {
      // Taken off the viewport first, then removed as a resource, so the viewport does not keep an
      // instance of a compositor that is gone.
      if (viewport && compositors) compositors->removeCompositor(viewport, name);
      if (compositors && compositors->resourceExists(name, Ogre::RGN_DEFAULT)) compositors->remove(name, Ogre::RGN_DEFAULT);
    } catch (const std::exception&) {
      // One compositor that will not go must not keep the others.
    }
  }
  screenChain.clear();
  failedScreenShaders.clear();
  rebuildPending = false;
  disarmScreenShaderCanary();
  // Materials that outlive the game (the engine's, a model's) must not keep
  // passes of shaders that are gone.
  const auto lists = std::move(materialShaders);
  // A map that was moved from is valid but not sure to be empty. Clearing it also means that a
  // refresh set off further down finds no list to apply again.
  materialShaders.clear();
  // Must come while shaderOrder is still filled, because stripping a material asks those shaders
  // to drop their parameters for it.
  for (const auto& [material, list] : lists) applyShaderPassesToMaterialAndClones(material, "");
  // Layers of materials no longer listed (a removed clone's) go as well.
  ZrvMaterialShaderSubRenderState::clearAllMaterialShaders();
  // Works on a copy with the registry already empty: a shader that unregisters itself in remove()
  // then neither disturbs this loop nor finds an entry that would set off a refresh.
  const std::vector<ZrvShader*> removed = shaderOrder;
  shaders.clear();
  shaderOrder.clear();
  for (ZrvShader* shader : removed) shader->remove();
  // Pictures may be edited before the next run, and each costs memory.
  for (const std::string& texture : channelTextures) MaterialManager::releaseTextureResource(texture);
  channelTextures.clear();
  // Their compositors are gone; the instances' listeners go with them.
  compositorListeners.clear();
  // -1 means that no listener is set. The id is reset even when the engine is already gone, so
  // that it does not name a listener of an engine that no longer exists.
  if (frameListenerId != -1) {
    if (Zorvane3DEngine* engine = Zorvane3DEngine::getEngine()) {
      engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, frameListenerId);
    }
    frameListenerId = -1;
  }
  elapsedTime = 0.0f;
}

// ---- Lua ----

void ZrvShaderManager::initLua(lua_State* L) {
  // No factory is bound, so scripts cannot create a manager and work with the instance they are
  // given.
  LuaClass<ZrvShaderManager>(L, "ZrvShaderManager")
      .method("setParam", &ZrvShaderManager::setParam)
      .method("setMaterialShaders", &ZrvShaderManager::setMaterialShaders);
}

}  // namespace Zorvane3D
