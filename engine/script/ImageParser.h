#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Image" element: a 2D image, made as a ZrvImage object.
class ImageParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
