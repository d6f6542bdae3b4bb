#pragma once

#include "utils/storage/SaveOutcome.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D {

// The one way the system finds its folders, names cached asset files, reads
// OGRE resources and reads, writes, lists and checks ordinary files. Paths
// are UTF-8 strings. File operations refuse any path with a ".." component
// and report failure through their result, never by throwing.
class FileManager {
 public:
  FileManager() = delete;

  // One file found by listFilesRecursive.
  struct FileEntry {
    std::filesystem::path path;
    std::filesystem::file_time_type lastWriteTime;
    std::uint64_t size = 0;
  };

  // Raises the default OGRE log's threshold to warnings for its lifetime, so
  // per-image lines of decoding and icon loading stay out of the log.
  class ScopedQuietOgreLog {
   public:
    explicit ScopedQuietOgreLog(bool quiet);
    ~ScopedQuietOgreLog();
    ScopedQuietOgreLog(const ScopedQuietOgreLog&) = delete;
    ScopedQuietOgreLog& operator=(const ScopedQuietOgreLog&) = delete;

   private:
    bool active_;
    int savedLevel_;
  };

  // Places. Each call creates what is missing; nothing is cached. A folder
  // that cannot be made (or whose known folder cannot be found) is the empty
  // string, never a stand-in such as the working folder, which is the
  // program's own folder: callers go without what needs it. Each failure is
  // logged once per folder and process.
  static std::string getCachePath(const std::string& name);
  static std::string getAssetsCachePath(const std::string& name);
  static std::string getUserDocumentsPath(const std::string& name);
  // The same two made, told as the user is told a save: the folder, or the
  // folder that cannot be made and why.
  static SaveOutcome makeCachePath(const std::string& name);
  static SaveOutcome makeUserDocumentsPath(const std::string& name);
  // The cache root joined with a relative path ("tools/demo"), which is not
  // made; empty when the root cannot be made or `relative` would leave it.
  static std::string getCacheSubpath(const std::string& name, const std::string& relative);
  static std::string getExecutableDir();
  static std::string getEditorInstallationRoot();

  // Asset references to cache file names; empty for an unusable name.
  static std::string toCacheFileName(const std::string& name);
  static std::string toLocalCacheFileName(const std::string& name);
  // Whether a cache file name is a local asset's ("local_" + its name).
  static bool isLocalCacheFileName(const std::string& name);
  static std::string resolveAssetCacheName(const std::string& reference);

  // OGRE resources (main thread).
  // Throws std::runtime_error when OGRE is not running or the file is missing.
  static std::string openFile(const std::string& name, const std::string& group);
  static bool fileExists(const std::string& name, const std::string& group);
  static bool registerMediaSubfolderGroup(const std::string& subfolder, const std::string& group, bool recursive);
  static std::vector<std::string> getFileListInDirectory(const std::string& pattern, const std::string& group);

  // Whole files. Writes go to a temporary file beside the target that is
  // renamed over it, so a reader never sees half a file.
  static bool readBinaryFile(const std::string& path, std::vector<std::uint8_t>& data);
  static bool writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data);
  static SaveOutcome saveBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data);
  static bool readTextFile(const std::string& path, std::string& text);
  static bool writeTextFile(const std::string& path, const std::string& text);
  static SaveOutcome saveTextFile(const std::string& path, const std::string& text);
  static bool fileSystemFileExists(const std::string& path);
  // True only when this call created a folder.
  static bool createDirectories(const std::string& path);
  static std::uint64_t getFileSize(const std::string& path);

  // Listings; no traversal check.
  static std::vector<FileEntry> listFilesRecursive(const std::string& folder);
  static std::uint64_t getDirectorySize(const std::string& folder);
  static void removeEmptySubdirectories(const std::string& folder);
  // Removes what stands at `path`: a link itself, a folder with all it
  // holds (links in it themselves, never what they point to), a file.
  // Nothing there is no failure; false, with `error` set, when it stays.
  static bool removeTree(const std::string& path, std::string& error);

  // Names.
  static bool hasParentTraversal(const std::string& path);
  // A name that begins with a separator or a drive ("C:") would escape the
  // folder it is joined to.
  static bool isRootedName(const std::string& name);
  // A relative name whose path, joined to `folder` with links resolved,
  // stays below it: outside input joined to a folder of ours.
  static bool staysInsideFolder(const std::filesystem::path& folder, const std::string& name);
  // What a clean-up may delete: `path` lies strictly below `folder`, both
  // absolute, links resolved. An empty or relative folder holds nothing, so
  // a folder that could not be looked up never stands for the working one.
  static bool isStrictlyInside(const std::filesystem::path& folder, const std::filesystem::path& path);
  static bool isValidFileName(const std::string& name);
  // One folder's own name: not empty, not ".", no ".." and none of : * " < > | / \.
  static bool isValidFolderName(const std::string& name);
  static bool hasAllowedAssetExtension(const std::string& name);
  static std::string getFileName(const std::string& path);
  static std::string getFileNameWithoutExtension(const std::string& path);
  static std::string getFileExtension(const std::string& name);

 private:
  static bool rejectTraversal(const char* operation, const std::string& path);
};

}  // namespace Zorvane3D
