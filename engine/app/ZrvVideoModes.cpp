/*
 * Lists a display's modes as "width x height" text and picks one size out of such a list. The two
 * functions share no state; the list the first builds is in the form the second reads. One bad
 * entry costs only itself: SDL failures are passed over silently, unreadable text is named on
 * standard error.
 */
#include "engine/app/ZrvVideoModes.h"

#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Zorvane3D {

namespace {

enum class Reading { Ok, NoDigits, OutOfRange };

// The decimal integer at the start of `text` (leading blanks skipped, a
// sign allowed, anything after the digits ignored), as std::stoi reads it.
Reading readInt(const std::string& text, int& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not reset it on success, so an ERANGE left by an
  // earlier call would reject a good number.
  errno = 0;
  const long long read = std::strtoll(begin, &end, 10);
  if (end == begin) return Reading::NoDigits;
  // 99999999999 fits a long long and raises no ERANGE; the comparison with the int32 limits is
  // what turns it down.
  if (errno == ERANGE || read < std::numeric_limits<std::int32_t>::min() ||
      read > std::numeric_limits<std::int32_t>::max()) {
    return Reading::OutOfRange;
  }
  value = static_cast<int>(read);
  return Reading::Ok;
}

void report(const char* problem, const std::string& mode) {
  std::fprintf(stderr, "%s%s\n", problem, mode.c_str());
}

}  // namespace

std::vector<std::string> ZrvVideoModes::ofDisplay(SDL_Window* window) {
  std::vector<std::string> modes;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return modes;
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  // SDL answers with a negative index on failure; the first display then stands in.
  if (display < 0) display = 0;
  // A negative count, SDL's error answer, skips the loop and leaves the list empty.
  const int count = SDL_GetNumDisplayModes(display);
  for (int index = 0; index < count; ++index) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, index, &mode) != 0) continue;
    modes.push_back(std::to_string(mode.w) + " x " + std::to_string(mode.h));
  }
  return modes;
}

void ZrvVideoModes::largest(const std::vector<std::string>& modes, int& width, int& height) {
  for (const std::string& mode : modes) {
    const auto x = mode.find('x');
    if (mode.empty() || x == std::string::npos) {
      report("Invalid video mode format: ", mode);
      continue;
    }
    int candidateWidth = 0;
    int candidateHeight = 0;
    const Reading w = readInt(mode.substr(0, x), candidateWidth);
    const Reading h = readInt(mode.substr(x + 1), candidateHeight);
    // Tested before the range, so a mode with one half unreadable and the other too large is
    // reported as a format problem.
    if (w == Reading::NoDigits || h == Reading::NoDigits) {
      report("Invalid video mode format: ", mode);
      continue;
    }
    if (w == Reading::OutOfRange || h == Reading::OutOfRange) {
      report("Video mode values out of range: ", mode);
      continue;
    }
    // One greater side is enough, so the other may shrink: after 1024 x 768, the mode 640 x 1200
    // wins by its height and the width drops to 640.
    if (candidateWidth > width || candidateHeight > height) {
      width = candidateWidth;
      height = candidateHeight;
    }
  }
}

}  // namespace Zorvane3D
