#pragma once

#include "engine/core/SuiteEngineWindow.h"
#include "engine/lighting/ZrvLightManager.h"
#include "engine/lighting/ZrvPointLight.h"
#include "engine/primitives/ZrvCube.h"

#include <OgreColourValue.h>
#include <OgreVector.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Point lights over boxes in the shared engine window, seen through the
// engine's camera; each test leaves the scene and the light manager empty.
class PointLightSceneTest : public SuiteEngineTest {
 protected:
  void TearDown() override;

  // A lit box of `colour` centred at `centre`.
  std::shared_ptr<ZrvCube> box(const Ogre::Vector3& centre, const Ogre::Vector3& size,
                               const Ogre::ColourValue& colour = Ogre::ColourValue::Black);
  // A light of every material at `position` (radius 250, fallOff 300).
  std::shared_ptr<ZrvPointLight> pointLight(const std::string& name, const Ogre::Vector3& position,
                                            int castShadows = 0);
  // The camera at `position` looking along `direction`.
  void look(const Ogre::Vector3& position, const Ogre::Vector3& direction);
  // Renders a few frames, then reads the pixel where `world` shows.
  Ogre::ColourValue probe(const Ogre::Vector3& world);
  // The same pixel of the frame last rendered.
  Ogre::ColourValue pixelAt(const Ogre::Vector3& world);
  void renderFrames(int count = 3);

  std::vector<std::shared_ptr<ZrvCube>> boxes;
};

// Whether red, green and blue are each within `tolerance255` of
// `expected255` (on the 0 to 255 scale).
inline ::testing::AssertionResult everyChannelNear(const Ogre::ColourValue& colour, float expected255,
                                                   float tolerance255) {
  for (const float channel : {colour.r, colour.g, colour.b}) {
    if (std::fabs(channel * 255.0f - expected255) > tolerance255) {
      return ::testing::AssertionFailure() << "(" << colour.r * 255 << ", " << colour.g * 255 << ", "
                                           << colour.b * 255 << ") is not " << expected255;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace Zorvane3D::Testing
