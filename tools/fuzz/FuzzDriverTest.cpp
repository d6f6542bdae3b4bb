#include "tools/fuzz/FuzzDriver.h"

#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace Zorvane3D::Fuzz;
using Zorvane3D::Testing::TempDir;

namespace {

TEST(FuzzOptions, readsEveryOptionAndRefusesMistakes) {
  FuzzOptions options;
  EXPECT_EQ(parseOptions({"websocket", "--runs", "50", "--seconds", "1.5", "--seed", "7", "--corpus", "c",
                          "--max-len", "64", "--timeout", "0.25", "--replay", "crash-x"},
                         options),
            std::nullopt);
  EXPECT_EQ(options.target, "websocket");
  EXPECT_EQ(options.runs, 50u);
  EXPECT_EQ(options.seconds, 1.5);
  EXPECT_EQ(options.seed, 7u);
  EXPECT_EQ(options.corpusDir, "c");
  EXPECT_EQ(options.maxLength, 64u);
  EXPECT_EQ(options.perInputLimit.count(), 250);
  EXPECT_EQ(options.replayFile, "crash-x");

  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } mistakes[] = {
      {{}, "no target given"},
      {{"a", "b"}, "more than one target: 'a' and 'b'"},
      {{"a", "--runs"}, "--runs needs a value"},
      {{"a", "--runs", "-1"}, "bad value for --runs: '-1'"},
      {{"a", "--runs", "5x"}, "bad value for --runs: '5x'"},
      {{"a", "--seconds", "0"}, "bad value for --seconds: '0'"},
      {{"a", "--max-len", "0"}, "bad value for --max-len: '0'"},
      {{"a", "--fast", "1"}, "unknown option --fast"},
  };
  for (const auto& mistake : mistakes) {
    FuzzOptions ignored;
    EXPECT_EQ(parseOptions(mistake.arguments, ignored), mistake.message);
  }
  FuzzOptions listing;
  EXPECT_EQ(parseOptions({"--list"}, listing), std::nullopt);
}

// Keeps the calling thread busy until it has had `amount` of CPU time.
void burnCpu(std::chrono::nanoseconds amount) {
  const auto cpuNow = [] {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  };
  const auto until = cpuNow() + amount;
  while (cpuNow() < until) {
  }
}

// A target that fails in the given way on any input holding the byte 'X'.
class FailingTarget final : public FuzzTarget {
 public:
  explicit FailingTarget(std::string how) : how(std::move(how)) {}
  void run(std::string_view input) override {
    if (input.find('X') == std::string_view::npos) return;
    if (how == "segv") std::raise(SIGSEGV);
    if (how == "abort") std::abort();
    if (how == "exception") throw std::logic_error("out of order");
    if (how == "rule") throw FuzzFailure("two plus two");
    if (how == "hang") std::this_thread::sleep_for(std::chrono::hours(1));
    if (how == "spin") burnCpu(std::chrono::hours(1));
    if (how == "slow") burnCpu(std::chrono::milliseconds(120));
    if (how == "leak") {
      [[maybe_unused]] std::string* volatile leaked = new std::string(100, 'x');
      leaked = nullptr;
    }
  }

 private:
  std::string how;
};

struct Outcome {
  int status = 0;
  std::string errors;
};

// Pins the process to one CPU and gives it `count` threads that only spin,
// so the main thread gets a share of that CPU.
void crowdOneCpu(int count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ::sched_setaffinity(0, sizeof one, &one);
  for (int i = 0; i < count; ++i) {
    std::thread([] {
      for (;;) burnCpu(std::chrono::hours(1));
    }).detach();
  }
}

// Runs the failing target `how` over the corpus in `corpusDir`.
int fuzzFailingTarget(const std::string& how, const std::string& corpusDir) {
  FuzzOptions options;
  options.target = "failing";
  options.corpusDir = corpusDir;
  options.runs = 5;
  options.perInputLimit = std::chrono::milliseconds(200);
  const std::vector<FuzzTargetInfo> targets = {{"failing", {}, [how] { return std::make_unique<FailingTarget>(how); }}};
  return runFuzzer(targets, options);
}

// The child that the leak test starts as a fresh copy of this program.
constexpr const char* kLeakChildVariable = "ZRV_FUZZ_DRIVER_LEAK_CHILD";

// Runs the fuzzer in a child process, in `folder`, over a corpus whose one
// entry holds the failing byte; collects what the child writes to stderr.
// With `spinners`, the child shares one CPU with that many busy threads. With
// `addressSanitizerOptions` the child is a fresh copy of this program started
// with those options added (a forked child keeps the options its parent
// started with); it runs the current test, which acts as the child.
Outcome runChild(const std::string& how, const TempDir& folder, int spinners = 0,
                 const std::string& addressSanitizerOptions = {}) {
  std::filesystem::create_directories(folder / "corpus" / "failing");
  std::ofstream(folder / "corpus" / "failing" / "seed", std::ios::binary) << std::string("a\nX\"\x01", 5);
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[0]);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(3);
    if (!addressSanitizerOptions.empty()) {
      const char* current = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS", ((current ? std::string(current) + ":" : "") + addressSanitizerOptions).c_str(), 1);
      ::setenv(kLeakChildVariable, how.c_str(), 1);
      const std::string filter =
          "--gtest_filter=" + std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
          "." + testing::UnitTest::GetInstance()->current_test_info()->name();
      ::execl("/proc/self/exe", "FuzzDriverChild", filter.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    crowdOneCpu(spinners);
    ::_exit(fuzzFailingTarget(how, (folder / "corpus").string()));
  }
  ::close(pipeFds[1]);
  Outcome outcome;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) outcome.errors.append(buffer, got);
  ::close(pipeFds[0]);
  ::waitpid(child, &outcome.status, 0);
  return outcome;
}

TEST(FuzzDriver, theFirstFailureIsReportedWithItsInputAndSaved) {
  const struct {
    std::string how;
    std::string kind;
  } cases[] = {
      {"segv", "crash (SIGSEGV)"},
      {"abort", "crash (SIGABRT)"},
      {"exception", "uncaught exception in target 'failing'\nout of order"},
      {"rule", "broken rule in target 'failing'\ntwo plus two"},
      {"hang", "hang in target 'failing'"},
      {"spin", "hang in target 'failing'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir folder;
    const Outcome outcome = runChild(c.how, folder);
    EXPECT_FALSE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_NE(outcome.errors.find(c.kind), std::string::npos) << outcome.errors;
#endif
    EXPECT_NE(outcome.errors.find("in target 'failing'"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("input (5 bytes): \"a\\nX\\\"\\x01\"\n"), std::string::npos) << outcome.errors;
    const auto saved = outcome.errors.find("saved as crash-failing-");
    ASSERT_NE(saved, std::string::npos) << outcome.errors;
    const std::string name = outcome.errors.substr(saved + 9, outcome.errors.find('\n', saved) - saved - 9);
    std::ifstream file(folder / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), std::string("a\nX\"\x01", 5));
  }
}

// 120 ms of work against a 200 ms limit, on a CPU shared with three busy
// threads: it takes about half a second, yet it is slow, not hung.
TEST(FuzzDriver, timeWaitingForACpuIsNotAHang) {
  TempDir folder;
  const Outcome outcome = runChild("slow", folder, 3);
  EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.errors;
  EXPECT_EQ(outcome.errors.find("hang"), std::string::npos) << outcome.errors;
}

#ifdef __SANITIZE_ADDRESS__
// scripts/test turns LeakSanitizer off for every test program; the child
// turns it back on for itself.
TEST(FuzzDriver, aLeakIsReportedWithTheLastInputUnderAddressSanitizer) {
  if (const char* how = std::getenv(kLeakChildVariable)) ::_exit(fuzzFailingTarget(how, "corpus"));
  TempDir folder;
  const Outcome outcome = runChild("leak", folder, 0, "detect_leaks=1");
  EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 1);
  EXPECT_NE(outcome.errors.find("leak in target 'failing'\nLeakSanitizer's report is above; one of the last"),
            std::string::npos)
      << outcome.errors;
  EXPECT_NE(outcome.errors.find("input ("), std::string::npos) << outcome.errors;
}
#endif

TEST(FuzzDriver, aCleanRunSaysHowManyInputsRan) {
  TempDir folder;
  std::filesystem::create_directories(folder / "corpus" / "quiet");
  std::ofstream(folder / "corpus" / "quiet" / "seed") << "abc";
  FuzzOptions options;
  options.target = "all";
  options.corpusDir = (folder / "corpus").string();
  options.runs = 300;
  const std::vector<FuzzTargetInfo> targets = {{"quiet", {"tok"}, [] { return std::make_unique<FailingTarget>(""); }}};
  testing::internal::CaptureStdout();
  EXPECT_EQ(runFuzzer(targets, options), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("quiet: 300 inputs in "), std::string::npos);

  options.target = "other";
  EXPECT_EQ(runFuzzer(targets, options), 2);
}

}  // namespace
