#pragma once
// Where a program's window opens: the size it asks for (1600 x 900, or what
// the user saved last) when the screen's work area holds it, otherwise the
// largest 16:9 size within 90 % of the work area; always wholly inside it.

namespace Zorvane3D::ZrvWindowFit {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The window's place for `asked` (its size, and where it stands now) on a
// work area `area`. An empty area leaves `asked` as it is.
Rect fit(const Rect& asked, const Rect& area);

}  // namespace Zorvane3D::ZrvWindowFit
