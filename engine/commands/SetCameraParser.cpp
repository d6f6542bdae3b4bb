#include "engine/commands/SetCameraParser.h"

#include <utility>

namespace Zorvane3D {

namespace {

// In this order, whatever the document's; pitch, yaw and roll write the
// rotations too, after them.
constexpr std::pair<const char*, const char*> kSetCameraMembers[] = {
    {"x", "x"},
    {"y", "y"},
    {"z", "z"},
    {"rotationX", "rotationX"},
    {"rotationY", "rotationY"},
    {"rotationZ", "rotationZ"},
    {"pitch", "rotationX"},
    {"yaw", "rotationY"},
    {"roll", "rotationZ"},
    {"maxDistance", "maxDistance"},
    {"minDistance", "minDistance"},
    {"fov", "fov"},
    {"autoMaxDistance", "autoMaxDistance"},
};

}  // namespace

ScriptResult SetCameraParser::getScript(std::string name, pugi::xml_node& element) {
  ScriptResult result;
  for (const auto& [attribute, member] : kSetCameraMembers) {
    if (!hasAttribute(element, attribute)) continue;
    const std::string value = getValue(element, name, attribute, Value, "");
    // An empty field has no default: an assignment of nothing would not
    // compile and take the whole command out.
    if (value.empty()) continue;
    result.script += "setCamera." + std::string(member) + " = " + value + "\n";
  }
  return result;
}

}  // namespace Zorvane3D
