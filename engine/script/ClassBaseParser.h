#pragma once

#include "engine/script/CommandBase.h"

#include <string>
#include <vector>

namespace Zorvane3D {

// Generator of a scene-object element (shapes, groups, models, lights,
// widgets...). It writes one global Lua class table whose `init` creates the
// engine object of the Lua type "Zrv" + element name, sets the object's
// attributes from the document, registers it for multiplayer, generates the
// elements nested in it and attaches it under its parent; the class's init
// call follows the table at once.
//
// Order inside `init`: creation, first-pass attributes, gizmo flag,
// init-and-attach, children, after-children attributes. Subclasses replace
// the init-and-attach step or the children step. One object serves every
// element of its name and keeps no state.
class ClassBaseParser : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string elementName, pugi::xml_node& element) override;

  // Replaces the result's text with the class opening and the object's
  // creation, level, document id and `objects` entry.
  void emitClassHeader(const std::string& className, const std::string& elementName, const std::string& level,
                       const std::string& xmlId, ScriptResult& result);
  // One assignment per attribute of the given pass, then the schema
  // defaults of asset attributes the element does not carry.
  void emitAttributes(const std::string& elementName, pugi::xml_node& element,
                      const std::vector<pugi::xml_attribute>& attributes, ScriptResult& result, bool afterChildren);
  void emitGizmo(ScriptResult& result);
  // "model:init()", then the attachment under the parent's node.
  virtual void emitInitAndAddToScene(ScriptResult& result);
  // The Lua of the nested elements, through the generator's own dispatch.
  virtual void emitChildren(pugi::xml_node& element, ScriptResult& result);

 protected:
  ~ClassBaseParser() = default;

 private:
  void generateClass(const std::string& elementName, pugi::xml_node& element, ScriptResult& result);
  void emitAssetDefaults(const std::string& elementName, pugi::xml_node& element, ScriptResult& result,
                         bool afterChildren);
};

}  // namespace Zorvane3D
