#pragma once

#include <optional>
#include <string>

namespace Zorvane3D {

// The full path of the desktop program `program` (zenity, xdg-open) in the
// first absolute folder of PATH that holds it as an executable regular file;
// none without PATH or such a file. Relative entries are passed over: they
// would depend on the working folder.
std::optional<std::string> findOnSearchPath(const std::string& program);

}  // namespace Zorvane3D
