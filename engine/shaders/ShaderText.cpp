#include "engine/shaders/ShaderText.h"

#include <locale>
#include <sstream>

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
  // A default stream prints like "%g"; the classic locale keeps the '.'
  // whatever the process locale is.
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << static_cast<double>(value);
  std::string text = stream.str();
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace Zorvane3D::ShaderText
