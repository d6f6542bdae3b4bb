// The one-line report of how a scene object's entity, materials, passes and
// node are set up, for agents that inspect the scene.
#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreGpuProgram.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <cstdio>
#include <string>

namespace Zorvane3D {

namespace {

const char* bitText(bool value) { return value ? "1" : "0"; }

// Prints six decimals, so 1 becomes "1.000000"; text beyond 63 characters is cut off.
std::string printed(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%f", value);
  return text;
}

// Appends one bracketed block with no space before it, so passes follow their technique directly,
// as in "T0(Default)[P0 ...][P1 ...]". Blend factors appear as OGRE's enum numbers: an opaque pass
// reads src=0 dst=1.
void describePass(const Ogre::Pass& pass, unsigned short index, std::string& out) {
  out += "[P" + std::to_string(index);
  out += std::string(" light=") + bitText(pass.getLightingEnabled());
  out += " src=" + std::to_string(static_cast<int>(pass.getSourceBlendFactor()));
  out += " dst=" + std::to_string(static_cast<int>(pass.getDestBlendFactor()));
  out += std::string(" depthW=") + bitText(pass.getDepthWriteEnabled());
  out += " diffA=" + printed(pass.getDiffuse().a);
  out += " tus=" + std::to_string(pass.getNumTextureUnitStates());
  // Guarded because a pass without texture units has no unit 0 to ask; the field is then missing,
  // not empty.
  if (pass.getNumTextureUnitStates() > 0) out += " tex0=" + pass.getTextureUnitState(0)->getTextureName();
  // "ffp" says only that no vertex program is set; a fragment program is not reported.
  out += " gpu=" + (pass.hasVertexProgram() ? pass.getVertexProgramName() : std::string("ffp"));
  out += "]";
}

// Lists all techniques in the material's order, whether or not the hardware supports them, while
// bestTech names the one OGRE would pick at the first level of detail.
void describeMaterial(Ogre::Material& material, std::string& out) {
  out += std::string(" loaded=") + bitText(material.getLoadingState() == Ogre::Resource::LOADSTATE_LOADED);
  out += " numTech=" + std::to_string(material.getNumTechniques());
  const Ogre::Technique* best = material.getBestTechnique(0, nullptr);
  // OGRE finds no best technique when none is usable, hence the null case.
  out += " bestTech=" + (best ? best->getSchemeName() : std::string("null"));
  const Ogre::Material::Techniques& techniques = material.getTechniques();
  for (size_t t = 0; t < techniques.size(); ++t) {
    out += " T" + std::to_string(t) + "(" + techniques[t]->getSchemeName() + ")";
    const Ogre::Technique::Passes& passes = techniques[t]->getPasses();
    for (unsigned short p = 0; p < passes.size(); ++p) {
      describePass(*passes[p], p, out);
    }
  }
}

}  // namespace

// Builds the line in a fixed order, each field as name=value after a space, so a reader can search
// for text such as " alpha=1.000000 ". Parts that need an entity are left out without one, but the
// object's own fields are printed either way.
std::string ZrvBase3D::describeRenderState() const {
  std::string out = std::string("entity=") + (entity ? "yes" : "null");
  if (entity) {
    out += std::string(" entVis=") + bitText(entity->getVisible());
    out += std::string(" attached=") + bitText(entity->isAttached());
    out += std::string(" castShadows=") + bitText(entity->getCastShadows());
    out += " queue=" + std::to_string(entity->getRenderQueueGroup());
    // Every sub-entity gets its material's name, as in " mat0=Plain mat1=null"; only the first
    // one's material is described in full below, which keeps the line short.
    for (size_t s = 0; s < entity->getNumSubEntities(); ++s) {
      const Ogre::MaterialPtr& material = entity->getSubEntity(s)->getMaterial();
      out += " mat" + std::to_string(s) + "=" + (material ? material->getName() : std::string("null"));
    }
    if (entity->getNumSubEntities() > 0) {
      if (const Ogre::MaterialPtr& first = entity->getSubEntity(0)->getMaterial()) describeMaterial(*first, out);
    }
  }
  // The brackets keep an empty name visible: no clone reads cloned=[].
  out += " cloned=[" + clonedMaterialName + "]";
  out += " pending=[" + pendingMaterialName + "]";
  out += " listenerId=" + std::to_string(materialListenerId);
  out += " texName=[" + texture + "]";
  out += " alpha=" + printed(alpha);
  out += std::string(" visibleFlag=") + bitText(visibility);
  // Two cases stay apart here: parentNode=none is a node that hangs nowhere, node=null an object
  // that has no node at all.
  if (node) {
    const Ogre::SceneNode* parent = node->getParentSceneNode();
    out += " parentNode=" + (parent ? parent->getName() : std::string("none"));
    out += std::string(" nodeInGraph=") + bitText(node->isInSceneGraph());
  } else {
    out += " node=null";
  }
  return out;
}

}  // namespace Zorvane3D
