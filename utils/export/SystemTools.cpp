/*
 * Looks up the programs of an export tool in a fixed table and checks on disk that they are there.
 * find() tries Debian's absolute paths first and only then asks ComponentManager for an install
 * root, to which the table's relative paths are joined. Both ways end in locate(), which accepts a
 * tool only as a whole, so a Location never mixes programs of two sources. An unknown tool gives
 * an empty Location rather than an error.
 */
#include "utils/export/SystemTools.h"

#include "utils/export/ComponentManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Zorvane3D {

namespace {

// Debian's name of the machine's architecture, as in its JVM folders.
#if defined(__x86_64__)
constexpr const char* kDebianArch = "amd64";
#elif defined(__aarch64__)
constexpr const char* kDebianArch = "arm64";
#elif defined(__i386__)
constexpr const char* kDebianArch = "i386";
#elif defined(__arm__)
constexpr const char* kDebianArch = "armhf";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is part of the test because ppc64el names the little-endian port only.
constexpr const char* kDebianArch = "ppc64el";
#elif defined(__s390x__)
constexpr const char* kDebianArch = "s390x";
#elif defined(__riscv) && __riscv_xlen == 64
constexpr const char* kDebianArch = "riscv64";
#else
#error "unknown Debian architecture"
#endif

// One file a tool needs; `name` is the key under which callers ask Location::path for it.
struct Program {
  std::string name;
  std::string path;  // absolute (Debian) or below the tool root (manifest)
  bool runnable;     // an executable; else a file read by another program
};

struct Tool {
  const char* name;
  const char* packages;
  // The first entry counts as the main program and decides Location::folder, so this list must not
  // be empty.
  std::vector<Program> debian;
  // Empty for a tool that no manifest install can supply.
  std::vector<Program> installed;
};

// The table is built once, on first use, and never changes, so pointers into it stay valid. `jvm`
// comes first because entries are composed from it.
const std::vector<Tool>& tools() {
  static const std::string jvm = std::string("/usr/lib/jvm/java-17-openjdk-") + kDebianArch;
  static const std::vector<Tool> table = {
      {"nsis", "nsis", {{"makensis", "/usr/bin/makensis", true}}, {{"makensis", "makensis", true}}},
      {"jdk17",
       "openjdk-17-jdk-headless",
       {{"java", jvm + "/bin/java", true}, {"keytool", jvm + "/bin/keytool", true}},
       {{"java", "bin/java", true}, {"keytool", "bin/keytool", true}}},
      {"build-tools",
       "zipalign and apksigner",
       {{"zipalign", "/usr/bin/zipalign", true}, {"apksigner.jar", "/usr/share/java/apksigner.jar", false}},
       {{"zipalign", "zipalign", true}, {"apksigner.jar", "lib/apksigner.jar", false}}},
      {"apktool", "apktool", {{"apktool", "/usr/bin/apktool", true}}, {{"apktool.jar", "apktool.jar", false}}},
      // The signing tools come from Debian only: the manifest has none.
      {"openssl", "openssl", {{"openssl", "/usr/bin/openssl", true}}, {}},
      {"osslsigncode", "osslsigncode", {{"osslsigncode", "/usr/bin/osslsigncode", true}}, {}},
  };
  return table;
}

const Tool* toolNamed(const std::string& name) {
  for (const Tool& tool : tools()) {
    if (name == tool.name) return &tool;
  }
  return nullptr;
}

// The regular-file check is needed because access() with X_OK also succeeds for a folder that may
// be entered.
bool usable(const std::string& path, bool runnable) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), runnable ? X_OK : R_OK) == 0;
}

// Every program at its path (joined to `root` when given), or none.
SystemTools::Location locate(const std::vector<Program>& programs, const std::string& root,
                             SystemTools::Location::Source source) {
  SystemTools::Location location;
  for (const Program& program : programs) {
    const std::string path = root.empty() ? program.path : root + "/" + program.path;
    // Drops the programs found so far: one missing file makes the whole tool count as absent.
    if (!usable(path, program.runnable)) return {};
    location.programs[program.name] = path;
  }
  location.source = source;
  if (root.empty()) {
    // For example "/usr/bin/zipalign" gives the folder "/usr/bin", whereas with a root the folder
    // is the root itself, even if the programs lie in its "bin".
    const std::string& main = location.programs[programs.front().name];
    location.folder = main.substr(0, main.rfind('/'));
  } else {
    location.folder = root;
  }
  return location;
}

}  // namespace

std::string SystemTools::Location::path(const std::string& program) const {
  const auto it = programs.find(program);
  return it == programs.end() ? std::string() : it->second;
}

SystemTools::Location SystemTools::debian(const std::string& tool) {
  const Tool* known = toolNamed(tool);
  return known ? locate(known->debian, "", Location::Source::debian) : Location();
}

SystemTools::Location SystemTools::installed(const std::string& tool, const std::string& root) {
  const Tool* known = toolNamed(tool);
  // With an empty list locate() would have nothing to miss and would report the tool as found;
  // with an empty root it would take the relative paths for Debian's.
  if (known == nullptr || known->installed.empty() || root.empty()) return {};
  return locate(known->installed, root, Location::Source::manifest);
}

SystemTools::Location SystemTools::find(const std::string& tool) {
  Location location = debian(tool);
  // The manager is asked only when Debian's set is incomplete. An empty root ends as "none" in
  // installed().
  if (!location.found()) location = installed(tool, ComponentManager::findInstalledToolRoot(tool));
  return location;
}

std::string SystemTools::debianPackages(const std::string& tool) {
  const Tool* known = toolNamed(tool);
  return known ? known->packages : "";
}

}  // namespace Zorvane3D
