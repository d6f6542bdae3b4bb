#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Knot" element: a knot shape, made as a ZrvKnot object.
class KnotParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
