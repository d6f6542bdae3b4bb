#pragma once

#include "engine/engineui/BaseUI.h"
#include "engine/engineui/FieldFocus.h"

#include <functional>
#include <string>

namespace Zorvane3D {

// Asks for a new level's name; "OK" adds it to the engine's editor levels
// (which ignore an empty or known name) and runs the follow-up action. It
// opens with the keyboard in the name field; Enter there presses "OK", the
// close button does what "Cancel" does. Main thread only.
class AddLevelDialog : public BaseUI {
 public:
  explicit AddLevelDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Opens with an empty name.
  void show();
  void setOnAddLevel(std::function<void()> action) { onAddLevel = std::move(action); }

  bool isShowing() const { return isOpen; }
  // The level the last "OK" added, empty when it added none (an empty or
  // known name); the follow-up action reads it.
  const std::string& getAddedLevel() const { return addedLevel; }

 private:
  void drawBody();

  std::function<void()> onAddLevel;
  std::string addedLevel;
  char levelName[128] = {};
  FieldFocus nameFocus;
  bool isOpen = false;
  bool openPending = false;
};

}  // namespace Zorvane3D
