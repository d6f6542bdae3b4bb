/*
 * Builds up one parent folder step by step, so that each lookup meets one more kind of entry, and
 * also tries a parent that does not exist.
 */
#include "utils/storage/CaseBlindFolder.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

TEST(CaseBlindFolder, anExactNameWinsThenTheLeastCaseBlindMatch) {
  TempDir parent;
  EXPECT_EQ(findFolderIgnoringCase(parent.path(), "Media"), std::nullopt);

  // Neither may match: the first has another name, the second is a file, not a folder.
  std::ofstream(parent / "MEDIA.txt") << "a file";
  std::ofstream(parent / "MEDIa") << "a file of the name";
  EXPECT_EQ(findFolderIgnoringCase(parent.path(), "Media"), std::nullopt);

  fs::create_directory(parent / "media");
  fs::create_directory(parent / "mEdia");
  // "mEdia" is less than "media" because capitals sort before small letters in ASCII.
  EXPECT_EQ(findFolderIgnoringCase(parent.path(), "Media"), parent / "mEdia");

  fs::create_directory(parent / "Media");
  EXPECT_EQ(findFolderIgnoringCase(parent.path(), "Media"), parent / "Media");
}

TEST(CaseBlindFolder, aMissingParentMatchesNothing) {
  TempDir parent;
  EXPECT_EQ(findFolderIgnoringCase(parent / "missing", "Media"), std::nullopt);
}
