#pragma once

#include <pugixml.hpp>

namespace Zorvane3D {

// Brings a freshly parsed game document up to format version 2, in place.
// Its steps apply only to documents saved before elements had GUIDs, which a
// root without `guidId` marks; the store runs it before it numbers the
// elements and gives them GUIDs.
class ZrvXmlMigration {
 public:
  ZrvXmlMigration() = delete;

  // True when the document was brought to version 2 (whether or not a step
  // ran); false for a null root, another root name or a version above 1.
  static bool migrate(pugi::xml_node root);

  // Drops `castShadowsEnable` from vehicles, and from models and characters
  // that are not submodel stand-ins, over the whole subtree.
  static void removeCastShadowsIgnoredByAs3(pugi::xml_node node);
  // Gives models, characters and submodels whose file lies in a numbered
  // first folder `autoNormals` "0", over the whole subtree.
  static void disableAutoNormalsForLegacyModels(pugi::xml_node node);
};

}  // namespace Zorvane3D
