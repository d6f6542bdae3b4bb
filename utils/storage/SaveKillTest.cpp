// Kills a real save with SIGKILL at evenly spread moments of its write and
// checks that the file on disk is always one whole version: the one before
// the save or the one it wrote, byte for byte.
#include "testing/SpawnedProgram.h"
#include "testing/TempDir.h"
#include "utils/storage/SaveKillPayload.h"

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
// Large enough that the write and its flush to disk take a good part of a
// second, so the kills land in every phase of the save.
constexpr std::size_t payloadBytes = 32u << 20;

std::string wholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::string bytes(file ? static_cast<std::size_t>(file.tellg()) : 0, '\0');
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// One run of the helper, its output followed as it comes.
class SaveRun {
 public:
  SaveRun(const fs::path& home, const std::string& kind, int version)
      : out(home / ("out-" + std::to_string(version))),
        program(ZRV_SAVE_KILL_HELPER, {kind, std::to_string(version), std::to_string(payloadBytes)},
                privateEnvironment(home, "http://127.0.0.1:9"), home / ("err-" + std::to_string(version)), out) {}

  // The moment `line` appeared in the output; none if the program ended
  // without it or took over a minute.
  std::optional<Clock::time_point> await(const std::string& line) {
    const auto end = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < end) {
      if (wholeFile(out).find("\n" + line + "\n") != std::string::npos) return Clock::now();
      if (!program.running()) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return std::nullopt;
  }

  fs::path savedPath() const {
    const std::string text = wholeFile(out);
    return text.substr(0, text.find('\n'));
  }

  fs::path out;
  SpawnedProgram program;
};

// The temporary files of `file` in its folder; with a writer's process id,
// only that writer's.
std::size_t temporariesOf(const fs::path& file, pid_t writer = 0) {
  const std::string prefix =
      "." + file.filename().string() + ".tmp-" + (writer > 0 ? std::to_string(writer) + "-" : std::string());
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
    count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
  }
  return count;
}

class SaveKill : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(SaveKill, aKilledSaveLeavesTheOldOrTheNewFileWholeAndItsLeftoversGoAtTheNextSave) {
  const std::string kind = GetParam();
  TempDir home;
  const auto started = Clock::now();

  // The old version on disk, then one save timed from its start to its end.
  SaveRun first(home.path(), kind, 0);
  ASSERT_EQ(first.program.waitExit(std::chrono::minutes(1)), 0) << first.program.errors();
  const fs::path file = first.savedPath();
  ASSERT_EQ(wholeFile(file), saveKillPayload(0, payloadBytes));

  // The flush to disk varies with the machine's other work: the longest of
  // a few saves spreads the kills over the whole of a slow one.
  Clock::duration saveTime{};
  for (int version = 1; version <= 3; ++version) {
    SaveRun timed(home.path(), kind, version);
    const auto saving = timed.await("saving");
    ASSERT_TRUE(saving) << timed.program.errors();
    const auto saved = timed.await("saved");
    ASSERT_TRUE(saved) << timed.program.errors();
    ASSERT_EQ(timed.program.waitExit(std::chrono::minutes(1)), 0) << timed.program.errors();
    saveTime = std::max(saveTime, *saved - *saving);
  }
  std::string onDisk = saveKillPayload(3, payloadBytes);
  ASSERT_EQ(wholeFile(file), onDisk);

  int oldKept = 0;
  int newWritten = 0;
  int endedFirst = 0;
  int leftTemporary = 0;
  for (int i = 0; i < killCount; ++i) {
    const int version = i + 4;
    SaveRun run(home.path(), kind, version);
    const auto start = run.await("saving");
    ASSERT_TRUE(start) << run.program.errors();
    std::this_thread::sleep_until(*start + saveTime * i / killCount);
    ::kill(run.program.pid, SIGKILL);
    const auto exit = run.program.waitExit(std::chrono::minutes(1));
    ASSERT_TRUE(exit);
    endedFirst += *exit == 0 ? 1 : 0;

    const std::string now = wholeFile(file);
    const std::string written = saveKillPayload(version, payloadBytes);
    if (now == onDisk) {
      ++oldKept;
    } else if (now == written) {
      ++newWritten;
      onDisk = written;
    } else {
      FAIL() << "kill " << i << " left " << now.size() << " bytes, neither the old " << onDisk.size()
             << " nor the new " << written.size();
    }
    leftTemporary += temporariesOf(file, run.program.pid) > 0 ? 1 : 0;
  }

  // A later save removes what the killed ones left.
  SaveRun last(home.path(), kind, 1000);
  ASSERT_EQ(last.program.waitExit(std::chrono::minutes(1)), 0) << last.program.errors();
  EXPECT_EQ(wholeFile(file), saveKillPayload(1000, payloadBytes));
  EXPECT_EQ(temporariesOf(file), 0u);

  // Kills that found a temporary file in the folder landed mid-write, so the
  // harness did test something.
  EXPECT_GT(leftTemporary, 0);
  const auto total = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  std::cout << kind << ": " << killCount << " kills over a save of "
            << std::chrono::duration_cast<std::chrono::milliseconds>(saveTime).count() << " ms; old " << oldKept
            << ", new " << newWritten << " (" << endedFirst << " had ended before the kill), " << leftTemporary
            << " left a temporary file; " << total.count() << " ms in all\n";
}

INSTANTIATE_TEST_SUITE_P(SaveKinds, SaveKill, ::testing::Values("project", "persist"));
