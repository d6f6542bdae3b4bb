/*
 * Supplies the technique that materials lack when they are drawn into a point light's shadow map.
 * OGRE calls handleSchemeNotFound() for a material without the active scheme; for the shadow
 * scheme it appends a one-pass depth technique to that material and returns it. The single
 * listener lives in installed(), where install() and remove() keep its lifetime in step with its
 * registration at the material manager.
 */
#include "engine/lighting/PointLightShadowSchemeListener.h"

#include "engine/lighting/ZrvPointLightShadowMapper.h"
#include "engine/shaders/RTShaderMaterialFade.h"

#include <OgreGpuProgramParams.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <memory>

namespace Zorvane3D {

namespace {

std::unique_ptr<PointLightShadowSchemeListener>& installed() {
  // A static lives until the process exits, so remove() is what releases the depth caster's
  // material before then.
  static std::unique_ptr<PointLightShadowSchemeListener> listener;
  return listener;
}

Ogre::Pass* firstPass(Ogre::Material& material) {
  if (material.getNumTechniques() == 0) return nullptr;
  Ogre::Technique* technique = material.getTechnique(0);
  return technique->getNumPasses() == 0 ? nullptr : technique->getPass(0);
}

}  // namespace

Ogre::Technique* PointLightShadowSchemeListener::handleSchemeNotFound(unsigned short, const Ogre::String& schemeName,
                                                                      Ogre::Material* material, unsigned short,
                                                                      const Ogre::Renderable*) {
  // The listener hears of every missing scheme, so others are turned away here; null leaves the
  // choice to other listeners or OGRE's default.
  if (schemeName != ZrvPointLightShadowMapper::kScheme || !depthCaster || !material) return nullptr;
  for (Ogre::Technique* technique : material->getTechniques()) {
    // Handing back a technique made earlier keeps repeated requests from piling up copies in the
    // material.
    if (technique->getSchemeName() == schemeName) return technique;
  }
  Ogre::Pass* source = firstPass(*depthCaster);
  // Checked before anything is created, so a depth caster without a pass leaves the material
  // unchanged.
  if (!source) return nullptr;

  Ogre::Technique* technique = material->createTechnique();
  technique->setSchemeName(schemeName);
  Ogre::Pass* pass = technique->createPass();
  pass->setLightingEnabled(false);
  // True overrides the scene's fog and FOG_NONE turns it off for this pass, so fog can't tint the
  // written depth.
  pass->setFog(true, Ogre::FOG_NONE);
  if (source->hasVertexProgram()) {
    // True resets the parameters to the program's defaults, so the automatic constants have to be
    // bound after this line.
    pass->setVertexProgram(source->getVertexProgramName(), true);
    const Ogre::GpuProgramParametersSharedPtr params = pass->getVertexProgramParameters();
    params->setNamedAutoConstant("worldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
    params->setNamedAutoConstant("world", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  }
  // The new technique was appended last, so in a material that already had techniques index 0 is
  // still the one normally drawn.
  const Ogre::Pass* drawn = firstPass(*material);
  if (drawn && drawn->getNumTextureUnitStates() > 0 && !drawn->getTextureUnitState(0)->getTextureName().empty()) {
    pass->createTextureUnitState(drawn->getTextureUnitState(0)->getTextureName());
  }
  if (source->hasFragmentProgram()) {
    pass->setFragmentProgram(source->getFragmentProgramName(), true);
    const Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
    // Diffuse alpha 0.5 under a fade of 0.5 gives 0.25. It is worked out once, when the technique
    // is built; later requests return from the loop above.
    const float alpha = drawn ? drawn->getDiffuse().a * RTShaderMaterialFade::getFadeAlpha(material->getName()) : 1.0f;
    params->setNamedConstant("materialAlpha", alpha);
    // Every light's mapper writes its position and far distance here
    // before each face.
    params->addSharedParameters(ZrvPointLightShadowMapper::sharedParameters());
  }
  return technique;
}

void PointLightShadowSchemeListener::install(const Ogre::MaterialPtr& depthCaster) {
  // A second call is ignored together with its depth caster; the first one stays in use until
  // remove().
  if (installed()) return;
  installed() = std::make_unique<PointLightShadowSchemeListener>(depthCaster);
  Ogre::MaterialManager::getSingleton().addListener(installed().get());
}

bool PointLightShadowSchemeListener::isInstalled() { return installed() != nullptr; }

void PointLightShadowSchemeListener::remove() {
  if (!installed()) return;
  // OGRE holds a plain pointer, so the listener is unregistered before it is deleted. If the
  // manager is already gone, only the deletion is left.
  if (auto* materials = Ogre::MaterialManager::getSingletonPtr()) materials->removeListener(installed().get());
  installed().reset();
}

}  // namespace Zorvane3D
