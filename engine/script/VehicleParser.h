#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Vehicle" element: a vehicle, made as a ZrvVehicle object.
class VehicleParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
