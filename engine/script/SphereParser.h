#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Sphere" element: a sphere shape, made as a ZrvSphere object.
class SphereParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
