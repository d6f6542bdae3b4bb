#pragma once

// CImg for the block look's in-memory images, always without its display
// (X11) part, so every file that includes it sees one definition.
#define cimg_display 0
#include <CImg.h>

namespace Zorvane3D {

// Unsigned bytes, one slice, four channels (red, green, blue, alpha), each
// channel a full plane.
using BlockImage = cimg_library::CImg<unsigned char>;

}  // namespace Zorvane3D
