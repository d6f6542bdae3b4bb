#pragma once

namespace Ogre {
class Image;
}  // namespace Ogre

namespace Zorvane3D {

// In-place pixel operations on the images the terrain loads as height and
// blend maps. Empty images (no size, no pixel bytes or no data) are left alone.
class ZrvImageUtils {
 public:
  // Swaps row i with row height - 1 - i; the middle row of an odd height stays.
  static void flipImageVertically(Ogre::Image& image);
  // Nearest-neighbour rotation about the image centre keeping the size;
  // destination pixels whose source falls outside become zero bytes. A
  // multiple of 360 degrees (within 0.001) or a non-finite angle does nothing.
  static void rotateImage(Ogre::Image& image, float degrees);
  // The inverse of rotateImage by the same angle: every pixel goes back to
  // where rotateImage fetches it from, so rotating the result gives the
  // image again. Exact for quarter turns of a square image; at other angles
  // a few pixels that the nearest-neighbour turn fetches twice keep a
  // neighbour's value. Pixels nothing is fetched from become zero bytes.
  static void unrotateImage(Ogre::Image& image, float degrees);
};

}  // namespace Zorvane3D
