#pragma once

#include <string>

namespace Zorvane3D {

// How a model file's reference matches a picture inside the file: by the
// text after its last "/", or, when there is none, after its last
// backslash (the whole text without either), as Assimp matches them.
std::string embeddedPictureShortName(const std::string& reference);

}  // namespace Zorvane3D
