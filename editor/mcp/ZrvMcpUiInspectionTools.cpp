// "get_ui_info" (the game's 2D elements in both coordinate spaces) and
// "get_editor_ui" (the editor widgets the recorder saw in the last frame).
#include "editor/mcp/McpArguments.h"
#include "editor/mcp/McpCaptureGuard.h"
#include "editor/mcp/McpIdentifier.h"
#include "editor/mcp/McpJson.h"
#include "editor/mcp/McpPlayStatus.h"
#include "editor/mcp/ZrvMcpTools.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/ui2d/ZrvBase2D.h"

#include <cstdio>

namespace Zorvane3D {

using nlohmann::json;

namespace {

// Sent along with each get_ui_info answer, because one element carries numbers from both spaces
// and only the window pixels can be passed on to send_input.
constexpr const char* kUiSpace =
    "position is the game's fixed 1280x720 virtual UI space (720x1280 in mobile portrait); screenBounds are window "
    "pixels \xE2\x80\x94 the space send_input uses";

constexpr const char* kEditorSpace =
    "screenBounds are window pixels \xE2\x80\x94 the space click_element / send_input use. visible:false means the "
    "component is scrolled out of its parent or off-screen. clippedInteractiveCount>0 means the panel has that many "
    "interactive items hidden past its fold \xE2\x80\x94 scroll it (send_input scroll) or resize to reach them (e.g. "
    "an OK/Cancel row below a short dialog).";

// The array must hold left, top, right, bottom in that order; both the recorder's boxes and the
// cached bounds of game elements go through here.
json bounds(const std::array<float, 4>& box) {
  return {{"left", box[0]}, {"top", box[1]}, {"right", box[2]}, {"bottom", box[3]}};
}

// One recorded component with its children. "enabled" and "checked" come
// from the recorder beside the Part's keys so agents see greyed-out and
// ticked controls.
json componentToJson(const ZrvUiComponent& component) {
  char id[16];
  // Ids are written as eight upper-case hex digits, so 255 becomes "0x000000FF". That is ten
  // characters and the terminator, which fits the buffer.
  std::snprintf(id, sizeof(id), "0x%08X", static_cast<unsigned>(component.id));
  json object{{"kind", component.isPanel ? "panel" : "widget"},
              {"name", component.name},
              {"id", id},
              {"type", component.type},
              {"interactive", component.interactive},
              {"visible", component.visible},
              {"onScreen", component.onScreen},
              {"screenBounds", bounds(component.screenBounds)}};
  // Panels leave both keys out, so a missing "enabled" does not mean that the component is
  // disabled.
  if (!component.isPanel) {
    object["enabled"] = component.enabled;
    object["checked"] = component.checked;
  }
  // The recorder's four values are the current offsets followed by their maxima, x before y in
  // each pair.
  if (component.hasScroll) {
    object["scroll"] = {{"x", component.scroll[0]},
                        {"y", component.scroll[1]},
                        {"maxX", component.scroll[2]},
                        {"maxY", component.scroll[3]}};
  }
  // Left out when it is zero, so a missing key means that no interactive items were counted as
  // clipped.
  if (component.clippedInteractiveCount > 0) object["clippedInteractiveCount"] = component.clippedInteractiveCount;
  if (!component.children.empty()) {
    json children = json::array();
    // Recurses once per level of the tree; how deep it goes was already settled by the depth given
    // to buildTree.
    for (const ZrvUiComponent& child : component.children) children.push_back(componentToJson(child));
    object["children"] = std::move(children);
  }
  return object;
}

}  // namespace

// Reads the engine's object list directly and needs no recorder, so unlike getEditorUi it does not
// turn the call away while a game runs.
json ZrvMcpTools::getUiInfo(const json& /*arguments*/) {
  json elements = json::array();
  for (const std::shared_ptr<ZrvBase2D>& element : engine->getObjectList2D()) {
    // Empty slots are skipped, so "elementCount" counts the elements listed and can be lower than
    // the size of the engine's list.
    if (!element) continue;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    element->getCachedBounds(left, top, right, bottom);
    // This is the same test that clickElement applies. An element listed with null screenBounds is
    // one that click_element would refuse at that moment, so the two conditions should change
    // together.
    const bool drawn = (right > left || bottom > top) && element->isOnShownLevel();
    // "visible" comes from the element's own value, where anything but zero counts, and is
    // independent of the bounds. An element can be visible and still have null screenBounds, for
    // example when its level is not shown.
    elements.push_back({{"id", std::to_string(element->getXmlId())},
                        {"name", element->getName()},
                        {"visible", element->getVisible() != 0.0f},
                        {"position", {{"x", element->getX()}, {"y", element->getY()}}},
                        {"screenBounds", drawn ? bounds({left, top, right, bottom}) : json(nullptr)}});
  }
  // The entries of a braced list are evaluated in order, so the size is read before the array is
  // moved. With the two swapped, the count would be taken from a moved-from value and come out as
  // 0.
  const json list{{"playStatus", playStatusName(engine->getPlayStatus())},
                  {"uiSpace", kUiSpace},
                  {"elementCount", elements.size()},
                  {"elements", std::move(elements)}};
  return textResult(McpJson::write(list, 2));
}

// Returns the recorded widgets as a tree, either whole or starting from the component named in the
// arguments. The guard comes first because its state decides whether there is anything to report.
json ZrvMcpTools::getEditorUi(const json& arguments) {
  const McpCaptureGuard capture(*uiTracker);
  if (!capture.armed()) {
    return errorResult(
        "The editor UI is tracked in edit mode only \xE2\x80\x94 a game is running. Stop the game (stop_game) to "
        "inspect the editor, or use get_ui_info for the running game's 2D elements.");
  }
  const McpIdentifier::Identifier root = McpIdentifier::readIdentifier(arguments);
  const int depth = McpArguments::intArgument(arguments, "depth", -1);
  const bool includeHidden = arguments.value("includeHidden", false);
  const bool interactiveOnly = arguments.value("interactiveOnly", false);
  const std::vector<ZrvUiComponent> tree =
      uiTracker->buildTree(root.name, root.id, root.given(), depth, includeHidden, interactiveOnly);
  // An empty tree is an error only when a root was asked for. Without one it is a valid answer
  // with a componentCount of 0.
  if (root.given() && tree.empty()) {
    return errorResult("No editor component matches " + root.describe() +
                       " \xE2\x80\x94 call get_editor_ui with no name/id to list them.");
  }
  json components = json::array();
  for (const ZrvUiComponent& component : tree) components.push_back(componentToJson(component));
  // As in getUiInfo, the count must stay ahead of the entry that moves the array away.
  const json result{
      {"space", kEditorSpace}, {"componentCount", components.size()}, {"components", std::move(components)}};
  return textResult(McpJson::write(result, 2));
}

}  // namespace Zorvane3D
