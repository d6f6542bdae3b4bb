// Colour materials: colour strings, names, building, colour textures, the
// document's colour materials, recolouring and the editor's mark materials.
#include "engine/lighting/MaterialManager.h"

#include "engine/lighting/ColorUtils.h"
#include "engine/lighting/MaterialResources.h"
#include "engine/lighting/ZrvLightManager.h"
#include "utils/core/ZrvLog.h"

#include <OgreException.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <pugixml.hpp>

#include <cstdio>
#include <vector>

namespace Zorvane3D {

namespace {

// Spells a flag as one character, so that every name built from the same number of flags has the
// same shape and differs only in its digits.
const char* flag(bool on) { return on ? "1" : "0"; }

// Names no colour material and no document material can have.
constexpr const char* kMarkPrefix = "zrvMark_";

// Ordinary alpha blending for see-through surfaces. The depth check stays on so that nearer solid
// geometry still hides them, while depth writing is off so that what is drawn later behind them is
// not cut away. Without depth writes the result depends on draw order, hence the sorting.
void setTransparent(Ogre::Pass& pass) {
  pass.setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
  pass.setDepthCheckEnabled(true);
  pass.setDepthWriteEnabled(false);
  pass.setTransparentSortingEnabled(true);
}

}  // namespace

// Accepts only text that starts with 0x or 0X and has at least one character after it. "0xFF0000"
// gives 1, 0, 0, while "#FF0000", "0x" and an empty string return false and leave the three
// outputs untouched. An alpha in the packed value is not handed on.
bool MaterialManager::getStrColorRGB(const std::string& text, float& red, float& green, float& blue) {
  if (text.size() <= 2 || !(text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)) return false;
  const std::uint32_t value = *ColorUtils::readUnsigned32(std::string_view(text).substr(2), 16, true);
  const Ogre::ColourValue colour = ColorUtils::fromPacked(value);
  red = colour.r;
  green = colour.g;
  blue = colour.b;
  return true;
}

// The name is the cache key for colour materials: equal colour and flags give equal text, so a
// later request finds the earlier material. Each channel is printed with six decimals, so colours
// that differ only beyond the sixth decimal share one material. Opaque red, one-sided and lit,
// ends in "1.000000_0.000000_0.000000_1.000000_0_1_0".
std::string MaterialManager::getColorMaterialName(Ogre::ColourValue colour, bool bothSides, bool lighting,
                                                  bool selfIlluminated) {
  char channels[160];
  std::snprintf(channels, sizeof channels, "%f_%f_%f_%f", colour.r, colour.g, colour.b, colour.a);
  return std::string("colorMaterial_") + channels + "_" + flag(bothSides) + "_" + flag(lighting) + "_" +
         flag(selfIlluminated);
}

std::string MaterialManager::getMarkMaterialName(const Ogre::ColourValue& colour, bool bothSides) {
  char channels[160];
  std::snprintf(channels, sizeof channels, "%f_%f_%f_%f", colour.r, colour.g, colour.b, colour.a);
  return std::string(kMarkPrefix) + channels + "_" + flag(bothSides);
}

// Searching backwards from position 0 can match only at the very start, so a name that merely
// contains the prefix further in is not a mark.
bool MaterialManager::isMarkMaterial(const std::string& name) { return name.rfind(kMarkPrefix, 0) == 0; }

std::string MaterialManager::generateMarkMaterial(const Ogre::ColourValue& colour, bool bothSides) {
  const std::string name = getMarkMaterialName(colour, bothSides);
  // All three flags are false: the mark is drawn from an unlit colour texture, is not recorded
  // among the self-illuminated colours that get relit, and is not registered as a game material.
  if (!isMaterialLoaded(name)) generateColorMaterial(name, colour, bothSides, false, false, false);
  return name;
}

std::string MaterialManager::generateColorMaterial(Ogre::ColourValue colour, bool bothSides, bool lighting,
                                                   bool selfIlluminated, bool gameMaterial) {
  const std::string name = getColorMaterialName(colour, bothSides, lighting, selfIlluminated);
  // An existing material is returned as it stands. The gameMaterial argument then has no effect,
  // so the first request decides whether the material belongs to the game.
  if (!isMaterialLoaded(name)) generateColorMaterial(name, colour, bothSides, lighting, selfIlluminated, gameMaterial);
  return name;
}

// Builds or rebuilds the material under the given name. No exception leaves this method: failures
// are logged and dropped, so the overload that returns a name returns it even when the build
// failed, and isMaterialLoaded has to be asked to know.
void MaterialManager::generateColorMaterial(std::string name, Ogre::ColourValue colour, bool bothSides, bool lighting,
                                            bool selfIlluminated, bool gameMaterial) {
  if (name.empty()) {
    ZrvLog::message("MaterialManager::generateColorMaterial - Skipping material with empty name");
    return;
  }
  try {
    const Ogre::MaterialPtr material = resetOrCreateMaterial(name);
    Ogre::Pass* pass = getFirstPass(material);
    if (!pass) return;
    pass->setLightingEnabled(lighting);
    // An unlit or self-illuminated material takes its colour from a texture, and the helper
    // switches the pass's lighting off again even when the line above switched it on. Only the
    // lit, not self-illuminated case uses the pass's own diffuse, specular and ambient colours.
    if (!lighting || selfIlluminated) {
      applyUnlitColorTexture(pass, name, colour);
      // Recorded only when lighting was asked for. These entries are what relightSelfIlluminated
      // walks when lights come or go, so a plainly unlit material stays out of its reach.
      if (lighting) selfIlluminatedColours[name] = colour;
    } else {
      pass->setDiffuse(colour);
      pass->setSpecular(colour);
      pass->setAmbient(colour * 0.7f);
    }
    if (colour.a < 1.0f) {
      setTransparent(*pass);
      material->setTransparencyCastsShadows(false);
    }
    if (bothSides) pass->setCullingMode(Ogre::CULL_NONE);
    material->setReceiveShadows(false);
    // Runs after the last change to the pass, so the rebuild sees the final lighting, blending and
    // culling state.
    MaterialResources::rebuild(material);
    // Registration comes last, so a build that throws earlier adds no game material.
    if (gameMaterial) registerGameMaterial(name);
  } catch (const Ogre::Exception& error) {
    ZrvLog::message("Ogre Exception: " + error.getFullDescription());
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("Error while creating color material: ") + error.what());
  } catch (...) {
    ZrvLog::message("Unknown error while creating color material.");
  }
}

void MaterialManager::applyUnlitColorTexture(Ogre::Pass* pass, const std::string& materialName,
                                             const Ogre::ColourValue& colour) {
  if (materialName.empty() || !pass) return;
  pass->setLightingEnabled(false);
  pass->setDiffuse(Ogre::ColourValue::White);
  // updateColorMaterial puts together the same name to find this texture and to tell textured
  // colour materials from those coloured through their passes. The suffix must stay the same in
  // both places.
  const std::string textureName = materialName + "_color_tex";
  // Ogre refuses a second texture with the same name in one group, so rebuilding a material has to
  // drop the earlier texture first.
  if (MaterialResources::textureExists(textureName)) {
    Ogre::TextureManager::getSingleton().remove(textureName, Ogre::RGN_DEFAULT);
  }
  const Ogre::TexturePtr texture = MaterialResources::createColourTexture(textureName, colour);
  if (!texture || !texture->getBuffer(0, 0)) return;
  Ogre::TextureUnitState* unit = pass->createTextureUnitState(textureName, 0);
  MaterialResources::multiplyAlphaByTexture(*unit);
}

// Writes into the existing texture instead of making a new one, so texture units that refer to it
// by name need no change. An unknown texture name is ignored.
void MaterialManager::updateColorTexture(const std::string& textureName, const Ogre::ColourValue& colour) {
  if (!MaterialResources::textureExists(textureName)) return;
  MaterialResources::writeFirstPixel(Ogre::TextureManager::getSingleton().getByName(textureName, Ogre::RGN_DEFAULT),
                                     colour);
}

// A node counts when its tag is exactly "Material" and its color attribute parses. A missing
// attribute reads as an empty string in pugixml and fails the parse. The colour output is written
// only on success, with alpha fixed at 1.
bool MaterialManager::hasColorMaterial(pugi::xml_node& node, Ogre::ColourValue& colour) {
  if (std::string_view(node.name()) != "Material") return false;
  float red = 0;
  float green = 0;
  float blue = 0;
  if (!getStrColorRGB(node.attribute("color").value(), red, green, blue)) return false;
  colour = Ogre::ColourValue(red, green, blue, 1.0f);
  return true;
}

void MaterialManager::processColorMaterialNode(pugi::xml_node root, bool gameMaterial) {
  // Documents nest without limit: the walk keeps its own stack, in document
  // order.
  std::vector<pugi::xml_node> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    pugi::xml_node node = pending.back();
    pending.pop_back();
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    // A node that also names a picture is passed over here, even if its colour is valid. Its
    // children are still walked.
    if (hasColorMaterial(node, colour) && std::string_view(node.attribute("picture").value()).empty()) {
      const std::string name = node.attribute("name").value();
      if (isBuiltInMaterial(name)) {
        ZrvLog::message("MaterialManager: a document material may not take the engine's name " + name +
                        "; it is left out");
      } else {
        const pugi::xml_attribute pickerAttribute = node.attribute("lightPicker");
        const std::string picker = pickerAttribute ? pickerAttribute.value() : "";
        // Without a light picker the material is self-illuminated; with one it is built lit, and
        // the picker is recorded after it.
        generateColorMaterial(name, colour, false, true, picker.empty(), gameMaterial);
        if (!picker.empty()) setMaterialDefinedLightPicker(name, picker);
        bool receive = false;
        if (const pugi::xml_attribute shadowType = node.attribute("shadowType")) {
          const bool needs = ZrvLightManager::shadowTypeNeedsShadows(shadowType.value());
          if (!name.empty()) shadowTypes[name] = shadowType.value();
          if (needs) ZrvLightManager::getInstance()->markLightsNeedingShadowsFromPicker(picker);
          receive = needs;
        }
        // Comes after the build because generateColorMaterial switches shadow receiving off. A
        // material without a shadowType attribute ends with it off as well.
        setMaterialReceiveShadows(name, receive);
      }
    }
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element) children.push_back(child);
    }
    // Children go on in reverse, so the first child is popped first. For children A and B the
    // stack holds B then A; A and everything below it are handled before B, which gives document
    // order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

void MaterialManager::loadColorMaterials(pugi::xml_document* document, bool gameMaterial) {
  // Walks the document's first top-level node and what lies below it; siblings of that node are
  // not visited.
  if (document) processColorMaterialNode(document->first_child(), gameMaterial);
}

// Recolours in place, keeping the material and its name. A name generated from a colour therefore
// goes on spelling the old colour. Returns false when there is no material or no first pass.
bool MaterialManager::updateColorMaterial(const std::string& name, const Ogre::ColourValue& colour, bool bothSides) {
  const Ogre::MaterialPtr material = getMaterialSafe(name);
  if (!getFirstPass(material)) return false;
  const std::string textureName = name + "_color_tex";
  if (MaterialResources::textureExists(textureName)) {
    updateColorTexture(textureName, colour);
    const auto selfLit = selfIlluminatedColours.find(name);
    // The stored colour must follow before reapplyLightingState runs below, because that call
    // writes the stored colour back into the passes.
    if (selfLit != selfIlluminatedColours.end()) selfLit->second = colour;
    updateCloneColorTextures(name, colour);
  } else {
    applyColorToAllPasses(material, colour, false);
    for (const std::string& cloneName : getClonesOf(name)) {
      applyColorToAllPasses(getMaterialSafe(cloneName), colour, true);
    }
  }
  MaterialResources::forEachPass(material, [&](Ogre::Pass& pass) {
    pass.setCullingMode(bothSides ? Ogre::CULL_NONE : Ogre::CULL_CLOCKWISE);
    if (colour.a < 1.0f) {
      setTransparent(pass);
    } else {
      // Undoes the blending and depth settings of an earlier translucent colour, so going from
      // alpha 0.5 back to 1 makes the passes solid again.
      pass.setSceneBlending(Ogre::SBT_REPLACE);
      pass.setDepthWriteEnabled(true);
    }
  });
  if (colour.a < 1.0f) material->setTransparencyCastsShadows(false);
  // Has to follow the recolouring: with a light picker, the self-illumination may be computed from
  // the passes' diffuse, which must already hold the new colour.
  reapplyLightingState(name);
  return true;
}

}  // namespace Zorvane3D
