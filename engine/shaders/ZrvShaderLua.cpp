// The Lua type of user shaders: settings as properties, the definition calls
// as methods, and parameters as fields of the object.
#include "engine/shaders/ZrvShader.h"

#include "engine/script/binding/LuaBinding.h"

#include <OgreStringConverter.h>

#include <cstdlib>

namespace Zorvane3D {

namespace {

// A parameter's value text as Lua sees it: a number when the whole text is
// one (hexadecimal colours stay texts), else the text.
LuaValue paramAsLua(const ZrvShader& shader, const std::string& key, lua_State* L) {
  const ZrvShader::ParamDef* param = shader.findParam(key);
  // An unknown key reads as nil in Lua, like a missing field of a table, and is not an error.
  if (!param) return {};
  const std::string& text = param->value;
  // strtod would accept hexadecimal, so without this test '0xff0000' would reach the script as
  // 16711680 instead of the colour text.
  const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (!hex && !text.empty()) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The number counts only if it reaches the end of the text: '2' becomes 2.0, while '1,0,0'
    // stops at the first comma and stays a text.
    if (end != text.c_str() && *end == '\0') return LuaValue::make(L, number);
  }
  return LuaValue::make(L, text);
}

// Writes a Lua value into a parameter as text, the form parameters are kept in. Keys that are not
// strings, and values such as nil or tables, leave the parameter as it was; an unknown name is
// left to setParamValue.
void setParamFromLua(ZrvShader& shader, const LuaValue& key, const LuaValue& value) {
  if (key.type() != LuaType::String) return;
  std::string text;
  switch (value.type()) {
    case LuaType::Boolean: text = value.as<bool>() ? "1" : "0"; break;
    case LuaType::Integer:
    case LuaType::Float:
      // Numbers are narrowed to float and keep six significant digits: 1/3 becomes '0.333333' and
      // 1234567 becomes '1.23457e+06', so a long integer does not read back exactly.
      text = Ogre::StringConverter::toString(static_cast<float>(value.as<double>()), 6, 0, ' ');
      break;
    case LuaType::String: text = value.as<std::string>(); break;
    default: return;
  }
  shader.setParamValue(key.as<std::string>(), text);
}

}  // namespace

// Binds the type to a Lua state. Named members are found first and the two fallbacks see only the
// remaining keys, so a parameter called 'name' cannot be reached as a field. addToScene does
// nothing and getNode gives nil: scripts may call them on a shader, but it has no node.
void ZrvShader::initLua(lua_State* L) {
  LuaClass<ZrvShader> type(L, "ZrvShader");
  // Scripts hold the shader through a shared pointer, so it lives until the last holder lets go,
  // which for Lua alone is at garbage collection.
  type.factories([] { return std::make_shared<ZrvShader>(); })
      .method("init", &ZrvShader::init)
      .method("addToScene", [](ZrvShader&, const LuaValue&) {})
      .property("xmlId", &ZrvShader::getXmlId, &ZrvShader::setXmlId)
      .method("getNode", [](const ZrvShader&) { return LuaValue{}; })
      .property("name", &ZrvShader::getName, &ZrvShader::setName)
      .property("level", &ZrvShader::getLevel, &ZrvShader::setLevel)
      .property("gizmoEnabled", &ZrvShader::getGizmoEnabled, &ZrvShader::setGizmoEnabled)
      .property("target", &ZrvShader::getTarget, &ZrvShader::setTarget)
      .property("blendMode", &ZrvShader::getBlendMode, &ZrvShader::setBlendMode)
      .property("alphaBlending", &ZrvShader::getAlphaBlending, &ZrvShader::setAlphaBlending)
      .property("bothSides", &ZrvShader::getBothSides, &ZrvShader::setBothSides)
      .property("depthWrite", &ZrvShader::getDepthWrite, &ZrvShader::setDepthWrite)
      .property("renderToTexture", &ZrvShader::getRenderToTexture, &ZrvShader::setRenderToTexture)
      .property("excludeTransparentFromDepth", &ZrvShader::getExcludeTransparentFromDepth,
                &ZrvShader::setExcludeTransparentFromDepth)
      .property("depthRange", &ZrvShader::getDepthRange, &ZrvShader::setDepthRange)
      .property("screenRenderSize", &ZrvShader::getScreenRenderSize, &ZrvShader::setScreenRenderSize)
      .property("textureWidth", &ZrvShader::getTextureWidth, &ZrvShader::setTextureWidth)
      .property("textureHeight", &ZrvShader::getTextureHeight, &ZrvShader::setTextureHeight)
      .property("visible", &ZrvShader::getVisible, &ZrvShader::setVisible)
      .method("addParam", &ZrvShader::addParam)
      .method("addChannel", &ZrvShader::addChannel)
      .method("beginVertex", &ZrvShader::beginVertex)
      .method("beginPixel", &ZrvShader::beginPixel)
      .method("beginFunction", &ZrvShader::beginFunction)
      .method("endFunction", &ZrvShader::endFunction)
      .method("addStatement", &ZrvShader::addStatement)
      .method("beginBlock", &ZrvShader::beginBlock)
      .method("endBlock", &ZrvShader::endBlock)
      .method("reportError", &ZrvShader::reportError)
      .method("clearDefinition", &ZrvShader::clearDefinition)
      .method("remove", &ZrvShader::remove)
      .indexFallback([](const ZrvShader& shader, const LuaValue& key) {
        // Only string keys can name a parameter; shader[1] is nil.
        if (key.type() != LuaType::String) return LuaValue{};
        return paramAsLua(shader, key.as<std::string>(), key.state());
      })
      .newIndexFallback(
          [](ZrvShader& shader, const LuaValue& key, const LuaValue& value) { setParamFromLua(shader, key, value); });
}

}  // namespace Zorvane3D
