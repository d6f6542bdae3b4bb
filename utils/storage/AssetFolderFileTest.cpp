/*
 * Runs the reader against a small tree on disk: regular files, FIFOs and links in an asset folder,
 * and a second folder beside it that stands for everything outside. One test puts a table of names
 * and link settings through read(), one watches the outside folder for opens, and the last one
 * gives folders that are missing, a file or empty.
 */
#include "utils/storage/AssetFolderFile.h"

#include "testing/OpenWatch.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <sys/stat.h>

using namespace Zorvane3D;
namespace fs = std::filesystem;
using Outcome = AssetFolderFile::Outcome;
using Links = AssetFolderFile::Links;

namespace {

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// An asset folder beside a folder that must never be reached from it.
class AssetFolderFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    fs::create_directories(outside);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "tree.mtl") << "inside";
    std::ofstream(folder / "sub" / "bark.png") << "bark";
    std::ofstream(folder / "empty.png");
    std::ofstream(outside / "secret.mtl") << "secret";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // reader that opened it plainly would hang.
    ASSERT_EQ(::mkfifo((folder / "pipe.mtl").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((outside / "pipe.mtl").c_str(), 0600), 0);
    fs::create_directory_symlink(outside, folder / "away");
    fs::create_symlink(outside / "secret.mtl", folder / "linked.mtl");
    fs::create_symlink(outside / "pipe.mtl", folder / "linked-pipe.mtl");
    // /dev/zero never reports an end, so reading it without a limit would not stop.
    fs::create_symlink("/dev/zero", folder / "zero.png");
  }

  // Must stay first: members are initialised in the order they are declared, and both paths below
  // are built from it.
  Testing::TempDir root;
  const fs::path folder = root / "assets";
  const fs::path outside = root / "outside";
};

TEST_F(AssetFolderFileTest, onlyRegularFilesInsideTheFolderAreReadAndNothingWaits) {
  struct Case {
    std::string name;
    Links links;
    Outcome outcome;
    std::string content;
  };
  // A file in the place of a folder ("tree.mtl/under.png") is Refused, while a folder that is not
  // there is Missing. The absolute path in the last row loses its leading slash and is looked for
  // below the asset folder, where its first part does not exist.
  const Case cases[] = {
      {"tree.mtl", Links::Refuse, Outcome::Read, "inside"},
      {"sub/bark.png", Links::Refuse, Outcome::Read, "bark"},
      {"./sub//bark.png", Links::Refuse, Outcome::Read, "bark"},
      {"empty.png", Links::Refuse, Outcome::Read, ""},
      {"missing.png", Links::Refuse, Outcome::Missing, ""},
      {"nowhere/missing.png", Links::Refuse, Outcome::Missing, ""},
      {"tree.mtl/under.png", Links::Refuse, Outcome::Refused, ""},
      {"pipe.mtl", Links::FollowLast, Outcome::Refused, ""},
      {"sub", Links::FollowLast, Outcome::Refused, ""},
      {"../outside/secret.mtl", Links::FollowLast, Outcome::Refused, ""},
      {"sub/../../outside/secret.mtl", Links::FollowLast, Outcome::Refused, ""},
      {"away/secret.mtl", Links::FollowLast, Outcome::Refused, ""},
      {"away/pipe.mtl", Links::FollowLast, Outcome::Refused, ""},
      {"linked.mtl", Links::Refuse, Outcome::Refused, ""},
      {"linked.mtl", Links::FollowLast, Outcome::Read, "secret"},
      {"linked-pipe.mtl", Links::FollowLast, Outcome::Refused, ""},
      {"zero.png", Links::FollowLast, Outcome::Refused, ""},
      {"", Links::Refuse, Outcome::Refused, ""},
      {"/", Links::Refuse, Outcome::Refused, ""},
      // Relative to the folder whatever it starts with.
      {(outside / "secret.mtl").string(), Links::FollowLast, Outcome::Missing, ""},
  };
  for (const Case& c : cases) {
    // Starts with one byte so that a refused read which cleared or replaced the vector would show.
    std::vector<std::uint8_t> bytes = {'x'};
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = AssetFolderFile::read(folder.string(), c.name, bytes, c.links);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    EXPECT_EQ(outcome, c.outcome) << c.name;
    if (outcome == Outcome::Read) EXPECT_EQ(text(bytes), c.content) << c.name;
    if (outcome != Outcome::Read) EXPECT_EQ(text(bytes), "x") << c.name << ": left as it was";
  }
}

TEST_F(AssetFolderFileTest, refusedNamesOpenNothingOutside) {
  // Made after SetUp has written into the outside folder, since those opens are not the reader's.
  Testing::OpenWatch watch(outside);
  std::vector<std::uint8_t> bytes;
  // "linked.mtl" is not in this list because FollowLast may open its target; it is tried below
  // with Refuse. The outcomes themselves are checked by the table test above.
  for (const char* name : {"../outside/secret.mtl", "away/secret.mtl", "away/pipe.mtl", "linked-pipe.mtl"}) {
    AssetFolderFile::read(folder.string(), name, bytes, Links::FollowLast);
  }
  AssetFolderFile::read(folder.string(), "linked.mtl", bytes, Links::Refuse);
  EXPECT_TRUE(watch.opened().empty());
}

TEST_F(AssetFolderFileTest, aMissingFolderIsMissingAndAFileAsFolderIsRefused) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(AssetFolderFile::read((root / "none").string(), "tree.mtl", bytes, Links::Refuse), Outcome::Missing);
  // A file given as the folder fails to open with ENOTDIR, which failureOf counts as Missing. Only
  // the empty folder name is Refused, before anything is opened.
  EXPECT_EQ(AssetFolderFile::read((folder / "tree.mtl").string(), "x.png", bytes, Links::Refuse), Outcome::Missing);
  EXPECT_EQ(AssetFolderFile::read("", "tree.mtl", bytes, Links::Refuse), Outcome::Refused);
}

}  // namespace
