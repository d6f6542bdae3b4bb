#pragma once

#include <cstddef>
#include <string>

namespace Zorvane3D::Testing {

// The document of one version of a large save, shared by the save-kill
// helper that writes it and the test that checks what a kill left behind.
// Every line names its version, and versions differ in length, so a mix of
// two versions or a cut one never equals either.
inline std::string saveKillPayload(int version, std::size_t approximateBytes) {
  const std::string line = "  <object version=\"" + std::to_string(version) +
                           "\" name=\"cube\" position=\"1.5 2.5 3.5\" scale=\"1 1 1\"/>\n";
  std::string text = "<project version=\"" + std::to_string(version) + "\">\n";
  const std::size_t lines = approximateBytes / line.size() + static_cast<std::size_t>(version % 7);
  text.reserve(lines * line.size() + 64);
  for (std::size_t i = 0; i < lines; ++i) text += line;
  text += "</project>\n";
  return text;
}

}  // namespace Zorvane3D::Testing
