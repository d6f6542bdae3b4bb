#pragma once

#include <pugixml.hpp>

#include <string>

namespace Zorvane3D {

// A text that two trees share exactly when they hold the same content as the
// undo history sees it: the same nodes in the same order with the same names,
// texts and attribute values. Attribute order, the element numbers `id` and
// the AI change marks `_aiChange` do not count.
class XmlCanonical {
 public:
  XmlCanonical() = delete;

  // The node and its subtree; the empty text for a null node.
  static std::string of(pugi::xml_node node);
};

}  // namespace Zorvane3D
