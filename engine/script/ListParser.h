#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "List" element: a 2D list, made as a ZrvList object.
class ListParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
