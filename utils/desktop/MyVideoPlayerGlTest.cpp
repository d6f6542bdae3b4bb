/*
 * Runs the player's texture creation under the GL fixture: an unchanged size keeps the texture, a
 * new size replaces it under the next numbered name.
 */
#include "utils/desktop/MyVideoPlayer.h"

#include "testing/GlTestWindow.h"

#include <OgreTexture.h>
#include <OgreTextureManager.h>

#include <string>

using namespace Zorvane3D;

using MyVideoPlayerGlTest = Testing::GlTest;

TEST_F(MyVideoPlayerGlTest, textureIsMadeOncePerSizeAndReplacedOnResize) {
  MyVideoPlayer player;
  player.ensureTexture(640, 360);
  Ogre::TexturePtr first = player.getTexture();
  ASSERT_TRUE(first);
  player.ensureTexture(640, 360);
  EXPECT_EQ(player.getTexture(), first);
  EXPECT_EQ(first->getWidth(), 640u);
  EXPECT_EQ(first->getHeight(), 360u);
  EXPECT_EQ(first->getNumMipmaps(), 0u);
  EXPECT_EQ(first->getUsage(), Ogre::TU_DYNAMIC_WRITE_ONLY);
  const std::string firstName = first->getName();
  ASSERT_EQ(firstName.rfind("MyVideoPlayer_", 0), 0u);
  // The prefix "MyVideoPlayer_" is 14 characters long, so substr(14) leaves the digits of the
  // counter.
  const auto number = std::stoull(firstName.substr(14));
  // Gives up the test's own reference before the resize; from here on the old texture is looked up
  // by name.
  first.reset();

  player.ensureTexture(1280, 720);
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists(firstName)) << "the old one leaves the manager";
  ASSERT_TRUE(player.getTexture());
  EXPECT_EQ(player.getTexture()->getName(), "MyVideoPlayer_" + std::to_string(number + 1));
  int width = 0;
  int height = 0;
  player.getVideoSize(width, height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
}
