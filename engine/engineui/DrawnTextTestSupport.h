#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The glyphs windows drew last frame, read back from their draw lists: each
// glyph is a quad with its corners in the font atlas. Only ASCII characters
// are known, unless `anyCharacter`: then every one.
class DrawnGlyphs {
 public:
  explicit DrawnGlyphs(bool anyCharacter = false) {
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
      for (const ImFontGlyph& glyph : font->Glyphs) {
        if (glyph.Visible && (anyCharacter || glyph.Codepoint < 128)) {
          byCorners_[{glyph.U0, glyph.V0, glyph.U1, glyph.V1}] = &glyph;
        }
      }
    }
  }

  // Calls `seen(topLeft, glyph)` for each glyph `window` drew, in drawing
  // order; `topLeft` is the quad's first vertex.
  template <typename Seen>
  void forEach(const ImGuiWindow* window, Seen&& seen) const {
    forEach(*window->DrawList, seen);
  }
  // The same for a draw list of no window (the background list, where the
  // game's 2D objects draw).
  template <typename Seen>
  void forEach(const ImDrawList& list, Seen&& seen) const {
    const ImVector<ImDrawVert>& vertices = list.VtxBuffer;
    for (int i = 0; i + 3 < vertices.Size; ++i) {
      const auto found =
          byCorners_.find({vertices[i].uv.x, vertices[i].uv.y, vertices[i + 2].uv.x, vertices[i + 2].uv.y});
      if (found == byCorners_.end() || vertices[i + 1].uv.x != vertices[i + 2].uv.x) continue;
      seen(vertices[i], *found->second);
      i += 3;
    }
  }

 private:
  std::map<std::array<float, 4>, const ImFontGlyph*> byCorners_;
};

// The characters a window drew last frame. Spaces draw nothing, so they are
// left out. Only ASCII characters are read, unless `anyCharacter`: then
// every one, encoded as UTF-8.
inline std::string drawnText(ImGuiWindow* window, bool anyCharacter = false) {
  if (!window) return "";
  std::string text;
  DrawnGlyphs(anyCharacter).forEach(window, [&](const ImDrawVert&, const ImFontGlyph& glyph) {
    char utf8[5];
    text += ImTextCharToUtf8(utf8, static_cast<ImWchar>(glyph.Codepoint));
  });
  return text;
}

// The box around every glyph `window` drew last frame (Min above Max when
// it drew none). ImGui leaves out the glyphs of a line that lie wholly past
// the window's clip rectangle: read it with the drawn text to see a
// sentence cut at the window's edge.
inline ImRect drawnTextBounds(ImGuiWindow* window) {
  ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
  if (!window) return box;
  DrawnGlyphs().forEach(window, [&](const ImDrawVert& corner, const ImFontGlyph&) {
    box.Add(corner.pos);
    // The quad's third vertex is the corner across from its first.
    box.Add((&corner)[2].pos);
  });
  return box;
}

// The characters the game's 2D objects drew last frame (on the background
// draw list) whose glyphs' first corners lie inside `within`, in drawing
// order; spaces draw nothing, so they are left out. Every character is
// read, encoded as UTF-8.
inline std::string drawnCanvasText(const ImRect& within) {
  std::string text;
  DrawnGlyphs(true).forEach(*ImGui::GetBackgroundDrawList(), [&](const ImDrawVert& corner, const ImFontGlyph& glyph) {
    if (!within.Contains(corner.pos)) return;
    char utf8[5];
    text += ImTextCharToUtf8(utf8, static_cast<ImWchar>(glyph.Codepoint));
  });
  return text;
}

// What `window` and the child windows inside it (a scrolling list) drew
// last frame: the window's own characters, then each child's.
inline std::string drawnTextWithChildren(ImGuiWindow* window, bool anyCharacter = false) {
  std::string text = drawnText(window, anyCharacter);
  if (!window) return text;
  for (ImGuiWindow* other : ImGui::GetCurrentContext()->Windows) {
    if (other != window && other->RootWindow == window && other->WasActive) text += drawnText(other, anyCharacter);
  }
  return text;
}

// The text the window `title` and its child windows drew, line by line from
// the top, as a user reads the screen; only the glyphs whose pen starts
// inside `within` when it is given. Glyphs not drawn side by side are
// parted by a space; fields show their text, collapsed groups only their
// header.
inline std::vector<std::string> drawnLines(const char* title, const ImRect* within = nullptr) {
  // Where the glyph's pen started and ended.
  struct Drawn {
    float top;
    float left;
    float right;
    char c;
  };
  std::vector<Drawn> drawn;
  const ImGuiWindow* shown = ImGui::FindWindowByName(title);
  const DrawnGlyphs glyphs;
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (!shown || window->RootWindow != shown || !window->Active) continue;
    glyphs.forEach(window, [&](const ImDrawVert& corner, const ImFontGlyph& glyph) {
      const float pen = corner.pos.x - glyph.X0;
      const float top = corner.pos.y - glyph.Y0;
      if (within && !within->Contains(ImVec2(pen + 0.5f, top + 0.5f))) return;
      drawn.push_back({top, pen, pen + glyph.AdvanceX, static_cast<char>(glyph.Codepoint)});
    });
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
