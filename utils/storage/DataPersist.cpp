/*
 * Maps each key to a file below one folder and leaves the reading and writing of contents to
 * FileManager. Saves and moves go through entryFor, which has the cache root made and carries the
 * reason of a failure back in a SaveOutcome. The other calls on a key go through acceptKey and
 * pathOf and answer with a bool, turning exceptions into false. The class holds no state: each
 * call looks the folder up again, and a missing folder must stop it before a path is built.
 */
#include "utils/storage/DataPersist.h"

#include "utils/storage/FileManager.h"

#include <OgreLogManager.h>

#include <algorithm>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr const char* productFolder = "Zorvane3D";

// Empty when the store has no folder: a key alone would name a file in the
// working folder.
std::string pathOf(const std::string& key) {
  const fs::path folder = DataPersist::getPersistDirectory();
  return folder.empty() ? std::string() : (folder / key).string();
}

// Without a per-user protection service on this platform a credential is
// kept private by the file system. The file is made 0600 before anything is
// written to it; the store's writer keeps an existing file's mode when it
// replaces the file.
bool preparePrivateFile(const std::string& key) {
  std::error_code error;
  const fs::path folder = DataPersist::getPersistDirectory();
  if (folder.empty()) return false;
  // create_directories returns false for a folder that is already there, so success is judged by
  // the error code. The chmod also narrows a folder that an earlier, ordinary save made with a
  // wider mode.
  fs::create_directories(folder, error);
  if (error || ::chmod(folder.c_str(), 0700) != 0) return false;
  const fs::path file = folder / key;
  fs::create_directories(file.parent_path(), error);
  if (error) return false;
  // O_NOFOLLOW makes the open fail when the entry is a symbolic link. Without O_TRUNC an existing
  // value stays whole until the writer replaces it; a new key is an empty file until then.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode passed to open counts only for a file it creates; one that was already there is
  // narrowed here.
  const bool madePrivate = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return madePrivate;
}

}  // namespace

fs::path DataPersist::getPersistDirectory() {
  const std::string root = FileManager::getCachePath(productFolder);
  // An empty root must stay empty: joined with the folder name it would give the relative path
  // "DataPersist", and clean-ups would delete in the working folder.
  return root.empty() ? fs::path() : fs::path(root) / "DataPersist";
}

void DataPersist::logMessage(const std::string& message) {
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) {
    manager->logMessage(message, Ogre::LML_NORMAL);
  }
}

bool DataPersist::isSafeKey(const char* operation, const std::string& key) {
  // Joining a path with an absolute one drops the first: "/store" / "/k" is "/k". A ".." would
  // climb out of the folder, and an empty key would name the folder itself.
  const bool safe = !key.empty() && !FileManager::isRootedName(key) && !FileManager::hasParentTraversal(key);
  if (!safe) logMessage(std::string("DataPersist::") + operation + ": rejected unsafe path '" + key + "'");
  return safe;
}

bool DataPersist::acceptKey(const char* operation, const std::string& key) {
  // Without its folder the store keeps nothing; the folder's lookup said why.
  return isSafeKey(operation, key) && !getPersistDirectory().empty();
}

// Reuses the outcome of making the cache root: a failure passes through with its own path and
// reason, and on success the path is replaced by the entry's. `written` therefore says only that
// the root is there. The folders between the root and the entry are left to the next step.
SaveOutcome DataPersist::entryFor(const char* operation, const std::string& key) {
  if (!isSafeKey(operation, key)) return SaveOutcome::failed(key, "the store takes no such key");
  SaveOutcome root = FileManager::makeCachePath(productFolder);
  if (root.written) root.path = (fs::path(root.path) / "DataPersist" / key).string();
  return root;
}

SaveOutcome DataPersist::saveData(const std::string& key, const std::vector<std::uint8_t>& data) {
  const SaveOutcome entry = entryFor("SavePersistData", key);
  return entry.written ? FileManager::saveBinaryFile(entry.path, data) : entry;
}

SaveOutcome DataPersist::saveText(const std::string& key, const std::string& text) {
  const SaveOutcome entry = entryFor("SavePersistText", key);
  return entry.written ? FileManager::saveTextFile(entry.path, text) : entry;
}

SaveOutcome DataPersist::moveData(const std::string& from, const std::string& to) {
  const SaveOutcome source = entryFor("MovePersistData", from);
  if (!source.written) return source;
  const SaveOutcome target = entryFor("MovePersistData", to);
  if (!target.written) return target;
  std::error_code ec;
  // A rename makes no folders, so the target's parent has to exist first.
  fs::create_directories(fs::path(target.path).parent_path(), ec);
  if (ec) return SaveOutcome::failed(fs::path(target.path).parent_path().string(), ec.message());
  // On one file system this swaps the directory entry in a single step, replacing a file at the
  // target. It never falls back to copying, so a move to another file system fails.
  fs::rename(source.path, target.path, ec);
  if (ec) return SaveOutcome::failed(target.path, ec.message());
  return target;
}

bool DataPersist::SavePersistData(const std::string& key, const std::vector<std::uint8_t>& data) {
  return saveData(key, data).written;
}

// A refused key leaves `data` as it was.
bool DataPersist::LoadPersistData(const std::string& key, std::vector<std::uint8_t>& data) {
  if (!acceptKey("LoadPersistData", key)) {
    return false;
  }
  try {
    return FileManager::readBinaryFile(pathOf(key), data);
  } catch (...) {
    return false;
  }
}

bool DataPersist::SavePersistText(const std::string& key, const std::string& text) {
  return saveText(key, text).written;
}

bool DataPersist::SavePrivateText(const std::string& key, const std::string& text) {
  if (!acceptKey("SavePrivateText", key)) {
    return false;
  }
  try {
    // The file must be private before any text reaches it; if that fails, nothing is written.
    return preparePrivateFile(key) && FileManager::writeTextFile(pathOf(key), text);
  } catch (...) {
    return false;
  }
}

bool DataPersist::LoadPersistText(const std::string& key, std::string& text) {
  if (!acceptKey("LoadPersistText", key)) {
    return false;
  }
  try {
    return FileManager::readTextFile(pathOf(key), text);
  } catch (...) {
    return false;
  }
}

bool DataPersist::DataExists(const std::string& key) {
  if (!acceptKey("DataExists", key)) {
    return false;
  }
  try {
    return FileManager::fileSystemFileExists(pathOf(key));
  } catch (...) {
    return false;
  }
}

bool DataPersist::DeletePersistData(const std::string& key) {
  if (!acceptKey("DeletePersistData", key)) {
    return false;
  }
  try {
    const fs::path path = pathOf(key);
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // entry and can be deleted. fs::exists(path) would follow it and find nothing.
    if (!fs::exists(fs::symlink_status(path))) {
      return false;
    }
    // Removes a link, not its target. A folder that still holds something makes this overload
    // throw, which the catch turns into false.
    fs::remove(path);
    return true;
  } catch (...) {
    return false;
  }
}

bool DataPersist::DeletePersistDataWithPrefix(const std::string& prefix) {
  // The prefix is compared with bare file names, so one with a separator could match nothing meant
  // by it, and an empty one would match everything.
  if (prefix.empty() || prefix.find_first_of("/\\") != std::string::npos) {
    logMessage("DataPersist::DeletePersistDataWithPrefix: rejected prefix '" + prefix + "'");
    return false;
  }
  std::error_code ec;
  const fs::path folder = getPersistDirectory();
  if (folder.empty() || !fs::is_directory(folder, ec)) {
    return true;
  }
  // Matches are collected first, since it is unspecified whether a running directory iteration
  // sees entries removed meanwhile.
  std::vector<fs::path> matching;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0) {
      matching.push_back(it->path());
    }
  }
  // A listing that broke off gives false, yet the matches found until then are still removed.
  bool allRemoved = !ec;
  for (const fs::path& path : matching) {
    // Each entry has its own error code, so one that cannot be removed does not stop the rest.
    std::error_code removeError;
    fs::remove_all(path, removeError);
    if (removeError) {
      allRemoved = false;
    }
  }
  return allRemoved;
}

bool DataPersist::ClearAllPersistData(const std::vector<std::string>& keep) {
  try {
    const fs::path folder = getPersistDirectory();
    if (folder.empty() || !fs::exists(folder)) {
      return true;
    }
    bool allRemoved = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // The whole top-level name must be equal, case included: "scripts/save" keeps nothing, as no
      // single entry has that name.
      if (std::find(keep.begin(), keep.end(), name) != keep.end()) {
        continue;
      }
      std::error_code ec;
      fs::remove_all(entry.path(), ec);
      if (ec) {
        allRemoved = false;
      }
    }
    return allRemoved;
  } catch (const std::exception& e) {
    logMessage(std::string("DataPersist::ClearAllPersistData: ") + e.what());
    return false;
  }
}

}  // namespace Zorvane3D
