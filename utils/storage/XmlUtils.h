#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Zorvane3D {

// Attribute values in the fixed forms of saved game documents (plain decimal
// integers, "%f" floats, "true"/"false"), name filters over a node's children
// and attributes, and tab-indented text of nodes and documents.
class XmlUtils {
 public:
  XmlUtils() = delete;

  // Every form throws std::runtime_error("xmlNode is empty") on an empty node.
  // An existing attribute of that name is changed in place, else one is appended.
  static bool setAttribute(pugi::xml_node node, const char* name, const char* value);
  static bool setAttribute(pugi::xml_node node, const char* name, const std::string& value);
  static void setAttribute(pugi::xml_node node, const char* name, int value);
  static void setAttribute(pugi::xml_node node, const char* name, float value);
  static void setAttribute(pugi::xml_node node, const char* name, double value);
  static bool setAttribute(pugi::xml_node node, const char* name, bool value);

  static std::vector<pugi::xml_node> getChildrenByName(pugi::xml_node node, const char* name);
  // Text and comment children (which have no name) are included.
  static std::vector<pugi::xml_node> getChildrenExcludingName(pugi::xml_node node, const char* name);
  static std::vector<pugi::xml_attribute> getAttributeByName(pugi::xml_node node, const char* name);
  static std::vector<pugi::xml_attribute> getAttributesExcludingName(pugi::xml_node node, const char* name);

  // Indentation costs every line its depth, which on a deeply nested
  // document adds up to far more than the text: past this depth documents
  // are written a line per element without it.
  static constexpr int kMaxIndentedDepth = 64;
  // `indent`, or "" when `node` nests deeper than kMaxIndentedDepth.
  static const char* indentFor(const pugi::xml_node& node, const char* indent);

  static std::string getXmlNodeString(pugi::xml_node node);
  static std::string getXmlString(const pugi::xml_document& document);
};

}  // namespace Zorvane3D
