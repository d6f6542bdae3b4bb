#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Video" element: a 2D video player, made as a ZrvVideo object.
class VideoParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
