#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Zorvane3D {

// The folder `name` in `parent`, its name matched ignoring ASCII letter case
// when no folder of exactly that name exists: programs made for file
// systems that ignore case look for "Media" where the project installs
// "media". Among several matches the least name is taken, so every run
// chooses the same folder. nullopt when no folder matches.
std::optional<std::filesystem::path> findFolderIgnoringCase(const std::filesystem::path& parent,
                                                            const std::string& name);

}  // namespace Zorvane3D
