#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Zorvane3D::Testing {

// The document of one version of a large save, shared by the save-kill
// helper that writes it and the test that checks what a kill left behind.
// Every line names its version, and versions differ in length, so a mix of
// two versions or a cut one never equals either.
inline std::string saveKillPayload(int version, std::size_t approximateBytes) {
  const std::string open = "  <object version=\"" + std::to_string(version) + "\" name=\"cube\" seal=\"";
  const std::string close = "\" position=\"1.5 2.5 3.5\" scale=\"1 1 1\"/>\n";
  constexpr std::size_t sealLength = 16;
  std::string text = "<project version=\"" + std::to_string(version) + "\">\n";
  const std::size_t lineLength = open.size() + sealLength + close.size();
  const std::size_t lines = approximateBytes / lineLength + static_cast<std::size_t>(version % 7);
  text.reserve(lines * lineLength + 64);
  // A seal that differs line by line keeps a compressed save about as long
  // to write as a plain one.
  std::uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(version + 1);
  static constexpr char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < lines; ++i) {
    text += open;
    for (std::size_t d = 0; d < sealLength; ++d) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      text += digits[state >> 60];
    }
    text += close;
  }
  text += "</project>\n";
  return text;
}

// The version whose whole payload `text` is; -1 for any other text (a cut
// or mixed file).
inline int saveKillVersionOf(const std::string& text, std::size_t approximateBytes) {
  const std::string head = "<project version=\"";
  if (text.rfind(head, 0) != 0) return -1;
  const int version = std::atoi(text.c_str() + head.size());
  return version >= 0 && text == saveKillPayload(version, approximateBytes) ? version : -1;
}

}  // namespace Zorvane3D::Testing
