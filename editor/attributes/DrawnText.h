#pragma once

// The text ImGui drew in the last frame, read back from the draw lists as a
// user reads the screen: each glyph is a quad with its corners in the font
// atlas. Test support.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The text the window `title` and its child windows drew, line by line from
// the top; only the glyphs whose pen starts inside `within` when it is
// given. Glyphs not drawn side by side are parted by a space; fields show
// their text, collapsed groups only their header.
inline std::vector<std::string> drawnLines(const char* title, const ImRect* within = nullptr) {
  std::map<std::array<float, 4>, const ImFontGlyph*> glyphsByUv;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    for (const ImFontGlyph& glyph : font->Glyphs) {
      if (glyph.Visible && glyph.Codepoint < 128) glyphsByUv[{glyph.U0, glyph.V0, glyph.U1, glyph.V1}] = &glyph;
    }
  }
  // Where the glyph's pen started and ended.
  struct Drawn {
    float top;
    float left;
    float right;
    char c;
  };
  std::vector<Drawn> drawn;
  const ImGuiWindow* shown = ImGui::FindWindowByName(title);
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (!shown || window->RootWindow != shown || !window->Active) continue;
    const ImVector<ImDrawVert>& v = window->DrawList->VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i) {
      const auto found = glyphsByUv.find({v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
      if (found == glyphsByUv.end() || v[i + 1].uv.x != v[i + 2].uv.x) continue;
      const ImFontGlyph& glyph = *found->second;
      const float pen = v[i].pos.x - glyph.X0;
      const float top = v[i].pos.y - glyph.Y0;
      i += 3;
      if (within && !within->Contains(ImVec2(pen + 0.5f, top + 0.5f))) continue;
      drawn.push_back({top, pen, pen + glyph.AdvanceX, static_cast<char>(glyph.Codepoint)});
    }
  }
  std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.top < b.top; });
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < drawn.size();) {
    std::size_t end = start;
    while (end < drawn.size() && drawn[end].top - drawn[start].top < 3.0f) ++end;
    std::sort(drawn.begin() + start, drawn.begin() + end,
              [](const Drawn& a, const Drawn& b) { return a.left < b.left; });
    std::string line;
    for (std::size_t i = start; i < end; ++i) {
      if (i > start && drawn[i].left - drawn[i - 1].right > 0.5f) line += ' ';
      line += drawn[i].c;
    }
    lines.push_back(line);
    start = end;
  }
  return lines;
}

}  // namespace Zorvane3D::Testing
