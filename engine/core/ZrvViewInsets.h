#pragma once
// What the editor's panels and bars cover of the window, and the part they
// leave free: the 3D view is centred on that part in edit mode and the
// game's 2D screen is laid into it.
#include <algorithm>

namespace Zorvane3D {

// The free part of a window, as the edges of a rectangle in window pixels.
struct ZrvFreeEdges {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// Window pixels covered at each edge.
struct ZrvFreeRegion {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  // The free part of a width x height window; a margin below 0 (a bar drawn
  // a little above the window) covers nothing.
  ZrvFreeEdges within(float width, float height) const {
    return {std::max(0.0f, left), std::max(0.0f, top), width - std::max(0.0f, right), height - std::max(0.0f, bottom)};
  }
};

// Screen pixels the editor's panels cover, written by the editor every
// frame: the left panel's right edge, the bars above the 3D view, a value
// kept at 0, the bars that stay above while a game runs, the bars below the
// 3D view in edit mode and the bar that stays below while a game runs. 0
// until written (the player writes none: its game has the whole window).
struct ZrvViewInsets {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float playTop = 0.0f;
  float bottom = 0.0f;
  float playBottom = 0.0f;

  // What the panels and bars cover in edit mode.
  ZrvFreeRegion editCovered() const { return {left, top, right, bottom}; }
  // What the bars that stay cover while a game runs.
  ZrvFreeRegion playCovered() const { return {0.0f, playTop, 0.0f, playBottom}; }
  ZrvFreeRegion covered(bool running) const { return running ? playCovered() : editCovered(); }
};

}  // namespace Zorvane3D
