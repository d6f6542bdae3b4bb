#pragma once

#include "engine/engineui/BaseUI.h"

#include <functional>
#include <string>

namespace Zorvane3D {

// Asks before acting: a wrapped message with "Cancel", an optional
// alternative button and the confirm button, each running the caller's
// action after the dialog has closed. The display is dimmed while it shows.
// Main thread only.
class ConfirmDialog : public BaseUI {
 public:
  explicit ConfirmDialog(std::string name);

  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // Replaces what is shown, also in a dialog already showing. The
  // alternative button shows only with both an action and a label.
  void show(std::string title, std::string message, std::function<void()> onConfirm, std::string confirmLabel,
            std::function<void()> onAlternative, std::string alternativeLabel);
  void show(std::string title, std::string message, std::function<void()> onConfirm, std::string confirmLabel);

  bool isShowing() const { return isOpen; }
  const std::string& getMessage() const { return message; }

 private:
  void drawBody();

  bool isOpen = false;
  bool openPending = false;
  int centerFramesLeft = 0;
  std::string title;
  std::string message;
  std::string confirmLabel;
  std::string alternativeLabel;
  std::function<void()> onConfirm;
  std::function<void()> onAlternative;
};

}  // namespace Zorvane3D
