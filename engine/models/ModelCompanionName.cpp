#include "engine/models/ModelCompanionName.h"

#include <cctype>

namespace Zorvane3D {

std::optional<std::string> companionResourceName(const std::string& reference) {
  if (reference.empty()) return std::nullopt;
  if (reference.front() == '/' || reference.front() == '\\') return std::nullopt;
  if (reference.size() >= 2 && reference[1] == ':' && std::isalpha(static_cast<unsigned char>(reference[0]))) {
    return std::nullopt;
  }
  std::size_t start = 0;
  while (start <= reference.size()) {
    std::size_t end = reference.find_first_of("/\\", start);
    if (end == std::string::npos) end = reference.size();
    if (reference.compare(start, end - start, "..") == 0) return std::nullopt;
    start = end + 1;
  }
  const auto cut = reference.find_last_of("/\\");
  std::string bare = cut == std::string::npos ? reference : reference.substr(cut + 1);
  if (bare.empty()) return std::nullopt;
  return bare;
}

std::string embeddedPictureShortName(const std::string& reference) {
  auto cut = reference.rfind('/');
  if (cut == std::string::npos) cut = reference.rfind('\\');
  return cut == std::string::npos ? reference : reference.substr(cut + 1);
}

}  // namespace Zorvane3D
