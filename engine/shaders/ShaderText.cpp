#include "engine/shaders/ShaderText.h"

#include <charconv>

namespace Zorvane3D::ShaderText {

namespace {

constexpr std::string_view whitespace = " \t\n\r";

}  // namespace

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(whitespace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(whitespace) - first + 1);
}

std::string formatGlslFloat(float value) {
  // The shortest text that reads back as the same float, whatever the
  // process locale is.
  char buffer[32];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, written.ptr);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace Zorvane3D::ShaderText
