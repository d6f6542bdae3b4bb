#pragma once

#include <map>

namespace Zorvane3D {

// Who a mouse event belongs to: the panels (every ImGui window, dialog,
// popup, menu, toast) or what lies under them (scene picking, the gizmo,
// the fly camera, the game). A press is judged at its own position and its
// button keeps that owner until its release, so a drag that starts in a
// panel stays the panel's and one that starts in the scene stays the
// scene's. Main thread.
class ZrvPanelCapture {
 public:
  bool press(int button, float x, float y);
  // The owner of the press; a release whose press was never seen is judged
  // at its position.
  bool release(int button, float x, float y);
  // Pointer motion and wheel steps: a held button's owner, else the position.
  bool move(float x, float y);
  // A wheel step has no position of its own: the pointer's last one.
  bool wheel();
  // The answer for the latest event judged: what ImGui's place in the input
  // listener chain answers, so listeners after it (the fly camera) follow it.
  bool lastTaken() const { return last; }
  // Forgets every held button (a stop): an owner left over would take the
  // next press of any button.
  void reset() { owners.clear(); }

 private:
  bool heldOwner(bool& panels) const;
  bool judge(bool taken) { return last = taken; }
  void follow(float x, float y) {
    pointerX = x;
    pointerY = y;
  }

  // Held buttons and whether the panels own them.
  std::map<int, bool> owners;
  bool last = false;
  float pointerX = 0.0f;
  float pointerY = 0.0f;
};

}  // namespace Zorvane3D
