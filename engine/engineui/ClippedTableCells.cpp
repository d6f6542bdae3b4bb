/*
 * Works out how many rows the cells fill, lets ImGui's list clipper choose the visible ones and
 * submits those alone.
 */
#include "engine/engineui/ClippedTableCells.h"

#include <imgui.h>

namespace Zorvane3D {

void drawClippedTableCells(int count, int columns, const std::function<bool(int index)>& drawCell) {
  if (count <= 0 || columns <= 0) return;
  // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, the last with one cell.
  const int rows = (count + columns - 1) / columns;
  ImGuiListClipper clipper;
  clipper.Begin(rows);
  bool going = true;
  while (going && clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd && going; ++row) {
      ImGui::TableNextRow();
      for (int column = 0; column < columns && going; ++column) {
        const int index = row * columns + column;
        if (index >= count) break;
        ImGui::TableSetColumnIndex(column);
        going = drawCell(index);
      }
    }
  }
  clipper.End();
}

}  // namespace Zorvane3D
