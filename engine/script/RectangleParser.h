#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Rectangle" element: a 2D rectangle, made as a ZrvRectangle object.
class RectangleParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
