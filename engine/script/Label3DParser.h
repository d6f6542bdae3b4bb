#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Label3D" element: a text label placed in the 3D scene, made as a ZrvLabel3D object.
class Label3DParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
