#pragma once

namespace Zorvane3D::Testing {

// Leaves the X server (DISPLAY) as a test finds a fresh one, whatever the
// test before it on the same server did: no key or button held, the pointer
// at the screen's top-left corner and the keyboard focus following it. The
// suite's servers never reset between clients, so without this a test's
// window opened under the pointer where the last test's X input left it
// (over a palette block or a menu of the new window) and met real motion
// and hovering its own steps never made.
void settleDisplay();

}  // namespace Zorvane3D::Testing
