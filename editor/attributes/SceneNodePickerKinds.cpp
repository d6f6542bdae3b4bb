// The scene node pickers that collect their candidates otherwise than by
// one query over the document.
#include "editor/attributes/SceneNodePicker.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/ScriptParser.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string_view>

namespace Zorvane3D {

namespace {

// Null when the context, the engine or its parser is missing; forEachNamedElement then goes on
// with empty categories.
CodeSchema* contextSchema(const AttributeContext* context) {
  if (!context || !context->engine) return nullptr;
  const std::shared_ptr<ScriptParser> parser = context->engine->getScriptParser();
  return parser ? parser->getCodeSchema().get() : nullptr;
}

// Appends the names of `found` not yet seen.
void appendUnseen(const std::vector<std::string>& found, std::vector<std::string>& out,
                  std::unordered_set<std::string>& seen) {
  for (const std::string& name : found) {
    // insert reports whether the name was new, so the first occurrence keeps its place and later
    // ones are dropped.
    if (seen.insert(name).second) out.push_back(name);
  }
}

}  // namespace

// Without a schema each visitor gets "" as the category, so choices by category find nothing while
// those by element name still work.
void SceneNodePicker::forEachNamedElement(
    const std::function<void(const pugi::xml_node&, const std::string&, const char*)>& visit) const {
  pugi::xml_document* document = sourceDocument();
  if (!document) return;
  CodeSchema* schema = contextSchema(context);
  for (const pugi::xpath_node& match : document->select_nodes("//*[@name]")) {
    const pugi::xml_node element = match.node();
    const char* name = element.attribute("name").value();
    // The query also matches name="", which has nothing to show in a list.
    if (*name == '\0') continue;
    visit(element, schema ? schema->getCommandCategory(element.name()) : std::string(), name);
  }
}

AnimationPicker::AnimationPicker() : SceneNodePicker("", "Search animations...", "", "") {}

// One `seen` set serves both steps, so an animation of the model that is also inside a
// LoadAnimation block is listed once, at its earlier place.
std::vector<std::string> AnimationPicker::collectNames(pugi::xml_node& command, const pugi::xml_node&) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> list;
  collectFromNearestModel(command, list, seen);
  appendUnseen(namesOf(command, ".//LoadAnimation//*[@name]"), list, seen);
  return list;
}

void AnimationPicker::collectFromNearestModel(pugi::xml_node node, std::vector<std::string>& out,
                                              std::unordered_set<std::string>& seen) {
  // Starts at the node itself and climbs. The first match ends the search even if it holds no
  // animations, so a Model inside another Model never offers the outer one's names.
  for (; node; node = node.parent()) {
    const std::string element = toLowerCase(node.name());
    if (element == "model" || element == "charictar") {
      appendUnseen(namesOf(node, ".//Animation[@name]"), out, seen);
      return;
    }
  }
}

CollisionPicker::CollisionPicker() : SceneNodePicker("", "Search objects...", "", "") {}

// Names are not made unique here: two objects called "box" give two entries.
std::vector<std::string> CollisionPicker::collectNames(pugi::xml_node&, const pugi::xml_node&) {
  std::vector<std::string> found;
  forEachNamedElement([&](const pugi::xml_node& element, const std::string& category, const char* name) {
    // Camera controllers are recognised by element name, whatever category the schema gives them.
    if (category == "3D Models" || category == "2D Models" || toLowerCase(element.name()) == "cameracontroller") {
      found.emplace_back(name);
    }
  });
  std::sort(found.begin(), found.end());
  return found;
}

TargetObjectPicker::TargetObjectPicker(bool includeCamera, bool include2DModels)
    : SceneNodePicker("", "Search objects...", "", ""), includeCamera(includeCamera), include2DModels(include2DModels) {}

std::vector<std::string> TargetObjectPicker::collectNames(pugi::xml_node&, const pugi::xml_node&) {
  // Without this check a missing document would still offer "Camera", since the walk below just
  // finds nothing.
  if (!sourceDocument()) return {};
  std::unordered_set<std::string> seen;
  std::vector<std::string> found;
  forEachNamedElement([&](const pugi::xml_node&, const std::string& category, const char* name) {
    const bool kept = category == "3D Models" || (include2DModels && category == "2D Models");
    if (kept && seen.insert(name).second) found.emplace_back(name);
  });
  std::sort(found.begin(), found.end());
  // Added after the sort so that it stays last: "Box", "Zebra", "Camera".
  if (includeCamera) found.emplace_back("Camera");
  return found;
}

ValuesDialogPicker::ValuesDialogPicker() : SceneNodePicker("", "Search...", "", "") {}

// Reads the schema entry alone, so the list is there without a game document, and it is left
// unsorted to keep the schema's order.
std::vector<std::string> ValuesDialogPicker::collectNames(pugi::xml_node&, const pugi::xml_node& schemaAttribute) {
  return splitValues(schemaAttribute.attribute("values").value());
}

}  // namespace Zorvane3D
