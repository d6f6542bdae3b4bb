#pragma once

#include "engine/lighting/MaterialManager.h"
#include "testing/GlTestWindow.h"

#include <OgreColourValue.h>

#include <string>

namespace Zorvane3D::Testing {

// A GL window on black with one square filling its centre, drawn with a
// chosen material, and a material service of its own.
class MaterialTest : public GlTest {
 protected:
  void SetUp() override;

  // Draws the square with the material and reads the centre pixel.
  Ogre::ColourValue centreWith(const std::string& material);
  // The one pixel of a 1 by 1 texture of the default group.
  static Ogre::ColourValue texturePixel(const std::string& texture);
  static std::size_t materialCount();
  static std::size_t textureCount();

  MaterialManager materials;

 private:
  Ogre::ManualObject* square = nullptr;
};

// Within `tolerance` of 255 per channel, red, green and blue.
::testing::AssertionResult nearColour(const Ogre::ColourValue& actual, const Ogre::ColourValue& expected,
                                      float tolerance);

}  // namespace Zorvane3D::Testing
