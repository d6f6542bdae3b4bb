#pragma once

#include "engine/engineui/BaseUI.h"

namespace Zorvane3D {

// The loading indicator's state: shown while a game loads, with its
// progress from 0 to 1. The engine UI draws it. Registered as "Loader".
class Loader : public BaseUI {
 public:
  Loader() : BaseUI("Loader") {}
  // Showing resets the progress to 0.
  void showLoader(bool show);
  // Stored clamped to 0..1.
  void setProgress(float value);
  bool isVisible() const { return visible; }
  float getProgress() const { return progress; }

 private:
  bool visible = false;
  float progress = 0.0f;
};

}  // namespace Zorvane3D
