#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

// How one run of ProcessRunner::run is bounded and placed.
struct ProcessRunOptions {
  // 0: no limit. At the limit the child's process group is killed and the
  // run reports exit code -1 with "(timed out after N s)" in its output.
  std::chrono::seconds timeout{0};
  // The child's current folder; empty: the caller's.
  std::string workingFolder;
  // Standard error stays the caller's instead of joining the output (a
  // dialog's warnings are not part of its answer).
  bool keepCallersStandardError = false;
};

// Starts one outside program by its full path (never through a shell or the
// search path), hands it an optional text on standard input, collects what
// it writes to standard output and standard error, and waits until it has
// ended or its time is up. Writes no log: callers word failures themselves.
class ProcessRunner {
 public:
  ProcessRunner() = delete;

  using EnvironmentOverrides = std::vector<std::pair<std::string, std::string>>;
  using Options = ProcessRunOptions;

  // Output beyond this is cut from the front: the tail, where tools report
  // their failure, is kept after one line saying how much was left out.
  static constexpr std::size_t kOutputCap = std::size_t{16} << 20;

  // True once the child was started and has ended, whatever its exit code;
  // false when a pipe or the start fails (missing program, a folder, a
  // working folder that cannot be entered), with `exitCode` and `output`
  // untouched. `exitCode` gets the child's exit status, 128 + the signal
  // number for a child ended by a signal, -1 after a time-out. The child's
  // bytes are appended to `output` unchanged; a null `output` discards them.
  // Standard input is `standardInputText`, else /dev/null, never the
  // caller's terminal. Overrides replace variables of exactly the same name
  // and add the others.
  static bool run(const std::string& program, const std::vector<std::string>& arguments, std::int32_t* exitCode,
                  std::string* output, const std::string* standardInputText = nullptr,
                  const EnvironmentOverrides* environmentOverrides = nullptr, const Options& options = {});
};

}  // namespace Zorvane3D
