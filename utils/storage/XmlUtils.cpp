/*
 * Writes typed attribute values, filters children and attributes by name, and prints nodes as
 * text. The typed setters turn their value into text and end in the const char* form, which alone
 * checks the node and finds or appends the attribute. The filters return pugixml handles in
 * document order, which still refer to the document's own nodes. Printing first measures the
 * nesting to decide on indentation.
 */
#include "utils/storage/XmlUtils.h"

#include "utils/storage/XmlTreeWalk.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace Zorvane3D {

namespace {

// Formats twice: the first call only measures, the second writes. 1e20f, for example, needs 28
// characters.
std::string fixedPoint(double value) {
  // "%f" of a large value runs to hundreds of digits.
  const int length = std::snprintf(nullptr, 0, "%f", value);
  std::string text(static_cast<std::size_t>(length), '\0');
  // The extra byte is the terminator, which lands on the string's own closing zero.
  std::snprintf(text.data(), text.size() + 1, "%f", value);
  return text;
}

}  // namespace

// A string literal binds here; without this form it would convert to bool before std::string and
// be written as "true".
bool XmlUtils::setAttribute(pugi::xml_node node, const char* name, const char* value) {
  if (!node) {
    throw std::runtime_error("xmlNode is empty");
  }
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) {
    attribute = node.append_attribute(name);
  }
  return attribute.set_value(value);
}

bool XmlUtils::setAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  return setAttribute(node, name, value.c_str());
}

void XmlUtils::setAttribute(pugi::xml_node node, const char* name, int value) {
  setAttribute(node, name, std::to_string(value));
}

void XmlUtils::setAttribute(pugi::xml_node node, const char* name, float value) {
  setAttribute(node, name, fixedPoint(static_cast<double>(value)));
}

void XmlUtils::setAttribute(pugi::xml_node node, const char* name, double value) {
  setAttribute(node, name, fixedPoint(value));
}

bool XmlUtils::setAttribute(pugi::xml_node node, const char* name, bool value) {
  return setAttribute(node, name, value ? "true" : "false");
}

std::vector<pugi::xml_node> XmlUtils::getChildrenByName(pugi::xml_node node, const char* name) {
  std::vector<pugi::xml_node> found;
  // An empty node has no children to visit, so the result is empty rather than an error.
  for (pugi::xml_node child : node.children()) {
    if (std::strcmp(child.name(), name) == 0) {
      found.push_back(child);
    }
  }
  return found;
}

std::vector<pugi::xml_node> XmlUtils::getChildrenExcludingName(pugi::xml_node node, const char* name) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node child : node.children()) {
    // pugixml gives "" for a node without a name, never null, so strcmp can take text and comment
    // nodes too.
    if (std::strcmp(child.name(), name) != 0) {
      found.push_back(child);
    }
  }
  return found;
}

std::vector<pugi::xml_attribute> XmlUtils::getAttributeByName(pugi::xml_node node, const char* name) {
  std::vector<pugi::xml_attribute> found;
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (std::strcmp(attribute.name(), name) == 0) {
      found.push_back(attribute);
    }
  }
  return found;
}

std::vector<pugi::xml_attribute> XmlUtils::getAttributesExcludingName(pugi::xml_node node, const char* name) {
  std::vector<pugi::xml_attribute> found;
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (std::strcmp(attribute.name(), name) != 0) {
      found.push_back(attribute);
    }
  }
  return found;
}

const char* XmlUtils::indentFor(const pugi::xml_node& node, const char* indent) {
  // Exactly 64 levels below the node still get the indent; 65 do not. The walk visits the whole
  // subtree on each call.
  return XmlTreeWalk::maxDepth(node) > kMaxIndentedDepth ? "" : indent;
}

std::string XmlUtils::getXmlNodeString(pugi::xml_node node) {
  if (!node) {
    return {};
  }
  std::ostringstream text;
  node.print(text, indentFor(node, "\t"), pugi::format_indent, pugi::encoding_auto, 0);
  return text.str();
}

std::string XmlUtils::getXmlString(const pugi::xml_document& document) {
  // The document is passed on as its root handle, which counts as a level of its own in indentFor.
  // Printing it as a node adds no XML declaration, unlike pugixml's save().
  return getXmlNodeString(document);
}

}  // namespace Zorvane3D
