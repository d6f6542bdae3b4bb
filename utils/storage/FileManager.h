#pragma once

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

  // Places. Each call creates what is missing; nothing is cached. The roots
  // are "." when the user's folders cannot be found.
  static std::string getCachePath(const std::string& name);
  static std::string getAssetsCachePath(const std::string& name);
  static std::string getUserDocumentsPath(const std::string& name);
  static std::string getExecutableDir();
  static std::string getEditorInstallationRoot();

  // Asset references to cache file names; empty for an unusable name.
  static std::string toCacheFileName(const std::string& name);
  static std::string toLocalCacheFileName(const std::string& name);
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
  static bool readTextFile(const std::string& path, std::string& text);
  static bool writeTextFile(const std::string& path, const std::string& text);
  static bool fileSystemFileExists(const std::string& path);
  // True only when this call created a folder.
  static bool createDirectories(const std::string& path);
  static std::uint64_t getFileSize(const std::string& path);

  // Listings; no traversal check.
  static std::vector<FileEntry> listFilesRecursive(const std::string& folder);
  static std::uint64_t getDirectorySize(const std::string& folder);
  static void removeEmptySubdirectories(const std::string& folder);

  // Names.
  static bool hasParentTraversal(const std::string& path);
  // A name that begins with a separator or a drive ("C:") would escape the
  // folder it is joined to.
  static bool isRootedName(const std::string& name);
  // A relative name whose path, joined to `folder` with links resolved,
  // stays below it: outside input joined to a folder of ours.
  static bool staysInsideFolder(const std::filesystem::path& folder, const std::string& name);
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
