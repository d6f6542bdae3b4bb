#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Cube" element: a cube shape, made as a ZrvCube object.
class CubeParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
