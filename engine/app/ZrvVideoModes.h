#pragma once

#include <string>
#include <vector>

struct SDL_Window;

namespace Zorvane3D {

// Display modes as render systems write them: the width, " x " and the
// height ("1920 x 1080").
class ZrvVideoModes {
 public:
  ZrvVideoModes() = delete;

  // The modes SDL lists for the display that shows `window` (the first
  // display without one); empty while SDL's video subsystem is not running.
  static std::vector<std::string> ofDisplay(SDL_Window* window);

  // Walks the modes in order: a mode replaces the result when its width or
  // its height is greater (the pair is taken whole). Unreadable modes are
  // reported on standard error and skipped. `width` and `height` start at 0.
  static void largest(const std::vector<std::string>& modes, int& width, int& height);
};

}  // namespace Zorvane3D
