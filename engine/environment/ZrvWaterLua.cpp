// The Lua type of water, "ZrvWater".
#include "engine/environment/ZrvWater.h"

#include "engine/scene/Common3DMembers.h"

#include <memory>

namespace Zorvane3D {

// Registers the water class with a Lua state, so that scripts can create waters and reach their
// members by name. A factory and the base type come first, then the members. Those that
// bindCommon3DMembers supplies are picked by name from lists, while the water's own go in as
// getter and setter pairs between those lists.
void ZrvWater::initLua(lua_State* L) {
  using W = ZrvWater;
  LuaClass<W> type(L, "ZrvWater");
  // The factory takes no arguments, so a script gets a default-constructed water held by a
  // shared_ptr, and calls init and addToScene itself.
  type.factories([] { return std::make_shared<W>(); }).bases<ZrvBase3D>();
  bindCommon3DMembers(type, {"init", "addToScene", "removeFromScene", "clear", "xmlId", "getNode", "name", "level"});
  type.property("width", ownMember<W>(&W::getWidth), &W::setWidth)
      .property("height", ownMember<W>(&W::getHeight), &W::setHeight);
  bindCommon3DMembers(type, {"scaleX", "scaleY", "scaleZ"});
  type.property("scaleU", &W::getScaleU, &W::setScaleU).property("scaleV", &W::getScaleV, &W::setScaleV);
  bindCommon3DMembers(type, {"offsetU", "offsetV", "collision", "static", "mass", "friction", "restitution",
                             "gravityX", "gravityY", "gravityZ", "linearVelocityX", "linearVelocityY",
                             "linearVelocityZ", "angularVelocityX", "angularVelocityY", "angularVelocityZ"});
  type.property("segmentsW", ownMember<W>(&W::getSegmentsW), &W::setSegmentsW)
      .property("segmentsH", ownMember<W>(&W::getSegmentsH), &W::setSegmentsH);
  bindCommon3DMembers(type, {"x", "y", "z", "rotationX", "rotationY", "rotationZ", "localRotationX", "localRotationY",
                             "localRotationZ", "orientationX", "orientationY", "orientationZ", "orientationW"});
  // The setter is named through W, so a setAlpha that the water declares itself is the one bound,
  // while reads go through ZrvBase3D.
  type.property("alpha", &ZrvBase3D::getAlpha, &W::setAlpha);
  bindCommon3DMembers(type, {"bothSides", "lightPicker", "shadowType", "castShadowsEnable"});
  type.property("castSelfShadow", &ZrvBase3D::getCastSelfShadow, &ZrvBase3D::setCastSelfShadow);

  // Scripts see exactly these strings, capitals included: speedx1 is lower case and MoveWater is
  // not. The compiler cannot notice a changed name.
  type.property("reflectionPicture", &W::getReflectionPicture, &W::setReflectionPicture)
      .property("skyBox", &W::getSkyBox, &W::setSkyBox)
      .property("enableAlpha", &W::getEnableAlpha, &W::setEnableAlpha)
      .property("trueReflections", &W::getTrueReflections, &W::setTrueReflections)
      .property("reflectionResolution", &W::getReflectionResolution, &W::setReflectionResolution)
      .property("speedx1", &W::getSpeedX1, &W::setSpeedX1)
      .property("speedy1", &W::getSpeedY1, &W::setSpeedY1)
      .property("speedx2", &W::getSpeedX2, &W::setSpeedX2)
      .property("speedy2", &W::getSpeedY2, &W::setSpeedY2)
      .property("autoMoveWater", &W::getAutoMoveWater, &W::setAutoMoveWater)
      .property("MoveWater", &W::getMoveWater, &W::setMoveWater)
      .property("fog", &W::getFog, &W::setFog)
      .method("updateWaterAnimation", &W::updateWaterAnimation);

  // These names are plain strings too, so keep the spelling of each one as it stands.
  bindCommon3DMembers(type, {"applyCenteralImpulse", "translateX", "translateY", "translateZ", "xAxis", "yAxis",
                             "zAxis", "collisonAxis", "RotateTowards", "applyCentralForce", "stopMotion", "remove",
                             "isCollidingWith", "resetCollision", "addRayCast", "removeAllRays", "rayHitObject",
                             "gizmoEnabled", "visible"});
}

}  // namespace Zorvane3D
