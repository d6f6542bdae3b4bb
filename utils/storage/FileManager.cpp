/*
 * Reads, saves, lists and removes ordinary files and folders, and judges names before they are
 * joined to a folder. Reads, saves and queries by path pass rejectTraversal first; saves then go
 * through saveWholeFile, which makes the parent folder, and writeWholeFile, which checks it and
 * hands the bytes to AtomicFileWriter. The listing and removal functions take their path as given,
 * so their caller has to judge it beforehand. The only state kept between calls is the list of
 * allowed extensions, built once.
 */
#include "utils/storage/FileManager.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/AtomicFileWriter.h"
#include "utils/storage/ZrvAssetFormats.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreLogManager.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

constexpr std::string_view localPrefix = "local:";
constexpr const char* kTraversalReason = "the path steps out of its folder (\"..\")";
// Separators are left out because an asset name may hold subfolders, as in "textures/tree.png";
// the folder set below adds them, since a folder name is one component. The colon also refuses a
// second "local:" after isValidFileName has stripped the first.
constexpr std::string_view refusedFileCharacters = ":*\"<>|";
constexpr std::string_view refusedFolderCharacters = ":*\"<>|/\\";

const std::vector<std::string>& allowedAssetExtensions() {
  static const std::vector<std::string> extensions = [] {
    std::vector<std::string> list = {
        "jpg",  "jpeg", "png", "gif", "bmp",  "tga",                                        // pictures
        "awd",  "obj",  "3ds", "fbx", "dae",  "gltf", "glb", "blend", "ply", "stl", "lwo",  // models
        "lws",  "md5mesh", "md5anim", "mesh", "mtl", "skeleton", "material", "bin",         //
        "mp3",  "wav",  "ogg", "flac", "wv",  "opus", "mpc",                                // sounds
        "dat",  "xml",  "zip", "json"};                                                     // data
    for (const std::string& video : ZrvAssetFormats::videoExtensions()) {
      // Drops the leading dot of a video entry, because getFileExtension returns extensions
      // without one; with the dot kept, no video name would match.
      list.push_back(video.substr(1));
    }
    return list;
  }();
  return extensions;
}

// Reads a whole regular file; false for a folder, a missing file or a short read.
enum class ReadOutcome { read, cannotOpen, sizeUnknown, failed };

// Sets `out` and `size` only on ReadOutcome::read, so a failed read leaves the caller's buffer as
// it was. Buffer needs contiguous bytes and a constructor from a count and a fill value, as
// strings and byte vectors have.
template <typename Buffer>
ReadOutcome readWholeFile(const std::string& path, Buffer& out, std::uint64_t& size) {
  std::error_code ec;
  // Some platforms let a stream open a folder; without this check the failure would only show
  // later, as a size or read error.
  if (fs::is_directory(path, ec)) {
    return ReadOutcome::cannotOpen;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    return ReadOutcome::cannotOpen;
  }
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  if (end < 0) {
    return ReadOutcome::sizeUnknown;
  }
  file.seekg(0, std::ios::beg);
  Buffer buffer(static_cast<std::size_t>(end), 0);
  // An empty file skips the read and succeeds with an empty buffer. A file that shrank since it
  // was measured yields too few bytes, which puts the stream in its fail state.
  if (end > 0 && !file.read(reinterpret_cast<char*>(buffer.data()), end)) {
    return ReadOutcome::failed;
  }
  out = std::move(buffer);
  size = static_cast<std::uint64_t>(end);
  return ReadOutcome::read;
}

// Into an existing folder only: a missing one is said as the folder at fault.
SaveOutcome writeWholeFile(const std::string& path, const void* data, std::size_t size) {
  const fs::path target(path);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  // Tested before `ec`, because status() may set `ec` for a missing path as well.
  if (status.type() == fs::file_type::not_found) {
    return SaveOutcome::failed(folder.string(), std::make_error_code(std::errc::no_such_file_or_directory).message());
  }
  if (ec) return SaveOutcome::failed(folder.string(), ec.message());
  if (status.type() != fs::file_type::directory) {
    return SaveOutcome::failed(folder.string(), std::make_error_code(std::errc::not_a_directory).message());
  }
  return AtomicFileWriter::save(target, data, size);
}

// The file's folder made first; `line` begins the log line of a failure.
SaveOutcome saveWholeFile(const std::string& path, const void* data, std::size_t size, const char* line) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    // A folder that already exists is no error. A file in the place of the last folder may pass
    // here too; writeWholeFile then reports it as not_a_directory.
    fs::create_directories(parent, ec);
    if (ec) {
      SaveOutcome outcome = SaveOutcome::failed(parent.string(), ec.message());
      ZrvLog::message(line + outcome.failure());
      return outcome;
    }
  }
  SaveOutcome outcome = writeWholeFile(path, data, size);
  if (!outcome.written) ZrvLog::message(line + outcome.failure());
  return outcome;
}

}  // namespace

bool FileManager::rejectTraversal(const char* operation, const std::string& path) {
  if (!hasParentTraversal(path)) {
    return false;
  }
  // The path is refused with or without a log; this check only keeps the message back while OGRE
  // has no log manager.
  if (Ogre::LogManager::getSingletonPtr()) {
    ZrvLog::message(std::string("FileManager::") + operation + ": rejected path containing '..': " + path);
  }
  return true;
}

bool FileManager::readBinaryFile(const std::string& path, std::vector<std::uint8_t>& data) {
  if (rejectTraversal("readBinaryFile", path)) {
    return false;
  }
  try {
    std::uint64_t size = 0;
    switch (readWholeFile(path, data, size)) {
      case ReadOutcome::cannotOpen:
        ZrvLog::message("Error opening file for reading: " + path);
        return false;
      case ReadOutcome::sizeUnknown:
        ZrvLog::message("Error getting file size: " + path);
        return false;
      case ReadOutcome::failed:
        return false;
      case ReadOutcome::read:
        break;
    }
    ZrvLog::message("Binary file read successfully: " + path + " (" + std::to_string(size) + " bytes)");
    return true;
  } catch (...) {
    return false;
  }
}

SaveOutcome FileManager::saveBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data) {
  // Refusals are logged under the name writeBinaryFile, whichever of the two functions was called.
  if (rejectTraversal("writeBinaryFile", path)) return SaveOutcome::failed(path, kTraversalReason);
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) ZrvLog::message("Creating directories: " + parent.string());
  SaveOutcome outcome = saveWholeFile(path, data.data(), data.size(), "Error writing binary file: ");
  if (outcome.written) {
    ZrvLog::message("Binary file written successfully: " + path + " (" + std::to_string(data.size()) + " bytes)");
  }
  return outcome;
}

bool FileManager::writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data) {
  return saveBinaryFile(path, data).written;
}

bool FileManager::readTextFile(const std::string& path, std::string& text) {
  if (rejectTraversal("readTextFile", path)) {
    return false;
  }
  try {
    std::uint64_t size = 0;
    // Unlike readBinaryFile, this logs no cause when the read fails. The bytes arrive unchanged,
    // with no conversion of line ends or encoding.
    return readWholeFile(path, text, size) == ReadOutcome::read;
  } catch (...) {
    return false;
  }
}

SaveOutcome FileManager::saveTextFile(const std::string& path, const std::string& text) {
  if (rejectTraversal("writeTextFile", path)) return SaveOutcome::failed(path, kTraversalReason);
  return saveWholeFile(path, text.data(), text.size(), "Error writing text file: ");
}

bool FileManager::writeTextFile(const std::string& path, const std::string& text) {
  return saveTextFile(path, text).written;
}

bool FileManager::fileSystemFileExists(const std::string& path) {
  if (rejectTraversal("fileSystemFileExists", path)) {
    return false;
  }
  try {
    // True for a folder as well as a file. This overload throws when the path cannot be examined,
    // hence the catch.
    return fs::exists(path);
  } catch (const std::exception& e) {
    ZrvLog::message(std::string("Error checking file existence: ") + e.what());
    return false;
  }
}

bool FileManager::createDirectories(const std::string& path) {
  if (rejectTraversal("createDirectories", path)) {
    return false;
  }
  try {
    return fs::create_directories(path);
  } catch (const std::exception& e) {
    ZrvLog::message(std::string("Error creating directories: ") + e.what());
    return false;
  }
}

std::uint64_t FileManager::getFileSize(const std::string& path) {
  if (rejectTraversal("getFileSize", path)) {
    return 0;
  }
  try {
    // 0 stands for an empty file and for a failure alike; only the log tells them apart.
    return fs::file_size(path);
  } catch (const std::exception& e) {
    ZrvLog::message(std::string("Error getting file size: ") + e.what());
    return 0;
  }
}

std::vector<FileManager::FileEntry> FileManager::listFilesRecursive(const std::string& folder) {
  std::vector<FileEntry> entries;
  std::error_code ec;
  // Links to folders are listed by the walk but not entered, so a link that leads back up cannot
  // make it endless.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    return entries;
  }
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) {
      break;
    }
    // Each entry has its own error code: a file that vanishes between these steps is skipped,
    // while `ec` belongs to the walk itself, whose failure ends the loop and returns the entries
    // found so far.
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || entryError) {
      continue;
    }
    const std::uintmax_t size = it->file_size(entryError);
    if (entryError) {
      continue;
    }
    const fs::file_time_type time = it->last_write_time(entryError);
    if (entryError) {
      continue;
    }
    entries.push_back({it->path(), time, size});
  }
  return entries;
}

std::uint64_t FileManager::getDirectorySize(const std::string& folder) {
  std::uint64_t total = 0;
  for (const FileEntry& entry : listFilesRecursive(folder)) {
    total += entry.size;
  }
  return total;
}

bool FileManager::removeTree(const std::string& path, std::string& error) {
  std::error_code ec;
  // symlink_status describes the link, not its target. A link to a folder therefore goes to
  // fs::remove, and a link whose target is gone still counts as existing and is removed.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!ec && fs::is_directory(status)) {
    fs::remove_all(path, ec);
  } else if (!ec && fs::exists(status)) {
    fs::remove(path, ec);
  } else {
    ec.clear();
  }
  if (ec) error = ec.message();
  return !ec;
}

void FileManager::removeEmptySubdirectories(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    return;
  }
  std::vector<std::string> folders;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A link is never removed in place of a folder: it may lead to a full one.
    std::error_code entryError;
    if (!it->is_symlink(entryError) && it->is_directory(entryError)) {
      folders.push_back(it->path().string());
    }
  }
  // A folder's path is shorter than any path below it, so longest first handles inner folders
  // before outer ones: "a/b/c" goes before "a/b", which may be empty by then and go too.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& path : folders) {
    // fs::remove refuses a folder that still holds something, and that refusal is what keeps full
    // folders; its error is expected and ignored. `folder` itself is not in the list and stays.
    fs::remove(path, ec);
  }
}

bool FileManager::hasParentTraversal(const std::string& path) {
  std::size_t start = 0;
  // Compares whole components, split at either separator. In "a/.." the first spans 0 to 1 and the
  // second 2 to 4, which is a hit; "a..b.png" is a single component and passes. After a trailing
  // separator `start` equals the size, which compares an empty component.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) {
      end = path.size();
    }
    if (path.compare(start, end - start, "..") == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

bool FileManager::staysInsideFolder(const std::filesystem::path& folder, const std::string& name) {
  if (isRootedName(name) || hasParentTraversal(name)) {
    return false;
  }
  std::error_code error;
  // weakly_canonical resolves links in the part of a path that exists and accepts a missing rest,
  // so a name can be judged before its file is made. The text checks above cannot see a link that
  // leads out; comparing resolved paths can.
  const auto base = std::filesystem::weakly_canonical(folder, error);
  if (error) {
    return false;
  }
  const auto target = std::filesystem::weakly_canonical(folder / name, error);
  if (error) {
    return false;
  }
  const auto relative = target.lexically_relative(base);
  return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

bool FileManager::isStrictlyInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  if (folder.empty() || !folder.is_absolute() || !path.is_absolute()) {
    return false;
  }
  std::error_code error;
  const auto base = std::filesystem::weakly_canonical(folder, error);
  if (error) {
    return false;
  }
  const auto target = std::filesystem::weakly_canonical(path, error);
  if (error) {
    return false;
  }
  const auto relative = target.lexically_relative(base);
  // For the folder /data/own, /data/own/inner gives "inner" and passes; /data/own itself gives "."
  // and is refused; /data/owner gives "../owner" and is refused, though a comparison of string
  // prefixes would accept it.
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

bool FileManager::isRootedName(const std::string& name) {
  if (name.empty()) {
    return false;
  }
  if (name.front() == '/' || name.front() == '\\') {
    return true;
  }
  const char first = name.front();
  const bool driveLetter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  return driveLetter && name.size() >= 2 && name[1] == ':';
}

bool FileManager::isValidFileName(const std::string& name) {
  std::string rest = name;
  if (rest.compare(0, localPrefix.size(), localPrefix) == 0) {
    rest.erase(0, localPrefix.size());
  }
  if (rest.empty() || isRootedName(rest)) {
    return false;
  }
  // Searches the text rather than components, so it is stricter than hasParentTraversal:
  // "a../b.png" is refused here. Dots with no separator after them, as in "a..b.png", pass.
  if (rest.size() > 2 && (rest.find("../") != std::string::npos || rest.find("..\\") != std::string::npos)) {
    return false;
  }
  if (rest.find_first_of(refusedFileCharacters) != std::string::npos) {
    return false;
  }
  return hasAllowedAssetExtension(rest);
}

bool FileManager::isValidFolderName(const std::string& name) {
  // "." names the folder it would be joined to, not a folder of its own.
  return !name.empty() && name != "." && name.find("..") == std::string::npos &&
         name.find_first_of(refusedFolderCharacters) == std::string::npos;
}

bool FileManager::hasAllowedAssetExtension(const std::string& name) {
  const std::string extension = getFileExtension(name);
  if (extension.empty()) {
    return false;
  }
  const auto& allowed = allowedAssetExtensions();
  return std::find(allowed.begin(), allowed.end(), extension) != allowed.end();
}

std::string FileManager::getFileName(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FileManager::getFileNameWithoutExtension(const std::string& path) {
  const std::string name = getFileName(path);
  // Cuts at the last dot: "a.tar.gz" gives "a.tar", and ".png" gives an empty string.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileManager::getFileExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // "Tree.PNG" gives "png". A name that ends in its dot gives an empty string, just like one
  // without a dot, and hasAllowedAssetExtension refuses both.
  return dot == std::string::npos ? std::string() : Zorvane3DUtils::toLower(name.substr(dot + 1));
}

}  // namespace Zorvane3D
