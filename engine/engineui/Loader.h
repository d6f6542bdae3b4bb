#pragma once

#include "engine/engineui/BaseUI.h"

namespace Zorvane3D {

// The loading overlay: while shown, the whole view is black with a white
// bar in its middle whose fill eases toward the progress the loading code
// last reported and never moves back. Drawn on ImGui's foreground list, so
// it covers every window and the game's 2D objects. Registered as "Loader".
class Loader : public BaseUI {
 public:
  Loader() : BaseUI("Loader") {}
  // Showing starts the bar empty, even after a load that ended full.
  void showLoader(bool show);
  // Stored clamped to 0..1; NaN is ignored.
  void setProgress(float progress);
  // Eases the bar by one frame of ImGui's delta time and draws the overlay;
  // nothing while hidden.
  void draw(const Ogre::RenderTargetViewportEvent& event) override;

  bool isVisible() const { return visible; }
  // The progress last reported.
  float getTargetProgress() const { return targetProgress; }
  // The progress the bar shows.
  float getDisplayedProgress() const { return displayedProgress; }

 private:
  bool visible = false;
  float targetProgress = 0.0f;
  float displayedProgress = 0.0f;
};

}  // namespace Zorvane3D
