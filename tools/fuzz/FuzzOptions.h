#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D::Fuzz {

// ZrvFuzz <target|all> [--runs N] [--seconds S] [--seed N] [--corpus DIR]
//         [--max-len N] [--timeout S] [--replay FILE] | --list
struct FuzzOptions {
  std::string target;
  bool list = false;
  // Per target: it stops at whichever limit comes first. Without either,
  // a target runs kDefaultRuns inputs.
  std::optional<std::uint64_t> runs;
  std::optional<double> seconds;
  std::uint64_t seed = 1;
  std::string corpusDir;
  std::size_t maxLength = 4096;
  std::chrono::milliseconds perInputLimit{10000};
  // Runs this one file as the input, once.
  std::string replayFile;

  static constexpr std::uint64_t kDefaultRuns = 10000;
};

// Fills `options` from the arguments; on a mistake returns the message for
// the user.
std::optional<std::string> parseOptions(const std::vector<std::string>& arguments, FuzzOptions& options);

const char* usageText();

}  // namespace Zorvane3D::Fuzz
