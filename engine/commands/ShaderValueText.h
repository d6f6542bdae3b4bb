#pragma once

#include <string>

namespace Zorvane3D {

// True for a shader parameter value that the shader decodes from its text
// and that Lua would misread as code: a comma-separated list of numbers
// ("0.5,0.25,1,1", "1, 2"; blanks around each number, a comma at the end
// allowed) or a colour written "0x", "0X" or "#" followed by hexadecimal
// digits ("0xff8000", "#ff8000"). Such a value goes to the shader as a
// string literal; a single number, a variable or an expression does not.
bool isShaderValueText(const std::string& text);

}  // namespace Zorvane3D
