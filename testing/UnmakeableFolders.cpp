/*
 * Sets up a scratch folder tree with a plain file as HOME, seeds a working folder with files and
 * moves the process into it, then reports which seeded files are gone. Seeding and missingFiles
 * walk the same list, so an entry added there is both made and checked. The current folder belongs
 * to the whole process, so other threads see the move too.
 */
#include "testing/UnmakeableFolders.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Zorvane3D::Testing {

namespace {

// Where a clean-up working in a stand-in for its own folder would reach.
const std::vector<std::string>& seededFiles() {
  static const std::vector<std::string> files = {
      "notes.txt",
      "program.cfg",
      "assets/cached.png",
      "assets/sub/model.mesh",
      "DataPersist/zrvEditor/settings",
      "DataPersist/SaveLoad/game",
      "Assets/textures/tree.png",
      "Assets/textures/thumbs/tree.png",
      "Projects/Game/src.xml",
      "export_build/Game/keep.txt",
      "tools/demo/v1.2/keep.txt",
      "templates/win/keep.txt",
      "run/keep.txt",
      "apktool-framework/keep.txt",
      "../beside/keep.txt",
  };
  return files;
}

std::string homeFile(const TempDir& base) {
  std::ofstream(base / "home") << "a file where the home folder should be";
  return (base / "home").string();
}

}  // namespace

// The first member, base, already exists when homeFile writes into it.
UnmakeableFolders::UnmakeableFolders()
    : work(base / "work"),
      homeEnv("HOME", homeFile(base)),
      dataEnv("XDG_DATA_HOME", std::nullopt),
      configEnv("XDG_CONFIG_HOME", std::nullopt),
      documentsEnv("XDG_DOCUMENTS_DIR", std::nullopt),
      runtimeEnv("XDG_RUNTIME_DIR", std::nullopt) {
  for (const std::string& file : seededFiles()) {
    // The first entry creates the working folder, through which "../beside/keep.txt" then resolves
    // to a sibling folder.
    const fs::path path = work / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "the user's own " << file;
  }
  std::error_code ignored;
  previous = fs::current_path(ignored);
  fs::current_path(work);
}

UnmakeableFolders::~UnmakeableFolders() {
  std::error_code ignored;
  // Runs before base is destroyed, so the process has left the folder by then. The error code
  // keeps the destructor from throwing.
  fs::current_path(previous, ignored);
}

std::vector<std::string> UnmakeableFolders::missingFiles() const {
  std::vector<std::string> missing;
  for (const std::string& file : seededFiles()) {
    std::error_code ec;
    // An error or a folder in the file's place counts as missing; contents are not compared.
    if (!fs::is_regular_file(work / file, ec)) missing.push_back(file);
  }
  return missing;
}

}  // namespace Zorvane3D::Testing
