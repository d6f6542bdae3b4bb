#pragma once

#include <array>
#include <string_view>

namespace Zorvane3D::ShippedPictures {

// Pictures the programs' own media folder holds, written by the build
// (tools/media): the plain ground, grass and rock a new terrain wears. The
// code schema names them as defaults, so a game names them like any
// picture; being the program's own, they are never fetched, cached or
// carried by an export. Lower case, as the generator writes asset names.
inline constexpr std::string_view kTerrainBase = "zrv_terrain_base.png";
inline constexpr std::string_view kTerrainGrass = "zrv_terrain_grass.png";
inline constexpr std::string_view kTerrainRock = "zrv_terrain_rock.png";
inline constexpr std::array<std::string_view, 3> kAll = {kTerrainBase, kTerrainGrass, kTerrainRock};

inline bool isShipped(std::string_view name) {
  for (std::string_view shipped : kAll) {
    if (name == shipped) return true;
  }
  return false;
}

}  // namespace Zorvane3D::ShippedPictures
