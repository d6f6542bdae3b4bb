#pragma once

#include "engine/engineui/BaseUI.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace Zorvane3D {

// One short message near the top centre of the editor ("toastNotification"),
// above every panel, fading out over its last second; one wider than the
// window wraps inside it. A new toast replaces
// the current one, except an error's: an error toast shows its whole time,
// and what comes meanwhile waits behind it, in order, so two errors said
// in quick succession are both read. A toast that names work under way
// ("Publishing...") lasts exactly as long as the work: it ends when the
// work does, success or failure, never above the answer. It takes no
// input. Main thread only.
class ToastNotification : public BaseUI {
 public:
  explicit ToastNotification(std::string name);

  // At most this many toasts wait behind an error; later ones are dropped
  // (what went wrong still marks its block).
  static constexpr std::size_t kMostWaiting = 8;

  // Shows `message` for `seconds`; a duration that is not a positive,
  // finite number shows nothing (and ends the current toast and those
  // waiting).
  void show(const std::string& message, float seconds);
  // Shows `message` for `seconds` (as show), never cut short by a later
  // toast; the same text already showing or waiting is not said again.
  void showError(const std::string& message, float seconds);
  // Shows `message` until `endWork` is called with the ticket returned, or
  // a later toast replaces it.
  std::uint64_t showWhileWorking(const std::string& message);
  // Ends the toast of `ticket` when it still shows or waits; another toast
  // stays.
  void endWork(std::uint64_t ticket);
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  const std::string& getMessage() const { return message; }
  float getTimeLeft() const { return timeLeft; }
  bool isShowing() const { return timeLeft > 0.0f; }
  std::size_t waitingCount() const { return waiting.size(); }

 private:
  struct Toast {
    std::string message;
    float seconds = 0.0f;
    // The ticket of the work the toast shows; 0 for a timed toast.
    std::uint64_t workTicket = 0;
    bool error = false;
  };
  // Shows `toast` now, or after the error showing and those waiting.
  void offer(Toast toast);
  void start(const Toast& toast);
  // The next waiting toast, once the current one has run out.
  void startNextWaiting();
  void drawToast();
  void recordWhereDrawn(const ImVec2& min, const ImVec2& max);

  std::string message;
  float timeLeft = 0.0f;
  // The ticket of the work the toast shows; 0 for a timed toast.
  std::uint64_t workTicket = 0;
  bool showingError = false;
  std::uint64_t lastTicket = 0;
  std::deque<Toast> waiting;
};

}  // namespace Zorvane3D
