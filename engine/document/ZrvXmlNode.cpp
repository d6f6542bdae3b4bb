/*
 * Reads a document element for Lua by resolving the stored reference anew in every call, so no
 * pugixml handle is kept between calls.
 */
#include "engine/document/ZrvXmlNode.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

ZrvXmlNode::ZrvXmlNode(std::weak_ptr<const ZrvSourceFiles> owner, pugi::xml_node node)
    : element(std::move(owner), node) {}

bool ZrvXmlNode::empty() const { return !resolve(); }

std::string ZrvXmlNode::name() const { return resolve().name(); }

std::optional<std::string> ZrvXmlNode::attribute(const std::string& attributeName) const {
  pugi::xml_attribute found = resolve().attribute(attributeName.c_str());
  // An attribute that is present but empty gives an empty string, not the missing value; an
  // element that no longer resolves ends here too.
  if (!found) return std::nullopt;
  return std::string(found.value());
}

void ZrvXmlNode::initLua(lua_State* L) {
  LuaClass<ZrvXmlNode>(L, "ZrvXmlNode")
      .method("empty", &ZrvXmlNode::empty)
      .method("name", &ZrvXmlNode::name)
      .method("attribute", &ZrvXmlNode::attribute);
}

}  // namespace Zorvane3D
