/*
 * Shortens a model file's picture reference to the part after its last separator.
 */
#include "engine/models/ModelCompanionName.h"

namespace Zorvane3D {

std::string embeddedPictureShortName(const std::string& reference) {
  auto cut = reference.rfind('/');
  // A forward slash wins wherever it stands: "a/b\c.png" gives "b\c.png", not "c.png".
  if (cut == std::string::npos) cut = reference.rfind('\\');
  return cut == std::string::npos ? reference : reference.substr(cut + 1);
}

}  // namespace Zorvane3D
