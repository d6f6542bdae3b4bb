// Per-object clones: a scene object's private copy of a shared material.
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/MaterialResources.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace Zorvane3D {

// Safe to repeat for the same pair: source "Stone" and owner "12" give "Stone_clone_12" each time,
// and an existing clone is returned as it stands, not rebuilt. An empty source or owner gives null
// and registers nothing.
Ogre::MaterialPtr MaterialManager::registerClone(const std::string& sourceName, const std::string& ownerId) {
  if (sourceName.empty() || ownerId.empty()) return {};
  const std::string cloneName = sourceName + "_clone_" + ownerId;
  auto& materials = Ogre::MaterialManager::getSingleton();
  Ogre::MaterialPtr clone = materials.getByName(cloneName, Ogre::RGN_AUTODETECT);
  if (!clone) {
    clone = materials.create(cloneName, Ogre::RGN_DEFAULT);
    const Ogre::MaterialPtr source = materials.getByName(sourceName, Ogre::RGN_AUTODETECT);
    if (source) buildCloneFromSource(clone, source);
  }
  sourceByClone[cloneName] = sourceName;
  clonesBySource[sourceName].insert(cloneName);
  return clone;
}

// Does nothing for a name that is not a registered clone, so an ordinary material cannot be
// released through here by mistake.
void MaterialManager::unregisterClone(const std::string& cloneName) {
  const auto found = sourceByClone.find(cloneName);
  if (found == sourceByClone.end()) return;
  CloneSet& clones = clonesBySource[found->second];
  clones.erase(cloneName);
  // The entry in sourceByClone is erased after this line because found->second still supplies the
  // source's name here. Dropping the empty set keeps clonesBySource limited to sources that have
  // clones.
  if (clones.empty()) clonesBySource.erase(found->second);
  sourceByClone.erase(found);
  fadedMaterials.erase(cloneName);
  shadowsBeforeFade.erase(cloneName);
  RTShaderMaterialFade::clearFadeAlpha(cloneName);
  gameMaterials.erase(cloneName);
  releaseMaterialResource(cloneName);
  // The clone's own colour texture goes with it: object ids never repeat, so
  // a kept texture would be one more for every faded object.
  releaseTextureResource(cloneName + "_color_tex");
}

// The reference is to the live set. Unregistering a clone changes that set and may remove it, so a
// caller that unregisters in a loop needs a copy.
const MaterialManager::CloneSet& MaterialManager::getClonesOf(const std::string& sourceName) const {
  const auto found = clonesBySource.find(sourceName);
  return found == clonesBySource.end() ? emptyCloneSet : found->second;
}

bool MaterialManager::isClone(const std::string& name) const { return sourceByClone.count(name) != 0; }

// A name that is not a clone is its own source, so callers can use the result as a key without
// asking isClone first.
std::string MaterialManager::getSourceMaterial(const std::string& name) const {
  const auto found = sourceByClone.find(name);
  return found == sourceByClone.end() ? name : found->second;
}

// Starts again from one technique with one empty pass, because copyMaterialPassProperties adds
// texture units to those already there; without the reset each rebuild would stack another set.
void MaterialManager::buildCloneFromSource(const Ogre::MaterialPtr& clone, const Ogre::MaterialPtr& source) {
  if (!clone || !source) return;
  MaterialResources::removeShaderTechniques(clone->getName(), clone->getGroup());
  clone->removeAllTechniques();
  clone->createTechnique()->createPass();
  copyMaterialPassProperties(clone, source);
  MaterialResources::rebuild(clone);
  // A clone draws its source's shaders too.
  ZrvShaderManager* shaders = ZrvShaderManager::getInstance();
  const std::string list = shaders->getMaterialShaders(source->getName());
  // Comes after the rebuild, so the shader passes are applied to the finished copy of the source's
  // first pass.
  if (!list.empty()) shaders->applyShaderPasses(clone, list);
}

// Copies the first pass only, and does nothing if either material lacks one. The destination pass
// should have no texture units yet.
void MaterialManager::copyMaterialPassProperties(const Ogre::MaterialPtr& destination,
                                                 const Ogre::MaterialPtr& source) {
  Ogre::Pass* from = getFirstPass(source);
  Ogre::Pass* to = getFirstPass(destination);
  if (!from || !to) return;
  to->setDiffuse(from->getDiffuse());
  to->setAmbient(from->getAmbient());
  to->setSpecular(from->getSpecular());
  to->setShininess(from->getShininess());
  to->setSelfIllumination(from->getSelfIllumination());
  // The two blend factors carry over a preset as well as a custom blend: transparent alpha arrives
  // as source alpha and one minus source alpha.
  to->setSceneBlending(from->getSourceBlendFactor(), from->getDestBlendFactor());
  to->setCullingMode(from->getCullingMode());
  to->setDepthCheckEnabled(from->getDepthCheckEnabled());
  to->setDepthWriteEnabled(from->getDepthWriteEnabled());
  to->setLightingEnabled(from->getLightingEnabled());
  // Without an override the source pass uses the scene's fog, and so does the freshly made clone
  // pass.
  if (from->getFogOverride()) {
    to->setFog(true, from->getFogMode(), from->getFogColour(), from->getFogDensity(), from->getFogStart(),
               from->getFogEnd());
  }
  for (unsigned short i = 0; i < from->getNumTextureUnitStates(); ++i) {
    const Ogre::TextureUnitState* unit = from->getTextureUnitState(i);
    if (!unit || unit->getTextureName().empty()) continue;
    Ogre::TextureUnitState* copy = to->createTextureUnitState(unit->getTextureName());
    copy->setTextureFiltering(unit->getTextureFiltering(Ogre::FT_MIN), unit->getTextureFiltering(Ogre::FT_MAG),
                              unit->getTextureFiltering(Ogre::FT_MIP));
    copy->setTextureAnisotropy(unit->getTextureAnisotropy());
    MaterialResources::multiplyAlphaByTexture(*copy);
  }
}

// Call this after changing a source, since clones hold copies of its settings and do not follow it
// by themselves.
void MaterialManager::rebuildClones(const std::string& sourceName) {
  const Ogre::MaterialPtr source = getMaterialSafe(sourceName);
  if (!source) return;
  for (const std::string& cloneName : getClonesOf(sourceName)) {
    if (const Ogre::MaterialPtr clone = getMaterialSafe(cloneName)) buildCloneFromSource(clone, source);
  }
}

// Recolours only clones that have a texture of their own, which a self-lit clone gets when its
// alpha is first set. The others are skipped.
void MaterialManager::updateCloneColorTextures(const std::string& sourceName, const Ogre::ColourValue& colour) {
  for (const std::string& cloneName : getClonesOf(sourceName)) {
    const std::string textureName = cloneName + "_color_tex";
    if (!MaterialResources::textureExists(textureName)) continue;
    Ogre::ColourValue own = colour;
    // The clone's fade survives the recolouring, as its alpha is kept in the diffuse colour: a
    // clone at 0.4 whose source turns green gets a green texture with alpha 0.4. Without a pass
    // the given colour's alpha is used.
    if (Ogre::Pass* pass = getFirstPass(getMaterialSafe(cloneName))) own.a = pass->getDiffuse().a;
    updateColorTexture(textureName, own);
  }
}

}  // namespace Zorvane3D
