// The water's cube-map reflection: one picture on all six faces, or the six
// pictures of a named sky box, kept in step with that sky box.
#include "engine/environment/ZrvWater.h"

#include "engine/app/ZrvListenerMode.h"
#include "engine/app/ZrvSkyBoxEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/environment/CubeMapManager.h"
#include "engine/environment/ZrvSkyBox.h"

#include <OgreGpuProgramParams.h>
#include <OgreLogManager.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTexture.h>

namespace Zorvane3D {

namespace {

// Gives null without an engine, for an empty or unknown name, and for a model of that name that is
// not a sky box.
ZrvSkyBox* findSkyBox(Zorvane3DEngine* engine, const std::string& name) {
  if (!engine || name.empty()) return nullptr;
  return dynamic_cast<ZrvSkyBox*>(engine->getModelByName(name));
}

}  // namespace

void ZrvWater::setReflectionPicture(std::string name) {
  reflectionPicture = std::move(name);
  if (isInScene()) createWaterMaterial();
}

void ZrvWater::setSkyBox(std::string name) {
  skyBox = std::move(name);
  if (isInScene()) createWaterMaterial();
}

// Fills the unit during a material build. The picture is tried first and the named sky box only
// when no cube came of it. The old cube is released before a new one is made under the same
// component name.
void ZrvWater::fillEnvironmentUnit(Ogre::Pass& pass) {
  if (!cubeMapManager) cubeMapManager = std::make_shared<CubeMapManager>();
  const std::string component = getComponentName();
  cubeMapManager->releaseComponentResources(component);
  environmentCubeTexture.reset();
  // The unit is created even when no cube follows, so the pass keeps its unit 2 and
  // applySkyBoxFaces can fill it later without a rebuild.
  Ogre::TextureUnitState* unit = pass.createTextureUnitState();
  if (!reflectionPicture.empty()) {
    environmentCubeTexture = cubeMapManager->createFromSingleTexture(reflectionPicture, component);
  }
  if (!environmentCubeTexture) {
    if (const ZrvSkyBox* sky = findSkyBox(engine, skyBox)) {
      environmentCubeTexture = cubeMapManager->createFromSkyBox(sky->getRight(), sky->getLeft(), sky->getTop(),
                                                                sky->getBottom(), sky->getFront(), sky->getBack(),
                                                                component);
    }
  }
  if (environmentCubeTexture) unit->setTexture(environmentCubeTexture);
  unit->setTextureAddressingMode(Ogre::TAM_CLAMP);
  // Tells the fragment program whether unit 2 holds a cube: 1 with one, 0 when neither source made
  // any.
  if (fragmentParams) fragmentParams->setNamedConstant("useEnvMap", environmentCubeTexture ? 1 : 0);
}

// Swaps the cube on the existing pass without a rebuild and without looking at reflectionPicture.
// The caller must hold a material, since it is used unchecked; the faces come as right, left, top,
// bottom, front, back.
void ZrvWater::applySkyBoxFaces(const std::string (&faces)[6], bool log) {
  if (log) {
    Ogre::LogManager::getSingleton().logMessage("ZrvWater::setupSkyBoxListener() - SkyBox textures: " + faces[0] +
                                                ", " + faces[1] + ", " + faces[2] + ", " + faces[3] + ", " +
                                                faces[4] + ", " + faces[5]);
  }
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  // Index 2 exists only from three units upwards; a pass with fewer is left as it is, and so is
  // the held cube.
  if (pass->getNumTextureUnitStates() <= 2) return;
  // Built and checked as a build builds them, and released with them.
  if (!cubeMapManager) cubeMapManager = std::make_shared<CubeMapManager>();
  const std::string component = getComponentName();
  cubeMapManager->releaseComponentResources(component);
  environmentCubeTexture =
      cubeMapManager->createFromSkyBox(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5], component);
  Ogre::TextureUnitState* unit = pass->getTextureUnitState(2);
  if (environmentCubeTexture) {
    unit->setTexture(environmentCubeTexture);
  } else {
    // The former cube was released above, so the unit must not go on showing it when the new faces
    // make none.
    unit->setBlank();
  }
  if (fragmentParams) fragmentParams->setNamedConstant("useEnvMap", environmentCubeTexture ? 1 : 0);
}

void ZrvWater::setupSkyBoxListener() {
  if (!engine) return;
  // The old listener goes first, so calling this again leaves at most one, and an emptied sky box
  // name leaves none.
  removeSkyBoxListener();
  if (skyBox.empty()) return;
  // A sky box that already exists is applied at once; one created later reaches the water through
  // the event below.
  if (const ZrvSkyBox* sky = findSkyBox(engine, skyBox); sky && material) {
    const std::string faces[6] = {sky->getRight(), sky->getLeft(),  sky->getTop(),
                                  sky->getBottom(), sky->getFront(), sky->getBack()};
    applySkyBoxFaces(faces, true);
  }
  std::weak_ptr<ZrvBase3D> weak = weak_from_this();
  skyBoxListenerId = engine->addEventListener(
      ZrvEventEnum::SkyBoxCreated,
      [weak](const std::shared_ptr<ZrvEvent>& event) {
        const auto created = std::dynamic_pointer_cast<ZrvSkyBoxEvent>(event);
        const auto self = std::static_pointer_cast<ZrvWater>(weak.lock());
        // The name is compared when the event arrives, not when the listener was registered, so a
        // held listener follows a later change of skyBox.
        if (!created || !self || created->getSkyBoxName() != self->skyBox || !self->material || !self->sceneManager) {
          return;
        }
        const ZrvSkyBoxEvent::TextureNames names = created->getTextureNames();
        const std::string faces[6] = {names[0], names[1], names[2], names[3], names[4], names[5]};
        self->applySkyBoxFaces(faces, false);
      },
      ZrvListenerMode::Always);
}

void ZrvWater::removeSkyBoxListener() {
  if (!engine || skyBoxListenerId < 0) return;
  engine->removeEventListener(ZrvEventEnum::SkyBoxCreated, skyBoxListenerId);
  skyBoxListenerId = -1;
}

}  // namespace Zorvane3D
