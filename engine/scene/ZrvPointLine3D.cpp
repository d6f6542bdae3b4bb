/*
 * Builds an arrow from two child shapes and keeps them in step with the line's own node. The
 * constructor picks one head, sizes and places everything through build(), then colours both
 * parts. Colour, mask and clearing are passed on to shaft and head by hand, while position and
 * rotation reach them through the node. The line's own entity appears only on the first
 * addToScene() and is kept hidden from then on.
 */
#include "engine/scene/ZrvPointLine3D.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/lighting/MaterialManager.h"
#include "engine/primitives/ZrvCone.h"
#include "engine/primitives/ZrvCube.h"
#include "engine/primitives/ZrvCylinder.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Zorvane3D {

ZrvPointLine3D::ZrvPointLine3D(float length, Ogre::Vector3 position, Ogre::Vector3 rotation,
                               Ogre::ColourValue color, float thickness, bool pointedTip, bool cubeTip)
    : ZrvBase3D("ZrvPointLine3D"),
      length(length),
      position(position),
      rotation(rotation),
      thickness(thickness),
      pointedTip(pointedTip) {
  shaft = std::make_shared<ZrvCylinder>();
  addChild(shaft);
  if (cubeTip) {
    cubeHead = std::make_shared<ZrvCube>(100, 100, 100, 1, 1, 1, true);
    addChild(cubeHead);
  } else {
    coneHead = std::make_shared<ZrvCone>();
    addChild(coneHead);
  }
  build();
  // Always, even for white: the parts would otherwise keep their default
  // material, since `color` already starts white.
  applyColor(color);
}

// The constructor makes exactly one of the two heads and nothing here resets it, so callers use
// the result without a null check.
ZrvBase3D* ZrvPointLine3D::head() const {
  if (cubeHead) return cubeHead.get();
  return coneHead.get();
}

void ZrvPointLine3D::build() {
  // The shaft's axis (Y in its own frame) turned onto X, from 0 to length.
  shaft->setPosition(Ogre::Vector3(length * 0.5f, 0.0f, 0.0f));
  shaft->setHeight(length);
  shaft->setRotation(Ogre::Vector3(0.0f, 0.0f, 90.0f));
  shaft->setTopRadius(thickness);
  shaft->setBottomRadius(thickness);
  if (cubeHead) {
    // The cube's near face touches the shaft's end.
    const double side = 5.0 * thickness;
    // Length 100 and thickness 2 give side 10 and a centre at 105, so the cube spans 100 to 110.
    cubeHead->setPosition(Ogre::Vector3(static_cast<float>(length + 0.5 * side), 0.0f, 0.0f));
    cubeHead->setRotation(Ogre::Vector3(0.0f, 0.0f, -90.0f));
    cubeHead->setWidth(static_cast<float>(side));
    cubeHead->setHeight(static_cast<float>(side));
    cubeHead->setDepth(static_cast<float>(side));
  } else {
    // The cone's top (its apex when pointed) points along +X, away from the
    // shaft, and its base overlaps the shaft's end.
    const double headLength = 0.4 * length;
    // Length 100 gives a head 40 long centred at 108, so it spans 88 to 128 and covers the shaft's
    // last 12 units.
    coneHead->setPosition(Ogre::Vector3(static_cast<float>(length + 0.2 * headLength), 0.0f, 0.0f));
    coneHead->setRotation(Ogre::Vector3(0.0f, 0.0f, -90.0f));
    coneHead->setHeight(static_cast<float>(headLength));
    coneHead->setTopRadius(pointedTip ? 0.0f : 3.0f * thickness);
    coneHead->setBottomRadius(3.0f * thickness);
  }
  setPosition(position);
  setRotation(rotation);
}

void ZrvPointLine3D::setColor(Ogre::ColourValue value) {
  if (value == color) return;
  applyColor(value);
}

// Stores the colour that setColor() compares against, then gives both parts the same material
// name.
void ZrvPointLine3D::applyColor(Ogre::ColourValue value) {
  color = value;
  const std::string material = createMaterial(value);
  head()->setTexture(material);
  shaft->setTexture(material);
}

std::string ZrvPointLine3D::createMaterial(Ogre::ColourValue value) {
  return engine->getMaterialManager()->generateMarkMaterial(value, false);
}

void ZrvPointLine3D::addToScene(Ogre::SceneNode* parent) {
  if (inScene) return;
  if (!entity) {
    manualObject->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_POINT_LIST, Ogre::RGN_DEFAULT);
    manualObject->position(0.0f, 0.0f, 0.0f);
    manualObject->end();
    // Goes before the conversion because Ogre refuses a second mesh under a name that is already
    // taken.
    releaseMesh();
    mesh = manualObject->convertToMesh(meshName, Ogre::RGN_DEFAULT);
    entity = sceneManager->createEntity(entityName, meshName,
                                        Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    entity->setVisible(false);
    node->attachObject(entity);
  }
  ZrvBase3D::addToScene(parent);
}

void ZrvPointLine3D::setMask(EntityMaskEnum value) {
  ZrvBase3D::setMask(value);
  shaft->setMask(value);
  head()->setMask(value);
}

void ZrvPointLine3D::applyShown(bool drawn) {
  ZrvBase3D::applyShown(drawn);
  // Has to follow the base call, which may have just shown the entity; it is null until the first
  // addToScene().
  if (entity) entity->setVisible(false);
}

// The shared pointers to the parts stay set, so the parts can still be queried after clearing.
void ZrvPointLine3D::clear() {
  shaft->clear();
  head()->clear();
  ZrvBase3D::clear();
}

}  // namespace Zorvane3D
