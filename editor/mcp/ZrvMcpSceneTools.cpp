// "get_scene_info" and "get_render_state": the live 3D objects as the scene
// graph has them (physics and animation included), not as the document says.
#include "editor/mcp/McpArguments.h"
#include "editor/mcp/McpJson.h"
#include "editor/mcp/McpPlayStatus.h"
#include "editor/mcp/ZrvMcpTools.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreSceneNode.h>

namespace Zorvane3D {

using nlohmann::json;

// Lists each live object with its id as text, the form in which getRenderState compares ids. An
// object without a scene node is still listed, but without "position".
json ZrvMcpTools::getSceneInfo(const json& /*arguments*/) {
  json objects = json::array();
  for (const std::shared_ptr<ZrvBase3D>& object : engine->getObjectList()) {
    if (!object) continue;
    json entry{{"id", std::to_string(object->getXmlId())}, {"name", object->getName()}};
    if (const Ogre::SceneNode* node = object->getNode()) {
      // The derived position includes the parents' transforms, so it is in world space and not
      // relative to the parent node.
      const Ogre::Vector3& position = node->_getDerivedPosition();
      entry["position"] = {position.x, position.y, position.z};
    }
    objects.push_back(std::move(entry));
  }
  // Braced initialisers are evaluated left to right, so size() is read before objects is moved
  // from; "objectCount" has to stay ahead of "objects".
  const json list{{"playStatus", playStatusName(engine->getPlayStatus())},
                  {"objectCount", objects.size()},
                  {"objects", std::move(objects)}};
  return textResult(McpJson::write(list, 2));
}

json ZrvMcpTools::getRenderState(const json& arguments) {
  const std::string name = arguments.value("name", std::string());
  std::string idText;
  if (arguments.is_object() && arguments.contains("id") && arguments["id"].is_number()) {
    idText = std::to_string(McpArguments::toInt64(arguments["id"]));
  } else {
    idText = arguments.value("id", std::string());
  }
  // True when both are empty or both are given, so exactly one selector gets past this line.
  if (name.empty() == idText.empty()) {
    return errorResult("get_render_state requires exactly one of 'name' or 'id' (as get_scene_info reports them).");
  }
  std::string report;
  for (const std::shared_ptr<ZrvBase3D>& object : engine->getObjectList()) {
    if (!object) continue;
    const std::string id = std::to_string(object->getXmlId());
    // Compares by id when no name was given, otherwise by name. The loop does not stop at a match,
    // so objects sharing a name each add a line.
    if (name.empty() ? id != idText : object->getName() != name) continue;
    report += "[id=" + id + " name=" + object->getName() + "] " + object->describeRenderState() + "\n";
  }
  if (report.empty()) {
    return errorResult("No live 3D object matches \xE2\x80\x94 see get_scene_info for the current names and ids.");
  }
  return textResult(report);
}

}  // namespace Zorvane3D
