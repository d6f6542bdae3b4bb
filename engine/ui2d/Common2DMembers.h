#pragma once

// The Lua members that every scriptable 2D type binds to ZrvBase2D. Each
// type binds its own "new", "init", "addToScene" and "getNode" and then
// these. The type must declare ZrvBase2D among its bases. Include in .cpp
// files only.

#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvLabelBase.h"

#include <lua.hpp>

namespace Zorvane3D {

// The object's node as a light userdata, which the generated program hands
// to objects made inside this one.
template <class T>
LuaPushed pushNode(lua_State* L, T& object) {
  lua_pushlightuserdata(L, object.getNode());
  return {};
}

// The members of every scriptable 2D type, joysticks included: identity,
// level, visibility, placement, scale and alpha.
template <class T>
void bindPlacement2DMembers(LuaClass<T>& type) {
  using B = ZrvBase2D;
  type.property("name", &B::getName, &B::setName)
      .property("level", &B::getLevel, &B::setLevel)
      .property("xmlId", &B::getXmlId, &B::setXmlId)
      .property("gizmoEnabled", &B::getGizmoEnabled, &B::setGizmoEnabled)
      .property("visible", &B::getVisible, &B::setVisible)
      .property("x", &B::getX, &B::setX)
      .property("y", &B::getY, &B::setY)
      .property("scaleX", &B::getScaleX, &B::setScaleX)
      .property("scaleY", &B::getScaleY, &B::setScaleY)
      .property("realX", &B::getRealX, &B::setRealX)
      .property("realY", &B::getRealY, &B::setRealY)
      .property("alpha", &B::getAlpha, &B::setAlpha)
      .method("remove", &B::remove)
      // Scripts may rotate any object towards another; 2D objects do not
      // turn, so the call is accepted and changes nothing.
      .method("RotateTowards", [](T&, const LuaValue&, const LuaValue&, const LuaValue&, const LuaValue&,
                                  const LuaValue&, const LuaValue&, const LuaValue&, const LuaValue&) {});
}

template <class T>
void bindCommon2DMembers(LuaClass<T>& type) {
  using B = ZrvBase2D;
  bindPlacement2DMembers(type);
  type.property("pivotX", &B::getPivotX, &B::setPivotX)
      .property("pivotY", &B::getPivotY, &B::setPivotY)
      .property("rotation", &B::getRotation, &B::setRotation)
      .method("onMousePressed", &B::onMousePressedLua)
      .method("onMouseReleased", &B::onMouseReleasedLua)
      .method("onMouseMoved", &B::onMouseMovedLua)
      .method("onMouseOver", &B::onMouseOverLua)
      .method("onMouseOut", &B::onMouseOutLua)
      .method("onDoubleClick", &B::onDoubleClickLua)
      .method("onMouseWheel", &B::onMouseWheelLua);
}

// The text members of types on the label base; "text" is bound to the
// virtual setter, so a type's own override runs.
template <class T>
void bindLabelTextMembers(LuaClass<T>& type) {
  using B = ZrvLabelBase;
  type.property("text", &B::getText, &B::setText)
      .property("fontName", &B::getFontName, &B::setFontName)
      .property("fontSize", &B::getFontSize, &B::setFontSize)
      .property("color", &B::getColor, &B::setColor)
      .property("bold", &B::getBold, &B::setBold)
      .property("shadow", &B::getShadow, &B::setShadow)
      .property("autoCenter", &B::getAutoCenter, &B::setAutoCenter);
}

}  // namespace Zorvane3D
