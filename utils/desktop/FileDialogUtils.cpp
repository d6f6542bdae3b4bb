#include "utils/desktop/FileDialogUtils.h"

#include "utils/desktop/DesktopFileDialogs.h"
#include "utils/desktop/FilePathName.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace Zorvane3D {

namespace {

std::shared_ptr<IFileDialogBackend>& backendSlot() {
  static std::shared_ptr<IFileDialogBackend> slot;
  return slot;
}

IFileDialogBackend& backend() {
  auto& slot = backendSlot();
  if (!slot) {
    slot = std::make_shared<DesktopFileDialogs>();
  }
  return *slot;
}

// The chosen file with its content. A file that cannot be opened, or is
// empty, keeps its name and path without bytes; a failed read empties the
// record, which then looks like a cancelled choice.
FileData readFileFromPath(const std::optional<std::string>& path) {
  FileData record;
  if (!path) {
    return record;
  }
  record.path = *path;
  record.name = FilePathName::lastComponent(*path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) {
    return record;  // a folder or a device has no size to read
  }
  std::ifstream file(*path, std::ios::binary | std::ios::ate);
  if (!file) {
    return record;
  }
  const std::streamoff size = file.tellg();
  if (size <= 0) {
    return record;
  }
  file.seekg(0);
  record.data.resize(static_cast<std::size_t>(size));
  if (!file.read(reinterpret_cast<char*>(record.data.data()), size)) {
    record.data.clear();
    record.name.clear();
    record.path.clear();
  }
  return record;
}

FileData namedFile(const std::optional<std::string>& path) {
  FileData record;
  if (path) {
    record.path = *path;
    record.name = FilePathName::lastComponent(*path);
  }
  return record;
}

void openTyped(const std::string& title, const std::vector<std::string>& patterns, const std::string& description,
               const FileDialogUtils::FileCallback& callback, FileDialogUtils::Content content) {
  const std::optional<std::string> chosen = backend().openFile(title, "", patterns, description);
  const FileData record = content == FileDialogUtils::Content::Read ? readFileFromPath(chosen) : namedFile(chosen);
  if (callback) {
    callback(record);
  }
}

}  // namespace

void FileDialogUtils::openAnyFile(const std::string& title, const std::vector<std::string>& patterns,
                                  const std::string& description, const FileCallback& callback) {
  openTyped(title, patterns, description, callback, Content::PathOnly);
}

void FileDialogUtils::saveFile(const std::string& title, const std::string& defaultPath,
                               const std::vector<std::string>& patterns, const std::string& description,
                               const PathCallback& callback) {
  const std::optional<std::string> chosen = backend().saveFile(title, defaultPath, patterns, description);
  if (callback) {
    callback(chosen.value_or(""));
  }
}

void FileDialogUtils::openImageFile(const FileCallback& callback, Content content) {
  openTyped("Select Image", {"*.png", "*.jpg", "*.jpeg", "*.gif"}, "Image files", callback, content);
}

void FileDialogUtils::openModelFile(const FileCallback& callback, Content content) {
  openTyped("Select 3D Model",
            {"*.obj", "*.awd", "*.3ds", "*.md5mesh", "*.md5anim", "*.dae", "*.fbx", "*.blend", "*.mesh", "*.gltf",
             "*.glb"},
            "3D Model files", callback, content);
}

void FileDialogUtils::openSoundFile(const FileCallback& callback, Content content) {
  openTyped("Select Sound", {"*.wav", "*.mp3", "*.ogg", "*.flac"}, "Sound files", callback, content);
}

void FileDialogUtils::setBackend(std::shared_ptr<IFileDialogBackend> backend) { backendSlot() = std::move(backend); }

}  // namespace Zorvane3D
