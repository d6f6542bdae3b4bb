/*
 * Checks the wrapping in a bare ImGui context, with widths given in characters so that the cases
 * hold whatever the font's pixel size.
 */
#include "editor/blocks/WrappedLines.h"

#include "engine/ui2d/ImGuiFrames.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

TEST(WrappedLines, breakBetweenWordsAtLineBreaksAndInsideAWordTooLongKeepingCharactersWhole) {
  ImGuiContextScope context;
  ImGui::NewFrame();
  // ImGui's own font gives every character one width.
  const float glyph = ImGui::CalcTextSize("a").x;
  // At 7 characters "a lit f" would fit, but the break falls back to the blank, which is dropped.
  // The last case has two characters of two bytes each, which must not be split.
  const struct {
    const char* text;
    float glyphs;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"a lit floor", 20, {"a lit floor"}},
      {"a lit floor", 7, {"a lit", "floor"}},
      {"a,b,c", 2, {"a,", "b,", "c"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"one\ntwo", 20, {"one", "two"}},
      {"end\n", 20, {"end", ""}},
      {"x", 0.5f, {"x"}},
      {"\xC3\xA9\xC3\xA9", 1, {"\xC3\xA9", "\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string_view> lines = wrappedLines(c.text, c.glyphs * glyph);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(std::string(lines[i]), c.lines[i]) << i;
  }
  ImGui::EndFrame();
}
