#pragma once

#include "engine/script/ClassBaseParser.h"

namespace Zorvane3D {

// Generator of the "Terrain" element: a terrain, made as a ZrvTerrain object.
class TerrainParser final : public ClassBaseParser {};

}  // namespace Zorvane3D
