/*
 * Decides whether a parameter's text is a number list or a hex colour by scanning it by hand,
 * without converting anything. isShaderValueText accepts the text if either test passes; the list
 * test cuts it at its commas and gives each piece to isNumberField, which must use up the whole
 * piece.
 */
#include "engine/commands/ShaderValueText.h"

#include <cctype>
#include <string_view>

namespace Zorvane3D {

namespace {

// The cast matters: std::isdigit is undefined for a negative char, which a byte above 127 can be.
bool isDecimalDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks, a decimal number (sign, digits with one optional point, an
// optional exponent), blanks.
bool isNumberField(std::string_view field) {
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < field.size() && isBlank(field[at])) ++at;
  };
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < field.size() && isDecimalDigit(field[at])) ++at;
    return at - start;
  };
  skipBlanks();
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
  std::size_t mantissa = digits();
  if (at < field.size() && field[at] == '.') {
    ++at;
    mantissa += digits();
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." and an
  // empty field fail.
  if (mantissa == 0) return false;
  if (at < field.size() && (field[at] == 'e' || field[at] == 'E')) {
    ++at;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  skipBlanks();
  return at == field.size();
}

// As the shader reads it, a comma at the end adds no field.
bool isNumberList(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the length is huge and substr clips it to the rest. "1,2," ends the
    // loop with start at the size, while "1,,2" fails on its empty middle field.
    if (!isNumberField(text.substr(start, comma - start))) return false;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return true;
}

bool isHexColour(std::string_view text) {
  std::size_t prefix = 0;
  // The size checks demand at least one digit after the prefix, so a bare "0x" or "#" is no
  // colour.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    prefix = 2;
  } else if (text.size() > 1 && text[0] == '#') {
    prefix = 1;
  } else {
    return false;
  }
  for (std::size_t at = prefix; at < text.size(); ++at) {
    if (!std::isxdigit(static_cast<unsigned char>(text[at]))) return false;
  }
  return true;
}

}  // namespace

bool isShaderValueText(const std::string& text) { return isNumberList(text) || isHexColour(text); }

}  // namespace Zorvane3D
