// What the store derives from its documents: export text, automatic names,
// GUIDs carried into a rewritten document and regenerated GUIDs.
#include "engine/document/ZrvSourceFiles.h"

#include "utils/core/AppVersion.h"
#include "utils/storage/XmlTreeWalk.h"
#include "utils/storage/XmlUtils.h"

#include <cctype>
#include <climits>
#include <unordered_map>

namespace Zorvane3D {

namespace {

using XmlTreeWalk::Step;

std::string lowerAscii(const std::string& text) {
  std::string lower = text;
  // The cast to unsigned char is needed because tolower() is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string guidKeyFor(pugi::xml_node element) {
  // A Cube with id 7 gives "Cube#7". The element name is part of the key, so elements of different
  // kinds may share an id without taking each other's GUID.
  return std::string(element.name()) + "#" + element.attribute("id").value();
}

void collectGuidsById(pugi::xml_node element, std::unordered_map<std::string, std::string>& keyToGuid) {
  XmlTreeWalk::preOrder(element, [&](pugi::xml_node node) {
    // When a key occurs twice, the later element in document order overwrites the earlier one.
    if (node.attribute("id") && node.attribute("guidId")) keyToGuid[guidKeyFor(node)] = node.attribute("guidId").value();
    return Step::Into;
  });
}

void applyGuidsById(pugi::xml_node element, const std::unordered_map<std::string, std::string>& keyToGuid) {
  XmlTreeWalk::preOrder(element, [&](pugi::xml_node node) {
    // A GUID already present in the new text wins; only elements without one are filled in.
    if (node.attribute("id") && !node.attribute("guidId")) {
      if (auto found = keyToGuid.find(guidKeyFor(node)); found != keyToGuid.end()) {
        node.append_attribute("guidId").set_value(found->second.c_str());
      }
    }
    return Step::Into;
  });
}

}  // namespace

std::string ZrvSourceFiles::getSourceFileString(std::string name, bool withIds, bool withGuids) {
  pugi::xml_document* held = getSourceFile(name);
  if (!held || held->empty()) return {};
  pugi::xml_document copy;
  // The attributes are stripped from a copy, so an export never removes ids or GUIDs from the live
  // document.
  copy.reset(*held);
  if (pugi::xml_node root = copy.first_child()) {
    pugi::xml_attribute version = root.attribute("appVersion");
    if (!version) version = root.append_attribute("appVersion");
    // Overwrites an existing value too, so the text names the version that exported it and not the
    // one that once loaded it.
    version.set_value(kAppVersion);
  }
  for (pugi::xml_node top : copy.children()) {
    if (!withIds) removeAttributesByName(top, "id");
    if (!withGuids) removeAttributesByName(top, "guidId");
    // Dropped whatever the two flags say, so this marker never reaches exported text.
    removeAttributesByName(top, "_aiChange");
  }
  return XmlUtils::getXmlString(copy);
}

std::string ZrvSourceFiles::getMainSourceFileString(bool withIds, bool withGuids) {
  return getSourceFileString(mainSourceName, withIds, withGuids);
}

void ZrvSourceFiles::removeAttributesByName(pugi::xml_node& node, const std::string& attributeName) {
  XmlTreeWalk::preOrder(node, [&](pugi::xml_node element) {
    element.remove_attribute(attributeName.c_str());
    return Step::Into;
  });
}

std::string ZrvSourceFiles::getNextAutoName(const std::string& baseName) {
  const std::string lowerBase = lowerAscii(baseName);
  long long maximum = 0;
  // All held documents are searched, not just the main one, so a name is new across the whole
  // store.
  for (auto& [name, document] : sourceFiles) {
    if (pugi::xml_node root = document.first_child()) findMaxNumberForBaseName(root, lowerBase, maximum);
  }
  // Gaps are not filled: with Cube1 and Cube3 present, the result is Cube4. With no match the
  // count starts at 1. The sum is done in long long, so it cannot overflow even after INT_MAX.
  return baseName + std::to_string(maximum + 1);
}

void ZrvSourceFiles::findMaxNumberForBaseName(pugi::xml_node element, const std::string& lowerBase,
                                              long long& maximum) {
  XmlTreeWalk::preOrder(element, [&](pugi::xml_node node) {
    // The root's own name is not counted, only those of its descendants.
    if (node == element) return Step::Into;
    const std::string name = node.attribute("name").value();
    // Becomes the index of the first trailing digit: for "Cube12" it moves from 6 to 4. Names
    // without trailing digits, or made of digits only, are then passed over.
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    if (digits == name.size() || digits == 0) return Step::Into;
    // A run too long for a 32-bit number is not a counter: the name is left out.
    long long number = 0;
    // Stops as soon as the value exceeds INT_MAX, so it stays below about 21.5 billion and cannot
    // overflow, however long the digit run is.
    for (std::size_t at = digits; at < name.size() && number <= INT_MAX; ++at) number = number * 10 + (name[at] - '0');
    if (number > INT_MAX || number <= 0) return Step::Into;
    // The case is ignored, so "cube7" counts for the base "Cube" and leads to "Cube8".
    if (lowerAscii(name.substr(0, digits)) == lowerBase && number > maximum) maximum = number;
    return Step::Into;
  });
}

std::string ZrvSourceFiles::carryCurrentGuidsInto(const std::string& xmlText) {
  pugi::xml_document* main = getMainSourceFile();
  const pugi::xml_node currentRoot = main ? main->first_child() : pugi::xml_node();
  // With no current document there is nothing to carry over. Like each failure below, this returns
  // the text unchanged, so the caller always gets usable input back.
  if (!currentRoot) return xmlText;
  pugi::xml_document incoming;
  try {
    // The default parse flags drop comments and the XML declaration, so these are missing from the
    // rewritten text on success.
    if (!incoming.load_buffer(xmlText.data(), xmlText.size(), pugi::parse_default)) return xmlText;
  } catch (...) {
    return xmlText;
  }
  pugi::xml_node newRoot = incoming.first_child();
  if (!newRoot) return xmlText;

  std::unordered_map<std::string, std::string> keyToGuid;
  collectGuidsById(currentRoot, keyToGuid);
  applyGuidsById(newRoot, keyToGuid);
  // The root may have no id and would then be missed by the matching above. The two roots are
  // paired by position instead, even when their names differ.
  if (!newRoot.attribute("guidId") && currentRoot.attribute("guidId")) {
    newRoot.append_attribute("guidId").set_value(currentRoot.attribute("guidId").value());
  }
  return XmlUtils::getXmlString(incoming);
}

void ZrvSourceFiles::regenerateProjectGuid() {
  pugi::xml_document* main = getMainSourceFile();
  pugi::xml_node root = main ? main->first_child() : pugi::xml_node();
  // Only the root gets a new GUID; the elements below keep theirs, so references to them still
  // resolve.
  if (root) updateNodeGuid(root, true);
}

void ZrvSourceFiles::regenerateSubtreeGuids(pugi::xml_node& node) {
  // Gives the node and its subtree new GUIDs in the same way as for a fresh copy. No edit is
  // marked here, so a caller that wants a step has to report the change.
  updateSourceXmlNodeGuids(mainSourceName, node, true);
}

}  // namespace Zorvane3D
