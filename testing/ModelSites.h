#pragma once

#include "testing/TexturedModels.h"

#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Seven textured boxes as model sites and modelling tools lay them out,
// each in a folder of its own: a .glb and a .GLB of one name but its letter
// case, two OBJs each with its own library and picture of the same names,
// a glTF naming "buffers/" and "textures/", an OBJ whose library names
// "maps/", and one whose library names a path of the machine it was made
// on. Where two share a name their pictures differ: red and green, or blue
// and magenta.
struct SiteModel {
  // The user's folder that holds it.
  std::string folder;
  std::string file;
  TexturedModels::Files files;
  TexturedModels::Palette palette;
  // What comes with it, as its import says.
  std::vector<std::string> brought;
};

const std::vector<SiteModel>& siteModels();
const SiteModel& siteModel(const std::string& file);

// What a site model's box shows: the pixels clearly of each of its own
// picture's two colours, and of the other picture's. A lit pixel counts
// only as one of the four pure colours, never as a blend of a picture's
// two (red and green blend to a dark yellow, blue and magenta to violet).
struct PictureSeen {
  int own[2] = {0, 0};
  int other[2] = {0, 0};

  void count(const TexturedModels::Palette& palette, float red, float green, float blue);
  // Both halves of its own picture over more than `least` pixels each, and
  // not one pixel of the other picture.
  bool onlyItsOwn(int least) const;
  std::string describe() const;
};

}  // namespace Zorvane3D::Testing
