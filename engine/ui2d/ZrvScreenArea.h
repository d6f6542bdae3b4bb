#pragma once
// Where the game's 2D screen (its canvas of 1280 x 720 units, 720 x 1280 in
// mobile portrait) lies in the window, and the conversion between its units
// and window pixels. Drawing, hit tests and the 2D gizmo's drag all go
// through it, so an object is picked where it is drawn and dropped where
// the pointer lets it go.
#include "engine/core/ZrvViewInsets.h"

namespace Zorvane3D {

struct ZrvScreenArea {
  float left = 0.0f;
  float top = 0.0f;
  float width = 1280.0f;
  float height = 720.0f;

  // Canvas units (of a canvas `canvasWidth` x `canvasHeight` units) to
  // window pixels, and back.
  float toWindowX(float cx, float canvasWidth) const { return width * cx / canvasWidth + left; }
  float toWindowY(float cy, float canvasHeight) const { return height * cy / canvasHeight + top; }
  float toCanvasX(float sx, float canvasWidth) const { return (sx - left) * canvasWidth / width; }
  float toCanvasY(float sy, float canvasHeight) const { return (sy - top) * canvasHeight / height; }

  // The screen's area in `view`, the window's viewport: the part that the
  // editor's panels and bars leave free, so the whole screen is in view at
  // every window size. While a game runs: between the bars that stay above
  // and below; in the edit view: also right of the block tree, above the
  // collapsed assistant. Both stretch the canvas per axis; the screen's
  // coordinates mean the same in both, only the edit view draws it smaller.
  static ZrvScreenArea within(const ZrvScreenArea& view, const ZrvViewInsets& insets, bool running, bool mobile);
};

}  // namespace Zorvane3D
