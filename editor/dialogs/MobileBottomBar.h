#pragma once

#include "engine/engineui/BaseUI.h"

#include <memory>
#include <string>

namespace Zorvane3D {

class BottomBar;

// The touch-sized play bar of mobile mode ("mobileBottomBar"). It has no
// actions of its own: its buttons call the editor's callbacks held by the
// desktop bottom bar, read at the click so later replacements count, and
// its menu sets the engine's gizmo mode. Its own `draw` (BaseUI's) draws
// nothing: a host window places the play row, the menu button and the menu.
// Main thread only, inside the ImGui frame.
class MobileBottomBar : public BaseUI {
 public:
  explicit MobileBottomBar(std::string name);

  void setBottomBar(std::shared_ptr<BottomBar> bar) { bottomBar = std::move(bar); }

  // Play, Stop, Pause and Rewind, as many as fit the window's remaining
  // width; nothing without a desktop bar.
  void drawPriorityButtons();
  // "☰", which opens and closes the menu.
  void drawHamburgerButton();
  // The menu window over the item drawn last; every entry closes it.
  void drawHamburgerMenu();

  bool isMenuOpen() const { return menuOpen; }

 private:
  void drawMenuEntries();

  std::shared_ptr<BottomBar> bottomBar;
  bool menuOpen = false;
};

}  // namespace Zorvane3D
