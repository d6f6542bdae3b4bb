#pragma once

#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCube.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <memory>

namespace Zorvane3D {

// A box of one lit colour centred at `centre`, in the scene: what the
// lighting tests and benchmarks build their scenes of.
inline std::shared_ptr<ZrvCube> makeLitBox(MaterialManager& materials, const Ogre::Vector3& centre,
                                           const Ogre::Vector3& size, const Ogre::ColourValue& colour) {
  auto box = std::make_shared<ZrvCube>();
  box->setWidth(size.x);
  box->setHeight(size.y);
  box->setDepth(size.z);
  box->init();
  box->addToScene(nullptr);
  box->setTexture(materials.generateColorMaterial(colour, false, true, false, true));
  box->setPosition(centre);
  return box;
}

}  // namespace Zorvane3D
