/*
 * Pins down FileManager's path rules and its work on the plain file system. The first tests feed
 * names to the pure checks and splitters; the later ones read, write, list and delete inside a
 * temporary folder and look at the result with std::filesystem and raw streams, so a fault in
 * FileManager cannot hide itself. Where a refusal or failure has to be explained, a headless OGRE
 * is started first and its log is searched for the message.
 */
#include "utils/storage/FileManager.h"

#include "testing/FileSizeLimit.h"
#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Zorvane3D;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

namespace {

// Reads through stream buffer iterators in binary mode, which skip no whitespace and translate no
// line ends. A file that cannot be opened gives an empty string.
std::string fileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFileText(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(FileManager, parentTraversalIsAWholeDotDotComponent) {
  // Both separators count on every platform, so "a\..\b" is caught as well as "a/../b".
  for (const char* path : {"..", "../x", "a/../b", "x/..", "..\\x", "a\\..\\b", "x\\.."}) {
    EXPECT_TRUE(FileManager::hasParentTraversal(path)) << path;
  }
  // Dots inside a longer component, as in "a..b" or "..b/c", are ordinary characters, and a single
  // "." does not climb.
  for (const char* path : {"", "a..b", "...", "..b/c", "a/./b", "/x.png"}) {
    EXPECT_FALSE(FileManager::hasParentTraversal(path)) << path;
  }
}

TEST(FileManager, aJoinedNameStaysInsideItsFolderWithLinksResolved) {
  Zorvane3D::Testing::TempDir folder;
  fs::create_directories(folder / "base" / "sub");
  fs::create_directories(folder / "elsewhere");
  // A link inside base that leads out of it: "out/a.mp4" looks harmless as text and is refused
  // only once the link is resolved.
  fs::create_directory_symlink(folder / "elsewhere", folder / "base" / "out");
  const fs::path base = folder / "base";
  // "new/deeper" does not exist, so the check has to work for folders that are yet to be created.
  for (const std::string name : std::vector<std::string>{"a.mp4", "sub/a.mp4", "new/deeper/a.mp4", "./a.mp4"}) {
    EXPECT_TRUE(FileManager::staysInsideFolder(base, name)) << name;
  }
  // "sub/../../a.mp4" enters one folder and leaves two, ending beside base. The last entry is an
  // absolute path that does point into base; it is refused all the same, because the name has to
  // be relative.
  for (const std::string& name : std::vector<std::string>{"../a.mp4", "sub/../../a.mp4", "/tmp/a.mp4", "\\server\\a",
                                                          "C:a.mp4", "out/a.mp4", (base / "a.mp4").string()}) {
    EXPECT_FALSE(FileManager::staysInsideFolder(base, name)) << name;
  }
}

TEST(FileManager, assetFileNamesNeedAnAssetExtensionAndStayRelative) {
  // The "local:" prefix is allowed only in front of a valid relative name: alone, or followed by
  // "/x.png", it fails. Any other colon is refused, the extension is compared without regard to
  // case, and ".." inside a name, as in "a..b.png", is fine.
  const std::pair<const char*, bool> cases[] = {
      {"tree.png", true},      {"local:tree.png", true}, {"local:", false},     {"sub/tree.png", true},
      {"../tree.png", false},  {"..\\tree.png", false},  {"tree.exe", false},   {"tree", false},
      {"tree.PNG", true},      {"a:b.png", false},       {"clip.MP4", true},    {"clip.divx", true},
      {"/x.png", false},       {"\\x.png", false},       {"local:/x.png", false}, {"C:x.png", false},
      {"a*b.png", false},      {"what?.png", true},      {"", false},           {"a..b.png", true},
  };
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(FileManager::isValidFileName(name), valid) << name;
  }
}

TEST(FileManager, folderNamesRefuseSeparatorsDotDotAndALoneDot) {
  // Stricter than file names about dots: "a..b" is refused here although "a..b.png" passes as a
  // file name. A single dot inside or in front of a name is allowed.
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"My Game", true}, {"a..b", false}, {"a/b", false}, {"a\\b", false}, {"what?", true}, {"x|y", false},
      {".", false}, {".hidden", true}, {"v1.2", true}, {"a;b", true},
  };
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(FileManager::isValidFolderName(name), valid) << name;
  }
}

TEST(FileManager, namePartsSplitAtTheLastSeparatorAndDot) {
  EXPECT_EQ(FileManager::getFileExtension("Photo.JPG"), "jpg");
  EXPECT_EQ(FileManager::getFileExtension("archive.tar.gz"), "gz");
  EXPECT_EQ(FileManager::getFileExtension("name."), "");
  EXPECT_EQ(FileManager::getFileExtension("noext"), "");
  // Either separator may come last: here it is a backslash, after a mix of both.
  EXPECT_EQ(FileManager::getFileName("a\\b/c\\d.png"), "d.png");
  EXPECT_EQ(FileManager::getFileName("dir/"), "");
  EXPECT_EQ(FileManager::getFileName("plain"), "plain");
  // The only dot is the first character, so everything from it on counts as the extension and no
  // stem remains.
  EXPECT_EQ(FileManager::getFileNameWithoutExtension(".hidden"), "");
  EXPECT_EQ(FileManager::getFileNameWithoutExtension("a/b.c.d"), "b.c");
}

TEST(FileManager, traversalIsRefusedBeforeTouchingTheFile) {
  Testing::HeadlessOgre ogre;
  Testing::TempDir dir;
  writeFileText(dir / "secret", "x");
  // The path would lead to the existing "secret" once normalised, so a refusal can only come from
  // the ".." in it.
  const std::string path = (dir / "sub" / ".." / "secret").string();

  // The 9 is a marker: a refused read must leave the caller's buffer as it was.
  Bytes data = {9};
  EXPECT_FALSE(FileManager::readBinaryFile(path, data));
  EXPECT_EQ(data, Bytes{9});
  EXPECT_TRUE(ogre.log().contains("FileManager::readBinaryFile: rejected path containing '..': " + path));
  EXPECT_FALSE(FileManager::writeBinaryFile(path, {1}));
  EXPECT_FALSE(FileManager::writeTextFile(path, "y"));
  EXPECT_FALSE(FileManager::fileSystemFileExists(path));
  EXPECT_EQ(FileManager::getFileSize(path), 0u);
  EXPECT_TRUE(ogre.log().contains("FileManager::writeTextFile: rejected path containing '..'"));
  EXPECT_EQ(fileText(dir / "secret"), "x");
  // "sub" was never made by the test, so its absence shows that the writers refused the path
  // before creating folders.
  EXPECT_FALSE(fs::exists(dir / "sub"));
}

TEST(FileManager, emptyFileReadsAsEmptyData) {
  Testing::HeadlessOgre ogre;
  Testing::TempDir dir;
  writeFileText(dir / "empty", "");
  // Old content in the buffer has to go: a successful read of zero bytes differs from a failed
  // one, which would leave it alone.
  Bytes data = {1, 2};
  EXPECT_TRUE(FileManager::readBinaryFile((dir / "empty").string(), data));
  EXPECT_TRUE(data.empty());
  EXPECT_TRUE(ogre.log().contains("Binary file read successfully: " + (dir / "empty").string() + " (0 bytes)"));
}

TEST(FileManager, missingFileOrFolderIsNotRead) {
  Testing::HeadlessOgre ogre;
  Testing::TempDir dir;
  Bytes data = {7};
  EXPECT_FALSE(FileManager::readBinaryFile((dir / "missing").string(), data));
  // A folder can exist and still not be readable as a file; it has to fail like the missing path.
  EXPECT_FALSE(FileManager::readBinaryFile(dir.path().string(), data));
  EXPECT_EQ(data, Bytes{7});
  EXPECT_TRUE(ogre.log().contains("Error opening file for reading: " + (dir / "missing").string()));
  std::string text = "kept";
  EXPECT_FALSE(FileManager::readTextFile((dir / "missing").string(), text));
  EXPECT_EQ(text, "kept");
}

TEST(FileManager, writeCreatesTheFolderChainAndReplacesWholeContent) {
  Testing::HeadlessOgre ogre;
  Testing::TempDir dir;
  const fs::path path = dir / "a" / "b" / "file.bin";
  EXPECT_TRUE(FileManager::writeBinaryFile(path.string(), bytesOf("long old content")));
  EXPECT_TRUE(ogre.log().contains("Creating directories: " + path.parent_path().string()));
  EXPECT_TRUE(ogre.log().contains("Binary file written successfully: " + path.string() + " (16 bytes)"));
  // Three bytes over sixteen: if the old file were overwritten in place without truncation, its
  // tail would show in the next check.
  EXPECT_TRUE(FileManager::writeBinaryFile(path.string(), bytesOf("new")));
  EXPECT_EQ(fileText(path), "new");
  // Counts the folder's entries, so a leftover under whatever name is noticed, not just one with
  // an expected name.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST(FileManager, writeReplacesALinkInsteadOfWritingThroughIt) {
  Testing::TempDir dir;
  writeFileText(dir / "elsewhere" / "target.png", "user's file");
  writeFileText(dir / "elsewhere" / "same.png", "user's other file");
  fs::create_directories(dir / "assets");
  // Both links point to files outside assets. Opening such a path for writing in the usual way
  // would follow the link and change the user's file.
  fs::create_symlink(dir / "elsewhere" / "target.png", dir / "assets" / "link.png");
  fs::create_symlink(dir / "elsewhere" / "same.png", dir / "assets" / "same.png");

  for (const char* name : {"link.png", "same.png"}) {
    const fs::path path = dir / "assets" / name;
    EXPECT_TRUE(FileManager::writeBinaryFile(path.string(), bytesOf("written"))) << name;
    EXPECT_FALSE(fs::is_symlink(path)) << name;
    EXPECT_EQ(fileText(path), "written") << name;
  }
  EXPECT_EQ(fileText(dir / "elsewhere" / "target.png"), "user's file");
  EXPECT_EQ(fileText(dir / "elsewhere" / "same.png"), "user's other file");
}

TEST(FileManager, textRoundTripsByteForByte) {
  Testing::TempDir dir;
  // The s suffix builds the string with its full length; as a plain literal it would end at the
  // NUL. The CR LF pairs and the 0xFF byte would reveal text mode or character conversion.
  const std::string text = "line one\r\nline two\r\n\0binary\xFF"s;
  const std::string path = (dir / "deep" / "text.txt").string();
  ASSERT_TRUE(FileManager::writeTextFile(path, text));
  std::string read;
  ASSERT_TRUE(FileManager::readTextFile(path, read));
  EXPECT_EQ(read, text);
}

TEST(FileManager, failedWriteIsReportedAndTheOldFileStays) {
  Testing::TempDir dir;
  const fs::path path = dir / "value.bin";
  writeFileText(path, "old");
  // A file-size limit makes the write itself fail after the file was opened.
  const std::optional<bool> written = Testing::runUnderFileSizeLimit(
      4096, [&] { return FileManager::writeBinaryFile(path.string(), Bytes(1 << 20, 'x')); });
  // An empty result says nothing about the write, so it must end the test before the value is
  // used.
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(*written) << "the failed write was reported as success";
  EXPECT_EQ(fileText(path), "old");
  // Only value.bin may remain; a partly written temporary file would make this 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FileManager, writeUnderAFileInsteadOfAFolderFails) {
  Testing::HeadlessOgre ogre;
  Testing::TempDir dir;
  // "plain" is a regular file, so no folder can be made at that path and both writers fail before
  // there is a child to open.
  writeFileText(dir / "plain", "x");
  EXPECT_FALSE(FileManager::writeBinaryFile((dir / "plain" / "child.bin").string(), {1}));
  EXPECT_TRUE(ogre.log().contains("Error writing binary file: "));
  EXPECT_FALSE(FileManager::writeTextFile((dir / "plain" / "child.txt").string(), "x"));
  EXPECT_TRUE(ogre.log().contains("Error writing text file: "));
}

TEST(FileManager, createDirectoriesTellsWhetherItCreatedSomething) {
  Testing::TempDir dir;
  EXPECT_TRUE(FileManager::createDirectories((dir / "x" / "y").string()));
  // False here means that nothing new was made, not that the folder is unavailable.
  EXPECT_FALSE(FileManager::createDirectories((dir / "x" / "y").string()));
  EXPECT_TRUE(FileManager::fileSystemFileExists((dir / "x").string()));
}

TEST(FileManager, sizeOfAMissingFileIsZeroWithAReason) {
  Testing::HeadlessOgre ogre;
  Testing::TempDir dir;
  writeFileText(dir / "five", "12345");
  EXPECT_EQ(FileManager::getFileSize((dir / "five").string()), 5u);
  // Zero is also the size of an empty file, so only the log line tells the two apart.
  EXPECT_EQ(FileManager::getFileSize((dir / "missing").string()), 0u);
  EXPECT_TRUE(ogre.log().contains("Error getting file size: "));
}

TEST(FileManager, listingFindsEveryRegularFileOnce) {
  Testing::TempDir dir;
  writeFileText(dir / "a.txt", "1");
  writeFileText(dir / "x" / "b.txt", "22");
  writeFileText(dir / "x" / "y" / "c.txt", "333");
  fs::create_directories(dir / "empty");
  // Following this link would list b.txt and c.txt a second time and raise the total below from 1
  // + 2 + 3 = 6 to 11.
  fs::create_symlink(dir / "x", dir / "loop");

  std::vector<std::string> names;
  for (const auto& entry : FileManager::listFilesRecursive(dir.path().string())) {
    names.push_back(entry.path.lexically_relative(dir.path()).string());
  }
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "x/b.txt", "x/y/c.txt"}));
  EXPECT_EQ(FileManager::getDirectorySize(dir.path().string()), 6u);
  EXPECT_TRUE(FileManager::listFilesRecursive((dir / "missing").string()).empty());
  EXPECT_EQ(FileManager::getDirectorySize((dir / "missing").string()), 0u);
}

TEST(FileManager, emptySubfoldersGoDeepestFirstAndTheRootStays) {
  Testing::TempDir dir;
  writeFileText(dir / "a" / "x.txt", "x");
  // "b" becomes empty only once "c" is gone, so the pass has to work from the deepest folder
  // upwards.
  fs::create_directories(dir / "a" / "b" / "c");
  fs::create_directories(dir / "full");
  writeFileText(dir / "full" / "keep.txt", "k");
  // The link's target has content. The link itself must be neither removed as an empty folder nor
  // entered.
  fs::create_symlink(dir / "full", dir / "a" / "linkToFull");

  FileManager::removeEmptySubdirectories(dir.path().string());
  EXPECT_FALSE(fs::exists(dir / "a" / "b"));
  EXPECT_TRUE(fs::exists(dir / "a" / "x.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "a" / "linkToFull"));
  EXPECT_TRUE(fs::exists(dir.path()));

  // With their last entries gone, "a" and "full" are now empty and should vanish, while the root
  // stays although it ends up empty.
  fs::remove(dir / "a" / "x.txt");
  fs::remove(dir / "a" / "linkToFull");
  fs::remove(dir / "full" / "keep.txt");
  FileManager::removeEmptySubdirectories(dir.path().string());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}
