#pragma once

#include <optional>
#include <string>

namespace Zorvane3D {

// Why a file a model names (SideFilePath) is neither looked for nor kept:
// "it leads outside the asset folders" (a ".." step), "it names no file",
// a character no file name here may have, "its extension is not an asset
// file's". None when it may be; SideFilePath::of then gives where it is
// kept.
std::optional<std::string> sideFileRefusal(const std::string& reference);

}  // namespace Zorvane3D
