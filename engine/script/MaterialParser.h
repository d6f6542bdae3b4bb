#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Material" element: a material, made as a ZrvMaterial object.
class MaterialParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
