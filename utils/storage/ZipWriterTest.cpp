/*
 * Builds archives in a temporary folder and judges them from outside: by what the unzip command
 * prints, by the bytes at the output path and by the number of files left in the folder. The first
 * test follows the whole path from adding files to closing, and needs popen and an unzip program.
 * The others cover refused sources, a writer destroyed before closing and a close that fails.
 */
#include "utils/storage/ZipWriter.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

std::string zipWriterFileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// What a command prints on standard output (test fixtures' paths only).
std::string zipWriterCommandOutput(const std::string& command) {
  // If the pipe cannot be opened the result is an empty string, so the tests' comparisons with
  // expected output fail instead of crashing.
  std::string printed;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) printed.append(buffer, got);
    ::pclose(pipe);
  }
  return printed;
}

}  // namespace

TEST(ZipWriter, entriesAreDeflatedInTheOrderAdded) {
  TempDir folder;
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before addFile looks at it.
  std::ofstream(folder / "b.txt") << std::string(5000, 'b');
  std::ofstream(folder / "a.txt") << "alpha\n";
  const fs::path archive = folder / "out.zip";
  ZipWriter writer(archive.string());
  ASSERT_TRUE(writer.isOpen());
  // The order is neither alphabetical by entry name nor by source name, so a writer that sorted
  // its entries would not yield "second" before "first".
  ASSERT_TRUE(writer.addFile("second", (folder / "b.txt").string()));
  ASSERT_TRUE(writer.addFile("first", (folder / "a.txt").string()));
  EXPECT_FALSE(fs::exists(archive)) << "nothing is written before close";
  ASSERT_TRUE(writer.close());

  EXPECT_EQ(zipWriterCommandOutput("unzip -Z1 " + archive.string()), "second\nfirst\n");
  const std::string listing = zipWriterCommandOutput("unzip -v " + archive.string());
  // An empty listing would pass the "Stored" check below by itself; finding "Defl:N" rules that
  // out. Six bytes such as "alpha\n" do not shrink when deflated, so the absence of "Stored" shows
  // that small entries are deflated too.
  EXPECT_NE(listing.find("Defl:N"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Stored"), std::string::npos) << listing;
  EXPECT_EQ(zipWriterCommandOutput("unzip -p " + archive.string() + " second"), std::string(5000, 'b'));
}

TEST(ZipWriter, aSourceThatIsNoReadableFileIsRefusedWhenAdded) {
  TempDir folder;
  ZipWriter writer((folder / "out.zip").string());
  EXPECT_FALSE(writer.addFile("missing", (folder / "missing").string()));
  EXPECT_FALSE(writer.addFile("folder", folder.path().string()));
  EXPECT_NE(writer.error().find("not a readable file"), std::string::npos);
}

TEST(ZipWriter, aDiscardedOrFailedArchiveLeavesWhatStoodThere) {
  TempDir folder;
  std::ofstream(folder / "a.txt") << "alpha";
  const fs::path archive = folder / "out.zip";
  std::ofstream(archive) << "earlier";
  {
    // The inner scope ends without close, so the destructor alone decides what happens to the
    // output path.
    ZipWriter writer(archive.string());
    ASSERT_TRUE(writer.addFile("a", (folder / "a.txt").string()));
  }
  EXPECT_EQ(zipWriterFileText(archive), "earlier");

  // The source vanishes before the archive is written: the close fails.
  ZipWriter writer(archive.string());
  ASSERT_TRUE(writer.addFile("a", (folder / "a.txt").string()));
  fs::remove(folder / "a.txt");
  EXPECT_FALSE(writer.close());
  // rfind with position 0 can match only at the start, which makes this a prefix test; the
  // system's own reason after the colon varies and is left open.
  EXPECT_EQ(writer.error().rfind("cannot read a file added to " + archive.string() + ": ", 0), 0u) << writer.error();
  EXPECT_EQ(zipWriterFileText(archive), "earlier");
  // With a.txt removed only out.zip may remain; a temporary file left by the failed close would
  // make the count 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}
