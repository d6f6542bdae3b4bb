#pragma once

#include "editor/attributes/PickerBase.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace pugi {
class xml_document;
}

namespace Zorvane3D {

// Picks the name of another element of the game document (a function, a
// loaded sound, an array, a level, a sky box, a joystick...): the row shows
// the value read-only with "..."; the popup lists the names an XPath query
// finds in the document, sorted, with a search, "Clear" and "Cancel", and
// "Add" when an add command is configured and the shell can create blocks.
// A click writes the name and closes. The candidates are collected once
// per opening; subclasses collect them otherwise. One object serves every
// attribute of its kind, so only one such popup is open at a time.
class SceneNodePicker : public PickerBase {
 public:
  SceneNodePicker(std::string xpathQuery, std::string searchHint, std::string addCommand, std::string addNamePrefix);

  void render(const std::string& name, pugi::xml_attribute attr, pugi::xml_node& command,
              const pugi::xml_node& schemaAttribute) override;
  // The candidates, in the order shown; none without a game document.
  // Unnamed and empty-named elements never appear.
  virtual std::vector<std::string> collectNames(pugi::xml_node& command, const pugi::xml_node& schemaAttribute);
  // Creates an `addCommand` element named by the store's next automatic
  // name for `addNamePrefix`, then writes that name and closes; an empty
  // result from the shell leaves the value and the popup as they were.
  void drawAddButton(const std::string& name, pugi::xml_node& command, const pugi::xml_node& schemaAttribute);

  static constexpr std::size_t kSearchBytes = 128;

 protected:
  // The main game document, null when there is none.
  pugi::xml_document* sourceDocument() const;
  // The non-empty "name" values of the elements `query` selects below
  // `from`, in document order.
  static std::vector<std::string> namesOf(const pugi::xml_node& from, const char* query);
  // Every element of the document with a non-empty name, in document
  // order, with its command's schema category ("" when unknown).
  void forEachNamedElement(
      const std::function<void(const pugi::xml_node&, const std::string& category, const char* name)>& visit) const;

 private:
  std::string xpathQuery;
  std::string searchHint;
  std::string addCommand;
  std::string addNamePrefix;
  std::vector<std::string> names;
  char searchBuffer[kSearchBytes] = {};
};

// The animations of the nearest `Model` or `Charictar` at or above the
// edited block, then the names inside `LoadAnimation` blocks below it;
// document order, each name once.
class AnimationPicker : public SceneNodePicker {
 public:
  AnimationPicker();
  std::vector<std::string> collectNames(pugi::xml_node& command, const pugi::xml_node& schemaAttribute) override;
  static void collectFromNearestModel(pugi::xml_node node, std::vector<std::string>& out,
                                      std::unordered_set<std::string>& seen);
};

// Named 3D and 2D model objects and camera controllers (whatever the
// letter case of their element name), sorted.
class CollisionPicker : public SceneNodePicker {
 public:
  CollisionPicker();
  std::vector<std::string> collectNames(pugi::xml_node& command, const pugi::xml_node& schemaAttribute) override;
};

// Named 3D models (and 2D models when asked), sorted, each name once, then
// "Camera" when asked (also on a document without models).
class TargetObjectPicker : public SceneNodePicker {
 public:
  TargetObjectPicker(bool includeCamera, bool include2DModels);
  std::vector<std::string> collectNames(pugi::xml_node& command, const pugi::xml_node& schemaAttribute) override;

 private:
  bool includeCamera;
  bool include2DModels;
};

// One value of the schema attribute's long "values" list, in its order.
class ValuesDialogPicker : public SceneNodePicker {
 public:
  ValuesDialogPicker();
  std::vector<std::string> collectNames(pugi::xml_node& command, const pugi::xml_node& schemaAttribute) override;
};

}  // namespace Zorvane3D
