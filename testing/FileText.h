#pragma once

#include <filesystem>
#include <string>

namespace Zorvane3D::Testing {

// Writes `content` byte for byte to `path`, making its missing folders.
void writeFileText(const std::filesystem::path& path, const std::string& content);

// The bytes of the file at `path`; empty when it cannot be read.
std::string readFileText(const std::filesystem::path& path);

}  // namespace Zorvane3D::Testing
