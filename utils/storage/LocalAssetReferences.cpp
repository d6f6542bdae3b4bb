/*
 * Searches the attributes of an XML subtree for references to local assets. Both public functions
 * hand a test to anyPiece, which walks the nodes, splits each value at its commas and stops at the
 * first piece that passes.
 */
#include "utils/storage/LocalAssetReferences.h"

#include "utils/storage/XmlTreeWalk.h"

namespace Zorvane3D::LocalAssetReferences {

namespace {

std::string_view trimmedBlanks(std::string_view piece) {
  while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
  return piece;
}

// Whether a piece of one attribute value of the subtree satisfies `names`.
template <class Names>
bool anyPiece(pugi::xml_node start, Names names) {
  bool found = false;
  XmlTreeWalk::preOrder(start, [&](pugi::xml_node node) {
    for (const pugi::xml_attribute attribute : node.attributes()) {
      std::string_view rest = attribute.value();
      // For "a.png, local:wood.png ,b.png" the second round tests "local:wood.png" and ends the
      // loop. Without a comma, substr takes the whole rest, and the break follows.
      while (!found) {
        const std::size_t comma = rest.find(',');
        found = names(trimmedBlanks(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      if (found) return XmlTreeWalk::Step::Stop;
    }
    return XmlTreeWalk::Step::Into;
  });
  return found;
}

}  // namespace

bool namedIn(pugi::xml_node start, std::string_view name) {
  return anyPiece(start, [name](std::string_view piece) {
    // Equal length makes this a whole, case-sensitive match: "local:wood.png.bak" fails for
    // wood.png.
    return piece.size() == kPrefix.size() + name.size() && piece.substr(0, kPrefix.size()) == kPrefix &&
           piece.substr(kPrefix.size()) == name;
  });
}

bool anyIn(pugi::xml_node start) {
  return anyPiece(start, [](std::string_view piece) { return piece.substr(0, kPrefix.size()) == kPrefix; });
}

}  // namespace Zorvane3D::LocalAssetReferences
