/*
 * Makes the material usable from Lua. A few properties go through getter and setter methods, and
 * the rest are read and written straight in public fields. A field write runs no material code, so
 * a script sets its fields before it calls init, or the write alone changes nothing already built.
 */
#include "engine/lighting/ZrvMaterial.h"

#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

namespace {

// A read-write property stored in a public field.
template <auto Field>
void bindField(LuaClass<ZrvMaterial>& type, std::string_view name) {
  using Value = std::remove_reference_t<decltype(std::declval<ZrvMaterial&>().*Field)>;
  // The field is a template argument, so the lambdas capture nothing and each bound field gets its
  // own pair. The value is stored as it comes, with no range check.
  type.property(
      name, [](const ZrvMaterial& material) { return material.*Field; },
      [](ZrvMaterial& material, const Value& value) { material.*Field = value; });
}

}  // namespace

void ZrvMaterial::initLua(lua_State* L) {
  using T = ZrvMaterial;
  LuaClass<T> type(L, "ZrvMaterial");
  type.constructors<T()>()
      .method("init", &T::init)
      .method("addToScene", [](T&, const LuaValue&) {})
      .method("clear", &T::clear)
      .method("remove", &T::remove)
      .method("getNode", [](T&) { return LuaValue{}; })
      .property("xmlId", &T::getXmlId, &T::setXmlId)
      .property("name", &T::getName, &T::setName)
      .property("fog", &T::getFog, &T::setFog)
      .property("gizmoEnabled", [](const T&) { return 0; }, [](T&, const LuaValue&) {});
  // From here on a write is a plain store. The fog stays out of this list because its setter also
  // binds a named material in the fog manager, which a field write would skip.
  bindField<&T::level>(type, "level");
  bindField<&T::picture>(type, "picture");
  bindField<&T::normalMap>(type, "normalMap");
  bindField<&T::specularMap>(type, "specularMap");
  bindField<&T::lightMap>(type, "lightMap");
  bindField<&T::lightMapSecondaryUV>(type, "lightMapSecondaryUV");
  bindField<&T::reflectionSkyBox>(type, "reflectionSkyBox");
  bindField<&T::reflectionPicture>(type, "reflectionPicture");
  bindField<&T::color>(type, "color");
  bindField<&T::alpha>(type, "alpha");
  bindField<&T::alphaBlending>(type, "alphaBlending");
  bindField<&T::alphaThreshold>(type, "alphaThreshold");
  bindField<&T::bothSides>(type, "bothSides");
  bindField<&T::depthWrite>(type, "depthWrite");
  bindField<&T::smooth>(type, "smooth");
  bindField<&T::mipmap>(type, "mipmap");
  bindField<&T::anisotropic>(type, "anisotropic");
  bindField<&T::lightPicker>(type, "lightPicker");
  bindField<&T::shaderPicker>(type, "shaderPicker");
  bindField<&T::shadowType>(type, "shadowType");
  bindField<&T::castSelfShadow>(type, "castSelfShadow");
}

}  // namespace Zorvane3D
