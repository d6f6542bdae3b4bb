/*
 * Runs a helper program through ProcessRunner::run, tells it by its arguments what to print, read,
 * wait for or end with, and compares the exit code and collected output with what those steps must
 * yield. Most tests go through runChild; those needing a null output, earlier text in the output
 * or another program call run directly. Some first change state of the whole test process, such as
 * its standard input, environment or subreaper flag, because the runner's dealings with that state
 * are what they check. Time limits and polling loops turn a would-be hang into a failed
 * expectation.
 */
#include "utils/export/ProcessRunner.h"

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using namespace std::chrono_literals;

namespace {

// Argument zero must reach the child as exactly this text, so tests derive the expected
// "<length>:<bytes>" line from it.
const std::string kChild = ZRV_PROCESS_CHILD;

struct ChildRun {
  bool started = false;
  // No run can report this number (statuses are 0 to 255, or -1 after a time-out), so a code that
  // was never written stands out.
  std::int32_t exitCode = 12345;
  std::string output;
};

// A failed start is not checked here: it shows in `started`, and in tests that compare only the
// output as an empty text.
ChildRun runChild(const std::vector<std::string>& steps, const std::string* input = nullptr,
                  const ProcessRunner::EnvironmentOverrides* overrides = nullptr,
                  const ProcessRunOptions& options = {}) {
  ChildRun run;
  run.started = ProcessRunner::run(kChild, steps, &run.exitCode, &run.output, input, overrides, options);
  return run;
}

std::size_t countOf(const std::string& text, char c) { return std::count(text.begin(), text.end(), c); }

// Linux counts ru_maxrss in KiB and as a high-water mark that never falls, so only the difference
// between two calls says something about the work in between.
long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Standard input replaced by a pipe whose writer stays open, as a terminal
// that nobody types into: a child reading it would wait forever.
class SilentStandardInput {
 public:
  // The original descriptor is duplicated first, since dup2 closes whatever standard input
  // referred to.
  SilentStandardInput() {
    saved = ::dup(STDIN_FILENO);
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    // While this end is open, a read on the empty pipe blocks instead of returning end of input.
    writer = ends[1];
  }
  ~SilentStandardInput() {
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(writer);
  }

 private:
  int saved = -1;
  int writer = -1;
};

}  // namespace

// The leading "argv" makes the child echo its arguments, itself included. Lengths count bytes, not
// characters: "\xC3\xBCn\xC3\xAF" arrives as "5:" and its five bytes, the empty argument as "0:".
// A shell in between would expand the last argument.
TEST(ProcessRunner, argumentsArriveByteForByteAndInOrder) {
  const std::vector<std::string> arguments{"argv", "", "a b", "x\\", "\"", "\xC3\xBCn\xC3\xAF", "$(id) `id` *"};
  const ChildRun run = runChild(arguments);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0);
  std::string expected = std::to_string(kChild.size()) + ":" + kChild + "\n";
  for (const std::string& argument : arguments) expected += std::to_string(argument.size()) + ":" + argument + "\n";
  EXPECT_EQ(run.output, expected);
}

TEST(ProcessRunner, anEmptyArgumentListGivesTheProgramAlone) {
  const ChildRun run = runChild({});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.output, std::to_string(kChild.size()) + ":" + kChild + "\n");
}

// The second "echo" reads again after the end and must get nothing, hence "[]". An empty text,
// unlike a null pointer, is still an input, and it too must end at once.
TEST(ProcessRunner, inputTextIsReadThenEndOfInput) {
  const std::string input = "pw\n";
  const ChildRun run = runChild({"echo", "echo"}, &input);
  EXPECT_EQ(run.output, "[pw\n]\n[]\n");
  const std::string empty;
  EXPECT_EQ(runChild({"echo"}, &empty).output, "[]\n");
}

TEST(ProcessRunner, withoutInputTextTheChildReadsEndOfInputNotTheCallersInput) {
  SilentStandardInput terminal;
  ProcessRunOptions options;
  // If the child did get the silent pipe, it would be killed after 10 s and the exit code would be
  // -1, so the test fails rather than hangs.
  options.timeout = 10s;
  const ChildRun run = runChild({"echo"}, nullptr, nullptr, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "[]\n");
}

TEST(ProcessRunner, longInputAndChattyChildDoNotDeadlock) {
  // The child writes 1 MiB to each stream before it reads anything: a
  // runner that wrote all input before reading would wait forever.
  const std::string input(1 << 20, 'i');
  ProcessRunOptions options;
  options.timeout = 60s;
  const ChildRun run = runChild({"out", "1048576", "err", "1048576", "read"}, &input, nullptr, options);
  EXPECT_EQ(run.exitCode, 0);
  // The bytes of both streams must stay in the order they were written, which two separately
  // drained pipes could not promise. Comparing inside EXPECT_TRUE keeps 2 MiB of text out of a
  // failure message.
  EXPECT_TRUE(run.output == std::string(1 << 20, 'o') + std::string(1 << 20, 'e') + "read 1048576\n");
}

TEST(ProcessRunner, bothStreamsShareTheOutputAppendedToEarlierText) {
  ChildRun run;
  run.output = "before|";
  run.started = ProcessRunner::run(kChild, {"err", "3", "out", "2"}, &run.exitCode, &run.output);
  EXPECT_EQ(run.output, "before|eeeoo");
}

// A pipe holds far less than 4 MiB, so a runner that left the output unread would block the child
// before it reached "exit 7".
TEST(ProcessRunner, nullOutputDiscardsWithoutBlockingTheChild) {
  std::int32_t code = -5;
  EXPECT_TRUE(ProcessRunner::run(kChild, {"out", "4194304", "err", "4194304", "exit", "7"}, &code, nullptr));
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(ProcessRunner::run(kChild, {"exit", "3"}, nullptr, nullptr));
}

// The child also prints how often a name occurs. PATH with "(1)" shows that the override replaced
// the inherited entry; a second entry appended beside it would give "(2)".
TEST(ProcessRunner, overridesMatchNamesCaseSensitively) {
  ScopedEnv lower{"path", "lower-case value"};
  ScopedEnv absent{"ZRV_RUNNER_NEW", std::nullopt};
  const ProcessRunner::EnvironmentOverrides overrides{{"PATH", "/override"}, {"ZRV_RUNNER_NEW", "added"}};
  const ChildRun run = runChild({"env", "PATH", "env", "path", "env", "ZRV_RUNNER_NEW"}, nullptr, &overrides);
  EXPECT_EQ(run.output, "PATH=/override (1)\npath=lower-case value (1)\nZRV_RUNNER_NEW=added (1)\n");
}

// A null pointer and an empty list of overrides must have the same effect.
TEST(ProcessRunner, withoutOverridesTheEnvironmentIsInherited) {
  ScopedEnv inherited{"ZRV_RUNNER_INHERITED", "yes"};
  const ProcessRunner::EnvironmentOverrides none;
  EXPECT_EQ(runChild({"env", "ZRV_RUNNER_INHERITED"}).output, "ZRV_RUNNER_INHERITED=yes (1)\n");
  EXPECT_EQ(runChild({"env", "ZRV_RUNNER_INHERITED"}, nullptr, &none).output, "ZRV_RUNNER_INHERITED=yes (1)\n");
}

TEST(ProcessRunner, aProgramThatCannotStartGivesFalseAndTouchesNothing) {
  TempDir folder;
  ProcessRunOptions missingFolder;
  missingFolder.workingFolder = (folder / "missing").string();
  // In the last case the program itself exists, so the working folder alone must make the call
  // fail; falling back to the caller's folder would start the child and return true.
  const struct {
    std::string program;
    ProcessRunOptions options;
  } cases[] = {
      {(folder / "no-such-program").string(), {}},
      {folder.path().string(), {}},
      {"sh", {}},  // a bare name is not looked up on the search path
      {kChild, missingFolder},
  };
  for (const auto& [program, options] : cases) {
    std::int32_t code = 77;
    std::string output = "untouched";
    EXPECT_FALSE(ProcessRunner::run(program, {}, &code, &output, nullptr, nullptr, options)) << program;
    EXPECT_EQ(code, 77) << program;
    EXPECT_EQ(output, "untouched") << program;
  }
}

// The child prints what getcwd returns, a path with links resolved, so the comparison needs a
// temporary folder whose own path contains no link.
TEST(ProcessRunner, theChildStartsInTheWorkingFolder) {
  TempDir folder;
  ProcessRunOptions options;
  options.workingFolder = folder.path().string();
  EXPECT_EQ(runChild({"cwd"}, nullptr, nullptr, options).output, folder.path().string() + "\n");
}

TEST(ProcessRunner, aTimeOutEndsTheChildAndItsGrandchild) {
  // The test process adopts orphans, so it can see the grandchild end.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  ProcessRunOptions options;
  options.timeout = 1s;
  const auto start = std::chrono::steady_clock::now();
  const ChildRun run = runChild({"grandchild", "sleep", "60"}, nullptr, nullptr, options);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(run.started);
  EXPECT_LT(took, 3s);
  EXPECT_GE(took, 900ms);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_NE(run.output.find("(timed out after 1 s)"), std::string::npos) << run.output;

  // For output such as "grandchild 4711\n(timed out ...", the text after the first space is
  // parsed, and atoi stops at the line break.
  const pid_t grandchild = std::atoi(run.output.substr(run.output.find(' ') + 1).c_str());
  ASSERT_GT(grandchild, 0) << run.output;
  int status = 0;
  pid_t reaped = 0;
  // waitpid with WNOHANG returns 0 while the process still runs, so this polls for up to 200 x 10
  // ms = 2 s. An error (-1) also ends the loop and then fails the comparison below.
  for (int i = 0; i < 200 && reaped == 0; ++i) {
    reaped = ::waitpid(grandchild, &status, WNOHANG);
    if (reaped == 0) std::this_thread::sleep_for(10ms);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(reaped, grandchild);
  // The signal tells a kill apart from the grandchild's own normal exit.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The grandchild inherits the child's output and sleeps 60 s, so a runner waiting for end of
// output would stall that long. No time-out is set here: the child's exit alone must end the call.
TEST(ProcessRunner, aGrandchildHoldingTheOutputDoesNotStallTheCall) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const auto start = std::chrono::steady_clock::now();
  const ChildRun run = runChild({"grandchild", "exit", "4"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(run.exitCode, 4);
  const pid_t grandchild = std::atoi(run.output.substr(run.output.find(' ') + 1).c_str());
  int status = 0;
  pid_t reaped = 0;
  for (int i = 0; i < 200 && reaped == 0; ++i) {
    reaped = ::waitpid(grandchild, &status, WNOHANG);
    if (reaped == 0) std::this_thread::sleep_for(10ms);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  // Polling lasts about 2 s, far less than the 60 s sleep, so this holds only if the grandchild
  // was ended along with the run.
  EXPECT_EQ(reaped, grandchild);
}

// SIGTERM is 15 and SIGKILL 9, giving 128 + 15 = 143 and 128 + 9 = 137.
TEST(ProcessRunner, aChildEndedByASignalReports128PlusTheSignal) {
  EXPECT_EQ(runChild({"signal", std::to_string(SIGTERM)}).exitCode, 143);
  EXPECT_EQ(runChild({"signal", std::to_string(SIGKILL)}).exitCode, 137);
}

TEST(ProcessRunner, theChildSeesOnlyDescriptorsZeroToTwo) {
  // Opened without close-on-exec, as a library might.
  const int file = ::open("/proc/self/status", O_RDONLY);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string input = "x";
  // Checked without and with input text, because feeding input needs a descriptor of its own that
  // must not leak into the child either.
  EXPECT_EQ(runChild({"fds"}).output, "0\n1\n2\n");
  EXPECT_EQ(runChild({"fds"}, &input).output, "0\n1\n2\n");
  ::close(file);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(ProcessRunner, hugeOutputKeepsItsTailUnderTheCap) {
  const long before = peakResidentKiB();
  // The single 'e' comes first, so it must be among the bytes cut from the front.
  const ChildRun run = runChild({"err", "1", "out", std::to_string(100u << 20)});
  const long grownKiB = peakResidentKiB() - before;
  ASSERT_EQ(run.exitCode, 0);
  // The child writes 104857600 + 1 bytes and 16777216 are kept, so the line must report 88080385.
  // The line itself comes on top of the cap.
  const std::string cutLine =
      "[" + std::to_string((100u << 20) + 1 - ProcessRunner::kOutputCap) + " bytes of earlier output left out]\n";
  ASSERT_EQ(run.output.size(), cutLine.size() + ProcessRunner::kOutputCap);
  EXPECT_EQ(run.output.substr(0, cutLine.size()), cutLine);
  EXPECT_EQ(countOf(run.output.substr(cutLine.size()), 'o'), ProcessRunner::kOutputCap);
  // Growth below 64 MiB for 100 MiB of output means the front is dropped while reading, not after
  // everything was collected.
  EXPECT_LT(grownKiB, 64 * 1024);
}

// The input exceeds what a pipe holds, so the runner is still writing when the reader vanishes.
// That raises SIGPIPE, whose default action would end the whole test process.
TEST(ProcessRunner, aChildThatIgnoresItsInputLeavesTheCallerRunning) {
  const std::string input(1 << 20, 'i');
  const ChildRun run = runChild({"exit", "0"}, &input);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0);
  // A SIGPIPE taken by the runner must not wait for the caller either.
  sigset_t pending;
  // sigpending lists signals that were raised while blocked, so it finds one that was held back
  // rather than consumed.
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}
