#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "SpotLight" element: a spot light, made as a ZrvSpotLight object.
class SpotLightParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
