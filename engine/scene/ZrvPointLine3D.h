#pragma once

#include "engine/scene/ZrvBase3D.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <memory>

struct lua_State;

namespace Zorvane3D {

class ZrvCone;
class ZrvCube;
class ZrvCylinder;

// A solid arrow along the object's local +X axis: a cylinder shaft of
// `length` with radius `thickness`, ending in a cone (pointed, or cut off as
// a wide tube) or in a cube. The shaft and the head are child shapes under
// the line's node; the line's own entity is an invisible single point that
// only gives it an entity. Gizmo handles and light arrows are made of it.
class ZrvPointLine3D : public ZrvBase3D {
 public:
  ZrvPointLine3D(float length, Ogre::Vector3 position, Ogre::Vector3 rotation, Ogre::ColourValue color,
                 float thickness, bool pointedTip, bool cubeTip);

  // Places and sizes the parts, then the line's own node.
  void build();
  // Colours head and shaft; an unchanged colour does nothing.
  void setColor(Ogre::ColourValue value);
  Ogre::ColourValue getColor() const { return color; }
  // The mark material's name for `value`, made when missing, not applied:
  // lines are the editor's marks, drawn in their colour whatever the lights.
  std::string createMaterial(Ogre::ColourValue value);

  // Makes the invisible point entity on the first call.
  void addToScene(Ogre::SceneNode* parent) override;
  // The parts carry the picking kind, so that picking finds what is drawn.
  void setMask(EntityMaskEnum value) override;
  void clear() override;

  float getLength() const { return length; }
  float getThickness() const { return thickness; }
  const std::shared_ptr<ZrvCylinder>& getShaft() const { return shaft; }
  const std::shared_ptr<ZrvCone>& getConeHead() const { return coneHead; }
  const std::shared_ptr<ZrvCube>& getCubeHead() const { return cubeHead; }

  // Lines are not scriptable.
  static void initLua(lua_State*) {}

 protected:
  // The parts show or hide with the line; the point entity never shows.
  void applyShown(bool drawn) override;

 private:
  // The head that is set.
  ZrvBase3D* head() const;
  void applyColor(Ogre::ColourValue value);

  std::shared_ptr<ZrvCylinder> shaft;
  std::shared_ptr<ZrvCone> coneHead;
  std::shared_ptr<ZrvCube> cubeHead;
  float length;
  Ogre::Vector3 position;
  Ogre::Vector3 rotation;
  Ogre::ColourValue color = Ogre::ColourValue::White;
  float thickness;
  bool pointedTip;
};

}  // namespace Zorvane3D
