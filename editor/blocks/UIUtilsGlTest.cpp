// Block textures and icons in a live engine.
#include "editor/blocks/UIUtils.h"

#include "engine/core/HostEngineFixture.h"

#include <OgreImage.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <cstdint>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// UI code carries a texture as an opaque pointer whose value is an OGRE resource handle, so it is
// cast back to an integer and looked up. An unknown handle gives a null pointer.
Ogre::TexturePtr textureOf(void* handle) {
  return Ogre::static_pointer_cast<Ogre::Texture>(
      Ogre::TextureManager::getSingleton().getByHandle(static_cast<Ogre::ResourceHandle>(
          reinterpret_cast<std::uintptr_t>(handle))));
}

const ImVec4 kFill(0.3f, 0.5f, 0.9f, 1.0f);
const ImVec4 kBorder(1, 1, 1, 0.8f);

class UIUtilsGlTest : public HostEngineTestOf<> {};

}  // namespace

TEST_F(UIUtilsGlTest, theSameArgumentsGiveOneTextureDrawnOnce) {
  // The counters run for the whole process, so only their differences say anything about this
  // test.
  const int images = UIUtils::getImagesDrawn();
  const int textures = UIUtils::getTexturesCreated();
  void* first = UIUtils::createRoundRectTexture("piece", kFill, kBorder, 0, 0, 7, 7, 8, 8, false, false, 0.7f);
  void* second = UIUtils::createRoundRectTexture("piece", kFill, kBorder, 0, 0, 7, 7, 8, 8, false, false, 0.7f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(UIUtils::getImagesDrawn(), images + 1);
  EXPECT_EQ(UIUtils::getTexturesCreated(), textures + 1);
  // The shaded image is keyed without a name: a new name costs one more texture but no drawing.
  void* other = UIUtils::createRoundRectTexture("other", kFill, kBorder, 0, 0, 7, 7, 8, 8, false, false, 0.7f);
  EXPECT_NE(other, first);
  EXPECT_EQ(UIUtils::getImagesDrawn(), images + 1) << "cut from the cached image";
  EXPECT_EQ(UIUtils::getTexturesCreated(), textures + 2);
  ASSERT_TRUE(textureOf(first));
  EXPECT_EQ(textureOf(first)->getWidth(), 8u);
}

TEST_F(UIUtilsGlTest, cropsAreStretchedToPowerOfTwoSides) {
  // Both corners count, so 8 to 247 is 240 columns and grows to 256, while 247 to 255 is 9 rows
  // and grows to 16.
  const struct {
    int x0, y0, x1, y1;
    unsigned width, height;
  } cases[] = {{0, 0, 7, 7, 8, 8}, {8, 0, 247, 7, 256, 8}, {7, 7, 248, 248, 256, 256}, {8, 247, 247, 255, 256, 16}};
  int n = 0;
  for (const auto& c : cases) {
    // Each case needs a name of its own. The texture cache knows name, colours and brightness but
    // not the crop, so a repeated name would return the first case's texture.
    void* handle = UIUtils::createRoundRectTexture("crop" + std::to_string(n++), kFill, kBorder, c.x0, c.y0, c.x1, c.y1,
                                                   8, 8, false, false, 0.7f);
    const Ogre::TexturePtr texture = textureOf(handle);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getWidth(), c.width);
    EXPECT_EQ(texture->getHeight(), c.height);
  }
}

TEST_F(UIUtilsGlTest, bothFlipsTurnAPieceHalfATurn) {
  Ogre::Image plain;
  Ogre::Image turned;
  textureOf(UIUtils::createRoundRectTexture("plain", kFill, kBorder, 0, 0, 7, 7, 8, 8, false, false, 0.7f))
      ->convertToImage(plain);
  textureOf(UIUtils::createRoundRectTexture("turned", kFill, kBorder, 0, 0, 7, 7, 8, 8, true, true, 0.7f))
      ->convertToImage(turned);
  ASSERT_EQ(plain.getWidth(), 8u);
  // On a piece of one colour the loop below would pass even if nothing were flipped.
  EXPECT_NE(plain.getColourAt(0, 0, 0), plain.getColourAt(7, 7, 0)) << "a corner is no symmetric piece";
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 8; ++x) {
      EXPECT_EQ(turned.getColourAt(x, y, 0), plain.getColourAt(7 - x, 7 - y, 0)) << x << "," << y;
    }
  }
}

TEST_F(UIUtilsGlTest, aMissingIconIsLoggedOnceAndThenRefusedAtOnce) {
  void* slot = nullptr;
  EXPECT_EQ(UIUtils::loadIconTexture("no_such_icon.png", slot, "General", 0), nullptr);
  // The slot then holds a marker, not a texture, so callers must draw with the returned pointer.
  EXPECT_NE(slot, nullptr) << "the failure is remembered";
  EXPECT_EQ(UIUtils::loadIconTexture("no_such_icon.png", slot, "General", 0), nullptr);
  int lines = 0;
  for (const std::string& line : log.recorder().lines()) {
    // The comparison adds 1 for a matching line and 0 otherwise.
    lines += line.find("UIUtils: failed to load texture no_such_icon.png") != std::string::npos;
  }
  EXPECT_EQ(lines, 1);
  void* found = nullptr;
  void* icon = UIUtils::loadIconTexture("white_circle.png", found, "General", 0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(found, icon);
  EXPECT_TRUE(textureOf(icon));
}
