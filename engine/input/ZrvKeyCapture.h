#pragma once

#include <map>

namespace Zorvane3D {

// Who a key belongs to: the panels (a text field with the keyboard, a
// dialog that Escape cancels) or the game, the bus and the editor's
// shortcuts. A press is judged as it arrives (`ImGuiCapture::keyTaken`) and
// the key keeps that owner until its release, so the release of an Escape
// that cancelled a dialog stays the dialog's after the dialog has gone, and
// a key the game saw pressed is released to the game. Main thread.
class ZrvKeyCapture {
 public:
  // A repeat keeps the owner of the press it repeats; a new press is
  // judged anew (a release missed while the window was away is forgotten).
  bool press(int key, bool repeat);
  // The owner of the press; a release whose press was never seen is judged
  // as it arrives.
  bool release(int key);
  // The answer for the latest key judged: what ImGui's place in the input
  // listener chain answers, so listeners after it (the fly camera) follow it.
  bool lastTaken() const { return last; }

 private:
  bool judge(bool taken) { return last = taken; }

  // Held keys and whether the panels own them.
  std::map<int, bool> owners;
  bool last = false;
};

}  // namespace Zorvane3D
