/*
 * Makes pictures as files in a temporary folder that OGRE's default group can open by bare name,
 * and reads cube faces back for comparison. The write calls save a file and then list the folder
 * again, so the name they return can be used at once. The folder is registered for the object's
 * whole life, so OGRE's resource groups must outlive it.
 */
#include "engine/environment/SkyPictures.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreResourceGroupManager.h>
#include <OgreTexture.h>

#include <cmath>
#include <fstream>

namespace Zorvane3D::Testing {

// Each pair differs by a full 1 in at least one channel, so a swapped face can't pass coloursNear,
// and none equals the default white marker.
const std::array<Ogre::ColourValue, 6> SkyPictures::kFaceColours = {
    Ogre::ColourValue(1, 0, 0), Ogre::ColourValue(0, 1, 0), Ogre::ColourValue(0, 0, 1),
    Ogre::ColourValue(1, 1, 0), Ogre::ColourValue(0, 1, 1), Ogre::ColourValue(1, 0, 1)};

SkyPictures::SkyPictures() { reindex(); }

void SkyPictures::reindex() {
  // A folder's files are listed when it is added: files written later need a new listing.
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  // Skipped on the constructor's call, when nothing is registered yet.
  if (indexed) groups.removeResourceLocation(folder.path().string(), Ogre::RGN_DEFAULT);
  groups.addResourceLocation(folder.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
  indexed = true;
}

SkyPictures::~SkyPictures() {
  // Runs before `folder` is destroyed, so the path is still valid here.
  Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(folder.path().string(), Ogre::RGN_DEFAULT);
}

std::string SkyPictures::write(const std::string& name, unsigned width, unsigned height,
                               const Ogre::ColourValue& colour, const Ogre::ColourValue& marker) {
  Ogre::Image image(Ogre::PF_BYTE_RGB, width, height);
  for (unsigned y = 0; y < height; ++y) {
    // One odd pixel in a corner makes any mirroring or turning of the picture visible.
    for (unsigned x = 0; x < width; ++x) image.setColourAt(x == 0 && y == 0 ? marker : colour, x, y, 0);
  }
  image.save((folder / name).string());
  reindex();
  return name;
}

std::string SkyPictures::writeSplit(const std::string& name, unsigned size, const Ogre::ColourValue& left,
                                    const Ogre::ColourValue& right) {
  Ogre::Image image(Ogre::PF_BYTE_RGB, size, size);
  for (unsigned y = 0; y < size; ++y) {
    // With an odd size the right side gets the extra column: 5 gives 2 left and 3 right.
    for (unsigned x = 0; x < size; ++x) image.setColourAt(x < size / 2 ? left : right, x, y, 0);
  }
  image.save((folder / name).string());
  reindex();
  return name;
}

std::string SkyPictures::writePixels(const std::string& name, unsigned width, unsigned height,
                                     const std::function<Ogre::ColourValue(unsigned, unsigned)>& colourAt) {
  Ogre::Image image(Ogre::PF_BYTE_RGB, width, height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) image.setColourAt(colourAt(x, y), x, y, 0);
  }
  image.save((folder / name).string());
  reindex();
  return name;
}

std::string SkyPictures::writeBytes(const std::string& name, const std::string& bytes) {
  // The unnamed stream closes at the end of this statement, so the bytes are written before the
  // folder is listed. Binary mode keeps line ends as given.
  std::ofstream(folder / name, std::ios::binary) << bytes;
  reindex();
  return name;
}

std::array<std::string, 6> SkyPictures::writeFaces(const std::string& prefix, unsigned size) {
  static const char* kSides[6] = {"right", "left", "top", "bottom", "front", "back"};
  std::array<std::string, 6> names;
  // "bad_" gives "bad_right.png" to "bad_back.png"; a prefix used twice overwrites the earlier
  // files.
  for (int i = 0; i < 6; ++i) names[i] = write(prefix + kSides[i] + ".png", size, size, kFaceColours[i]);
  return names;
}

bool coloursNear(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
  // Alpha is not compared. 0.1 is about 25 steps of an 8-bit channel.
  return std::abs(a.r - b.r) < 0.1f && std::abs(a.g - b.g) < 0.1f && std::abs(a.b - b.b) < 0.1f;
}

Ogre::ColourValue cubeTexel(const Ogre::TexturePtr& cube, unsigned face, unsigned x, unsigned y) {
  // The image takes the cube's own format and full size, so the copy from mip level 0 needs no
  // scaling.
  Ogre::Image image(cube->getFormat(), cube->getWidth(), cube->getHeight());
  cube->getBuffer(face, 0)->blitToMemory(image.getPixelBox());
  return image.getColourAt(x, y, 0);
}

}  // namespace Zorvane3D::Testing
