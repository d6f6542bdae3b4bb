/*
 * Writes a node and its subtree as one string, a record for each visited node in pre-order, so
 * that comparing content becomes comparing strings. Names and values go in length-prefixed, and
 * attributes are sorted first.
 */
#include "engine/document/XmlCanonical.h"

#include "utils/storage/XmlTreeWalk.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

// Length-prefixed, so no content can pass for structure.
void field(std::string& out, const char* text) {
  const std::size_t length = std::strlen(text);
  out += std::to_string(length);
  out += ':';
  out.append(text, length);
}

// The depth tells a child from a sibling, which the visiting order alone would hide. An element C
// with x="y" at depth 1 gives "1 21:C0:1:x1:y": depth 1, element type 2, name, empty value, then
// the attribute.
void describe(std::string& out, pugi::xml_node node, std::size_t depth) {
  out += std::to_string(depth);
  out += ' ';
  out += std::to_string(static_cast<int>(node.type()));
  field(out, node.name());
  field(out, node.value());
  std::vector<std::pair<std::string, std::string>> attributes;
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (std::strcmp(attribute.name(), "id") == 0 || std::strcmp(attribute.name(), "_aiChange") == 0) continue;
    attributes.emplace_back(attribute.name(), attribute.value());
  }
  std::sort(attributes.begin(), attributes.end());
  for (const auto& [name, value] : attributes) {
    field(out, name.c_str());
    field(out, value.c_str());
  }
  out += '\n';
}

}  // namespace

std::string XmlCanonical::of(pugi::xml_node node) {
  std::string out;
  XmlTreeWalk::preOrderWithDepth(node, [&](pugi::xml_node visited, int depth) {
    describe(out, visited, static_cast<std::size_t>(depth));
    return XmlTreeWalk::Step::Into;
  });
  return out;
}

}  // namespace Zorvane3D
