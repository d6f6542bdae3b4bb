#pragma once

// Reading a colour probed from the window in GL tests.

#include <OgreColourValue.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace Zorvane3D::Testing {

// Within `tolerance` of the 0-255 channels.
inline bool nearBytes(const Ogre::ColourValue& seen, int red, int green, int blue, int tolerance) {
  const auto byte = [](float channel) { return static_cast<int>(std::lround(channel * 255.0f)); };
  return std::abs(byte(seen.r) - red) <= tolerance && std::abs(byte(seen.g) - green) <= tolerance &&
         std::abs(byte(seen.b) - blue) <= tolerance;
}

// "r,g,b" in 0-255, for failure messages.
inline std::string bytesOf(const Ogre::ColourValue& seen) {
  return std::to_string(std::lround(seen.r * 255)) + "," + std::to_string(std::lround(seen.g * 255)) + "," +
         std::to_string(std::lround(seen.b * 255));
}

}  // namespace Zorvane3D::Testing
