#pragma once

#include "engine/engineui/BaseUI.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Zorvane3D {

// Asked at start-up while an autosave from an earlier run is present: names
// the project and the autosave's age and must be answered with "Load" or
// "Don't load" (no close control, Escape does nothing). A "Load" whose
// action answers false (the load was refused) keeps it open. An agent's new
// game document closes it; then only the optional `onClosedByAgent` runs, so
// the owner can set the autosave aside before the agent's document is
// autosaved over it. Main thread only.
class RecoverFromCrashDialog : public BaseUI {
 public:
  using Clock = std::function<std::int64_t()>;

  explicit RecoverFromCrashDialog(std::string name);

  void init() override { BaseUI::init(); }
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  // `savedAt` is in whole seconds since the Unix epoch. Replaces what an
  // open dialog shows and its callbacks.
  void show(std::string projectName, std::int64_t savedAt, std::function<bool()> onLoad,
            std::function<void()> onDiscard, std::function<void()> onClosedByAgent = {});
  // Closes it unanswered, running none of its actions: the owner has set
  // the autosave aside itself.
  void close();
  // "unknown time" below 1, else the age in whole seconds, minutes, hours or
  // days ("1 minutes ago"); a time ahead of now is "0 seconds ago".
  static std::string formatTimeAgo(std::int64_t savedAt);
  // Replaces the clock (seconds since the epoch); an empty one is the
  // system clock.
  static void setClock(Clock clock);

  bool isShowing() const { return visible; }
  const std::string& getTimeAgo() const { return timeAgo; }

 private:
  void drawBody();
  void closeForAgent();

  bool visible = false;
  bool openPending = false;
  int centerFramesLeft = 0;
  std::string projectName;
  std::string timeAgo;
  std::function<bool()> onLoad;
  std::function<void()> onDiscard;
  std::function<void()> onClosedByAgent;
};

}  // namespace Zorvane3D
