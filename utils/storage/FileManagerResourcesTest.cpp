/*
 * Exercises the parts of FileManager that go through OGRE, with a headless OGRE and a temporary
 * media folder for each fixture test. A test writes its files, adds their folders to the default
 * group and then calls FileManager, comparing the result with what OGRE's own group manager and
 * log report.
 */
#include "utils/storage/FileManager.h"

#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"

#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <stdexcept>

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

void put(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Turns an exception into its text, so one comparison checks both that the call threw and what it
// said; a call that returns shows up as "nothing thrown".
std::string thrownMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "nothing thrown";
}

class FileManagerResources : public ::testing::Test {
 protected:
  // Must stay above groups: members are built in declaration order, and the initialiser of groups
  // needs OGRE's singleton.
  Testing::HeadlessOgre ogre;
  Testing::TempDir media;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();

  void addGeneral(const fs::path& folder) {
    fs::create_directories(folder);
    groups.addResourceLocation(folder.string(), "FileSystem", Ogre::RGN_DEFAULT);
  }
};

}  // namespace

TEST_F(FileManagerResources, openFileReadsTheWholeResource) {
  // The explicit length of 6 keeps the NUL after "a"; without it the string would end there and
  // the test would miss truncated reads.
  put(media / "notes.txt", std::string("a\0b\r\nc", 6));
  addGeneral(media.path());
  groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  EXPECT_EQ(FileManager::openFile("notes.txt", Ogre::RGN_DEFAULT), std::string("a\0b\r\nc", 6));
  EXPECT_TRUE(FileManager::fileExists("notes.txt", Ogre::RGN_DEFAULT));
  EXPECT_FALSE(FileManager::fileExists("missing.txt", Ogre::RGN_DEFAULT));
}

TEST_F(FileManagerResources, openFileOfAMissingResourceThrows) {
  EXPECT_EQ(thrownMessage([] { FileManager::openFile("missing.txt", Ogre::RGN_DEFAULT); }),
            "File not found: missing.txt");
}

// A plain TEST, without the fixture, so that no Ogre::Root has been set up here.
TEST(FileManagerResourcesWithoutOgre, openFileNeedsOgre) {
  EXPECT_EQ(thrownMessage([] { FileManager::openFile("a.txt", "General"); }), "Ogre::Root not initialized");
}

TEST_F(FileManagerResources, mediaGroupComesFromTheFirstLocationThatHoldsTheSubfolder) {
  // This location has no blockIcons folder, so the search has to get past a failed candidate and
  // still reuse the group name.
  addGeneral(media / "first");
  // The picture lies one folder deeper, so this location counts as holding files only because the
  // call below is recursive.
  put(media / "second" / "blockIcons" / "deep" / "move.png", "png");
  put(media / "third" / "blockIcons" / "turn.png", "png");
  addGeneral(media / "second");
  addGeneral(media / "third");

  EXPECT_TRUE(FileManager::registerMediaSubfolderGroup("blockIcons", "BlockIcons", true));
  const auto& locations = groups.getResourceLocationList("BlockIcons");
  ASSERT_EQ(locations.size(), 1u);
  EXPECT_EQ(fs::path(locations.front().archive->getName()), media / "second" / "blockIcons");
  // The name comes without "deep/", and turn.png is missing because the search stopped before the
  // third location.
  EXPECT_EQ(FileManager::getFileListInDirectory("*.png", "BlockIcons"), std::vector<std::string>{"move.png"});

  // No folder "other" exists, yet the answer is true: the group is already there and keeps its
  // single location.
  EXPECT_TRUE(FileManager::registerMediaSubfolderGroup("other", "BlockIcons", false));
  EXPECT_EQ(groups.getResourceLocationList("BlockIcons").size(), 1u);
}

TEST_F(FileManagerResources, mediaGroupWithoutFilesIsNotLeftBehind) {
  addGeneral(media / "first");
  // This folder exists but holds no file, while "absent" below does not exist at all; both must
  // fail and free their group name.
  fs::create_directories(media / "first" / "empty");
  EXPECT_FALSE(FileManager::registerMediaSubfolderGroup("empty", "Empty", false));
  EXPECT_FALSE(FileManager::registerMediaSubfolderGroup("absent", "Absent", false));
  EXPECT_FALSE(groups.resourceGroupExists("Empty"));
  EXPECT_FALSE(groups.resourceGroupExists("Absent"));
}

TEST_F(FileManagerResources, quietLogDropsNormalLinesAndNestedGuardsRestoreTheLevel) {
  Ogre::Log* log = Ogre::LogManager::getSingleton().getDefaultLog();
  const Ogre::LoggingLevel before = log->getLogDetail();
  {
    FileManager::ScopedQuietOgreLog loud(false);
    EXPECT_EQ(log->getLogDetail(), before);
  }
  {
    FileManager::ScopedQuietOgreLog outer(true);
    {
      // When the inner guard ends, the log must stay at the quiet level it found, which the "still
      // quiet" line proves.
      FileManager::ScopedQuietOgreLog inner(true);
      log->logMessage("decoding tree.png", Ogre::LML_NORMAL);
      log->logMessage("tree.png is odd", Ogre::LML_WARNING);
    }
    log->logMessage("still quiet", Ogre::LML_NORMAL);
  }
  EXPECT_EQ(log->getLogDetail(), before);
  log->logMessage("loud again", Ogre::LML_NORMAL);
  EXPECT_FALSE(ogre.log().contains("decoding tree.png"));
  EXPECT_FALSE(ogre.log().contains("still quiet"));
  EXPECT_TRUE(ogre.log().contains("tree.png is odd"));
  EXPECT_TRUE(ogre.log().contains("loud again"));
}
