/*
 * Supplies a fixed table of model files, each with the palette its picture is painted in, and
 * tallies rendered pixels against such a palette. A model drawn with another's picture shows up as
 * colours of the other palette.
 */
#include "testing/ModelSites.h"

#include <stdexcept>

namespace Zorvane3D::Testing {

namespace {

// `from` must exist, or at() throws, and must differ from `to`, or the erase would drop the entry
// just written.
TexturedModels::Files renamed(TexturedModels::Files files, const std::string& from, const std::string& to) {
  files[to] = files.at(from);
  files.erase(from);
  return files;
}

}  // namespace

const std::vector<SiteModel>& siteModels() {
  using namespace TexturedModels;
  // Names collide on purpose with opposite palettes: box.glb and BOX.GLB differ only in case, and
  // chair and table both use materials.mtl and texture.png.
  static const std::vector<SiteModel> models = {
      {"box", "box.glb", glbWithPicture("box", kRedGreen), kRedGreen, {}},
      {"BOX", "BOX.GLB", renamed(glbWithPicture("BOX", kBlueMagenta), "BOX.glb", "BOX.GLB"), kBlueMagenta, {}},
      {"chair", "chair.obj", objNamingPicture("chair", "materials.mtl", "texture.png", "texture.png", kRedGreen),
       kRedGreen, {"materials.mtl", "texture.png"}},
      {"table", "table.obj", objNamingPicture("table", "materials.mtl", "texture.png", "texture.png", kBlueMagenta),
       kBlueMagenta, {"materials.mtl", "texture.png"}},
      {"scene", "scene.gltf", gltfInFolders("scene", kBlueMagenta), kBlueMagenta,
       {"buffers/scene.bin", "textures/base.png"}},
      {"floor", "floor.obj", objNamingPicture("floor", "floor.mtl", "maps/wood.png", "maps/wood.png", kBlueMagenta),
       kBlueMagenta, {"floor.mtl", "maps/wood.png"}},
      {"shelf", "shelf.obj",
       objNamingPicture("shelf", "shelf.mtl", "C:\\Users\\me\\wood.png", "wood.png", kRedGreen), kRedGreen,
       {"shelf.mtl", "wood.png"}},
  };
  return models;
}

// A pixel of (0.6, 0.1, 0.05) is pure red: it adds one to own[0] for the red-green palette and to
// other[0] otherwise. Blends and dim pixels, such as (0.3, 0.1, 0.1), count nowhere.
void PictureSeen::count(const TexturedModels::Palette& palette, float red, float green, float blue) {
  const bool pureRed = red > 0.4f && green < 0.15f && blue < 0.15f;
  const bool pureGreen = green > 0.4f && red < 0.15f && blue < 0.15f;
  const bool pureBlue = blue > 0.4f && red < 0.15f && green < 0.15f;
  const bool pureMagenta = red > 0.4f && blue > 0.4f && green < 0.15f;
  const bool redGreen = palette.left == TexturedModels::kRedGreen.left;
  own[0] += redGreen ? pureRed : pureBlue;
  own[1] += redGreen ? pureGreen : pureMagenta;
  other[0] += redGreen ? pureBlue : pureRed;
  other[1] += redGreen ? pureMagenta : pureGreen;
}

bool PictureSeen::onlyItsOwn(int least) const {
  // With `least` 10, both own colours need 11 pixels or more, and a single pixel of the other
  // palette fails it.
  return own[0] > least && own[1] > least && other[0] == 0 && other[1] == 0;
}

std::string PictureSeen::describe() const {
  return "own " + std::to_string(own[0]) + " and " + std::to_string(own[1]) + ", other " + std::to_string(other[0]) +
         " and " + std::to_string(other[1]);
}

// The match is case-sensitive, and the reference stays valid because the table is static.
const SiteModel& siteModel(const std::string& file) {
  for (const SiteModel& model : siteModels()) {
    if (model.file == file) return model;
  }
  throw std::runtime_error("no site model " + file);
}

}  // namespace Zorvane3D::Testing
