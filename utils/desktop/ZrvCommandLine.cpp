/*
 * Turns the argument list into a map in one pass, with optionName deciding for each word whether
 * it is an option or a possible value.
 */
#include "utils/desktop/ZrvCommandLine.h"

#include <optional>

namespace Zorvane3D {

namespace {

// "--x" and "-x" name x; a lone "-", "--" or a word without a dash names nothing.
std::optional<std::string> optionName(const char* argument) {
  const std::string text = argument;
  std::string name;
  // A lone "--" also enters here and is turned down below for its empty name.
  if (text.size() > 1 && text.compare(0, 2, "--") == 0) {
    name = text.substr(2);
  } else if (text.size() > 1 && text.front() == '-') {
    name = text.substr(1);
  } else {
    return std::nullopt;
  }
  if (name.empty()) {
    return std::nullopt;
  }
  return name;
}

}  // namespace

ZrvCommandLine::ZrvCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) {
      continue;
    }
    const std::optional<std::string> name = optionName(argv[i]);
    if (!name) {
      continue;
    }
    // The first equals sign splits, so "--a=b=c" gives a the value "b=c".
    const std::size_t equals = name->find('=');
    if (equals != std::string::npos) {
      options[name->substr(0, equals)] = name->substr(equals + 1);
      continue;
    }
    // The next word is a value only if it names no option itself; it is then skipped, so that it
    // is not read twice.
    if (i + 1 < argc && argv[i + 1] != nullptr && !optionName(argv[i + 1])) {
      options[*name] = argv[i + 1];
      ++i;
    } else {
      options[*name] = std::string();
    }
  }
}

bool ZrvCommandLine::has(const std::string& name) const { return options.count(name) != 0; }

std::string ZrvCommandLine::get(const std::string& name, const std::string& fallback) const {
  const auto found = options.find(name);
  return found != options.end() && !found->second.empty() ? found->second : fallback;
}

}  // namespace Zorvane3D
