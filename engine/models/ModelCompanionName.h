#pragma once

#include <optional>
#include <string>

namespace Zorvane3D {

// The resource name a model's reference to another file (an MTL library, a
// glTF buffer, a texture, an MD5 animation) stands for: empty for an
// absolute name (a leading slash or backslash, or a drive letter) and for
// one with a ".." part; a name with folders becomes its bare name.
std::optional<std::string> companionResourceName(const std::string& reference);

// How a model file's reference matches a picture inside the file: by the
// text after its last "/", or, when there is none, after its last
// backslash (the whole text without either), as Assimp matches them.
std::string embeddedPictureShortName(const std::string& reference);

}  // namespace Zorvane3D
