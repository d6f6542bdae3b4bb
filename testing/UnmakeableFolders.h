#pragma once

#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// A user whose home folder is a plain file, so that neither the data folder
// (the cache root) nor the documents folder can be made, working in a
// folder that holds the user's own files laid out as the program's folders
// would be below a stand-in root ("assets", "DataPersist", "tools"...).
// A clean-up that took the working folder for its own would delete them:
// a test runs the clean-up, then checks that every one is still there.
// The working folder is this object's for its lifetime.
class UnmakeableFolders {
 public:
  UnmakeableFolders();
  ~UnmakeableFolders();
  UnmakeableFolders(const UnmakeableFolders&) = delete;
  UnmakeableFolders& operator=(const UnmakeableFolders&) = delete;

  const std::filesystem::path& workFolder() const { return work; }
  // The user's files that are gone, relative to the working folder (and a
  // folder beside it): empty when nothing was deleted.
  std::vector<std::string> missingFiles() const;

 private:
  TempDir base;
  std::filesystem::path work;
  std::filesystem::path previous;
  ScopedEnv homeEnv;
  ScopedEnv dataEnv;
  ScopedEnv configEnv;
  ScopedEnv documentsEnv;
  ScopedEnv runtimeEnv;
};

}  // namespace Zorvane3D::Testing
