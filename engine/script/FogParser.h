#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Fog" element: the scene's fog, made as a ZrvFog object.
class FogParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
