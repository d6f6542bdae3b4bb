// The water material: its pass, its programs' parameters and the light.
#include "engine/environment/ZrvWater.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/lighting/ZrvFogManager.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/shaders/SamplerUnits.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRTShaderSystem.h>
#include <OgreTechnique.h>
#include <OgreTexture.h>

#include <cmath>
#include <optional>

namespace Zorvane3D {

namespace {

// Builds the water's Ogre material and keeps its shader parameters current. createWaterMaterial
// replaces any material of the same name, picks programs and blending from trueReflections and
// enableAlpha, and stores the pass's parameter objects in vertexParams and fragmentParams.
// updateWaterShaderParams later writes scroll offsets, texture scale and light state through those
// two pointers, without a rebuild. Both pointers are empty until a build has reached its programs,
// and the update methods then return without writing.
const Ogre::Vector4 kWaterColour(0.25f, 0.25f, 0.44f, 0.67f);
constexpr float kFresnelReflectance = 0.3f;
constexpr float kGloss = 100.0f;
constexpr float kSpecular = 1.0f;
// Sent as alphaValue when enableAlpha is on. It equals the fourth component of kWaterColour, but
// the two are separate uniforms, so changing one leaves the other alone.
constexpr float kBlendedAlpha = 0.67f;

// A pass's own fog settings.
struct PassFog {
  // The fields are filled by position from a brace list, so their order must match it. Density,
  // start and end share a type, and swapping them would still compile.
  bool override;
  Ogre::FogMode mode;
  Ogre::ColourValue colour;
  Ogre::Real density;
  Ogre::Real start;
  Ogre::Real end;
};

// Each call appends one more unit with the same normal map, and the material calls it twice so
// that two samplers can read it.
void addNormalMapUnit(Ogre::Pass& pass) {
  Ogre::TextureUnitState* unit = pass.createTextureUnitState(ZrvWater::kNormalMap, 0);
  // Wrapping repeats the map outside 0 to 1, as scrolled coordinates need: 1.2 samples the same
  // place as 0.2.
  unit->setTextureAddressingMode(Ogre::TAM_WRAP);
}

}  // namespace

// Returns the first light in the picker's order that the light manager knows. If the picker lists
// Sun and Lamp and only Lamp exists, the result is Lamp. An empty picker, no manager or no match
// gives null. The caller gets a plain pointer and does not own the light.
Ogre::Light* ZrvWater::findPrimaryLightForPicker(const std::string& picker) {
  ZrvLightManager* lights = ZrvLightManager::getInstance();
  if (picker.empty() || !lights) return nullptr;
  for (const std::string& name : ZrvLightManager::splitTrimmedLightNames(picker)) {
    if (Ogre::Light* light = lights->getLightByName(name)) return light;
  }
  return nullptr;
}

void ZrvWater::createWaterMaterial() {
  if (!entity) return;
  // Dropped before the old material goes, so no update can write to a removed pass, even if the
  // build below stops early.
  vertexParams.reset();
  fragmentParams.reset();
  auto& materials = Ogre::MaterialManager::getSingleton();
  // The fog manager sets its fog on the pass: a rebuild keeps it.
  std::optional<PassFog> fogSettings;
  if (material) {
    // The plain pointer is valid only while the material lives, so the settings are copied out
    // before the removal.
    const Ogre::Pass* old = material->getTechnique(0)->getPass(0);
    fogSettings = PassFog{old->getFogOverride(), old->getFogMode(),  old->getFogColour(),
                          old->getFogDensity(),  old->getFogStart(), old->getFogEnd()};
    materials.remove(material->getHandle());
    material.reset();
  } else if (materials.resourceExists(materialName, Ogre::RGN_DEFAULT)) {
    // Another material may already hold the name although this water has no pointer to it. It has
    // to go as well, because create throws on a duplicate name. Its fog is not carried over.
    materials.remove(materialName, Ogre::RGN_DEFAULT);
  }
  material = materials.create(materialName, Ogre::RGN_DEFAULT);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);

  // A blended water leaves the depth buffer alone, so that it does not hide transparent things
  // drawn after it. An opaque one overwrites the colour and writes depth.
  if (enableAlpha) {
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setDepthWriteEnabled(false);
  } else {
    pass->setSceneBlending(Ogre::SBT_REPLACE);
    pass->setDepthWriteEnabled(true);
  }
  // Without culling the surface is drawn from below as well as from above.
  pass->setCullingMode(Ogre::CULL_NONE);
  if (fogSettings) {
    pass->setFog(fogSettings->override, fogSettings->mode, fogSettings->colour, fogSettings->density,
                 fogSettings->start, fogSettings->end);
  }

  pass->setVertexProgram(trueReflections ? kReflectionVertexProgram : kVertexProgram);
  pass->setFragmentProgram(trueReflections ? kReflectionFragmentProgram : kFragmentProgram);
  // The parameters belong to the programs set just above, so they are fetched afterwards. Setting
  // another program later would leave these pointers on the old objects.
  vertexParams = pass->getVertexProgramParameters();
  fragmentParams = pass->getFragmentProgramParameters();
  // GLSL drops the uniforms a program does not use, and writing one of
  // them would throw.
  vertexParams->setIgnoreMissingParams(true);
  fragmentParams->setIgnoreMissingParams(true);

  // Ogre refreshes these three by itself when it renders. The named constants below keep their
  // value until someone writes them again.
  vertexParams->setNamedAutoConstant("worldViewProjMatrix", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  vertexParams->setNamedAutoConstant("worldMatrix", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  vertexParams->setNamedAutoConstant("eyePosition", Ogre::GpuProgramParameters::ACT_CAMERA_POSITION);
  // The current offsets go in at once, so a rebuild in mid-scroll carries on from where the water
  // was.
  vertexParams->setNamedConstant("water1Offset", offset1);
  vertexParams->setNamedConstant("water2Offset", offset2);
  vertexParams->setNamedConstant("uvScale", getUvScale());

  fragmentParams->setNamedConstant("waterColor", kWaterColour);
  fragmentParams->setNamedConstant("fresnelReflectance", kFresnelReflectance);
  fragmentParams->setNamedConstant("gloss", kGloss);
  fragmentParams->setNamedConstant("specular", kSpecular);
  fragmentParams->setNamedConstant("alphaValue", enableAlpha ? kBlendedAlpha : 1.0f);
  if (!trueReflections) fragmentParams->setNamedConstant("useEnvMap", 1);

  // Units are numbered in the order they are created, and the sampler list below follows that
  // order: both normal maps, then the reflection. Change the two together.
  addNormalMapUnit(*pass);
  addNormalMapUnit(*pass);
  fillReflectionUnit(*pass);
  setSamplerUnits(*fragmentParams, {"normalMap1", "normalMap2", trueReflections ? "reflectionMap" : "envMap"});

  material->compile(true);
  material->load();
  if (engine && engine->getMaterialManager()) engine->getMaterialManager()->registerMaterialFromPtr(materialName, true);
  try {
    if (auto* generator = Ogre::RTShader::ShaderGenerator::getSingletonPtr()) {
      generator->removeAllShaderBasedTechniques(materialName, Ogre::RGN_DEFAULT);
    }
  } catch (...) {
    // The shader generator never knew the material: nothing to remove.
  }
  // On a rebuild the entity still holds the removed material up to here. It finds the new one by
  // name, so the material must be registered first.
  entity->setMaterialName(materialName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  entity->setRenderQueueGroup(kRenderQueue);
  // A new material has no fog settings yet.
  if (!fog.empty()) ZrvFogManager::getInstance()->updateFogState();
}

// Cheap enough to call repeatedly, since it only writes constants. The light is looked up anew on
// every call, so no light pointer is kept between calls.
void ZrvWater::updateWaterShaderParams() {
  if (!vertexParams) return;
  vertexParams->setNamedConstant("water1Offset", offset1);
  vertexParams->setNamedConstant("water2Offset", offset2);
  vertexParams->setNamedConstant("uvScale", getUvScale());
  bindLightStateToShader();
}

void ZrvWater::bindLightStateToShader() {
  if (!fragmentParams) return;
  const Ogre::Light* light = findPrimaryLightForPicker(getLightPicker());
  if (!light) {
    // A count of zero marks the light as absent. The other light uniforms keep their last values.
    fragmentParams->setNamedConstant("wLightCount", 0.0f);
    return;
  }
  Ogre::Vector4 position;
  // The fourth component tells the kinds apart. A directional light shining straight down, (0, -1,
  // 0), gives (0, 1, 0, 0), while a lamp at (5, 10, 0) gives (5, 10, 0, 1).
  if (light->getType() == Ogre::Light::LT_DIRECTIONAL) {
    // Towards the light, as a unit vector: a shader normalises it.
    Ogre::Vector3 towards = -light->getDerivedDirection();
    // A zero vector cannot be normalised, so such a light counts as coming from straight above.
    if (towards.isZeroLength()) towards = Ogre::Vector3::UNIT_Y;
    towards.normalise();
    position = Ogre::Vector4(towards.x, towards.y, towards.z, 0.0f);
  } else {
    const Ogre::Vector3 at = light->getDerivedPosition();
    position = Ogre::Vector4(at.x, at.y, at.z, 1.0f);
  }
  fragmentParams->setNamedConstant("wLightPos", position);
  // The power scale goes into the colour without clamping: a red of 0.5 at power 2 is sent as 1.0.
  const Ogre::ColourValue diffuse = light->getDiffuseColour() * light->getPowerScale();
  fragmentParams->setNamedConstant("wLightColor", Ogre::Vector4(diffuse.r, diffuse.g, diffuse.b, 1.0f));
  fragmentParams->setNamedConstant("wLightAtt", Ogre::Vector4(light->getAttenuationRange(), light->getAttenuationConstant(),
                                                              light->getAttenuationLinear(),
                                                              light->getAttenuationQuadric()));
  Ogre::Vector4 spot(1.0f, 0.0f, 0.0f, 1.0f);
  if (light->getType() == Ogre::Light::LT_SPOTLIGHT) {
    // Ogre's spotlight angles span the whole cone, so half of each is used: an outer angle of 60
    // degrees gives cos 30, about 0.866.
    spot = Ogre::Vector4(std::cos(light->getSpotlightInnerAngle().valueRadians() * 0.5f),
                         std::cos(light->getSpotlightOuterAngle().valueRadians() * 0.5f), light->getSpotlightFalloff(),
                         1.0f);
  }
  fragmentParams->setNamedConstant("wSpotParams", spot);
  // This points the way the light shines, the opposite of the directional vector in wLightPos.
  Ogre::Vector3 direction = light->getDerivedDirection();
  if (!direction.isZeroLength()) direction.normalise();
  fragmentParams->setNamedConstant("wLightDir", direction);
  fragmentParams->setNamedConstant("wLightCount", 1.0f);
}

}  // namespace Zorvane3D
