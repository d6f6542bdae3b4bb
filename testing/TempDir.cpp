/*
 * Creates a uniquely named folder and deletes it on destruction; mkdtemp fills in the name within
 * `pattern`.
 */
#include "testing/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Zorvane3D::Testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrvtest-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // Collects removal errors instead of throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace Zorvane3D::Testing
