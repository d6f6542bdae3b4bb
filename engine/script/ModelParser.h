#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Model" element: a model loaded from a file, made as a ZrvModel object.
class ModelParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
