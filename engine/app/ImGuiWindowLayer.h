#pragma once

struct ImGuiWindow;

namespace Zorvane3D::ImGuiWindowLayer {

// Puts `window` right above the topmost window begun so far in the current
// ImGui frame (at the back when there is none), so it is drawn over them and
// under every window that lay above them. ImGui keeps a window where it was
// first made, which is over everything made before it and under all made
// after it; this places it anew each frame. Call it inside the frame, after
// beginning `window`.
void placeOverWindowsBegunSoFar(ImGuiWindow* window);

}  // namespace Zorvane3D::ImGuiWindowLayer
