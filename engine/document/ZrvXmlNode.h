#pragma once

#include "engine/document/ZrvElementRef.h"

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>

struct lua_State;

namespace Zorvane3D {

class ZrvSourceFiles;

// A game-document element as Lua sees it ("getXmlNodeById"): read-only, and
// safe to keep. It checks the store before every use: once the store has
// removed elements or replaced a document since the value was made, it finds
// its element again by `guidId`, or reads as empty when that is gone.
class ZrvXmlNode {
 public:
  ZrvXmlNode(std::weak_ptr<const ZrvSourceFiles> store, pugi::xml_node node);

  bool empty() const;
  // The element name; empty for an empty node.
  std::string name() const;
  // The attribute's text, or no value when the element lacks it.
  std::optional<std::string> attribute(const std::string& attributeName) const;

  // Registers the Lua type "ZrvXmlNode" (methods empty, name, attribute).
  static void initLua(lua_State* L);

 private:
  pugi::xml_node resolve() const { return element.resolve(); }

  ZrvElementRef element;
};

}  // namespace Zorvane3D
