#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Torus" element: a torus shape, made as a ZrvTorus object.
class TorusParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
