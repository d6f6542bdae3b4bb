#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// How wide a text is drawn, in pixels.
using TextWidth = std::function<float(const std::string&)>;

// A caption broken into lines no wider than `width`, so none is cut off: at
// a space (which is dropped), else before an upper-case letter that follows
// a lower-case one ("turningSuspension" / "Compression"), else after as
// many whole UTF-8 characters as fit (at least one per line). The lines
// joined (with the dropped spaces) are the caption. Linear in its length.
std::vector<std::string> captionLines(const std::string& caption, float width, const TextWidth& widthOf);

}  // namespace Zorvane3D
