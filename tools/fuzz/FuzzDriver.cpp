/*
 * Turns the chosen targets and options into a series of inputs, run one after the other in this
 * process. runFuzzer settles usage mistakes first, then installs the failure reporting once and
 * hands each chosen target to fuzzTarget. That builds the inputs from the corpus or the replay
 * file, goes on with the mutator, and passes each through runOne, which marks it as in flight for
 * the watchdog and signal handlers. A failure ends the process inside FailureReport, so code after
 * a run can assume it passed.
 */
#include "tools/fuzz/FuzzDriver.h"

#include "tools/fuzz/FailureReport.h"
#include "tools/fuzz/Mutator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define ZRV_FUZZ_LEAK_CHECK 1
#endif

namespace fs = std::filesystem;

namespace Zorvane3D::Fuzz {

namespace {

using Clock = std::chrono::steady_clock;

// Inputs between two leak checks; a check scans the whole heap.
constexpr std::size_t kLeakCheckInterval = 2000;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files below the target's folder, in name order so runs repeat.
std::vector<std::string> loadCorpus(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // With an error code, a missing folder ends the loop at once instead of throwing, and the corpus
  // stays empty.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> corpus;
  for (const auto& file : files) corpus.push_back(readFile(file));
  return corpus;
}

// FNV-1a over the name, so the value is the same in every run and a seed can be repeated.
std::uint64_t nameHash(const std::string& name) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

void runOne(FuzzTarget& target, const char* name, const std::string& input) {
  // FailureReport keeps only pointers to the name and the bytes, so both must outlive the run.
  FailureReport::startInput(name, input);
  try {
    target.run(input);
  } catch (const FuzzFailure& failure) {
    FailureReport::fail("broken rule", failure.what());
  } catch (const std::exception& error) {
    FailureReport::fail("uncaught exception", error.what());
  } catch (...) {
    FailureReport::fail("uncaught exception", "(not a std::exception)");
  }
  FailureReport::finishInput();
}

// Leak checks every so many inputs. Leaked memory stays leaked, so a check
// cannot tell which input since the last one leaked: LeakSanitizer's stacks
// say where, and the report names the inputs' span.
class LeakWatch {
 public:
  void add(const std::string& input) {
    // A copy, because the caller's string is gone by the time of the final check.
    last = input;
    ++sinceCheck;
  }

  void check(const char* name) {
#ifdef ZRV_FUZZ_LEAK_CHECK
    // The recoverable check returns nonzero on a leak instead of ending the process, which leaves
    // time to report the input.
    if (__lsan_do_recoverable_leak_check() == 0) {
      sinceCheck = 0;
      return;
    }
    if (sinceCheck == 0) {
      FailureReport::failWith(name, {}, "leak", "LeakSanitizer's report is above; the target's set-up leaked");
    }
    FailureReport::failWith(name, last, "leak",
                            "LeakSanitizer's report is above; one of the last " + std::to_string(sinceCheck) +
                                " inputs leaked, the last one is shown");
#else
    (void)name;
#endif
  }

  bool due() const { return sinceCheck >= kLeakCheckInterval; }

 private:
  std::string last;
  std::size_t sinceCheck = 0;
};

void fuzzTarget(const FuzzTargetInfo& info, const FuzzOptions& options, const fs::path& corpusRoot) {
  std::vector<std::string> corpus;
  if (!options.replayFile.empty()) {
    corpus.push_back(readFile(options.replayFile));
  } else {
    corpus = loadCorpus(corpusRoot / info.name);
    if (corpus.empty()) {
      std::fprintf(stderr, "ZrvFuzz: no corpus in %s; starting from the empty input\n",
                   (corpusRoot / info.name).c_str());
    }
  }
  std::unique_ptr<FuzzTarget> target;
  try {
    target = info.create();
  } catch (const std::exception& error) {
    FailureReport::failWith(info.name.c_str(), {}, "set-up failure", error.what());
  }
  LeakWatch leaks;
  // Whatever the set-up itself leaked is reported before any input runs.
  leaks.check(info.name.c_str());

  // A replay is one run of the one corpus entry, so the mutator is never asked. Given both limits,
  // whichever is reached first ends the loop.
  const std::uint64_t runs = !options.replayFile.empty() ? 1
                             : options.runs              ? *options.runs
                             : options.seconds           ? UINT64_MAX
                                                         : FuzzOptions::kDefaultRuns;
  Mutator mutator(options.seed ^ nameHash(info.name), corpus, info.dictionary, options.maxLength);
  const auto start = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  std::uint64_t done = 0;
  for (; done < runs; ++done) {
    // The clock is read at inputs 0, 16, 32 and so on, so a run may pass its time limit by up to
    // 16 inputs.
    if (options.seconds && (done & 15) == 0 && elapsed() >= *options.seconds) break;
    const std::string input = done < corpus.size() ? corpus[done] : mutator.next();
    runOne(*target, info.name.c_str(), input);
    leaks.add(input);
    if (leaks.due()) leaks.check(info.name.c_str());
  }
  // Covers the inputs since the last periodic check: of 5000 runs, the last 1000.
  leaks.check(info.name.c_str());
  const double seconds = elapsed();
  std::printf("%s: %llu inputs in %.1f s (%.0f per second), %zu corpus entries, no failure\n", info.name.c_str(),
              static_cast<unsigned long long>(done), seconds, seconds > 0 ? done / seconds : 0.0, corpus.size());
  // A failure in a later target leaves through _Exit, which need not flush stdio, so this line
  // could be lost.
  std::fflush(stdout);
}

}  // namespace

int runFuzzer(const std::vector<FuzzTargetInfo>& targets, const FuzzOptions& options) {
  if (options.list) {
    for (const auto& target : targets) std::printf("%s\n", target.name.c_str());
    return 0;
  }
  std::vector<const FuzzTargetInfo*> chosen;
  for (const auto& target : targets) {
    if (options.target == "all" || options.target == target.name) chosen.push_back(&target);
  }
  if (chosen.empty()) {
    std::fprintf(stderr, "ZrvFuzz: no target '%s' (--list shows them)\n", options.target.c_str());
    return 2;
  }
  if (!options.replayFile.empty() && chosen.size() != 1) {
    std::fprintf(stderr, "ZrvFuzz: --replay needs one target\n");
    return 2;
  }
  // Checked here because readFile would turn an unreadable file into an empty input and replay
  // that.
  if (!options.replayFile.empty() && !std::ifstream(options.replayFile, std::ios::binary)) {
    std::fprintf(stderr, "ZrvFuzz: cannot read %s\n", options.replayFile.c_str());
    return 2;
  }
  // Must be called on this thread: the watchdog measures the CPU waits of the thread that installs
  // it.
  FailureReport::install(options.perInputLimit);
  for (const auto* target : chosen) fuzzTarget(*target, options, options.corpusDir);
  return 0;
}

}  // namespace Zorvane3D::Fuzz
