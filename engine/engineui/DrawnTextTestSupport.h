#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <map>
#include <string>

namespace Zorvane3D::Testing {

// The characters a window drew last frame, read back from its draw list:
// each glyph is a quad with its corners in the font atlas. Spaces draw
// nothing, so they are left out. Only ASCII characters are read, unless
// `anyCharacter`: then every one, encoded as UTF-8.
inline std::string drawnText(ImGuiWindow* window, bool anyCharacter = false) {
  if (!window) return "";
  std::map<std::array<float, 4>, ImWchar> glyphs;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    for (const ImFontGlyph& glyph : font->Glyphs) {
      if (glyph.Visible && (anyCharacter || glyph.Codepoint < 128)) {
        glyphs[{glyph.U0, glyph.V0, glyph.U1, glyph.V1}] = static_cast<ImWchar>(glyph.Codepoint);
      }
    }
  }
  const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
  std::string text;
  for (int i = 0; i + 3 < vertices.Size; ++i) {
    const auto found = glyphs.find({vertices[i].uv.x, vertices[i].uv.y, vertices[i + 2].uv.x, vertices[i + 2].uv.y});
    if (found == glyphs.end() || vertices[i + 1].uv.x != vertices[i + 2].uv.x) continue;
    char utf8[5];
    text += ImTextCharToUtf8(utf8, found->second);
    i += 3;
  }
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

}  // namespace Zorvane3D::Testing
