#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "PointLight" element: a point light, made as a ZrvPointLight object.
class PointLightParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
