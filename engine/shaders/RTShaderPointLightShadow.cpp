// The active point-light list, how the stage joins a pass and binds cube
// maps, its parameters and their per-draw values.
#include "engine/shaders/RTShaderPointLightShadow.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvPointLight.h"
#include "engine/lighting/ZrvPointLightShadowMapper.h"
#include "engine/shaders/RTShaderStages.h"
#include "utils/core/ZrvLog.h"

#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreShaderGenerator.h>
#include <OgreShaderProgram.h>
#include <OgreShaderProgramSet.h>
#include <OgreShaderRenderState.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <string>

namespace Zorvane3D {

using Ogre::RTShader::ShaderGenerator;

const Ogre::String RTShaderPointLightShadow::Type = "SGX_PointLightCubemapShadow";

namespace {

// The list holds plain pointers and owns nothing. Every draw of a lit pass dereferences them, so a
// light must be removed from here before it is destroyed.
std::vector<ZrvPointLight*>& activeLights() {
  static std::vector<ZrvPointLight*> lights;
  return lights;
}

const Ogre::String& defaultScheme() { return ShaderGenerator::DEFAULT_SCHEME_NAME; }

// The light mask of the pass's material; false when the pass has no
// material or the engine no material service.
bool materialLightMask(const Ogre::Pass* pass, std::uint32_t& mask) {
  // The mask is written only on the path that returns true, so callers set it to 0 beforehand and
  // can rely on that value after a false.
  const Ogre::Material* material = materialOfPass(pass);
  const Zorvane3DEngine* engine = Zorvane3DEngine::getEngine();
  MaterialManager* materials = engine ? engine->getMaterialManager().get() : nullptr;
  if (!material || !materials) return false;
  mask = materials->getMaterialLightMask(material->getName());
  return true;
}

// The light reaches what the mask lets light: a light without an OGRE light
// reaches everything.
bool reaches(const ZrvPointLight& light, std::uint32_t mask) {
  const Ogre::Light* ogreLight = light.getOgreLight();
  // One common bit is enough: light mask 0b011 and material mask 0b010 match, 0b001 and 0b010 do
  // not. A mask of 0 shuts out every light that has an OGRE light.
  return !ogreLight || (ogreLight->getLightMask() & mask) != 0;
}

Ogre::Vector3 rgb(const Ogre::ColourValue& colour) { return {colour.r, colour.g, colour.b}; }

}  // namespace

bool RTShaderPointLightShadow::addActivePointLight(ZrvPointLight* light) {
  std::vector<ZrvPointLight*>& lights = activeLights();
  // A light listed twice would be added to the colour twice and use up two of the eight places.
  if (!light || std::find(lights.begin(), lights.end(), light) != lights.end()) return false;
  if (lights.size() >= kMaxLights) {
    ZrvLog::message("⚠️ Point-light limit (8) reached — extra point light will not contribute lighting");
    return false;
  }
  lights.push_back(light);
  return true;
}

void RTShaderPointLightShadow::removeActivePointLight(ZrvPointLight* light) {
  std::vector<ZrvPointLight*>& lights = activeLights();
  const auto found = std::find(lights.begin(), lights.end(), light);
  // Returning here for an unlisted light also avoids the invalidation below, which would make the
  // scheme's shaders be generated again for nothing.
  if (!light || found == lights.end()) return;
  // Erasing moves the later lights down one index: of lights 0, 1 and 2, removing 1 turns 2 into
  // 1. Programs generated before still tie cube-map units to the old indices, which is why the
  // scheme is invalidated next.
  lights.erase(found);
  // The list has already changed at this point, so a throwing generator does not undo the removal
  // or reach the caller.
  try {
    if (auto* generator = ShaderGenerator::getSingletonPtr()) generator->invalidateScheme(defaultScheme());
  } catch (...) {
    // The passes are generated again with the scheme's next validation.
  }
}

const std::vector<ZrvPointLight*>& RTShaderPointLightShadow::getActivePointLights() { return activeLights(); }

bool RTShaderPointLightShadow::ensureTemplateInScheme() {
  auto* generator = ShaderGenerator::getSingletonPtr();
  // The order of the tests matters: the generator must exist before it is asked for the render
  // state, and the template is added only to a scheme that already has one. Otherwise the result
  // is false and a later call can try again.
  return generator && generator->hasRenderState(defaultScheme()) && addStageTemplateToDefaultScheme(*generator, Type);
}

bool RTShaderPointLightShadow::preAddToRenderState(const Ogre::RTShader::RenderState*, Ogre::Pass* sourcePass,
                                                   Ogre::Pass* targetPass) {
  const std::vector<ZrvPointLight*>& lights = activeLights();
  if (lights.empty()) return false;
  if (sourcePass) {
    if (!sourcePass->getLightingEnabled()) return false;
    std::uint32_t mask = 0;
    // When no material mask can be found the pass is not rejected here, because
    // updateGpuProgramsParams can still take a mask from the drawn entity.
    if (materialLightMask(sourcePass, mask)) {
      if (mask == 0) return false;
      const bool anyReaches = std::any_of(lights.begin(), lights.end(), [mask](const ZrvPointLight* light) {
        const Ogre::Light* ogreLight = light->getOgreLight();
        return ogreLight && (ogreLight->getLightMask() & mask) != 0;
      });
      if (!anyReaches) return false;
    }
  }
  // Both are rebuilt from scratch, so a repeated call on the same instance does not append to the
  // units of an earlier pass.
  lightCount = 0;
  textureUnits.clear();
  // Every listed light gets an index, even one the material's mask excludes, because the index
  // must equal the light's place in the list. Excluded lights are given black colours at draw time
  // instead.
  for (ZrvPointLight* light : lights) {
    const ZrvPointLightShadowMapper* mapper = light->getShadowMapper();
    // The cube stays null if shadows are off, there is no mapper, or the mapper is not ready; the
    // light then takes the -1 path.
    Ogre::TexturePtr cube = light->hasShadows() && mapper && mapper->isReady() ? mapper->getCubeTexture() : nullptr;
    if (cube && targetPass) {
      Ogre::TextureUnitState* unit = targetPass->createTextureUnitState();
      unit->setTexture(cube);
      unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
      // Without filtering a lookup returns a single stored texel, not a mix of neighbouring ones.
      unit->setTextureFiltering(Ogre::TFO_NONE);
      // The new unit is the last one, so its index is the count minus one: in a pass that already
      // had two units it gets 2.
      textureUnits.push_back(static_cast<int>(targetPass->getNumTextureUnitStates()) - 1);
    } else {
      // The placeholder keeps this list parallel to the lights. With one existing unit and only
      // the second of two lights shadowed, the result is {-1, 1}.
      textureUnits.push_back(-1);
    }
    ++lightCount;
  }
  return lightCount > 0;
}

bool RTShaderPointLightShadow::resolveParameters(Ogre::RTShader::ProgramSet* programSet) {
  using Ogre::GpuProgramParameters;
  using Ogre::RTShader::Parameter;
  Ogre::RTShader::Program* vsProgram = programSet->getCpuProgram(Ogre::GPT_VERTEX_PROGRAM);
  Ogre::RTShader::Program* psProgram = programSet->getCpuProgram(Ogre::GPT_FRAGMENT_PROGRAM);
  Ogre::RTShader::Function* vsMain = vsProgram->getMain();
  Ogre::RTShader::Function* psMain = psProgram->getMain();

  vertexPosition = vsMain->resolveInputParameter(Parameter::SPC_POSITION_OBJECT_SPACE);
  vertexNormal = vsMain->resolveInputParameter(Parameter::SPC_NORMAL_OBJECT_SPACE);
  worldMatrix = vsProgram->resolveParameter(GpuProgramParameters::ACT_WORLD_MATRIX);
  // The inverse transpose keeps normals perpendicular to their surface when the world matrix
  // scales the axes unequally.
  normalMatrix = vsProgram->resolveParameter(GpuProgramParameters::ACT_INVERSE_TRANSPOSE_WORLD_MATRIX);
  // Contents of this stage's own, so no other stage's varyings are taken.
  const auto worldPositionContent = static_cast<Parameter::Content>(Parameter::SPC_CUSTOM_CONTENT_BEGIN + 350);
  const auto worldNormalContent = static_cast<Parameter::Content>(Parameter::SPC_CUSTOM_CONTENT_BEGIN + 351);
  worldPositionOut = vsMain->resolveOutputParameter(worldPositionContent, Ogre::GCT_FLOAT4);
  worldNormalOut = vsMain->resolveOutputParameter(worldNormalContent, Ogre::GCT_FLOAT3);
  // The pixel input is resolved from the vertex output itself so that the two match, which means
  // the outputs have to be resolved first and a null one must not be passed on.
  worldPositionIn = worldPositionOut ? psMain->resolveInputParameter(worldPositionOut) : nullptr;
  worldNormalIn = worldNormalOut ? psMain->resolveInputParameter(worldNormalOut) : nullptr;
  cameraPosition = psProgram->resolveParameter(GpuProgramParameters::ACT_CAMERA_POSITION);
  shininess = psProgram->resolveParameter(GpuProgramParameters::ACT_SURFACE_SHININESS);

  // The loop below appends, and entry i has to belong to light i. Leftovers from an earlier
  // resolve would shift every index.
  for (UniformList* list : {&lightPositions, &shadowDistances, &diffuseColours, &specularColours, &radii,
                            &falloffDistances, &cubeSamplers}) {
    list->clear();
  }
  for (int i = 0; i < lightCount; ++i) {
    const std::string n = std::to_string(i);
    lightPositions.push_back(psProgram->resolveParameter(Ogre::GCT_FLOAT3, -1, Ogre::GPV_GLOBAL, "pointLightPosWorld" + n));
    // Despite its name, this uniform carries the shadow range. The distance at which the light
    // fades out is in pointLightFalloffDist.
    shadowDistances.push_back(psProgram->resolveParameter(Ogre::GCT_FLOAT1, -1, Ogre::GPV_GLOBAL, "pointLightFalloff" + n));
    diffuseColours.push_back(psProgram->resolveParameter(Ogre::GCT_FLOAT3, -1, Ogre::GPV_GLOBAL, "pointLightDiffuse" + n));
    specularColours.push_back(
        psProgram->resolveParameter(Ogre::GCT_FLOAT3, -1, Ogre::GPV_GLOBAL, "pointLightSpecular" + n));
    radii.push_back(psProgram->resolveParameter(Ogre::GCT_FLOAT1, -1, Ogre::GPV_GLOBAL, "pointLightRadius" + n));
    falloffDistances.push_back(
        psProgram->resolveParameter(Ogre::GCT_FLOAT1, -1, Ogre::GPV_GLOBAL, "pointLightFalloffDist" + n));
    // The sampler is registered at the index of the texture unit created in preAddToRenderState,
    // which ties it to that light's cube map. A light without a unit gets a null entry, so later
    // samplers keep their index.
    const int unit = static_cast<std::size_t>(i) < textureUnits.size() ? textureUnits[i] : -1;
    cubeSamplers.push_back(unit >= 0 ? psProgram->resolveParameter(Ogre::GCT_SAMPLERCUBE, unit, Ogre::GPV_GLOBAL,
                                                                   "pointLightShadowCubemap" + n)
                                     : nullptr);
  }
  outputColour = psMain->resolveOutputParameter(Parameter::SPC_COLOR_DIFFUSE);

  // The normal inputs and the normal matrix are not part of this check, so a failure to resolve
  // them does not stop the stage here.
  if (!vertexPosition || !worldMatrix || !worldPositionOut) {
    ZrvLog::message("RTShaderPointLightShadow: Failed to resolve VS parameters");
    return false;
  }
  if (!worldPositionIn || !outputColour) {
    ZrvLog::message("RTShaderPointLightShadow: Failed to resolve PS parameters");
    return false;
  }
  for (int i = 0; i < lightCount; ++i) {
    // Only position and shadow range are required per light; a null handle among the others is
    // skipped when values are written.
    if (!lightPositions[i] || !shadowDistances[i]) {
      ZrvLog::message("RTShaderPointLightShadow: Failed to resolve light " + std::to_string(i) + " parameters");
      return false;
    }
  }
  return true;
}

void RTShaderPointLightShadow::updateGpuProgramsParams(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                                                       const Ogre::AutoParamDataSource*, const Ogre::LightList*) {
  const std::vector<ZrvPointLight*>& lights = activeLights();
  if (lights.empty()) return;
  if (pass && !pass->getLightingEnabled()) return;
  std::uint32_t mask = 0;
  // If neither a material nor an entity supplies a mask, it stays 0 and only lights without an
  // OGRE light count as reaching.
  if (!materialLightMask(pass, mask)) {
    // Without a material, the drawn entity's own mask decides.
    if (const auto* subEntity = dynamic_cast<const Ogre::SubEntity*>(renderable)) {
      if (const Ogre::Entity* entity = subEntity->getParent()) mask = entity->getLightMask();
    }
  }
  // The list and the generated program can differ in length until the shaders are regenerated.
  // With four lights listed and three compiled in, only the first three are written.
  const std::size_t count = std::min(lights.size(), static_cast<std::size_t>(lightCount));
  const auto write = [](const UniformList& list, std::size_t i, const auto& value) {
    if (i < list.size() && list[i]) list[i]->setGpuParameter(value);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const ZrvPointLight& light = *lights[i];
    // A light without a scene node leaves its position uniform untouched, while its other values
    // are still written.
    if (const Ogre::SceneNode* node = light.getNode()) write(lightPositions, i, node->_getDerivedPosition());
    write(shadowDistances, i, light.getShadowRange());
    // A hidden or masked-out light stays in the program and is switched off by zero diffuse and
    // specular colours, so toggling visibility takes effect at the next draw without regenerating
    // shaders.
    const bool lit = reaches(light, mask) && light.getVisible() == 1;
    write(diffuseColours, i, lit ? rgb(light.getDiffuseColour()) : Ogre::Vector3::ZERO);
    write(specularColours, i, lit ? rgb(light.getSpecularColour()) : Ogre::Vector3::ZERO);
    write(radii, i, light.getRadius());
    // Together with the radius this sets the linear falloff: radius 100 and falloff distance 300
    // give (300 - 250) / (300 - 100) = 0.25 at distance 250.
    write(falloffDistances, i, light.getFallOff());
  }
}

}  // namespace Zorvane3D
