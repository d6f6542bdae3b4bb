#pragma once

#include "testing/TempDir.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>

#include <array>
#include <functional>
#include <string>

namespace Zorvane3D::Testing {

// Pictures written into a folder of OGRE's default group for the test that
// holds this; removed with it.
class SkyPictures {
 public:
  SkyPictures();
  ~SkyPictures();
  SkyPictures(const SkyPictures&) = delete;
  SkyPictures& operator=(const SkyPictures&) = delete;

  // A PNG of one colour whose top-left pixel is `marker`.
  std::string write(const std::string& name, unsigned width, unsigned height, const Ogre::ColourValue& colour,
                    const Ogre::ColourValue& marker = Ogre::ColourValue::White);
  // The left half `left`, the right half `right`.
  std::string writeSplit(const std::string& name, unsigned size, const Ogre::ColourValue& left,
                         const Ogre::ColourValue& right);
  // Each pixel's colour from `colourAt(x, y)`, y counted from the top.
  std::string writePixels(const std::string& name, unsigned width, unsigned height,
                          const std::function<Ogre::ColourValue(unsigned, unsigned)>& colourAt);
  // Any bytes under a name.
  std::string writeBytes(const std::string& name, const std::string& bytes);
  // Six one-colour faces prefixed with `prefix`, in cube order.
  std::array<std::string, 6> writeFaces(const std::string& prefix, unsigned size);

  static const std::array<Ogre::ColourValue, 6> kFaceColours;

 private:
  void reindex();

  TempDir folder;
  bool indexed = false;
};

// Whether two colours agree to within what 8-bit pictures and drawing lose.
bool coloursNear(const Ogre::ColourValue& a, const Ogre::ColourValue& b);

// The texel at (x, y) of one face of a cube texture, read back from the GPU.
Ogre::ColourValue cubeTexel(const Ogre::TexturePtr& cube, unsigned face, unsigned x, unsigned y);

}  // namespace Zorvane3D::Testing
