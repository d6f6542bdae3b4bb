/*
 * Exercises the atomic writer in real temporary folders and then looks at what is left there:
 * content, permission bits and stray files. The local write() passes a string on to
 * AtomicFileWriter::write, while slurp() and modeOf() read the result back.
 */
#include "utils/storage/AtomicFileWriter.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zorvane3D;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

mode_t modeOf(const fs::path& path) {
  struct stat info{};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

bool write(const fs::path& path, const std::string& content, std::string& error) {
  return AtomicFileWriter::write(path, content.data(), content.size(), error);
}

}  // namespace

TEST(AtomicFileWriter, privateFileStaysPrivateWhenReplaced) {
  Testing::TempDir dir;
  const fs::path token = dir / "token";
  std::ofstream(token) << "old";
  // With a usual umask such as 022 a new file would get 0644, so 0600 at the end shows that the
  // old file's bits were copied.
  fs::permissions(token, fs::perms::owner_read | fs::perms::owner_write);
  std::string error;
  ASSERT_TRUE(write(token, "new", error)) << error;
  EXPECT_EQ(slurp(token), "new");
  EXPECT_EQ(modeOf(token), 0600u);
}

TEST(AtomicFileWriter, newFileGetsTheUsualPermissions) {
  Testing::TempDir dir;
  // The umask decides the result (0666 without 022 is 0644), so it is fixed for the write and then
  // put back, as it belongs to the whole process.
  const mode_t mask = umask(022);
  std::string error;
  ASSERT_TRUE(write(dir / "plain", "x", error)) << error;
  umask(mask);
  EXPECT_EQ(modeOf(dir / "plain"), 0644u);
}

TEST(AtomicFileWriter, failureLeavesTheTargetAndNoTemporaryFile) {
  Testing::TempDir dir;
  fs::create_directories(dir / "folder" / "inside");
  std::string error;
  // A folder stands at the target, so the temporary file is written in full and only the rename
  // fails.
  EXPECT_FALSE(write(dir / "folder", "x", error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
  // The one entry left is the folder itself: the temporary file is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  EXPECT_FALSE(write(dir / "missing" / "file", "x", error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(AtomicFileWriter, veryLongNamesStillGetATemporaryFile) {
  Testing::TempDir dir;
  // 250 characters are a valid name, but the temporary name's additions would take it past 255
  // bytes; the writer therefore uses only the first 200.
  const fs::path path = dir / std::string(250, 'n');
  std::string error;
  ASSERT_TRUE(write(path, "long", error)) << error;
  EXPECT_EQ(slurp(path), "long");
}

TEST(AtomicFileWriter, leftoversOfAKilledWriterGoAtTheNextWriteAndALiveWritersStay) {
  Testing::TempDir dir;
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an exited child still holds its pid and kill() would find it, so its
  // leftover would seem to have a live writer.
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  // The parent process stands in for another writer that is still running.
  const std::string live = std::to_string(getppid());
  struct Leftover {
    std::string name;
    bool removed;
  };
  const std::vector<Leftover> leftovers = {
      {".doc.xml.tmp-" + dead + "-00000000000000aa", true},
      {".doc.xml.tmp-" + live + "-00000000000000bb", false},
      {".other.xml.tmp-" + dead + "-00000000000000cc", false},  // another file's: its own write clears it
      {".doc.xml.tmp-notapid", false},
      {"doc.xml.tmp-" + dead + "-00000000000000dd", false},
  };
  for (const Leftover& leftover : leftovers) std::ofstream(dir / leftover.name) << "half";
  std::string error;
  ASSERT_TRUE(write(dir / "doc.xml", "whole", error)) << error;
  EXPECT_EQ(slurp(dir / "doc.xml"), "whole");
  for (const Leftover& leftover : leftovers) {
    EXPECT_EQ(fs::exists(dir / leftover.name), !leftover.removed) << leftover.name;
  }
}
