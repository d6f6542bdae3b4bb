/*
 * Pins down how a model's side file references become stored paths, and which references are
 * refused with what reason. The tests work on strings alone and need no files. Both tables pair a
 * reference with an optional text, but its meaning flips: for SideFilePath::of an empty optional
 * is a rejection, for sideFileRefusal it means there is no objection.
 */
#include "utils/storage/SideFilePath.h"
#include "utils/storage/SideFileRefusal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Zorvane3D;

namespace {

using Case = std::pair<std::string, std::optional<std::string>>;

}  // namespace

TEST(SideFilePath, aReferenceIsKeptUnderItsRelativePathAndAnotherMachinesPathByItsFileName) {
  // A step counts as climbing only when it is exactly `..`, so `..wood.png` stays an ordinary
  // name. Behind a drive letter the same step is harmless, as only `bark.png` is kept of
  // `C:\models\..\bark.png`.
  const std::vector<Case> cases = {
      {"crate.mtl", "crate.mtl"},
      {"textures/base.png", "textures/base.png"},
      {"buffers\\scene.bin", "buffers/scene.bin"},
      {"./maps//wood.png", "maps/wood.png"},
      {"maps/./wood.png", "maps/wood.png"},
      {"C:\\Users\\me\\plank.png", "plank.png"},
      {"c:/Users/me/plank.png", "plank.png"},
      {"C:plank.png", "plank.png"},
      {"/home/maker/textures/bark.png", "bark.png"},
      {"\\\\server\\share\\bark.png", "bark.png"},
      {"C:\\models\\..\\bark.png", "bark.png"},
      {"my wood.png", "my wood.png"},
      {"..wood.png", "..wood.png"},
      {"Ästhetik/Fläche.png", "Ästhetik/Fläche.png"},
      {"../up.mtl", std::nullopt},
      {"maps/../../up.png", std::nullopt},
      {"maps/..", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"maps/", std::nullopt},
      {"C:\\", std::nullopt},
      {"/", std::nullopt},
  };
  for (const auto& [reference, path] : cases) EXPECT_EQ(SideFilePath::of(reference), path) << reference;
}

TEST(SideFilePath, aModelsFilesAreInAFolderOfItsOwnNamedAfterItsWholeFileName) {
  EXPECT_EQ(SideFilePath::folderOf("crate.obj"), "crate.obj.files");
  // Letter case is kept, so models whose names differ only in case do not share a folder by name.
  EXPECT_NE(SideFilePath::folderOf("BOX.GLB"), SideFilePath::folderOf("box.glb"));
  EXPECT_EQ(SideFilePath::fileName("textures/base.png"), "base.png");
  EXPECT_EQ(SideFilePath::fileName("base.png"), "base.png");
}

// Separates cases that SideFilePath::of answers alike with no path: `../up.mtl` leads outside,
// while `maps/` names no file. It also refuses names that `of` would pass, such as `notes.txt` for
// its extension. In `lib.mtl?v=2` the query counts as part of the extension, yet the question mark
// in `what?.png` is accepted.
TEST(SideFileRefusal, saysWhyAReferenceIsNeitherLookedForNorKept) {
  const std::vector<Case> cases = {
      {"textures/base.png", std::nullopt},
      {"C:\\Users\\me\\plank.png", std::nullopt},
      {"/etc/other.mtl", std::nullopt},
      {"../up.mtl", "it leads outside the asset folders"},
      {"maps/../../up.png", "it leads outside the asset folders"},
      {"maps/", "it names no file"},
      {"", "it names no file"},
      {"notes.txt", "its extension is not an asset file's"},
      {"lib.mtl?v=2", "its extension is not an asset file's"},
      {"bad\nname.png", "its name holds a control character"},
      {"maps/a:b.png", "its name holds a character file names may not have"},
      {"maps/a|b.png", "its name holds a character file names may not have"},
      {"what?.png", std::nullopt},
  };
  for (const auto& [reference, reason] : cases) EXPECT_EQ(sideFileRefusal(reference), reason) << reference;
}
