#include "engine/commands/MoveCameraParser.h"

namespace Zorvane3D {

namespace {

// The controller's own spelling.
constexpr const char* kMoveCameraDirections[] = {"moveFarward", "moveBackward", "moveLeft",
                                                 "moveRight",   "moveUp",       "moveDown"};

}  // namespace

ScriptResult MoveCameraParser::getScript(std::string name, pugi::xml_node& element) {
  std::string calls;
  for (const char* direction : kMoveCameraDirections) {
    if (!hasAttribute(element, direction)) continue;
    const std::string distance = getValue(element, name, direction, Value, "");
    // A call without its distance would raise.
    if (distance.empty()) continue;
    calls += "engine.camera.cameraController:" + std::string(direction) + "(" + distance + ")\n";
  }
  ScriptResult result;
  // The editor's controller has no move methods: outside a running game a
  // call would raise and end the building of the document there.
  if (!calls.empty()) result.script = "if isRunning() then\n" + calls + "end\n";
  return result;
}

}  // namespace Zorvane3D
