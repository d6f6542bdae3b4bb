/*
 * Checks the picture name rules, the once-per-name logging and the script interface without a
 * render system. No texture can load here, so the images never get a sprite, and the tests look at
 * log counts, stored values and the results that stand in for a missing camera or sprite.
 */
#include "engine/ui2d/ZrvImage.h"

#include "engine/core/TimedEngineFixture.h"

#include <OgreVector.h>
#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

using ImageTest = TimedEngineTest;

TEST(ImageNames, namesThatWouldLeaveTheAssetFoldersAreUnsafe) {
  // A drive prefix counts as rooted even without a slash, and backslashes separate folders just as
  // slashes do.
  for (const char* unsafe : {"../x.png", "/etc/x.png", "C:/x.png", "c:x.png", "a/../../x.png", "\\x.png",
                             "a\\..\\x.png"}) {
    EXPECT_FALSE(ZrvImage::isSafePictureName(unsafe)) << unsafe;
  }
  // Two dots are refused only as a whole path step, not as part of a file name.
  for (const char* safe : {"x.png", "pictures/x.png", "x..png", "..x.png"}) {
    EXPECT_TRUE(ZrvImage::isSafePictureName(safe)) << safe;
  }
}

TEST_F(ImageTest, refusedAndFailedNamesAreLoggedOncePerName) {
  ZrvImage image;
  image.setPicture("../x.png");
  image.init();
  image.setPicture("/etc/x.png");
  // The other name in between makes this a real third attempt, as an unchanged name would return
  // early.
  image.setPicture("../x.png");
  EXPECT_EQ(logCount("ZrvImage: refused picture '../x.png'"), 1);
  EXPECT_EQ(logCount("ZrvImage: refused picture '/etc/x.png'"), 1);
  EXPECT_FALSE(image.isTextureLoaded());
  // Without a render system nothing loads; the miss is still said once.
  image.setPicture("missing.png");
  image.init();
  EXPECT_EQ(logCount("ZrvImage: cannot load picture 'missing.png'"), 1);
  EXPECT_EQ(image.getPicture(), "missing.png");
}

TEST_F(ImageTest, scriptsSeeTheCommonMembersAndTheirOwn) {
  run(R"(
    img = ZrvImage.new()
    img.alpha = 1.5
    low = ZrvImage.new()
    low.alpha = -1
    img.rotation = 30
    img.autoCenter = 1
    img.targetDepth = 0
  )");
  // Alpha is held to 0 to 1, so 1.5 reads back as 1 and -1 as 0.
  EXPECT_EQ(eval("img.alpha"), "1.0");
  EXPECT_EQ(eval("low.alpha"), "0.0");
  EXPECT_EQ(eval("img.rotation"), "30.0");
  EXPECT_EQ(eval("img.autoCenter"), "1");
  EXPECT_EQ(eval("img.picture"), "");
  EXPECT_EQ(eval("img.position ~= nil"), "true");
  EXPECT_FALSE(LuaState::run(engine->getLua(), "img.position = 1"));
  // Without a camera the world point is the origin.
  run("img:init() img:addToScene(nil)");
  ASSERT_EQ(engine->getObjectList2D().size(), 1u);
  const auto* image = dynamic_cast<ZrvImage*>(engine->getObjectList2D().front().get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getPosition(), Ogre::Vector3::ZERO);
  // Without a loaded texture there is no sprite, so no point counts as inside.
  EXPECT_FALSE(engine->getObjectList2D().front()->isPointInside(0, 0));
}
