#include "utils/storage/LocalStorage.h"

#include "testing/FileSizeLimit.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

class LocalStorageProjects : public ::testing::Test {
 protected:
  Testing::TempDir home;
  Testing::ScopedEnv homeEnv{"HOME", home.path().string()};
  Testing::ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
  Testing::ScopedEnv documentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};

  fs::path projects() const { return home / "Documents/Zorvane3D/Projects"; }

  void put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
};

}  // namespace

TEST_F(LocalStorageProjects, storeLivesInTheDocumentsFolder) {
  EXPECT_TRUE(LocalStorage::isFeatureAvailable());
  EXPECT_EQ(LocalStorage::getRootPath(), (home / "Documents/Zorvane3D").string());
  EXPECT_EQ(LocalStorage::getProjectPath("Racer"), (projects() / "Racer").string());
  EXPECT_FALSE(fs::exists(projects() / "Racer"));
}

TEST_F(LocalStorageProjects, listingCreatesTheFolderAndSortsIdsByteForByte) {
  EXPECT_TRUE(LocalStorage::listLocalProjects().empty());
  EXPECT_TRUE(fs::is_directory(projects()));

  put(projects() / "zeta/src.xml", "<z/>");
  put(projects() / "zeta/thumbnail.jpg", "jpg");
  put(projects() / "Beta/src.xml", "<b/>");
  put(projects() / "Alpha/src.xml", "<a/>");
  put(projects() / "NoDocument/other.xml", "");
  put(projects() / "plain-file", "");

  const auto listed = LocalStorage::listLocalProjects();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].id, "Alpha");
  EXPECT_EQ(listed[1].id, "Beta");
  EXPECT_EQ(listed[2].id, "zeta");
  EXPECT_EQ(listed[0].xmlPath, (projects() / "Alpha/src.xml").string());
  EXPECT_EQ(listed[0].thumbnailPath, "");
  EXPECT_EQ(listed[2].thumbnailPath, (projects() / "zeta/thumbnail.jpg").string());
  EXPECT_FALSE(LocalStorage::projectExists("NoDocument"));
  EXPECT_TRUE(LocalStorage::projectExists("Beta"));
}

TEST_F(LocalStorageProjects, documentAndThumbnailAreWrittenAndReplaced) {
  ASSERT_TRUE(LocalStorage::writeProjectXml("My Game", "<Quillmoor3D/>"));
  ASSERT_TRUE(LocalStorage::writeProjectXml("My Game", "<Quillmoor3D version=\"2\"/>"));
  std::string xml;
  ASSERT_TRUE(LocalStorage::readProjectXml("My Game", xml));
  EXPECT_EQ(xml, "<Quillmoor3D version=\"2\"/>");

  ASSERT_TRUE(LocalStorage::writeProjectThumbnail("My Game", {0xFF, 0xD8, 0xFF}));
  EXPECT_EQ(fs::file_size(projects() / "My Game/thumbnail.jpg"), 3u);
  EXPECT_EQ(std::distance(fs::directory_iterator(projects() / "My Game"), fs::directory_iterator()), 2);
}

TEST_F(LocalStorageProjects, badIdsTouchNothing) {
  for (const char* id : {"", ".", "..", "a/b", "a\\b", "C:x"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(LocalStorage::writeProjectXml(id, "<x/>"));
    EXPECT_FALSE(LocalStorage::writeProjectThumbnail(id, {1}));
    std::string xml = "kept";
    EXPECT_FALSE(LocalStorage::readProjectXml(id, xml));
    EXPECT_EQ(xml, "kept");
    EXPECT_FALSE(LocalStorage::projectExists(id));
  }
  EXPECT_FALSE(fs::exists(projects() / "src.xml")) << "\".\" is the Projects folder itself";
  EXPECT_FALSE(LocalStorage::writeProjectThumbnail("Empty", {}));
  EXPECT_FALSE(fs::exists(projects() / "Empty"));
  EXPECT_FALSE(fs::exists(home / "Documents/Zorvane3D/x"));
}

TEST_F(LocalStorageProjects, readingAMissingProjectFails) {
  std::string xml;
  EXPECT_FALSE(LocalStorage::readProjectXml("Nowhere", xml));
}

TEST_F(LocalStorageProjects, aFolderThatCannotBeMadeIsAFailedWriteNotAnException) {
  put(projects() / "Blocked", "a file where the folder goes");
  EXPECT_FALSE(LocalStorage::writeProjectXml("Blocked", "<x/>"));
  EXPECT_FALSE(LocalStorage::writeProjectThumbnail("Blocked", {1}));
  EXPECT_TRUE(fs::is_regular_file(projects() / "Blocked"));
}

// A first save on a full disk leaves no empty project behind; a folder that
// was there before stays, with what the user keeps in it.
TEST_F(LocalStorageProjects, aFailedFirstSaveLeavesNoProjectFolder) {
  put(projects() / "Notes" / "notes.txt", "the user's");
  fs::create_directories(projects() / "Empty");
  for (const char* id : {"Fresh", "Notes", "Empty"}) {
    SaveOutcome saved;
    {
      const Testing::ScopedFileSizeLimit fullDisk(0);
      saved = LocalStorage::saveProjectXml(id, "<Quillmoor3D/>");
    }
    EXPECT_FALSE(saved.written) << id;
    EXPECT_EQ(saved.reason, "File too large") << id;
  }
  EXPECT_FALSE(fs::exists(projects() / "Fresh"));
  EXPECT_TRUE(fs::is_regular_file(projects() / "Notes" / "notes.txt"));
  EXPECT_TRUE(fs::is_directory(projects() / "Empty"));
  EXPECT_TRUE(fs::is_empty(projects() / "Empty")) << "no temporary file is left";
}

TEST_F(LocalStorageProjects, aProjectsFolderThatCannotBeMadeFailsEveryCallWithoutAnException) {
  put(projects(), "a file where the projects folder goes");
  std::string xml;
  EXPECT_NO_THROW(EXPECT_FALSE(LocalStorage::writeProjectXml("Racer", "<x/>")));
  EXPECT_NO_THROW(EXPECT_FALSE(LocalStorage::projectExists("Racer")));
  EXPECT_NO_THROW(EXPECT_FALSE(LocalStorage::readProjectXml("Racer", xml)));
  EXPECT_NO_THROW(EXPECT_TRUE(LocalStorage::listLocalProjects().empty()));
  EXPECT_TRUE(fs::is_regular_file(projects()));
}
