#include "editor/blocks/BlocksHelper.h"

#include <cstdint>
#include <ios>
#include <locale>
#include <sstream>

namespace Zorvane3D {

ImVec4 BlocksHelper::hexColorToImVec4(const std::string& hex, const ImVec4& fallback) {
  if (hex.empty()) return fallback;
  std::istringstream stream(hex);
  stream.imbue(std::locale::classic());
  std::int32_t value = 0;
  if (!(stream >> std::hex >> value)) return fallback;
  const auto channel = [value](int shift) { return static_cast<float>((value >> shift) & 255) / 255.0f; };
  return ImVec4(channel(16), channel(8), channel(0), 1.0f);
}

}  // namespace Zorvane3D
