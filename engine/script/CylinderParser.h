#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Cylinder" element: a cylinder shape, made as a ZrvCylinder object.
class CylinderParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
