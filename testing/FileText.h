#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace Zorvane3D::Testing {

// Writes `content` byte for byte to `path`, making its missing folders.
void writeFileText(const std::filesystem::path& path, const std::string& content);

// The bytes of the file at `path`; empty when it cannot be read.
std::string readFileText(const std::filesystem::path& path);

// Every entry below `folder` by path: a file's bytes, a link's target (not
// followed; a pipe is never opened), and each one's modification time, so
// that a folder left byte for byte and time for time unchanged compares
// equal.
std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& folder);

}  // namespace Zorvane3D::Testing
