#pragma once

struct ImDrawList;
struct ImGuiContext;

namespace Zorvane3D::ImGuiDrawOrder {

// OGRE 1.12's ImGui overlay draws a list's commands from consecutive runs of
// its index buffer and ignores each command's own index offset. ImGui moves
// some commands to the front of a list (a modal's dimmed backdrop goes
// behind the windows drawn before it), so the overlay drew the backdrop with
// the first window's indices and the windows' commands shifted by its run:
// the dimming veiled the modal itself. This puts each list's indices in the
// order of its commands, leaving lists already in order untouched.
void putIndicesInCommandOrder(ImDrawList& list);

// Does it for every list after each ImGui::Render of `context`.
void install(ImGuiContext* context);

}  // namespace Zorvane3D::ImGuiDrawOrder
