// Writes the plain look of a new terrain into the media folder: a ground,
// a grass and a rock picture (utils/storage/ShippedPictures.h names them).
// Each is a seamless tile of soft noise around one colour, so that grass
// and rock repeated 100 or 150 times across a terrain show no seams, and
// the ground stretched once across it shows no pattern.
#include "utils/storage/ShippedPictures.h"

#include <lodepng.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr unsigned kSide = 256;

struct Look {
  std::string_view name;
  // The mean colour, 0..255.
  float red, green, blue;
  // Lattice cells per side of the coarse and the fine noise.
  int coarseCells, fineCells;
  // How far each noise moves the colour's brightness, as a fraction.
  float coarseStrength, fineStrength;
};

// A repeatable value in [0, 1) for a lattice point.
float latticeValue(int x, int y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65536.0f;
}

// Smooth value noise that wraps at `cells` lattice cells a side, so the
// picture tiles.
float wrappedNoise(float u, float v, int cells, std::uint32_t seed) {
  const float x = u * static_cast<float>(cells);
  const float y = v * static_cast<float>(cells);
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  const auto wrap = [cells](int i) { return ((i % cells) + cells) % cells; };
  const auto at = [&](int i, int j) { return latticeValue(wrap(i), wrap(j), seed); };
  const float sx = fx * fx * (3.0f - 2.0f * fx);
  const float sy = fy * fy * (3.0f - 2.0f * fy);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

unsigned char channel(float value) {
  return static_cast<unsigned char>(std::lround(std::fmin(255.0f, std::fmax(0.0f, value))));
}

bool write(const std::string& folder, const Look& look, std::uint32_t seed) {
  std::vector<unsigned char> pixels(kSide * kSide * 3);
  for (unsigned y = 0; y < kSide; ++y) {
    for (unsigned x = 0; x < kSide; ++x) {
      const float u = static_cast<float>(x) / kSide;
      const float v = static_cast<float>(y) / kSide;
      const float coarse = wrappedNoise(u, v, look.coarseCells, seed) - 0.5f;
      const float fine = wrappedNoise(u, v, look.fineCells, seed + 1) - 0.5f;
      const float shade = 1.0f + 2.0f * (coarse * look.coarseStrength + fine * look.fineStrength);
      unsigned char* pixel = &pixels[(y * kSide + x) * 3];
      pixel[0] = channel(look.red * shade);
      pixel[1] = channel(look.green * shade);
      pixel[2] = channel(look.blue * shade);
    }
  }
  const std::string path = folder + "/" + std::string(look.name);
  const unsigned error = lodepng::encode(path, pixels, kSide, kSide, LCT_RGB, 8);
  if (error != 0) {
    std::fprintf(stderr, "terrain pictures: %s: %s\n", path.c_str(), lodepng_error_text(error));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <media folder>\n", argv[0]);
    return 2;
  }
  namespace Shipped = Zorvane3D::ShippedPictures;
  const Look looks[] = {
      {Shipped::kTerrainBase, 146.0f, 124.0f, 88.0f, 8, 64, 0.10f, 0.05f},
      {Shipped::kTerrainGrass, 82.0f, 128.0f, 52.0f, 4, 32, 0.08f, 0.12f},
      {Shipped::kTerrainRock, 120.0f, 116.0f, 110.0f, 4, 32, 0.10f, 0.14f},
  };
  std::uint32_t seed = 17;
  for (const Look& look : looks) {
    if (!write(argv[1], look, seed)) return 1;
    seed += 101;
  }
  return 0;
}
