// What a scene object writes into the passes of the materials its entity
// shows: texture scale and scroll, culling and the wireframe overlay.
#include "engine/scene/ZrvBase3D.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <stdexcept>

namespace Zorvane3D {

namespace {

// Both factors must match, so an additive pass, for one, does not count as blended here and keeps
// its culling under autoBothSides.
bool blendsBySourceAlpha(const Ogre::Pass* pass) {
  return pass->getSourceBlendFactor() == Ogre::SBF_SOURCE_ALPHA &&
         pass->getDestBlendFactor() == Ogre::SBF_ONE_MINUS_SOURCE_ALPHA;
}

}  // namespace

// Turns the object's scale and offset into what OGRE's texture units expect. OGRE's texture scale
// enlarges the image, so the reciprocal is passed; a scale of 0 gives 0 instead of a division by
// zero.
ZrvBase3D::UvTransform ZrvBase3D::computeUvTransform() const {
  // Textures are mirrored in V unless the object keeps their V direction.
  const float vSign = keepTextureV ? 1.0f : -1.0f;
  // OGRE scales about the texture's centre, and the scroll term takes that shift out again. With
  // scaleU = 2 and offsetU = 0 the unit gets scale 0.5 and scroll 0 - (1 - 2) * 0.5 = 0.5, so u
  // ends up as plain 2 * u.
  return {scaleU != 0.0f ? 1.0f / scaleU : 0.0f, scaleV != 0.0f ? vSign / scaleV : 0.0f,
          offsetU - (1.0f - scaleU) * 0.5f, offsetV - (1.0f - scaleV) * 0.5f};
}

// Visits shared materials as well as the object's clone. Two sub-entities showing one material
// have its passes visited twice, so a visitor must set absolute values and not add to what it
// finds.
void ZrvBase3D::forEachEntityPass(const std::function<void(Ogre::Pass*)>& visit) const {
  if (!entity) return;
  for (size_t s = 0; s < entity->getNumSubEntities(); ++s) {
    const Ogre::MaterialPtr& material = entity->getSubEntity(s)->getMaterial();
    if (!material) continue;
    for (Ogre::Technique* technique : material->getTechniques()) {
      for (Ogre::Pass* pass : technique->getPasses()) {
        visit(pass);
      }
    }
  }
}

void ZrvBase3D::applyUvTransformToPass(Ogre::Pass* pass, float uScale, float vScale, float uScroll, float vScroll) {
  for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
    unit->setTextureScale(uScale, vScale);
    unit->setTextureScroll(uScroll, vScroll);
  }
}

// Works one way only: it switches culling off and leaves the pass alone otherwise. Switching
// culling back on is left to setCullingOnPasses().
void ZrvBase3D::applyCullToPass(Ogre::Pass* pass) const {
  if (bothSides || (autoBothSides && blendsBySourceAlpha(pass))) pass->setCullingMode(Ogre::CULL_NONE);
}

void ZrvBase3D::applyUvAndCullToAllPasses() {
  const UvTransform uv = computeUvTransform();
  forEachEntityPass([this, &uv](Ogre::Pass* pass) {
    applyCullToPass(pass);
    applyUvTransformToPass(pass, uv.uScale, uv.vScale, uv.uScroll, uv.vScroll);
  });
}

// Writes the texture transform alone; culling stays as it is, unlike in
// applyUvAndCullToAllPasses().
void ZrvBase3D::setupEntity() {
  const UvTransform uv = computeUvTransform();
  forEachEntityPass(
      [&uv](Ogre::Pass* pass) { applyUvTransformToPass(pass, uv.uScale, uv.vScale, uv.uScroll, uv.vScroll); });
}

// With blendedOnly set, opaque passes of the clone are skipped. Culling that is turned back on
// becomes clockwise, which is OGRE's default, whatever the pass had before.
void ZrvBase3D::setCullingOnPasses(bool cullingOff, bool blendedOnly) {
  // Only the object's own clone: a shared material keeps the culling it
  // was authored with.
  if (!entity || clonedMaterialName.empty()) return;
  for (size_t s = 0; s < entity->getNumSubEntities(); ++s) {
    const Ogre::MaterialPtr& material = entity->getSubEntity(s)->getMaterial();
    if (!material || material->getName() != clonedMaterialName) continue;
    for (Ogre::Technique* technique : material->getTechniques()) {
      for (Ogre::Pass* pass : technique->getPasses()) {
        if (!blendedOnly || blendsBySourceAlpha(pass)) {
          pass->setCullingMode(cullingOff ? Ogre::CULL_NONE : Ogre::CULL_CLOCKWISE);
        }
      }
    }
  }
}

// Shared body of both two-sided setters. Any non-zero value means on, so 5 after 1 changes
// nothing. An unchanged value returns before the children are reached; a changed one goes to each
// child through that child's own setter, which makes the same test for itself.
void ZrvBase3D::setTwoSided(bool& member, int value, bool blendedOnly, void (ZrvBase3D::*sameOnChild)(int)) {
  const bool on = value != 0;
  if (on == member) return;
  member = on;
  updateMaterialProperties();
  // Comes after updateMaterialProperties(), so the culling written here has the last word on the
  // clone's passes.
  setCullingOnPasses(on, blendedOnly);
  for (const auto& child : getChilds()) {
    if (child) (child.get()->*sameOnChild)(value);
  }
}

void ZrvBase3D::setBothSides(int value) { setTwoSided(bothSides, value, false, &ZrvBase3D::setBothSides); }

void ZrvBase3D::setAutoBothSides(int value) {
  setTwoSided(autoBothSides, value, true, &ZrvBase3D::setAutoBothSides);
}

void ZrvBase3D::toggleWireframe(bool on) {
  if (!entity) return;
  for (size_t s = 0; s < entity->getNumSubEntities(); ++s) {
    Ogre::SubEntity* sub = entity->getSubEntity(s);
    const Ogre::MaterialPtr material = sub->getMaterial();
    if (!material || material->getNumTechniques() == 0) {
      throw std::out_of_range("material of sub-entity " + std::to_string(s) + " has no technique");
    }
    // The object holds one overlay pass at a time: the first sub-entity's material gets it, and
    // later sub-entities find wireframePass set and add none. Calling with true again is harmless
    // for the same reason.
    if (on && !wireframePass) {
      Ogre::Pass* pass = material->getTechnique(0)->createPass();
      // The overlay leaves the depth buffer as the authored passes wrote it.
      pass->setDepthWriteEnabled(false);
      pass->setPolygonMode(Ogre::PM_WIREFRAME);
      pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
      wireframeMaterial = material;
      wireframePass = pass;
    } else if (!on && wireframePass) {
      removeWireframePass();
    }
    sub->setMaterial(material);
  }
}

void ZrvBase3D::removeWireframePass() {
  if (!wireframePass) return;
  // The material is held, so the pass is found by address even after the
  // material left OGRE's manager; authored passes are never touched.
  for (Ogre::Technique* technique : wireframeMaterial->getTechniques()) {
    const Ogre::Technique::Passes& passes = technique->getPasses();
    for (unsigned short p = 0; p < passes.size(); ++p) {
      if (passes[p] == wireframePass) {
        technique->removePass(p);
        // removePass() changes the list that passes refers to, so the loop must not go on over it.
        break;
      }
    }
  }
  // Pass and material are cleared together, because a non-null wireframePass is taken as proof
  // that wireframeMaterial can be dereferenced.
  wireframePass = nullptr;
  wireframeMaterial.reset();
}

}  // namespace Zorvane3D
