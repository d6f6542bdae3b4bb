#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "DirectionalLight" element: a directional light, made as a ZrvDirectionalLight object.
class DirectionalLightParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
