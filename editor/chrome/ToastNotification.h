#pragma once

#include "engine/engineui/BaseUI.h"

#include <cstdint>
#include <string>

namespace Zorvane3D {

// One short message near the top centre of the editor ("toastNotification"),
// above every panel, fading out over its last second; one wider than the
// window wraps inside it. A new toast replaces
// the current one. A toast that names work under way ("Publishing...")
// lasts exactly as long as the work: it ends when the work does, success
// or failure, never above the answer. It takes no input. Main thread only.
class ToastNotification : public BaseUI {
 public:
  explicit ToastNotification(std::string name);

  // Shows `message` for `seconds`; a duration that is not a positive,
  // finite number shows nothing (and ends the current toast).
  void show(const std::string& message, float seconds);
  // Shows `message` until `endWork` is called with the ticket returned, or
  // a later toast replaces it.
  std::uint64_t showWhileWorking(const std::string& message);
  // Ends the toast of `ticket` when it still shows; another toast stays.
  void endWork(std::uint64_t ticket);
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  const std::string& getMessage() const { return message; }
  float getTimeLeft() const { return timeLeft; }
  bool isShowing() const { return timeLeft > 0.0f; }

 private:
  void drawToast();
  void recordWhereDrawn(const ImVec2& min, const ImVec2& max);

  std::string message;
  float timeLeft = 0.0f;
  // The ticket of the work the toast shows; 0 for a timed toast.
  std::uint64_t workTicket = 0;
  std::uint64_t lastTicket = 0;
};

}  // namespace Zorvane3D
