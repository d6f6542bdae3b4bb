#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Button" element: a 2D button, made as a ZrvButton object.
class ButtonParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
