#pragma once

#include <string_view>

namespace Zorvane3D::JsonNesting {

// True when brackets outside strings open more than `maxDepth` levels, in
// one pass over the text. For valid JSON this is the nesting depth of the
// value; other text fails the parse that follows anyway. Readers of outside
// JSON check this first and parse without a callback: nlohmann's parse
// callback could stop deep values too, but it searches the parent container
// after every object, which makes a long array of objects quadratic.
bool deeperThan(std::string_view text, int maxDepth);

}  // namespace Zorvane3D::JsonNesting
