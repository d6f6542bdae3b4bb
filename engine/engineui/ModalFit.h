#pragma once

namespace Zorvane3D::ModalFit {

// Keeps the modal `name` about to begin inside ImGui's display (the
// program's window) whatever its owner asked for: no larger than the
// display (the owner's own size limits kept within it), and placed so that
// none of it, its title bar and close button above all, lies outside. A
// window taller than the display shows a scroll bar instead. Call just
// before the popup begins, after the owner's own SetNextWindow* calls. Main
// thread, inside an ImGui frame.
void fitNext(const char* name);

}  // namespace Zorvane3D::ModalFit
