#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "SkyBox" element: the sky box, made as a ZrvSkyBox object.
class SkyBoxParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
