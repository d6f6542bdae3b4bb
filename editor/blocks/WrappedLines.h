#pragma once

#include <string_view>
#include <vector>

namespace Zorvane3D {

// The lines `text` takes in the current ImGui font when no line may be wider
// than `width` pixels: it breaks at line breaks, then between words (ImGui's
// own rule: at blanks and after punctuation), and inside a word wider than
// the width; a line holds at least one character. The blanks where a line
// was broken are dropped. The lines view into `text`. Linear in its length;
// inside an ImGui frame.
std::vector<std::string_view> wrappedLines(std::string_view text, float width);

}  // namespace Zorvane3D
