// Which file names each asset type accepts.
#include "utils/storage/ZrvAssetFormats.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

// Comparing addresses shows that the lookup returns the very list the named accessor holds, not a
// copy with equal contents.
TEST(ZrvAssetFormats, eachTypeHasItsOwnListAndOtherTypesNone) {
  EXPECT_EQ(&ZrvAssetFormats::allowedExtensionsFor("models"), &ZrvAssetFormats::modelExtensions());
  EXPECT_EQ(&ZrvAssetFormats::allowedExtensionsFor("textures"), &ZrvAssetFormats::textureExtensions());
  EXPECT_EQ(&ZrvAssetFormats::allowedExtensionsFor("sounds"), &ZrvAssetFormats::soundExtensions());
  EXPECT_EQ(&ZrvAssetFormats::allowedExtensionsFor("videos"), &ZrvAssetFormats::videoExtensions());
  // Type names are matched exactly, so another case or a trailing blank finds no list.
  for (const char* type : {"shaders", "Models", "", "models "}) {
    EXPECT_TRUE(ZrvAssetFormats::allowedExtensionsFor(type).empty()) << type;
  }
}

// The less obvious rows: "fbx" has no dot at all, "tree." has the extension "." which is in no
// list, and ".fbx" is all extension and still counts. "photo.jpe" shows that the whole extension
// is compared, since ".jpe" is only the beginning of ".jpeg".
TEST(ZrvAssetFormats, onlyTheLastDotCountsInAnyCase) {
  const struct {
    const char* type;
    const char* name;
    bool allowed;
  } cases[] = {
      {"models", "Hero.FBX", true},
      {"models", "tree.obj", true},
      {"models", "scene.backup.fbx", true},
      {"models", "tree.obj.txt", false},
      {"models", "fbx", false},
      {"models", "tree.", false},
      {"models", ".fbx", true},
      {"textures", "photo.jpe", false},
      {"textures", "photo.JPEG", true},
      {"textures", "tree.fbx", false},
      {"sounds", "beep.Ogg", true},
      {"videos", "clip.mp4", true},
      {"videos", "clip.M2TS", true},
      {"shaders", "glow.xml", false},
      {"Models", "tree.obj", false},
      // Only ASCII letters are lowered: a non-ASCII byte stays as it is.
      {"models", "tree.\xc3\x93" "bj", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZrvAssetFormats::isExtensionAllowed(c.type, c.name), c.allowed) << c.type << " " << c.name;
  }
}

}  // namespace
