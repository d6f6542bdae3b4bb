// What the variable picker offers: the sources collected when its popup
// opens, from the game document, the code schema and where the edited
// command sits in the document.
#include "editor/attributes/VarPicker.h"

#include "editor/attributes/AttributeContext.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/AnimatableProperties.h"
#include "engine/script/ElementLuaType.h"
#include "engine/script/ScriptParser.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/XmlTreeWalk.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Zorvane3D {

namespace {

// The schema of the process's script generator; null before the engine
// made one (a renderer drawn outside the editor), when only the variables
// can be offered.
CodeSchema* currentSchema() {
  try {
    // The raw pointer shares no ownership, so it is fetched again for each collection and not kept
    // in a member.
    return ScriptParser::getInstance()->getCodeSchema().get();
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

// The comparison is exact: "True" does not count, and neither does an absent attribute, which
// pugixml reads as "".
bool isTrueOrOne(const char* text) { return std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0; }

// The schema's caption of a command element, or its name when empty.
std::string commandCaptionOf(const pugi::xml_node& commandSchema) {
  // pugixml returns "" for an absent attribute as well, so a missing caption and an empty one both
  // fall back to the name.
  const char* caption = commandSchema.attribute("en_caption").value();
  return *caption != '\0' ? caption : commandSchema.attribute("name").value();
}

std::string commandCaption(CodeSchema& schema, const std::string& command) {
  const pugi::xml_node entry = schema.getCommand(command);
  return entry ? commandCaptionOf(entry) : command;
}

}  // namespace

// Fills the members that the collectors read, then runs them. The returned reference is to
// dataSources itself, so the next call replaces what it shows.
const std::vector<VarPickerDataSource>& VarPicker::collectSourcesFor(pugi::xml_node& command,
                                                                     const std::string& attribute) {
  // A handle into the document, not a copy: addScriptVariables climbs from it to the ancestors.
  commandNode = command;
  commandName = command.name();
  // Both names have to be set before offersAnimatableOnly is asked below, since it decides by
  // them.
  attributeName = attribute;
  CodeSchema* schema = currentSchema();
  parentModel = schema ? getParentModel(*schema, command) : pugi::xml_node();
  dataSources.clear();
  selectedSourceIndex = 0;
  // Without an engine no object type is known, so no object member is.
  animatableByType = offersAnimatableOnly() && context && context->engine
                         ? animatablePropertiesByType(context->engine->getLua())
                         : decltype(animatableByType){};
  collectDataSources();
  return dataSources;
}

// The order of the calls is the order shown and also the order selectCurrentValue searches. A bare
// name that is both a member of "This" and a script variable therefore selects "This".
void VarPicker::collectDataSources() {
  CodeSchema* schema = currentSchema();
  if (schema) addThisObject(*schema);
  addScriptVariables();
  if (!schema) return;
  addSystemObjects(*schema);
  addNamedModels(*schema);
  addSpecialCommands(*schema);
}

VarPickerItem VarPicker::createItemFromAttribute(const pugi::xml_node& attribute, const std::string& prefix) {
  const std::string name = attribute.attribute("name").value();
  const char* caption = attribute.attribute("en_caption").value();
  // With the prefix "model3" the attribute "x" gives the value "model3.x"; without a prefix it
  // stays "x". The shown name carries no prefix in either case.
  return {prefix.empty() ? name : prefix + "." + name, *caption != '\0' ? caption : name};
}

// Turns the schema's attributes of one command into items. The result may have no items, for an
// unknown command or when the filters drop everything, and the callers check for that before
// listing it.
VarPickerDataSource VarPicker::createDataSourceFromCommand(CodeSchema& schema, const std::string& sourceName,
                                                           const std::string& prefix, const std::string& command,
                                                           bool filterReadOnly) const {
  VarPickerDataSource source{sourceName, prefix, {}};
  if (!schema.getCommand(command)) return source;
  // Null means no restriction, whereas a pointer to an empty list lets nothing through. An element
  // whose Lua type is not in the map gets the empty list.
  const std::vector<std::string>* animatable = nullptr;
  if (offersAnimatableOnly()) {
    // Static, because the pointer taken to it is used after this block ends.
    static const std::vector<std::string> none;
    const auto found = animatableByType.find(luaTypeOfElement(command));
    animatable = found != animatableByType.end() ? &found->second : &none;
  }
  for (const pugi::xml_node& attribute : schema.getAttributes(command, "")) {
    if (filterReadOnly && isTrueOrOne(attribute.attribute("readOnly").value())) continue;
    // The binary search relies on the names of each type being sorted in ascending order.
    if (animatable && !std::binary_search(animatable->begin(), animatable->end(),
                                          std::string(attribute.attribute("name").value()))) {
      continue;
    }
    source.items.push_back(createItemFromAttribute(attribute, prefix));
  }
  return source;
}

std::string VarPicker::formatDisplayName(const std::string& kind, const std::string& caption,
                                         const std::string& objectName) {
  // A model named "box" with the caption "Cube" reads "This (Cube - box)", and an unnamed one
  // "This (Cube)".
  if (objectName.empty()) return kind + " (" + caption + ")";
  return kind + " (" + caption + " - " + objectName + ")";
}

bool VarPicker::isModel(CodeSchema& schema, const pugi::xml_node& node) {
  const pugi::xml_node entry = schema.getCommand(node.name());
  // An element the schema does not know counts as no model, whatever its name.
  if (!entry) return false;
  const std::string category = entry.attribute("category").value();
  return category == "Models" || category == "2D Models" || category == "3D Models";
}

pugi::xml_node VarPicker::getParentModel(CodeSchema& schema, const pugi::xml_node& node) {
  // Starts at the node itself, so a model being edited is its own "This". The climb ends at the
  // document, which the type test passes over as it is no element.
  for (pugi::xml_node current = node; current; current = current.parent()) {
    if (current.type() == pugi::node_element && isModel(schema, current)) return current;
  }
  return {};
}

bool VarPicker::shouldFilterReadOnly() const {
  return (commandName == "Set" && attributeName == "var") || (commandName == "Increment" && attributeName == "var") ||
         offersAnimatableOnly();
}

bool VarPicker::offersAnimatableOnly() const { return commandName == "Animate" && attributeName == "property"; }

void VarPicker::addThisObject(CodeSchema& schema) {
  // A command outside every model has no "This", and without a schema parentModel is null as well.
  if (!parentModel) return;
  const std::string command = parentModel.name();
  // The empty prefix makes the items bare names, such as "x" rather than "model3.x".
  VarPickerDataSource source = createDataSourceFromCommand(
      schema, formatDisplayName("This", commandCaption(schema, command), parentModel.attribute("name").value()), "",
      command, shouldFilterReadOnly());
  if (!source.items.empty()) dataSources.push_back(std::move(source));
}

void VarPicker::collectVarsFromNode(const pugi::xml_node& node, std::unordered_set<std::string>& names) {
  // Var and For both name their variable in "var". The set keeps a name once, however many
  // elements declare it.
  if (std::strcmp(node.name(), "Var") != 0 && std::strcmp(node.name(), "For") != 0) return;
  const char* name = node.attribute("var").value();
  if (*name != '\0') names.insert(name);
}

void VarPicker::addScriptVariables() {
  std::unordered_set<std::string> names;
  // Looks at the command, each ancestor and the direct children of all of them. A Var beside the
  // command or beside an enclosing element is therefore found, also when it comes later in the
  // document, while one nested inside a neighbouring If is not.
  for (pugi::xml_node node = commandNode; node; node = node.parent()) {
    collectVarsFromNode(node, names);
    for (const pugi::xml_node& child : node.children()) collectVarsFromNode(child, names);
  }
  // Without this an empty "Variables" source would be listed.
  if (names.empty()) return;
  // Sorted, so the list reads the same at every opening.
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  VarPickerDataSource source{"Variables", "", {}};
  for (const std::string& name : sorted) source.items.push_back({name, name});
  dataSources.push_back(std::move(source));
}

void VarPicker::addSystemObjects(CodeSchema& schema) {
  for (const pugi::xml_node& command : schema.getCommandsByCategory("Varible Picker")) {
    const std::string name = command.attribute("name").value();
    // The prefix is the command's name in lower case, while the lookup in the schema keeps the
    // name as it is written there.
    VarPickerDataSource source =
        createDataSourceFromCommand(schema, commandCaptionOf(command), toLowerCase(name), name, shouldFilterReadOnly());
    if (!source.items.empty()) dataSources.push_back(std::move(source));
  }
}

void VarPicker::traverseAllNodes(const pugi::xml_node& node, const std::function<void(const pugi::xml_node&)>& visit) {
  XmlTreeWalk::preOrder(node, [&visit](pugi::xml_node current) {
    visit(current);
    // Step::Into is returned for each node, so a visitor cannot prune a branch or end the walk;
    // returning early from it skips just that node.
    return XmlTreeWalk::Step::Into;
  });
}

void VarPicker::findNodesByName(const pugi::xml_node& node, const std::string& elementName,
                                std::vector<pugi::xml_node>& found) {
  traverseAllNodes(node, [&](const pugi::xml_node& current) {
    if (elementName == current.name()) found.push_back(current);
  });
}

void VarPicker::addNamedModels(CodeSchema& schema) {
  // Without an engine or a loaded document there are no named models to offer.
  pugi::xml_document* document = context && context->engine ? context->engine->getSourceXml() : nullptr;
  if (!document) return;
  std::unordered_set<std::string> seen;
  traverseAllNodes(*document, [&](const pugi::xml_node& node) {
    const char* objectName = node.attribute("name").value();
    // The name is inserted last, so an unnamed element or one that is no model does not claim it:
    // a model "a" is still listed after another kind of element named "a". Of several models with
    // one name, the first in the walk is kept.
    if (*objectName == '\0' || !isModel(schema, node) || !seen.insert(objectName).second) return;
    const std::string command = node.name();
    // Passing false leaves read-only members on offer here, even for the "var" of Set. The limit
    // for Animate still holds, because createDataSourceFromCommand tests it itself.
    VarPickerDataSource source = createDataSourceFromCommand(
        schema, std::string(objectName) + " (" + commandCaption(schema, command) + ")", objectName, command, false);
    if (!source.items.empty()) dataSources.push_back(std::move(source));
  });
}

void VarPicker::addSpecialCommands(CodeSchema& schema) {
  pugi::xml_document* document = context && context->engine ? context->engine->getSourceXml() : nullptr;
  if (!document) return;
  for (const pugi::xml_node& commandSchema : schema.getVarPickerCommands()) {
    const std::string command = commandSchema.attribute("name").value();
    const std::string caption = commandCaptionOf(commandSchema);
    std::vector<pugi::xml_node> instances;
    // Walks the whole document once for each flagged command, so the cost of an opening grows with
    // both.
    findNodesByName(*document, command, instances);
    for (const pugi::xml_node& instance : instances) {
      const std::string objectName = instance.attribute("name").value();
      // Without a name there is no prefix, and the items would turn into bare names.
      if (objectName.empty()) continue;
      VarPickerDataSource source =
          createDataSourceFromCommand(schema, objectName + " (" + caption + ")", objectName, command, false);
      // Has to run before the test for emptiness, so that an instance whose only items come from
      // its children is still listed. These items pass neither the read-only nor the animatable
      // filter.
      addChildDefinedParams(commandSchema, instance, objectName, source);
      if (!source.items.empty()) dataSources.push_back(std::move(source));
    }
  }
}

void VarPicker::addChildDefinedParams(const pugi::xml_node& commandSchema, const pugi::xml_node& instanceNode,
                                      const std::string& prefix, VarPickerDataSource& source) {
  const std::string query = commandSchema.attribute("varPickerChildQuery").value();
  // A query that failed once is not tried again as long as this picker lives, also when another
  // command uses the same text.
  if (query.empty() || reportedQueries.contains(query)) return;
  const char* nameAttribute = commandSchema.attribute("varPickerChildNameAttr").value();
  // Without an attribute named by the schema, the parameter's name is read from "name".
  if (*nameAttribute == '\0') nameAttribute = "name";
  // Declared outside the try block because the loop below reads it.
  pugi::xpath_node_set found;
  try {
    // A relative query is evaluated from the instance, so it finds that instance's own parameters.
    // pugixml throws both for a syntax error and for an expression that yields no node set.
    found = instanceNode.select_nodes(query.c_str());
  } catch (const pugi::xpath_exception&) {
    // A schema's query that is not XPath (or selects no elements) adds no
    // parameters; said once, not at every instance and opening.
    reportedQueries.insert(query);
    ZrvLog::error("var picker query", ZrvLog::printable(query));
    return;
  }
  for (const pugi::xpath_node& match : found) {
    // A query may also match attributes; node() is then null, the name reads as "" and the match
    // is skipped.
    const char* parameter = match.node().attribute(nameAttribute).value();
    // For the instance "gun" and the parameter "speed" the written value is "gun.speed", shown as
    // "speed".
    if (*parameter != '\0') source.items.push_back({prefix + "." + parameter, parameter});
  }
}

}  // namespace Zorvane3D
