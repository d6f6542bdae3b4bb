#pragma once

#include "engine/engineui/BaseUI.h"

#include <string>

namespace Zorvane3D {

// One short message near the top centre of the editor ("toastNotification"),
// above every panel, fading out over its last second. A new toast replaces
// the current one. It takes no input. Main thread only.
class ToastNotification : public BaseUI {
 public:
  explicit ToastNotification(std::string name);

  // Shows `message` for `seconds`; a duration that is not a positive,
  // finite number shows nothing (and ends the current toast).
  void show(const std::string& message, float seconds);
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  const std::string& getMessage() const { return message; }
  float getTimeLeft() const { return timeLeft; }

 private:
  void drawToast();

  std::string message;
  float timeLeft = 0.0f;
};

}  // namespace Zorvane3D
