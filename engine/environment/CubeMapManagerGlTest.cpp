/*
 * Checks the cube map manager against a running OGRE: pictures go to disk, become cube textures,
 * and are read back texel by texel. The tests share one fixture, which owns the picture folder and
 * passes six faces on in cube order. Texture names end in the manager's address, so an expected
 * name is worked out from the manager under test, not written as a constant. Whether a texture is
 * gone is asked of the texture manager by name, because a pointer held by the test keeps the
 * object alive after its removal.
 */
#include "engine/environment/CubeMapManager.h"

#include "engine/core/SuiteEngineWindow.h"
#include "engine/environment/SkyPictures.h"

#include <OgreTexture.h>
#include <OgreTextureManager.h>

#include <OgreResourceGroupManager.h>

#include <cmath>
#include <memory>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

bool textureExists(const std::string& name) {
  return Ogre::TextureManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT);
}

// Counts over the whole texture manager, not one registry, so a cube left behind by a failed call
// shows up too. Other cubes may be alive, which is why the tests compare a count before with one
// after.
int cubeTextureCount() {
  int count = 0;
  for (const auto& [handle, resource] : Ogre::TextureManager::getSingleton().getResourceIterator()) {
    if (resource->getName().rfind("CubeTex_", 0) == 0) ++count;
  }
  return count;
}

// A PNG signature and header chunk claiming the given size, with no pixels.
std::string pngHeaderOnly(unsigned width, unsigned height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  const auto be32 = [&bytes](unsigned v) {
    // Most significant byte first, as PNG wants: 5000 is 0x1388 and becomes 00 00 13 88.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xff);
  };
  // The chunk's data is 13 bytes: two four-byte sizes and the five single bytes below.
  be32(13);
  bytes += "IHDR";
  be32(width);
  be32(height);
  // The length is given because the literal holds zero bytes; without it the string would end
  // after two bytes.
  bytes += std::string("\x08\x02\x00\x00\x00", 5);
  be32(0);
  return bytes;
}

// The picture folder is set up as a member, so it is built before SetUp runs and OGRE's resource
// groups must exist by then. It is destroyed before the base class part.
class CubeMapManagerTest : public SuiteEngineTest {
 protected:
  // Calls that leave out `component` share one component name, so a test that wants two cubes in
  // one manager must pass its own.
  Ogre::TexturePtr separate(CubeMapManager& manager, const std::array<std::string, 6>& f, bool flip,
                            const std::string& component = "ZrvSkyBox_1") {
    return manager.createFromSeparateTextures(f[0], f[1], f[2], f[3], f[4], f[5], component, flip);
  }
  LogRecorder& log() { return window->log.recorder(); }

  SkyPictures pictures;
};

TEST_F(CubeMapManagerTest, SixMatchingPicturesMakeOneCubeUnderTheGeneratedName) {
  const auto faces = pictures.writeFaces("plain_", 512);
  CubeMapManager manager;
  const Ogre::TexturePtr cube = separate(manager, faces, false);
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->getName(), manager.generateUniqueCubeTextureName("ZrvSkyBox_1", "separate"));
  EXPECT_EQ(cube->getTextureType(), Ogre::TEX_TYPE_CUBE_MAP);
  EXPECT_EQ(cube->getWidth(), 512u);
  for (unsigned face = 0; face < 6; ++face) {
    // (5, 5) keeps clear of the white marker that the picture writer puts at (0, 0).
    EXPECT_TRUE(coloursNear(cubeTexel(cube, face, 5, 5), SkyPictures::kFaceColours[face])) << face;
  }
  manager.releaseComponentResources("ZrvSkyBox_1");
  // The pointer still held here gives the name; only the texture manager's entry must be gone.
  EXPECT_FALSE(textureExists(cube->getName()));
  EXPECT_TRUE(manager.getRegistry().empty());
}

TEST_F(CubeMapManagerTest, FlipMirrorsTopAndBottomVerticallyAndTheOthersSideways) {
  const auto faces = pictures.writeFaces("flip_", 512);
  CubeMapManager manager;
  const Ogre::TexturePtr cube = separate(manager, faces, true);
  ASSERT_TRUE(cube);
  std::ostringstream expected;
  // The name is spelled out from its parts, so this also checks the pattern itself and not just
  // that two calls agree.
  expected << "CubeTex_ZrvSkyBox_1_separate_" << static_cast<const void*>(&manager);
  EXPECT_EQ(cube->getName(), expected.str());
  for (unsigned face = 0; face < 6; ++face) {
    // Faces 2 and 3 are top and bottom. Their marker goes from (0, 0) down to (0, 511); on the
    // other four it goes across to (511, 0).
    const bool vertical = face == 2 || face == 3;
    const unsigned x = vertical ? 0 : 511;
    const unsigned y = vertical ? 511 : 0;
    EXPECT_TRUE(coloursNear(cubeTexel(cube, face, x, y), Ogre::ColourValue::White)) << face << ": the marker moved";
    // The old corner must show the face colour again, otherwise the marker was copied and not
    // moved.
    EXPECT_TRUE(coloursNear(cubeTexel(cube, face, 0, 0), SkyPictures::kFaceColours[face])) << face;
  }
}

TEST_F(CubeMapManagerTest, FacesOfOtherSizesTakeTheFirstFacesLargerSide) {
  struct Case {
    unsigned firstWidth, firstHeight, otherSize;
    unsigned expected;
  };
  // The first case enlarges a 256 top face to 512. In the second the first face is 1024 x 512, so
  // 1024 wins and the 512 faces are enlarged to it.
  for (const Case c : {Case{512, 512, 256, 512}, Case{1024, 512, 512, 1024}}) {
    auto faces = pictures.writeFaces("size" + std::to_string(c.firstWidth) + "_", 512);
    faces[0] = pictures.write("first" + std::to_string(c.firstWidth) + ".png", c.firstWidth, c.firstHeight,
                              Ogre::ColourValue::Red);
    faces[2] = pictures.write("small" + std::to_string(c.firstWidth) + ".png", c.otherSize, c.otherSize,
                              Ogre::ColourValue::Blue);
    CubeMapManager manager;
    const Ogre::TexturePtr cube = separate(manager, faces, false);
    ASSERT_TRUE(cube) << c.firstWidth;
    EXPECT_EQ(cube->getWidth(), c.expected);
    EXPECT_EQ(cube->getHeight(), c.expected);
    // The middle is read because scaling can smear the marker around the corner.
    EXPECT_TRUE(coloursNear(cubeTexel(cube, 2, c.expected / 2, c.expected / 2), Ogre::ColourValue::Blue));
  }
}

TEST_F(CubeMapManagerTest, OneOblongPictureIsSquaredAndBothTexturesAreReleased) {
  const std::string picture = pictures.write("oblong.png", 300, 200, Ogre::ColourValue::Green);
  CubeMapManager manager;
  const Ogre::TexturePtr cube = manager.createFromSingleTexture(picture, "Mirror");
  ASSERT_TRUE(cube);
  // An oblong picture leaves two textures under one component: the squared copy, kind "resized",
  // and the cube, kind "single". 300 x 200 gives a side of 300 for both.
  const std::string resized = manager.generateUniqueCubeTextureName("Mirror", "resized");
  ASSERT_TRUE(textureExists(resized));
  const Ogre::TexturePtr square = Ogre::TextureManager::getSingleton().getByName(resized, Ogre::RGN_DEFAULT);
  EXPECT_EQ(square->getWidth(), 300u);
  EXPECT_EQ(square->getHeight(), 300u);
  EXPECT_EQ(cube->getWidth(), 300u);
  EXPECT_EQ(cube->getName(), manager.generateUniqueCubeTextureName("Mirror", "single"));
  manager.releaseComponentResources("Mirror");
  EXPECT_FALSE(textureExists(resized));
  EXPECT_FALSE(textureExists(cube->getName()));
}

TEST_F(CubeMapManagerTest, ReleasingAnUnknownNameOrTwiceChangesNothing) {
  const auto faces = pictures.writeFaces("twice_", 64);
  CubeMapManager manager;
  const Ogre::TexturePtr kept = separate(manager, faces, false, "Kept");
  // The returned pointer is dropped at once, yet the cube must stay until its component is
  // released.
  ASSERT_TRUE(separate(manager, faces, true, "Gone"));
  const int before = cubeTextureCount();
  manager.releaseComponentResources("Nobody");
  EXPECT_EQ(cubeTextureCount(), before);
  manager.releaseComponentResources("Gone");
  manager.releaseComponentResources("Gone");
  // Two releases of "Gone" take away one cube, and the unknown name took none.
  EXPECT_EQ(cubeTextureCount(), before - 1);
  EXPECT_TRUE(textureExists(kept->getName()));
}

TEST_F(CubeMapManagerTest, BadPicturesAreRefusedWithTheFaceAndTheReason) {
  const auto good = pictures.writeFaces("bad_", 64);
  struct Case {
    std::string back;
    std::string reason;
  };
  // The stream is closed when the lambda returns. Half of these bytes still hold a valid signature
  // and header, so the truncated case is refused only if the check goes beyond the header.
  const std::string whole = [&] {
    const Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(good[5]);
    return stream->getAsString();
  }();
  const Case cases[] = {
      {"missing_back.png", "back: not found"},
      {pictures.writeBytes("text_back.png", "just some words\n"), "back: not a picture"},
      {pictures.writeBytes("truncated_back.png", whole.substr(0, whole.size() / 2)), "back: not a picture"},
      {pictures.writeBytes("huge_back.png", pngHeaderOnly(5000, 5000)), "back: too large: 5000 x 5000, limit 4096"},
  };
  for (const Case& c : cases) {
    log().clear();
    auto faces = good;
    // Only the last face is bad, so the message has to name `back` after five good faces.
    faces[5] = c.back;
    CubeMapManager manager;
    // Taken before both calls, so a cube that either flip setting left half made would raise the
    // count.
    const int before = cubeTextureCount();
    EXPECT_FALSE(separate(manager, faces, false)) << c.back;
    EXPECT_FALSE(separate(manager, faces, true)) << c.back;
    EXPECT_EQ(cubeTextureCount(), before) << c.back;
    EXPECT_TRUE(log().contains("FAILED validation:")) << c.back;
    // The number in brackets is the face's measured side, 0 for a refused picture.
    EXPECT_TRUE(log().contains("back='" + c.back + "'(0)")) << c.back;
    EXPECT_TRUE(log().contains(c.reason)) << c.back;
    EXPECT_TRUE(manager.getRegistry().empty());
  }
}

TEST_F(CubeMapManagerTest, NamesAreUsedAsWritten) {
  auto faces = pictures.writeFaces("case_", 32);
  faces[0] = pictures.write("Sky_Right.PNG", 32, 32, Ogre::ColourValue::Red);
  CubeMapManager manager;
  EXPECT_TRUE(separate(manager, faces, false));
  faces[0] = "sky_right.png";
  // Only the letter case differs from the file on disk. Another component name keeps this call
  // apart from the cube already made.
  EXPECT_FALSE(separate(manager, faces, false, "Other"));
}

TEST_F(CubeMapManagerTest, ManagersOfTheSameSixPicturesKeepTheirOwnTextures) {
  const auto faces = pictures.writeFaces("shared_", 64);
  CubeMapManager first;
  // Held by pointer so that it can be destroyed in the middle of the test while `first` lives on.
  auto second = std::make_unique<CubeMapManager>();
  const Ogre::TexturePtr mine = separate(first, faces, false);
  // Same component, same kind, same pictures: only the manager's address tells the two names
  // apart.
  const Ogre::TexturePtr theirs = separate(*second, faces, false);
  ASSERT_TRUE(mine && theirs);
  EXPECT_NE(mine->getName(), theirs->getName());
  // The destructor must release what this manager registered and leave the other's cube usable,
  // which the texel read below confirms.
  second.reset();
  EXPECT_FALSE(textureExists(theirs->getName()));
  EXPECT_TRUE(textureExists(mine->getName()));
  EXPECT_TRUE(coloursNear(cubeTexel(mine, 4, 3, 3), SkyPictures::kFaceColours[4]));
}

}  // namespace
