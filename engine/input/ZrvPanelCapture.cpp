#include "engine/input/ZrvPanelCapture.h"

#include "engine/input/ImGuiCapture.h"

namespace Zorvane3D {

bool ZrvPanelCapture::press(int button, float x, float y) {
  follow(x, y);
  // A second button pressed during a drag goes to the drag's owner.
  bool panels = false;
  if (!heldOwner(panels)) panels = ImGuiCapture::panelsAt(x, y);
  owners[button] = panels;
  return judge(panels);
}

bool ZrvPanelCapture::release(int button, float x, float y) {
  follow(x, y);
  const auto held = owners.find(button);
  if (held == owners.end()) return judge(ImGuiCapture::panelsAt(x, y));
  const bool panels = held->second;
  owners.erase(held);
  return judge(panels);
}

bool ZrvPanelCapture::move(float x, float y) {
  follow(x, y);
  bool panels = false;
  if (heldOwner(panels)) return judge(panels);
  return judge(ImGuiCapture::panelsAt(x, y));
}

bool ZrvPanelCapture::wheel() { return move(pointerX, pointerY); }

bool ZrvPanelCapture::heldOwner(bool& panels) const {
  if (owners.empty()) return false;
  // Any held button of the panels' keeps the pointer theirs.
  panels = false;
  for (const auto& [button, owned] : owners) panels = panels || owned;
  return true;
}

}  // namespace Zorvane3D
