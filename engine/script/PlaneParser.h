#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Plane" element: a plane shape, made as a ZrvPlane object.
class PlaneParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
