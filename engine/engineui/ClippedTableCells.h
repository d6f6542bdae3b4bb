#pragma once

#include <functional>

namespace Zorvane3D {

// Submits only the rows of a table grid that are on screen, so a grid of
// thousands of cells costs what one page does (and asks for only the pictures
// in view). Call between ImGui::BeginTable and ImGui::EndTable of a table with
// `columns` columns; `drawCell` draws cell `index` in the current column and
// returns false to stop the walk (the items it draws from have changed).
void drawClippedTableCells(int count, int columns, const std::function<bool(int index)>& drawCell);

}  // namespace Zorvane3D
