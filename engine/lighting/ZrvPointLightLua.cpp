#include "engine/lighting/ZrvPointLight.h"

#include "engine/script/binding/LuaBinding.h"

#include <OgreSceneNode.h>

#include <memory>

namespace Zorvane3D {

namespace {

// A base member as one of the point light's own, for the binding.
template <class R>
auto own(R (ZrvLightBase::*getter)() const) -> R (ZrvPointLight::*)() const {
  return getter;
}
template <class A>
auto own(void (ZrvLightBase::*setter)(A)) -> void (ZrvPointLight::*)(A) {
  return setter;
}

}  // namespace

void ZrvPointLight::initLua(lua_State* L) {
  using P = ZrvPointLight;
  void (ZrvLightBase::*setColor)(const std::string&) = &ZrvLightBase::setColor;
  LuaClass<P>(L, "ZrvPointLight")
      .factories([] { return std::make_shared<P>(); })
      .bases<ZrvLightBase>()
      .method("init", &P::init)
      .method("addToScene", &P::addToScene)
      .method("removeFromScene", [](P& light) { light.removeFromScene(); })
      .method("clear", &P::clear)
      .method("remove", [](P& light) { light.remove(); })
      .method("getNode", own(&ZrvLightBase::getNode))
      .property("xmlId", own(&ZrvLightBase::getXmlId), own(&ZrvLightBase::setXmlId))
      .property("name", own(&ZrvLightBase::getName), own(&ZrvLightBase::setName))
      .property("level", own(&ZrvLightBase::getLevel), own(&ZrvLightBase::setLevel))
      .property("x", own(&ZrvLightBase::getX), [](P& light, float value) { light.setX(value); })
      .property("y", own(&ZrvLightBase::getY), [](P& light, float value) { light.setY(value); })
      .property("z", own(&ZrvLightBase::getZ), [](P& light, float value) { light.setZ(value); })
      .property("radius", &P::getRadius, &P::setRadius)
      .property("fallOff", &P::getFallOff, &P::setFallOff)
      .property("color", own(&ZrvLightBase::getColor), own(setColor))
      .property("diffuse", own(&ZrvLightBase::getDiffuse), own(&ZrvLightBase::setDiffuse))
      .property("specular", own(&ZrvLightBase::getSpecular), own(&ZrvLightBase::setSpecular))
      .property("ambient", own(&ZrvLightBase::getAmbient), own(&ZrvLightBase::setAmbient))
      .property("ambientColor", own(&ZrvLightBase::getAmbientColor), own(&ZrvLightBase::setAmbientColor))
      .property("attachToCamera", &P::getAttachToCamera, &P::setAttachToCamera)
      .property("castShadows", own(&ZrvLightBase::getCastShadows), own(&ZrvLightBase::setCastShadows))
      .property("effectAllMaterials", own(&ZrvLightBase::getEffectAllMaterials),
                own(&ZrvLightBase::setEffectAllMaterials))
      .property("gizmoEnabled", own(&ZrvLightBase::getGizmoEnabled), &P::setGizmoEnabled)
      .property("visible", own(&ZrvLightBase::getVisible), &P::setVisible);
}

}  // namespace Zorvane3D
