#pragma once

#include "engine/engineui/BaseUI.h"

#include <functional>
#include <string>

namespace Zorvane3D {

// Asks for a new level's name; "OK" adds it to the engine's editor levels
// (which ignore an empty or known name) and runs the follow-up action.
// Main thread only.
class AddLevelDialog : public BaseUI {
 public:
  explicit AddLevelDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Opens with an empty name.
  void show();
  void setOnAddLevel(std::function<void()> action) { onAddLevel = std::move(action); }

  bool isShowing() const { return isOpen; }

 private:
  void drawBody();

  std::function<void()> onAddLevel;
  char levelName[128] = {};
  bool isOpen = false;
  bool openPending = false;
};

}  // namespace Zorvane3D
