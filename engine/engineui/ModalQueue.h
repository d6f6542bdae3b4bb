#pragma once

namespace Zorvane3D {

// One modal at a time. ImGui's OpenPopup at a level closes every popup open
// at that level and above, so two dialogs that each opened their popup every
// frame would close each other frame after frame. Every modal dialog calls
// `openWhenDue` each frame it is shown, just before beginning its popup:
// the popup opens once per showing (a newer showing displaces whatever modal
// is up), and a dialog whose popup something else closed waits, keeping its
// state, until no modal is up at its level, then opens again. A popup opened
// inside another one stacks on it. Main thread, inside an ImGui frame.
namespace ModalQueue {

// Opens `popupId` when `requested` (and clears it), or when the popup is not
// open and no modal is up at the current popup level. True when it opened
// the popup this call.
bool openWhenDue(const char* popupId, bool& requested);

// Closes `popupId`, with whatever it opened, when it is open at the current
// level: a dialog closed from outside its drawing leaves no modal behind.
void close(const char* popupId);

// Whether a modal is open at the current popup level or above.
bool modalUp();

}  // namespace ModalQueue

}  // namespace Zorvane3D
