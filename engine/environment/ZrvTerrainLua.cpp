/*
 * Offers ZrvTerrain to Lua, so that scripts can create terrains and read and change them like
 * engine code does. One LuaClass registration gets the factory, the base class and then the
 * members. Those shared with other 3D objects are bound by name through bindCommon3DMembers, the
 * terrain's own as pairs of getter and setter. An assignment in a script therefore runs the C++
 * setter with all its rules, including the rebuild at the end of the frame.
 */
#include "engine/environment/ZrvTerrain.h"

#include "engine/scene/Common3DMembers.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

void ZrvTerrain::initLua(lua_State* L) {
  using T = ZrvTerrain;
  LuaClass<T> type(L, "ZrvTerrain");
  // The factory hands out a shared_ptr, so a terrain made by a script has shared ownership like
  // one made in C++.
  type.factories([] { return std::make_shared<T>(); }).bases<ZrvBase3D>();
  // The helper is given the names to bind. scaleU is left out on purpose in these lists, as it is
  // bound under another name just below.
  bindCommon3DMembers(type, {"init", "addToScene", "removeFromScene", "clear", "xmlId", "getNode", "name", "level"});
  // The terrain's size is terrainWidth; "width" reaches the texture's U scale.
  type.property("width", &ZrvBase3D::getScaleU, &ZrvBase3D::setScaleU);
  bindCommon3DMembers(type, {"scaleV", "collision", "static", "mass", "friction", "restitution", "gravityX",
                             "gravityY", "gravityZ", "linearVelocityX", "linearVelocityY", "linearVelocityZ",
                             "angularVelocityX", "angularVelocityY", "angularVelocityZ", "x", "y", "z", "rotationX",
                             "rotationY", "rotationZ", "gizmoEnabled", "visible"});
  // The strings are the names scripts use, so changing one breaks existing scripts even if the C++
  // side still compiles.
  type.property("terrainWidth", &T::getTerrainWidth, &T::setTerrainWidth);
  type.property("terrainHeight", &T::getTerrainHeight, &T::setTerrainHeight);
  type.property("terrainDepth", &T::getTerrainDepth, &T::setTerrainDepth);
  type.property("segmentsW", &T::getSegmentsW, &T::setSegmentsW);
  type.property("segmentsH", &T::getSegmentsH, &T::setSegmentsH);
  type.property("heightMap", &T::getHeightMap, &T::setHeightMap);
  type.property("normalsPicture", &T::getNormalsPicture, &T::setNormalsPicture);
  type.property("blendPicture", &T::getBlendPicture, &T::setBlendPicture);
  type.property("texturePicture", &T::getTexturePicture, &T::setTexturePicture);
  type.property("textureTile", &T::getTextureTile, &T::setTextureTile);
  type.property("grassPicture", &T::getGrassPicture, &T::setGrassPicture);
  type.property("grassNormalPicture", &T::getGrassNormalPicture, &T::setGrassNormalPicture);
  type.property("grassTile", &T::getGrassTile, &T::setGrassTile);
  type.property("rockPicture", &T::getRockPicture, &T::setRockPicture);
  type.property("rockNormalPicture", &T::getRockNormalPicture, &T::setRockNormalPicture);
  type.property("rockTile", &T::getRockTile, &T::setRockTile);
  type.property("beachPicture", &T::getBeachPicture, &T::setBeachPicture);
  type.property("beachNormalPicture", &T::getBeachNormalPicture, &T::setBeachNormalPicture);
  type.property("beachTile", &T::getBeachTile, &T::setBeachTile);
  type.property("grassBlendHeight", &T::getGrassBlendHeight, &T::setGrassBlendHeight);
  type.property("grassBlendFade", &T::getGrassBlendFade, &T::setGrassBlendFade);
  type.property("rockBlendHeight", &T::getRockBlendHeight, &T::setRockBlendHeight);
  type.property("rockBlendFade", &T::getRockBlendFade, &T::setRockBlendFade);
  // Scripts read back what the getter returns, not what they wrote: 2 assigned here comes back as
  // 1.
  type.property("lightMap", &T::getLightMap, &T::setLightMap);
  type.property("lightMapDirectionX", &T::getLightMapDirectionX, &T::setLightMapDirectionX);
  type.property("lightMapDirectionY", &T::getLightMapDirectionY, &T::setLightMapDirectionY);
  type.property("lightMapDirectionZ", &T::getLightMapDirectionZ, &T::setLightMapDirectionZ);
  bindCommon3DMembers(type, {"translateX", "translateY", "translateZ", "lightPicker", "shadowType",
                             "castShadowsEnable"});
  type.property("fog", &T::getFog, &T::setFog);
  // Lua names are case-sensitive, so the capital letter is part of the name.
  bindCommon3DMembers(type, {"RotateTowards"});
}

}  // namespace Zorvane3D
