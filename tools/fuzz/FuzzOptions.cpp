/*
 * Turns the command line into a FuzzOptions in one pass, left to right. parseOptions takes a word
 * without a leading "--" as the target and the word after an option other than --list as its
 * value, which readNumber or readSeconds converts where a number is due. The first mistake ends
 * the pass with a message, and options keeps what was stored until then.
 */
#include "tools/fuzz/FuzzOptions.h"

#include <charconv>
#include <cstdlib>

namespace Zorvane3D::Fuzz {

namespace {

// from_chars accepts no leading space or plus sign and reports overflow; requiring it to stop at
// the end refuses "12x" too.
template <typename Number>
bool readNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

// strtod stops at the first character it cannot use, so "5s" fails the end check; zero, negative
// numbers and NaN fail the last one.
bool readSeconds(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && value > 0;
}

}  // namespace

const char* usageText() {
  return "usage: ZrvFuzz <target|all> [--runs N] [--seconds S] [--seed N] [--corpus DIR] [--max-len N]\n"
         "               [--timeout S] [--replay FILE]\n"
         "       ZrvFuzz --list\n";
}

std::optional<std::string> parseOptions(const std::vector<std::string>& arguments, FuzzOptions& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--list") {
      options.list = true;
      continue;
    }
    if (argument.rfind("--", 0) != 0) {
      if (!options.target.empty()) return "more than one target: '" + options.target + "' and '" + argument + "'";
      options.target = argument;
      continue;
    }
    if (i + 1 >= arguments.size()) return argument + " needs a value";
    // Steps over the value, so the loop never reads it as an argument of its own: "--corpus
    // --list" names a directory "--list".
    const std::string& value = arguments[++i];
    bool valid = true;
    if (argument == "--runs") {
      std::uint64_t runs = 0;
      valid = readNumber(value, runs);
      options.runs = runs;
    } else if (argument == "--seconds") {
      double seconds = 0;
      valid = readSeconds(value, seconds);
      options.seconds = seconds;
    } else if (argument == "--seed") {
      valid = readNumber(value, options.seed);
    } else if (argument == "--corpus") {
      options.corpusDir = value;
    } else if (argument == "--max-len") {
      valid = readNumber(value, options.maxLength) && options.maxLength > 0;
    } else if (argument == "--timeout") {
      double seconds = 0;
      valid = readSeconds(value, seconds);
      // Fractions of a millisecond are cut off: 2.5 becomes 2500.
      options.perInputLimit = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
    } else if (argument == "--replay") {
      options.replayFile = value;
    } else {
      return "unknown option " + argument;
    }
    if (!valid) return "bad value for " + argument + ": '" + value + "'";
  }
  if (!options.list && options.target.empty()) return std::string("no target given");
  return std::nullopt;
}

}  // namespace Zorvane3D::Fuzz
