// Alpha, blending and shadow settings of named materials, and the alpha of
// colour textures.
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/MaterialResources.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/shaders/RTShaderMaterialFade.h"
#include "utils/core/ZrvLog.h"

#include <OgreException.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <stdexcept>

namespace Zorvane3D {

namespace {

// Throws rather than returning null, so callers can chain on the result; the catch in
// setMaterialAlpha or setMaterialAlphaBlending turns the exception into a log line. getFirstPass
// is the quiet counterpart.
Ogre::Technique& techniqueZero(const Ogre::MaterialPtr& material) {
  Ogre::Technique* technique = material->getNumTechniques() > 0 ? material->getTechnique(0) : nullptr;
  if (!technique) throw std::out_of_range("material " + material->getName() + " has no technique 0");
  return *technique;
}

}  // namespace

// Gives null for a null material, for one without techniques and for one without passes, so a
// lookup result can go in unchecked and one test on the returned pass covers all three cases.
Ogre::Pass* MaterialManager::getFirstPass(const Ogre::MaterialPtr& material) {
  if (!material || material->getNumTechniques() == 0) return nullptr;
  Ogre::Technique* technique = material->getTechnique(0);
  if (!technique || technique->getNumPasses() == 0) return nullptr;
  return technique->getPass(0);
}

// Call this only on the change from opaque to faded. A second call during the same fade would
// record both settings as already off, and restoreShadowsAfterFade would then leave them off for
// good.
void MaterialManager::turnOffShadowsForFade(const Ogre::MaterialPtr& material, const std::string& name) {
  shadowsBeforeFade[name] = {material->getReceiveShadows(), material->getTransparencyCastsShadows()};
  material->setReceiveShadows(false);
  material->setTransparencyCastsShadows(false);
}

// Without a record this changes nothing. The record is dropped once used, so the next fade saves
// whatever settings are in force by then.
void MaterialManager::restoreShadowsAfterFade(const Ogre::MaterialPtr& material, const std::string& name) {
  const auto before = shadowsBeforeFade.find(name);
  if (before == shadowsBeforeFade.end()) return;
  material->setReceiveShadows(before->second.receive);
  material->setTransparencyCastsShadows(before->second.transparencyCasts);
  shadowsBeforeFade.erase(before);
}

// Rebuilding and reshading happen only when the material changes between opaque and faded. Traced
// for a material that is not self-lit: 0.5 saves and turns off the shadow settings, then rebuilds;
// a following 0.3 only sets the pass state and the fade alpha again; 1.0 restores the settings and
// rebuilds; another 1.0 returns early.
void MaterialManager::setMaterialAlpha(const std::string& name, float alpha) {
  try {
    const Ogre::MaterialPtr material = getMaterialSafe(name);
    if (!material) return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // Self-illumination is recorded under the source's name, while the faded state and the saved
    // shadow settings belong to the name passed in. One clone can therefore fade while its source
    // stays opaque.
    const std::string source = getSourceMaterial(name);
    const bool selfLit = selfIlluminatedColours.count(source) != 0;
    // A self-lit material carries its alpha in its diffuse colour and colour texture, so this runs
    // on every call, including the one that returns to 1. Other materials hand their alpha to
    // RTShaderMaterialFade below.
    if (selfLit) updateSelfIlluminationTextureAlpha(material, name, source, alpha);
    // Must be read before fadedMaterials changes below, because it tells both the pass update and
    // the branches whether there is a fade to undo.
    const bool wasFaded = fadedMaterials.count(name) != 0;
    updateMaterialPassesAlpha(material, alpha, wasFaded);
    const bool fading = alpha < 1.0f;
    if (!selfLit && fading) {
      RTShaderMaterialFade::setFadeAlpha(name, alpha);
      if (wasFaded) return;
      fadedMaterials.insert(name);
      turnOffShadowsForFade(material, name);
    } else {
      if (fading == wasFaded) return;
      if (fading) {
        fadedMaterials.insert(name);
        turnOffShadowsForFade(material, name);
      } else {
        fadedMaterials.erase(name);
        RTShaderMaterialFade::clearFadeAlpha(name);
        // Opaque again: what the first fade turned off comes back, so a
        // material faded in at start still receives shadows.
        restoreShadowsAfterFade(material, name);
      }
    }
    MaterialResources::rebuild(material);
    MaterialResources::reShade(name);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error in setMaterialAlpha: ") + error.what());
  }
}

// Sets only blending and depth state; the alpha value itself is not written here. At alpha 1
// without restoreOpaque the passes stay as they are, so a material that blends by its own settings
// and was never faded is not forced opaque.
void MaterialManager::updateMaterialPassesAlpha(Ogre::MaterialPtr material, float alpha, bool restoreOpaque) {
  if (!material || material->getNumTechniques() == 0) return;
  if (alpha < 1.0f) {
    MaterialResources::forEachPass(material, [](Ogre::Pass& pass) {
      pass.setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
      pass.setDepthCheckEnabled(true);
      // A faded surface still tests depth, so nearer solid objects hide it, but writes none, so
      // that surfaces behind it which are drawn later are not cut away.
      pass.setDepthWriteEnabled(false);
    });
  } else if (restoreOpaque) {
    MaterialResources::forEachPass(material, [](Ogre::Pass& pass) {
      pass.setSceneBlending(Ogre::SBT_REPLACE);
      pass.setDepthWriteEnabled(true);
    });
  }
}

// Blending is set on the first pass only. Enabling also builds a separate caster material, named
// after this one, that cuts the shadow to the texture's alpha; enabling again replaces that
// caster, and disabling removes it.
void MaterialManager::setMaterialAlphaBlending(const std::string& name, bool enabled, bool) {
  try {
    const Ogre::MaterialPtr material = getMaterialSafe(name);
    Ogre::Pass* pass = getFirstPass(material);
    if (!pass) return;
    const std::string casterName = name + "_ShadowCaster";
    if (!enabled) {
      pass->setSceneBlending(Ogre::SBT_REPLACE);
      pass->setDepthCheckEnabled(true);
      pass->setDepthWriteEnabled(true);
      pass->setAlphaRejectSettings(Ogre::CMPF_ALWAYS_PASS, 0);
      material->setTransparencyCastsShadows(false);
      techniqueZero(material).setShadowCasterMaterial(Ogre::MaterialPtr());
      MaterialResources::rebuild(material);
      // Nothing refers to the caster any more.
      releaseMaterialResource(casterName);
      return;
    }
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setDepthCheckEnabled(true);
    // Texels with an alpha of 128 or less, out of 255, are dropped and the rest are blended. The
    // caster below uses the same limit, so the shadow's outline follows the drawn one.
    pass->setAlphaRejectSettings(Ogre::CMPF_GREATER, 128, false);
    material->setTransparencyCastsShadows(true);
    auto& materials = Ogre::MaterialManager::getSingleton();
    if (isMaterialLoaded(casterName)) {
      // The technique lets go of the old caster before it is released, and the release has to come
      // before the create below, since OGRE throws when a material name is already taken in the
      // group.
      techniqueZero(material).setShadowCasterMaterial(Ogre::MaterialPtr());
      releaseMaterialResource(casterName);
    }
    const Ogre::MaterialPtr caster = materials.create(casterName, material->getGroup());
    if (!caster) {
      pass->setDepthWriteEnabled(false);
      MaterialResources::rebuild(material);
      return;
    }
    Ogre::Pass* casterPass = getFirstPass(caster);
    if (!casterPass) throw std::out_of_range("shadow caster " + casterName + " has no pass 0");
    // Only the first unit that names a texture is copied; the caster needs a single source of
    // alpha for its cut-out.
    for (unsigned short i = 0; i < pass->getNumTextureUnitStates(); ++i) {
      const Ogre::TextureUnitState* unit = pass->getTextureUnitState(i);
      if (!unit || unit->getTextureName().empty()) continue;
      Ogre::TextureUnitState* copy = casterPass->createTextureUnitState(unit->getTextureName());
      // The colour is the manual white instead of the texture's own, which leaves the texture to
      // supply just the alpha that the rejection test reads.
      copy->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, Ogre::ColourValue::White,
                                 Ogre::ColourValue::White, 0.0f);
      break;
    }
    casterPass->setAlphaRejectSettings(Ogre::CMPF_GREATER, 128);
    casterPass->setLightingEnabled(false);
    casterPass->setDepthCheckEnabled(true);
    casterPass->setDepthWriteEnabled(true);
    // Culling follows the visible pass, so a two-sided leaf or fence also casts from both sides.
    casterPass->setCullingMode(pass->getCullingMode());
    MaterialResources::rebuild(caster);
    techniqueZero(material).setShadowCasterMaterial(caster);
    pass->setDepthWriteEnabled(false);
    MaterialResources::rebuild(material);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error in setMaterialAlphaBlending: ") + error.what());
  }
}

// Sets the alpha cut-off of the material's passes from a fraction; 0 turns the test off.
// Out-of-range input is clamped, and an unknown name or a material without a pass is ignored.
void MaterialManager::setMaterialAlphaThreshold(const std::string& name, float threshold) {
  try {
    threshold = std::clamp(threshold, 0.0f, 1.0f);
    const Ogre::MaterialPtr material = getMaterialSafe(name);
    Ogre::Pass* first = getFirstPass(material);
    if (!first) return;
    // Taken before the passes change, as the test at the end compares the old state with the new
    // one. The first pass stands for the whole material.
    const bool wasAlwaysPass = first->getAlphaRejectFunction() == Ogre::CMPF_ALWAYS_PASS;
    if (threshold > 0.0f) {
      // The fraction is truncated: 0.5 gives 127, so alpha 128 and up is drawn. A tiny threshold
      // such as 0.003 gives 0, which still drops fully transparent texels.
      const auto value = static_cast<unsigned char>(255.0f * threshold);
      MaterialResources::forEachPass(material,
                                     [value](Ogre::Pass& pass) { pass.setAlphaRejectSettings(Ogre::CMPF_GREATER, value, false); });
    } else {
      MaterialResources::forEachPass(material,
                                     [](Ogre::Pass& pass) { pass.setAlphaRejectSettings(Ogre::CMPF_ALWAYS_PASS, 0); });
    }
    MaterialResources::rebuild(material);
    // True only when the test is switched on or off. Moving from 0.3 to 0.6 compares true with
    // false and keeps the shaders; moving from 0 to 0.3 compares true with true and reshades.
    if ((threshold > 0.0f) == wasAlwaysPass) MaterialResources::reShade(name);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error in setMaterialAlphaThreshold: ") + error.what());
  }
}

void MaterialManager::applyBlendingAndCulling(const Ogre::MaterialPtr& material, bool blend, bool bothSides) {
  MaterialResources::forEachPass(material, [blend, bothSides](Ogre::Pass& pass) {
    pass.setCullingMode(bothSides ? Ogre::CULL_NONE : Ogre::CULL_CLOCKWISE);
    if (blend) {
      pass.setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
      pass.setDepthCheckEnabled(true);
      pass.setDepthWriteEnabled(false);
      // Blended passes write no depth, so they depend on being drawn from back to front.
      pass.setTransparentSortingEnabled(true);
    } else {
      pass.setSceneBlending(Ogre::SBT_REPLACE);
      pass.setDepthWriteEnabled(true);
    }
  });
}

// The handler for Ogre::Exception has to stay ahead of the one for std::exception, its base class,
// or the full OGRE description would never be logged.
void MaterialManager::setMaterialReceiveShadows(const std::string& name, bool receive) {
  if (name.empty()) return;
  try {
    const Ogre::MaterialPtr material = getMaterialSafe(name);
    if (!material) return;
    material->setReceiveShadows(receive);
    MaterialResources::reShade(name);
  } catch (const Ogre::Exception& error) {
    ZrvLog::message("setMaterialReceiveShadows: Ogre exception - " + error.getFullDescription());
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("setMaterialReceiveShadows: Exception - ") + error.what());
  } catch (...) {
    ZrvLog::message("setMaterialReceiveShadows: Unknown exception");
  }
}

// Only records the type; the OGRE material is not touched. materialNeedsShadows reads the record
// later.
void MaterialManager::setMaterialShadowType(const std::string& name, const std::string& shadowType) {
  if (!name.empty()) shadowTypes[name] = shadowType;
}

std::string MaterialManager::getMaterialShadowType(const std::string& name) const {
  const auto found = shadowTypes.find(name);
  return found == shadowTypes.end() ? "" : found->second;
}

void MaterialManager::setMaterialCastSelfShadow(const std::string& name, bool cast) { castSelfShadow[name] = cast; }

// A name without a record counts as false, and the lookup adds no entry for it.
bool MaterialManager::getMaterialCastSelfShadow(const std::string& name) const {
  const auto found = castSelfShadow.find(name);
  return found != castSelfShadow.end() && found->second;
}

bool MaterialManager::materialNeedsShadows(const std::string& name) const {
  return ZrvLightManager::shadowTypeNeedsShadows(getMaterialShadowType(name));
}

// Ambient is a dimmed copy of the colour: a red of 1.0 gives 0.7. With keepAlpha each pass keeps
// its own diffuse alpha, so recolouring a faded material does not make it opaque.
void MaterialManager::applyColorToAllPasses(const Ogre::MaterialPtr& material, const Ogre::ColourValue& colour,
                                            bool keepAlpha) {
  MaterialResources::forEachPass(material, [&colour, keepAlpha](Ogre::Pass& pass) {
    pass.setAmbient(colour * 0.7f);
    pass.setSpecular(colour);
    Ogre::ColourValue diffuse = colour;
    if (keepAlpha) diffuse.a = pass.getDiffuse().a;
    pass.setDiffuse(diffuse);
  });
}

// Replaces the texture of unit 0 only. A pass without units is skipped, not given a new one.
void MaterialManager::applyTextureToAllPasses(const Ogre::MaterialPtr& material, const Ogre::TexturePtr& texture) {
  MaterialResources::forEachPass(material, [&texture](Ogre::Pass& pass) {
    if (pass.getNumTextureUnitStates() > 0) pass.getTextureUnitState(0)->setTexture(texture);
  });
}

// Expects sourceName to have a self-illumination record, as setMaterialAlpha checks first. A clone
// gets a colour texture of its own, while any other material has its current texture rewritten in
// place.
void MaterialManager::updateSelfIlluminationTextureAlpha(Ogre::MaterialPtr material, const std::string& name,
                                                         const std::string& sourceName, float alpha) {
  Ogre::ColourValue colour = selfIlluminatedColours[sourceName];
  colour.a = alpha;
  MaterialResources::forEachPass(material, [alpha](Ogre::Pass& pass) {
    Ogre::ColourValue diffuse = pass.getDiffuse();
    diffuse.a = alpha;
    pass.setDiffuse(diffuse);
  });
  Ogre::Technique& technique = techniqueZero(material);
  if (technique.getNumPasses() == 0) throw std::out_of_range("material " + name + " has no pass 0");
  Ogre::Pass* pass = technique.getPass(0);
  if (!pass || pass->getNumTextureUnitStates() == 0) return;
  Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
  const std::string current = unit->getTextureName();
  const std::string own = name + "_color_tex";
  bool changed = false;
  const bool clone = isClone(name);
  if (clone) {
    if (current != own) {
      // Creation is skipped for a texture that already exists under this name, so the update after
      // it is what brings such a texture to the present colour and alpha.
      if (!MaterialResources::textureExists(own)) MaterialResources::createColourTexture(own, colour);
      updateColorTexture(own, colour);
      unit->setTextureName(own);
      changed = true;
    } else {
      updateColorTexture(own, colour);
    }
    // The techniques after the first hold their own texture units, so they must be pointed at the
    // clone's texture too, or they would go on drawing the shared one.
    for (unsigned short t = 1; t < material->getNumTechniques(); ++t) {
      Ogre::Technique* generated = material->getTechnique(t);
      if (!generated) continue;
      for (unsigned short p = 0; p < generated->getNumPasses(); ++p) {
        Ogre::Pass* generatedPass = generated->getPass(p);
        if (!generatedPass || generatedPass->getNumTextureUnitStates() == 0) continue;
        Ogre::TextureUnitState* generatedUnit = generatedPass->getTextureUnitState(0);
        if (generatedUnit->getTextureName() != own) {
          generatedUnit->setTextureName(own);
          changed = true;
        }
      }
    }
  } else if (!current.empty()) {
    updateColorTexture(current, colour);
  }
  // Rewriting the contents of a bound texture needs no reshading; only pointing a unit at another
  // texture does.
  if (changed) MaterialResources::reShade(name);
}

}  // namespace Zorvane3D
