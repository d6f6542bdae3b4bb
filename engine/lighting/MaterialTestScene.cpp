/*
 * Draws one square with a given material and reads colours back from the window or straight from a
 * texture. SetUp() blacks out the background and ambient light and attaches an empty manual
 * object; centreWith() refills that object, renders a frame and samples the middle of the window.
 * The resource counts and nearColour() serve the comparisons tests make around this.
 */
#include "engine/lighting/MaterialTestScene.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreSceneManager.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include <cmath>
#include <sstream>

namespace Zorvane3D::Testing {

void MaterialTest::SetUp() {
  GlTest::SetUp();
  // A fatal failure in the base only returns from its own SetUp(), so without this check the
  // window would be used even though it was never made.
  if (HasFatalFailure()) return;
  gl().window().getViewport(0)->setBackgroundColour(Ogre::ColourValue::Black);
  gl().sceneManager().setAmbientLight(Ogre::ColourValue::Black);
  square = gl().sceneManager().createManualObject("square");
  // The geometry is replaced on each centreWith() call, which is what dynamic buffers are for.
  square->setDynamic(true);
  gl().sceneManager().getRootSceneNode()->attachObject(square);
}

Ogre::ColourValue MaterialTest::centreWith(const std::string& material) {
  // Without this, begin() would add a section and the squares of earlier materials would still be
  // drawn.
  square->clear();
  square->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
  // Counter-clockwise as seen from positive z, the side the normals face; the other winding would
  // be culled by default.
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& corner : corners) {
    square->position(corner[0], corner[1], 0);
    square->normal(0, 0, 1);
    // v runs downwards: corner (-1, 1) gets (0, 0) and corner (1, -1) gets (1, 1), so the image
    // stands upright.
    square->textureCoord((corner[0] + 1) / 2, (1 - corner[1]) / 2);
  }
  square->quad(0, 1, 2, 3);
  square->end();
  gl().renderFrame();
  return gl().pixel(gl().window().getWidth() / 2, gl().window().getHeight() / 2);
}

Ogre::ColourValue MaterialTest::texturePixel(const std::string& texture) {
  const Ogre::TexturePtr found = Ogre::TextureManager::getSingleton().getByName(texture, Ogre::RGN_DEFAULT);
  // No stored colour reads as -1 in this byte format, so a missing texture can't be mistaken for a
  // black one.
  if (!found) return Ogre::ColourValue(-1, -1, -1, -1);
  Ogre::uint8 bytes[16] = {};
  const Ogre::PixelBox box(1, 1, 1, Ogre::PF_BYTE_RGBA, bytes);
  // The blit converts to the box's format, so the bytes come out as red, green, blue, alpha
  // whatever the texture uses. Only the first four are filled.
  found->getBuffer(0, 0)->blitToMemory(box);
  Ogre::ColourValue colour;
  Ogre::PixelUtil::unpackColour(&colour, Ogre::PF_BYTE_RGBA, bytes);
  return colour;
}

std::size_t MaterialTest::materialCount() {
  std::size_t count = 0;
  // Counts every group, the engine's own materials included, so only the difference between two
  // calls says something.
  for (auto it = Ogre::MaterialManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext()) {
    ++count;
  }
  return count;
}

std::size_t MaterialTest::textureCount() {
  std::size_t count = 0;
  for (auto it = Ogre::TextureManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext()) {
    ++count;
  }
  return count;
}

::testing::AssertionResult nearColour(const Ogre::ColourValue& actual, const Ogre::ColourValue& expected,
                                      float tolerance) {
  const float channels[3][2] = {{actual.r, expected.r}, {actual.g, expected.g}, {actual.b, expected.b}};
  for (const auto& channel : channels) {
    // A difference equal to the tolerance passes: 0.5 against 128 / 255 is half a step of 255.
    // Alpha isn't compared.
    if (std::fabs(channel[0] - channel[1]) * 255.0f > tolerance) {
      std::ostringstream text;
      text << "read (" << actual.r * 255 << ", " << actual.g * 255 << ", " << actual.b * 255 << "), expected ("
           << expected.r * 255 << ", " << expected.g * 255 << ", " << expected.b * 255 << ")";
      return ::testing::AssertionFailure() << text.str();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace Zorvane3D::Testing
