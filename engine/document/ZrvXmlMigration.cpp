/*
 * Upgrades a document in two stages: the root's name and version decide whether it is touched at
 * all, then a table of steps is run in order before the root is stamped. A step runs when the
 * document is older than the step's version and, for legacy steps, when the root has no `guidId`.
 * Both steps walk the whole subtree and change attributes only, so the element structure stays as
 * it was.
 */
#include "engine/document/ZrvXmlMigration.h"

#include "utils/storage/XmlTreeWalk.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

namespace Zorvane3D {

namespace {

constexpr int kCurrentVersion = 2;

struct MigrationStep {
  int version;
  bool legacyOnly;
  void (*apply)(pugi::xml_node);
};

// Kept in ascending order of version, since migrate runs the table from top to bottom and a later
// step may meet the results of an earlier one.
const MigrationStep kSteps[] = {
    {1, true, &ZrvXmlMigration::removeCastShadowsIgnoredByAs3},
    {2, true, &ZrvXmlMigration::disableAutoNormalsForLegacyModels},
};

bool named(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// Base-10 reading as the standard string-to-int conversion does it: leading
// blanks and a sign allowed, at least one digit, the rest ignored, and the
// value must fit 32 bits.
std::optional<int> leadingVersion(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
  long long value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    value = value * 10 + (text[at] - '0');
    // One more than INT_MAX is let through because the sign is applied later and -2147483648 is
    // valid; the positive 2147483648 fails the range test below. Stopping here also keeps long
    // digit runs from overflowing `value`.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

bool ZrvXmlMigration::migrate(pugi::xml_node root) {
  if (!root || !named(root, "Quillmoor3D")) return false;
  // A missing version reads as 0, which makes both steps due.
  const int version = root.attribute("formatVersion").as_int(0);
  if (version > 1) return false;
  const bool legacy = !root.attribute("guidId");
  for (const MigrationStep& step : kSteps) {
    if (version < step.version && (!step.legacyOnly || legacy)) step.apply(root);
  }
  pugi::xml_attribute stamp = root.attribute("formatVersion");
  if (!stamp) stamp = root.append_attribute("formatVersion");
  stamp.set_value(kCurrentVersion);
  return true;
}

void ZrvXmlMigration::removeCastShadowsIgnoredByAs3(pugi::xml_node node) {
  XmlTreeWalk::postOrder(node, [](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return;
    // The `subModelNumber` exception belongs to the second half alone: a Vehicle loses the
    // attribute either way.
    if (named(element, "Vehicle") ||
        ((named(element, "Model") || named(element, "Charictar")) && !element.attribute("subModelNumber"))) {
      element.remove_attribute("castShadowsEnable");
    }
  });
}

void ZrvXmlMigration::disableAutoNormalsForLegacyModels(pugi::xml_node node) {
  XmlTreeWalk::postOrder(node, [](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return;
    if (!(named(element, "Model") || named(element, "Charictar") || named(element, "SubModel"))) return;
    if (element.attribute("autoNormals")) return;
    pugi::xml_attribute fileName;
    // Starts at the element itself and stops at the nearest `fileName`, even an empty one, which
    // then has no slash and ends the search without a change.
    for (pugi::xml_node at = element; at && !fileName; at = at.parent()) fileName = at.attribute("fileName");
    if (!fileName) return;
    const std::string path = fileName.value();
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) return;
    // "12/walk.mesh" gives 12 and passes, "-7x/a.mesh" gives -7 and passes too, while
    // "models/a.mesh" and "99999999999/a.mesh" give no number.
    if (!leadingVersion(path.substr(0, slash))) return;
    element.append_attribute("autoNormals").set_value(0);
  });
}

}  // namespace Zorvane3D
