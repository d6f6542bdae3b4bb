#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D::KnowledgeBasePacking {

using Section = std::pair<std::string, std::string>;

// The "ZRK2" section table of the sections, in order. Throws
// std::length_error for a name over 255 bytes or a text over 4 GiB.
std::string sectionTable(const std::vector<Section>& sections);

// The payload as one zlib stream. Throws std::runtime_error when zlib fails.
std::string compress(const std::string& payload);

// The file: the header declaring `declaredSize`, then the stream scrambled.
std::string fileBytes(const std::string& zlibStream, std::uint64_t declaredSize);

// The file of a payload, declaring its exact size.
std::string packFile(const std::string& payload);

}  // namespace Zorvane3D::KnowledgeBasePacking
