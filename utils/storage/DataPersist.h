#pragma once

#include "utils/storage/SaveOutcome.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D {

// Small named values kept between runs, one file per key under the cache
// root's "DataPersist" folder. A key is a relative path: "zrvEditor/settings"
// is the file settings in the subfolder zrvEditor. Keys that are empty,
// rooted or step out with ".." are refused. Values are stored byte for byte
// and replaced whole, so a crash mid-write leaves the previous value.
class DataPersist {
 public:
  DataPersist() = delete;

  // Looking it up does not create it. Empty when the cache root cannot be
  // made: every operation then fails (a clean-up finds nothing to remove).
  static std::filesystem::path getPersistDirectory();

  static bool SavePersistData(const std::string& key, const std::vector<std::uint8_t>& data);
  // The same two writes, told as the user is told a save: the entry's file,
  // or the file or folder that could not be written and why.
  static SaveOutcome saveData(const std::string& key, const std::vector<std::uint8_t>& data);
  static SaveOutcome saveText(const std::string& key, const std::string& text);
  // Renames the entry at `from` to `to`, replacing one there: no bytes are
  // written, so it works on a full disk. The entry at `to`, or the file or
  // folder that could not be renamed and why.
  static SaveOutcome moveData(const std::string& from, const std::string& to);
  static bool LoadPersistData(const std::string& key, std::vector<std::uint8_t>& data);
  static bool SavePersistText(const std::string& key, const std::string& text);
  static bool LoadPersistText(const std::string& key, std::string& text);
  // As SavePersistText, for a credential: the store's folder is made 0700
  // and the entry's file 0600 before the text is written, so no other user
  // of the machine can read it. A symbolic link at the entry is refused.
  static bool SavePrivateText(const std::string& key, const std::string& text);
  // True for any entry at the key, a folder included.
  static bool DataExists(const std::string& key);
  // Removes a file, or a folder only when it is empty.
  static bool DeletePersistData(const std::string& key);
  // Removes every top-level entry whose name starts with `prefix` (a folder
  // with what it holds). An empty prefix, or one holding a separator, is
  // refused. False when an entry could not be removed.
  static bool DeletePersistDataWithPrefix(const std::string& prefix);
  // Removes every top-level entry whose name is not in `keep`; a kept name
  // keeps everything below it.
  static bool ClearAllPersistData(const std::vector<std::string>& keep);

  // One line to the engine log when OGRE's log manager exists, else nothing.
  static void logMessage(const std::string& message);

 private:
  static bool isSafeKey(const char* operation, const std::string& key);
  static bool acceptKey(const char* operation, const std::string& key);
  // The entry's file, or why the store cannot keep it.
  static SaveOutcome entryFor(const char* operation, const std::string& key);
};

}  // namespace Zorvane3D
