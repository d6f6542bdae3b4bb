#pragma once

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCube.h"

#include <OgreColourValue.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>

#include <memory>
#include <vector>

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

// The benchmarks' scene: a grey floor of 1400 x 800 with 199 lit cubes of 30
// in rows on it, the camera at (0, 600, 900) looking at the centre.
inline std::vector<std::shared_ptr<ZrvCube>> makeLitCubeField(Zorvane3DEngine& engine) {
  MaterialManager& materials = *engine.getMaterialManager();
  std::vector<std::shared_ptr<ZrvCube>> objects;
  objects.push_back(makeLitBox(materials, {0, -1, 0}, {1400, 2, 800}, Ogre::ColourValue(0.2f, 0.2f, 0.2f)));
  for (int index = 0; objects.size() < 200; ++index) {
    const float x = -570.0f + 60.0f * static_cast<float>(index % 20);
    const float z = -270.0f + 60.0f * static_cast<float>(index / 20);
    objects.push_back(makeLitBox(materials, {x, 15, z}, {30, 30, 30}, Ogre::ColourValue(0.1f * (index % 10), 0.3f, 0.5f)));
  }
  engine.getCamNode()->setPosition(0, 600, 900);
  engine.getCamNode()->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
  return objects;
}

}  // namespace Zorvane3D
