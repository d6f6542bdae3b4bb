#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Cone" element: a cone shape, made as a ZrvCone object.
class ConeParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
