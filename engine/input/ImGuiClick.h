#pragma once

namespace Zorvane3D::ImGuiClick {

// Whether `button` (an ImGuiMouseButton) went up in this ImGui frame at the
// end of a click rather than a drag: from its press to its release the
// pointer never got as far as ImGui's drag threshold
// (`io.MouseDragThreshold`, 6 pixels) from where it was pressed. The
// release's own point counts: ImGui measures the travel only while the
// button is down, and fast input (xdotool, a touchpad) moves the pointer
// and lets go in one frame. False without an ImGui context.
bool releasedAsClick(int button);

}  // namespace Zorvane3D::ImGuiClick
