#pragma once

#include <string>
#include <string_view>

namespace Zorvane3D {

// Small text helpers shared by the shader definition walk and its typing.
namespace ShaderText {

// Without leading and trailing space, tab, line feed and carriage return
// (vertical tab and form feed are kept). Views into `text`.
std::string_view trimmed(std::string_view text);

// A GLSL float literal: the shortest text that reads back as the same float
// (fixed or with an exponent, whichever is shorter, '.' whatever the locale),
// with ".0" appended when that shows no '.', 'e' or 'E' (4095 -> "4095.0",
// 1000000 -> "1e+06", 16777216 -> "16777216.0").
std::string formatGlslFloat(float value);

}  // namespace ShaderText

}  // namespace Zorvane3D
