#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Water" element: a water surface, made as a ZrvWater object.
class WaterParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
