/*
 * Checks shownName on both prefixed forms and on names that must come through unchanged.
 */
#include "utils/storage/AssetNames.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

// "my local_x.png" shows that a prefix counts only at the very start, and "local:" that nothing
// may be left after it.
TEST(AssetNames, anAssetIsNamedAsTheLibraryShowsItWhateverFormAMessageHasOfIt) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"local:twocol_del.png", "twocol_del.png"},
      {"local_twocol_del.png", "twocol_del.png"},
      {"local_Tree.PNG", "Tree.PNG"},
      {"grass.png", "grass.png"},
      {"models/car.glb", "models/car.glb"},
      {"my local_x.png", "my local_x.png"},
      {"local:", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetNames::shownName(c.name), c.shown) << c.name;
}
