/*
 * Cuts text into views of display lines: the outer loop walks the paragraphs, the inner one fits
 * each to the width.
 */
#include "editor/blocks/WrappedLines.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace Zorvane3D {

std::vector<std::string_view> wrappedLines(std::string_view text, float width) {
  std::vector<std::string_view> lines;
  const ImFont* font = ImGui::GetFont();
  // Scales the font's native size to the current one.
  const float scale = ImGui::GetFontSize() / font->FontSize;
  const char* const end = text.data() + text.size();
  const char* paragraph = text.data();
  while (true) {
    const char* breakAt = paragraph;
    while (breakAt < end && *breakAt != '\n') ++breakAt;
    const char* line = paragraph;
    // Runs at least once, so an empty paragraph still gives an empty line.
    do {
      const char* lineEnd = font->CalcWordWrapPositionA(scale, line, breakAt, width);
      // A character wider than the width still takes a line of its own.
      if (lineEnd == line && line < breakAt) {
        unsigned int character = 0;
        lineEnd = line + ImTextCharFromUtf8(&character, line, breakAt);
      }
      lines.emplace_back(line, static_cast<std::size_t>(lineEnd - line));
      line = lineEnd;
      while (line < breakAt && (*line == ' ' || *line == '\t')) ++line;
    } while (line < breakAt);
    // After a final line break the loop runs once more: "end\n" also yields an empty line.
    if (breakAt == end) break;
    paragraph = breakAt + 1;
  }
  return lines;
}

}  // namespace Zorvane3D
