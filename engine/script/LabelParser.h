#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Label" element: a 2D text label, made as a ZrvLabel object.
class LabelParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
