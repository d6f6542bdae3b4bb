/*
 * Finds the user's home, data and documents folders and the running program's location from
 * environment variables, the user database, user-dirs.dirs and /proc. Each lookup tries its
 * sources in a fixed order and takes the first usable one, with nullopt meaning that a source had
 * nothing. The home folder comes first for documents, because both the user-dirs.dirs lookup and
 * the default are built on it.
 */
#include "utils/storage/KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

std::optional<fs::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  fs::path path(value);
  if (!path.is_absolute()) {
    return std::nullopt;  // the XDG rules say relative values are ignored
  }
  return path;
}

// A value of user-dirs.dirs: "$HOME/sub" or "/absolute", in double quotes.
std::optional<fs::path> userDirValue(std::string value, const fs::path& homeFolder) {
  // The length test comes first because a lone quote is both front and back of the string, and
  // stripping two characters from it would underflow the size.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
    return std::nullopt;
  }
  value = value.substr(1, value.size() - 2);
  std::string unescaped;
  // A backslash is dropped and the character after it kept, so My \"Docs\" becomes My "Docs". A
  // backslash at the very end has nothing to escape and stays.
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      ++i;
    }
    unescaped += value[i];
  }
  const std::string homePrefix = "$HOME";
  if (unescaped.compare(0, homePrefix.size(), homePrefix) == 0) {
    const std::string rest = unescaped.substr(homePrefix.size());
    // $HOME must end at a slash or at the end of the value: "$HOMEwork" leaves "work" and is
    // refused.
    if (!rest.empty() && rest.front() != '/') {
      return std::nullopt;
    }
    // The leading slash is cut because appending an absolute path with operator/ would replace the
    // home folder: "/sub" has to be joined as "sub". Both "$HOME" and "$HOME/" give the home
    // folder itself.
    return rest.size() <= 1 ? homeFolder : homeFolder / rest.substr(1);
  }
  if (!unescaped.empty() && unescaped.front() == '/') {
    return fs::path(unescaped);
  }
  return std::nullopt;
}

std::optional<fs::path> documentsFromUserDirs(const fs::path& homeFolder) {
  const fs::path config = absoluteFromEnvironment("XDG_CONFIG_HOME").value_or(homeFolder / ".config");
  // A file that cannot be opened needs no check: the first getline fails and nothing is found.
  std::ifstream file(config / "user-dirs.dirs");
  std::optional<fs::path> found;
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(file, line)) {
    if (line.compare(0, key.size(), key) == 0) {
      // An unusable value is skipped and does not clear a usable one from an earlier line.
      if (auto value = userDirValue(line.substr(key.size()), homeFolder)) {
        found = value;  // like the shell that sources the file, the last one wins
      }
    }
  }
  return found;
}

}  // namespace

std::optional<fs::path> KnownFolders::home() {
  if (auto fromEnvironment = absoluteFromEnvironment("HOME")) {
    return fromEnvironment;
  }
  // The strings that entry points to live in this buffer, so the path is built from them before it
  // goes out of scope.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, which only the null result reveals.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && result->pw_dir[0] == '/') {
    return fs::path(result->pw_dir);
  }
  return std::nullopt;
}

std::optional<fs::path> KnownFolders::localAppData() {
  if (auto fromEnvironment = absoluteFromEnvironment("XDG_DATA_HOME")) {
    return fromEnvironment;
  }
  if (auto homeFolder = home()) {
    return *homeFolder / ".local" / "share";
  }
  return std::nullopt;
}

std::optional<fs::path> KnownFolders::documents() {
  const auto homeFolder = home();
  if (!homeFolder) {
    return absoluteFromEnvironment("XDG_DOCUMENTS_DIR");
  }
  if (auto configured = documentsFromUserDirs(*homeFolder)) {
    return configured;
  }
  if (auto fromEnvironment = absoluteFromEnvironment("XDG_DOCUMENTS_DIR")) {
    return fromEnvironment;
  }
  return *homeFolder / "Documents";
}

std::optional<fs::path> KnownFolders::executable() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) {
    return std::nullopt;
  }
  return path;
}

fs::path KnownFolders::besideProgram(const std::string& name) {
  const auto program = executable();
  return program ? program->parent_path() / name : fs::path(name);
}

}  // namespace Zorvane3D
