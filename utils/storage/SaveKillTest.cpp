// Kills a real save with SIGKILL at evenly spread moments of its write and
// checks that the file on disk is always one whole version: the one before
// the save or the one it wrote, byte for byte.
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int killCount = 50;

std::string wholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::string bytes(file ? static_cast<std::size_t>(file.tellg()) : 0, '\0');
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// A kind of save, with a payload large enough that the write and its flush
// to disk take a good part of a second, so the kills land in every phase.
// A fresh target is written into a folder of its own each time (Save As):
// before the save there is no file at all.
// A save whose making of the bytes (compressing the autosave, writing the
// settings' JSON) takes most of its time has a short write at its end: few
// kills land in it, so finding a writer's temporary file is not required.
struct SaveCase {
  const char* kind;
  std::size_t bytes;
  bool freshTarget;
  bool mostlyWriting = true;
};

// One run of the helper, its output followed as it comes.
class SaveRun {
 public:
  SaveRun(const fs::path& home, const SaveCase& save, const std::string& version)
      : out(home / ("out-" + version)),
        program(ZRV_SAVE_KILL_HELPER, {save.kind, version, std::to_string(save.bytes)},
                privateEnvironment(home, "http://127.0.0.1:9"), home / ("err-" + version), out) {}

  // The moment `line` appeared in the output; none if the program ended
  // without it or took over a minute.
  std::optional<Clock::time_point> await(const std::string& line) {
    const auto end = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < end) {
      // Whether it had ended is asked before its output is read: a program
      // that writes the line and ends between the two is not taken as one
      // that ended without it.
      const bool ended = !program.running();
      if (wholeFile(out).find("\n" + line + "\n") != std::string::npos) return Clock::now();
      if (ended) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return std::nullopt;
  }

  // The first line: the saved file's path, or what a read found.
  std::string firstLine() const {
    const std::string text = wholeFile(out);
    return text.substr(0, text.find('\n'));
  }

  fs::path out;
  SpawnedProgram program;
};

// What the program itself reads back: the version saved whole, "none" or
// "torn".
std::string savedVersion(const fs::path& home, const SaveCase& save) {
  static int reads = 0;
  SaveRun read(home, save, "read");
  const auto exit = read.program.waitExit(std::chrono::minutes(1));
  EXPECT_TRUE(exit && *exit == 0) << read.program.errors();
  const std::string found = read.firstLine();
  // The next read writes its own output file.
  std::error_code error;
  fs::rename(read.out, home / ("read-" + std::to_string(++reads)), error);
  return found;
}

// The temporary files of `file` in its folder: the atomic writer's
// (`.<file>.tmp-<pid>-<nonce>`; with a writer's process id, only that
// writer's) and the export archive's (`<file>.tmp`, and the ZIP library's
// own `<file>.tmp.<suffix>`).
std::size_t temporariesOf(const fs::path& file, pid_t writer = 0) {
  const std::string prefix =
      "." + file.filename().string() + ".tmp-" + (writer > 0 ? std::to_string(writer) + "-" : std::string());
  const std::string archiveTemporary = file.filename().string() + ".tmp";
  std::size_t count = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    count += name.rfind(prefix, 0) == 0 || name.rfind(archiveTemporary, 0) == 0 ? 1 : 0;
  }
  return count;
}

class SaveKill : public ::testing::TestWithParam<SaveCase> {};

}  // namespace

TEST_P(SaveKill, aKilledSaveLeavesTheOldOrTheNewFileWholeAndItsLeftoversGoAtTheNextSave) {
  const SaveCase save = GetParam();
  TempDir home;
  const auto started = Clock::now();

  // The old version on disk, then one save timed from its start to its end.
  SaveRun first(home.path(), save, "0");
  ASSERT_EQ(first.program.waitExit(std::chrono::minutes(1)), 0) << first.program.errors();
  const fs::path file = first.firstLine();
  ASSERT_EQ(savedVersion(home.path(), save), "0");

  // The flush to disk varies with the machine's other work: the longest of
  // a few saves spreads the kills over the whole of a slow one.
  Clock::duration saveTime{};
  for (int version = 1; version <= 3; ++version) {
    SaveRun timed(home.path(), save, std::to_string(version));
    const auto saving = timed.await("saving");
    ASSERT_TRUE(saving) << timed.program.errors();
    const auto saved = timed.await("saved");
    ASSERT_TRUE(saved) << timed.program.errors();
    ASSERT_EQ(timed.program.waitExit(std::chrono::minutes(1)), 0) << timed.program.errors();
    saveTime = std::max(saveTime, *saved - *saving);
  }
  std::string onDisk = "3";
  ASSERT_EQ(savedVersion(home.path(), save), onDisk);

  int oldKept = 0;
  int newWritten = 0;
  int endedFirst = 0;
  int leftTemporary = 0;
  for (int i = 0; i < killCount; ++i) {
    const std::string version = std::to_string(i + 4);
    if (save.freshTarget) {
      fs::remove_all(file.parent_path());
      onDisk = "none";
    }
    SaveRun run(home.path(), save, version);
    const auto start = run.await("saving");
    ASSERT_TRUE(start) << run.program.errors();
    std::this_thread::sleep_until(*start + saveTime * i / killCount);
    ::kill(run.program.pid, SIGKILL);
    const auto exit = run.program.waitExit(std::chrono::minutes(1));
    ASSERT_TRUE(exit);
    endedFirst += *exit == 0 ? 1 : 0;
    leftTemporary += temporariesOf(file, run.program.pid) > 0 ? 1 : 0;

    const std::string now = savedVersion(home.path(), save);
    if (now == onDisk) {
      ++oldKept;
    } else if (now == version) {
      ++newWritten;
      onDisk = version;
    } else {
      FAIL() << "kill " << i << " left \"" << now << "\": neither the old version " << onDisk << " nor the new "
             << version;
    }
  }

  // A later save removes what the killed ones left.
  SaveRun last(home.path(), save, "1000");
  ASSERT_EQ(last.program.waitExit(std::chrono::minutes(1)), 0) << last.program.errors();
  EXPECT_EQ(savedVersion(home.path(), save), "1000");
  EXPECT_EQ(temporariesOf(file), 0u);

  // Kills that found a temporary file in the folder landed mid-write, so the
  // harness did test something.
  if (save.mostlyWriting) EXPECT_GT(leftTemporary, 0);
  const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  std::cout << save.kind << ": " << killCount << " kills over a save of "
            << std::chrono::duration_cast<std::chrono::milliseconds>(saveTime).count() << " ms; old " << oldKept
            << ", new " << newWritten << " (" << endedFirst << " had ended before the kill), " << leftTemporary
            << " left a temporary file; " << total.count() << " ms in all\n";
}

// The storage library's saves, or, in the editor's copy of this test, the
// autosave and the editor settings (their helper links the editor).
#ifdef ZRV_EDITOR_SAVE_KINDS
// The settings are written as one JSON document, whose making takes most of
// a large save: a smaller one keeps the write a larger part of it.
const std::vector<SaveCase> saveCases{{"autosave", 4u << 20, false, false}, {"settings", 4u << 20, false, false}};
#else
const std::vector<SaveCase> saveCases{
    {"project", 32u << 20, false}, {"saveas", 32u << 20, true}, {"persist", 32u << 20, false},
    {"export", 32u << 20, false}};
#endif

INSTANTIATE_TEST_SUITE_P(SaveKinds, SaveKill, ::testing::ValuesIn(saveCases),
                         [](const auto& info) { return std::string(info.param.kind); });
