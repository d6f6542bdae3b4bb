#pragma once

#include "editor/attributes/PickerBase.h"
#include "engine/engineui/MobileScrollManager.h"

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

class CodeSchema;

// One entry of a source: the text written into the attribute and the name
// shown beside it.
struct VarPickerItem {
  std::string value;
  std::string displayName;
};

// A labelled group of items. `prefix` is the Lua name every item's value
// starts with (before its "."); empty for bare names.
struct VarPickerDataSource {
  std::string name;
  std::string prefix;
  std::vector<VarPickerItem> items;
};

// Edits an attribute that holds a Lua expression naming something the
// running game can read or assign ("picker"). The row shows the value
// read-only with "..."; the popup lists the sources on the left ("This"
// model, the script variables in reach, the schema's system objects, the
// named models, the named instances of the commands the schema flags) and
// the chosen source's items on the right, each list with its own search.
// A click writes the item at once and keeps the popup open; a double-click
// writes it once and closes. The sources are collected afresh at each
// opening, from the document as it is then.
//
// In plus mode (PickerPlus, PickerByType) the row is an editable field and
// a chosen item is appended, joined by "+" unless the text already ends in
// an operator, a comma or an opening bracket.
//
// One object serves every attribute of its type; the popup's state belongs
// to the popup opened last. Main thread only.
class VarPicker : public PickerBase {
 public:
  VarPicker() = default;

  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;

  // What an opening for the attribute `attribute` of `command` collects,
  // without drawing: the sources in the order shown.
  const std::vector<VarPickerDataSource>& collectSourcesFor(pugi::xml_node& command, const std::string& attribute);

  // `text` extended by an item needs a "+" between: it is not blank and
  // its last character that is not white space is none of "(*+,-/[".
  static bool isOperationNeeded(const std::string& text);
  // What choosing `item` makes of `text` in plus mode.
  static std::string appendItem(const std::string& text, const std::string& item);

  static constexpr std::size_t kSearchBytes = 256;

 protected:
  bool plusMode = false;

 private:
  void openPopup(const std::string& name, pugi::xml_node& command, const std::string& currentValue);
  void renderPopupContent(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute,
                          const std::string& currentValue);
  void renderSourcesPanel(float width, float height);
  void renderItemsPanel(float height, const std::string& currentValue, const std::string& name, pugi::xml_node& command,
                        const pugi::xml_node& schemaAttribute);
  void renderBottomButtons(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  // Writes the chosen item (plain: the item; plus mode: appended).
  void applyItem(const VarPickerItem& item, const std::string& currentValue, const std::string& name,
                 pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  // The attribute leaves the document and the running object gets "".
  void removeValue(const std::string& name, pugi::xml_node& command);
  // A search field with its "x" button, over the rest of the width.
  void drawSearchRow(const char* fieldId, const char* clearId, char* buffer);
  // Selects the source holding `currentValue` (first among the sources
  // whose prefix is the value's part before ".", then among all) and asks
  // both lists to scroll to it.
  void selectCurrentValue(const std::string& currentValue);

  // The collectors, in the order they run.
  void collectDataSources();
  void addThisObject(CodeSchema& schema);
  void addScriptVariables();
  void addSystemObjects(CodeSchema& schema);
  void addNamedModels(CodeSchema& schema);
  void addSpecialCommands(CodeSchema& schema);

  VarPickerDataSource createDataSourceFromCommand(CodeSchema& schema, const std::string& sourceName,
                                                  const std::string& prefix, const std::string& command,
                                                  bool filterReadOnly) const;
  static VarPickerItem createItemFromAttribute(const pugi::xml_node& attribute, const std::string& prefix);
  static std::string formatDisplayName(const std::string& kind, const std::string& caption,
                                       const std::string& objectName);
  static bool isModel(CodeSchema& schema, const pugi::xml_node& node);
  static pugi::xml_node getParentModel(CodeSchema& schema, const pugi::xml_node& node);
  // Pre-order over the subtree, without recursion.
  static void traverseAllNodes(const pugi::xml_node& node, const std::function<void(const pugi::xml_node&)>& visit);
  static void findNodesByName(const pugi::xml_node& node, const std::string& elementName,
                              std::vector<pugi::xml_node>& found);
  static void collectVarsFromNode(const pugi::xml_node& node, std::unordered_set<std::string>& names);
  // The attributes assigned to ("var" of Set and Increment, "property" of
  // Animate) offer no read-only ones in "This" and the system objects.
  bool shouldFilterReadOnly() const;
  // The attribute names the chosen item to tween ("property" of Animate):
  // the objects offer only what the tween can animate.
  bool offersAnimatableOnly() const;
  // The parameters the command's child query finds under the instance; a
  // query that is not valid XPath adds none and is logged once.
  void addChildDefinedParams(const pugi::xml_node& commandSchema, const pugi::xml_node& instanceNode,
                             const std::string& prefix, VarPickerDataSource& source);

  std::vector<VarPickerDataSource> dataSources;
  int selectedSourceIndex = 0;
  char itemSearchBuffer[kSearchBytes] = {};
  char sourceSearchBuffer[kSearchBytes] = {};
  MobileScrollManager sourcesScroll;
  MobileScrollManager itemsScroll;
  pugi::xml_node commandNode;
  pugi::xml_node parentModel;
  std::string commandName;
  std::string attributeName;
  // While `offersAnimatableOnly`: what each Lua type of the engine's state
  // lets Animate tween, read once per opening.
  std::unordered_map<std::string, std::vector<std::string>> animatableByType;
  bool scrollSourcesToSelection = false;
  bool scrollItemsToSelection = false;
  // The item the last single click applied: the double-click that follows
  // reaches the same item again and must not write it twice.
  std::string lastClickedItem;
  // Child queries already reported as invalid.
  std::unordered_set<std::string> reportedQueries;
};

// The variable picker in plus mode ("pickerPlus").
class PickerPlus : public VarPicker {
 public:
  PickerPlus() { plusMode = true; }
};

}  // namespace Zorvane3D
