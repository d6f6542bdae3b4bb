#pragma once

#include "engine/engineui/BaseUI.h"

#include <string>

namespace Zorvane3D {

// Shows one error message with "Close": 350 wide, the message wrapped and
// the dialog as tall as it needs (at least 100). Main thread only.
class ErrorDialog : public BaseUI {
 public:
  explicit ErrorDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;
  // Replaces the message, also in a dialog already showing.
  void show(std::string message);

  bool isShowing() const { return isOpen; }
  const std::string& getMessage() const { return message; }

 private:
  void drawBody();

  bool isOpen = false;
  bool openPending = false;
  int centerFramesLeft = 0;
  std::string message;
};

}  // namespace Zorvane3D
