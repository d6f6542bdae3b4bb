#include "tools/fuzz/FuzzDriver.h"
#include "tools/fuzz/FuzzRegistry.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Zorvane3D::Fuzz;

namespace {

// The targets write settings, caches, autosaves and sockets: all of it goes
// to a private folder, never to the user's own.
std::filesystem::path privateHome() {
  // A memory file system when there is one: the key-value store syncs every
  // write to disk, which would make the autosave target crawl.
  const char* tmp = std::getenv("TMPDIR");
  std::error_code error;
  const std::string base = tmp && *tmp                                    ? tmp
                           : std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm"
                                                                              : "/tmp";
  std::string pattern = base + "/zrv-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  const std::filesystem::path home = pattern;
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_DATA_HOME", "data"},
                                                         {"XDG_CACHE_HOME", "cache"},
                                                         {"XDG_CONFIG_HOME", "config"},
                                                         {"XDG_STATE_HOME", "state"},
                                                         {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [variable, name] : folders) {
    std::filesystem::create_directories(home / name);
    std::filesystem::permissions(home / name, std::filesystem::perms::owner_all);
    ::setenv(variable, (home / name).c_str(), 1);
  }
  return home;
}

}  // namespace

int main(int argc, char** argv) {
  // Documents and generated Lua write and read numbers with "%f".
  std::setlocale(LC_NUMERIC, "C");
  FuzzOptions options;
  options.corpusDir = ZRV_FUZZ_CORPUS_DIR;
  if (const auto problem = parseOptions(std::vector<std::string>(argv + 1, argv + argc), options)) {
    std::fprintf(stderr, "ZrvFuzz: %s\n%s", problem->c_str(), usageText());
    return 2;
  }
  const std::filesystem::path home = privateHome();
  if (home.empty()) {
    std::fprintf(stderr, "ZrvFuzz: cannot create a private folder under the temporary folder\n");
    return 1;
  }
  const int status = runFuzzer(allTargets(), options);
  std::error_code error;
  std::filesystem::remove_all(home, error);
  return status;
}
