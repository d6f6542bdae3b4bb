#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Joystick" element: an on-screen joystick, made as a ZrvJoystick object.
class JoystickParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
