#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "RoundButton" element: a round on-screen button, made as a ZrvRoundButton object.
class RoundButtonParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
