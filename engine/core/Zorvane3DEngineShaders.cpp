// Edits of shader blocks applied to the running game: the shader that
// contains an edited element is rebuilt from the document, and a changed
// parameter value goes straight into the built shader.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/script/binding/LuaBinding.h"
#include "engine/shaders/ZrvShader.h"
#include "utils/core/ZrvLog.h"

#include <cstring>

namespace Zorvane3D {

namespace {

// The shader object of the Shader element at or above `node`. The element
// is stored in `shaderNode` when its entry in `objects` is a shader or nil.
ZrvShader* enclosingShaderFromNode(lua_State* L, pugi::xml_node node, pugi::xml_node& shaderNode) {
  pugi::xml_node element = node;
  while (element && std::strcmp(element.name(), "Shader") != 0) element = element.parent();
  if (!element) return nullptr;
  const auto objects = LuaTable::globals(L).get<LuaValue>("objects");
  if (objects.type() != LuaType::Table) return nullptr;
  const auto object =
      objects.as<LuaTable>().get<LuaValue>(static_cast<LuaInteger>(element.attribute("id").as_int(-1)));
  if (object.isNil()) {
    shaderNode = element;
    return nullptr;
  }
  if (object.type() != LuaType::Userdata || !object.is<ZrvShader*>()) return nullptr;
  shaderNode = element;
  return object.as<ZrvShader*>();
}

}  // namespace

void Zorvane3DEngine::rebuildShaderContaining(int xmlId) {
  try {
    pugi::xml_node shaderNode;
    if (ZrvShader* shader = enclosingShaderFromNode(lua.get(), getXmlNodeById(xmlId), shaderNode)) {
      shader->rebuildFromXml(shaderNode);
    }
  } catch (const std::exception& error) {
    ZrvLog::message("Error rebuilding shader for node " + std::to_string(xmlId) + ": " + error.what());
  }
}

bool Zorvane3DEngine::updateShaderParamLive(int xmlId, const std::string& value) {
  try {
    const pugi::xml_node node = getXmlNodeById(xmlId);
    if (!node || std::strcmp(node.name(), "ShaderParam") != 0) return false;
    const std::string name = node.attribute("name").value();
    if (name.empty()) return false;
    pugi::xml_node shaderNode;
    ZrvShader* shader = enclosingShaderFromNode(lua.get(), node, shaderNode);
    return shader && shader->isBuilt() && shader->setParamValue(name, value);
  } catch (const std::exception& error) {
    ZrvLog::message("Error live-updating shader param for node " + std::to_string(xmlId) + ": " + error.what());
  }
  return false;
}

}  // namespace Zorvane3D
