/*
 * Turns a dialog request into one backend call and at most one callback. The typed dialogs pass
 * fixed titles and patterns to openAnyFile, which asks the current backend and wraps the chosen
 * path in a record; saveFile hands over the bare path. The backend and the listener sit in static
 * slots without a lock, so the setters and the dialogs must not run at the same time.
 */
#include "utils/desktop/FileDialogUtils.h"

#include "utils/desktop/DesktopFileDialogs.h"
#include "utils/desktop/FilePathName.h"

#include <optional>

namespace Zorvane3D {

namespace {

std::shared_ptr<IFileDialogBackend>& backendSlot() {
  static std::shared_ptr<IFileDialogBackend> slot;
  return slot;
}

FileDialogUtils::UnavailableListener& listenerSlot() {
  static FileDialogUtils::UnavailableListener slot;
  return slot;
}

IFileDialogBackend& backend() {
  auto& slot = backendSlot();
  // The slot is empty at the start and after setBackend(nullptr); the next request then fills it
  // with the desktop's dialogs, which stay for later requests.
  if (!slot) {
    // The listener is read at each failure: one set later is the one told.
    slot = std::make_shared<DesktopFileDialogs>([](const std::string& sentence) {
      // The local copy keeps the function alive even if the listener calls setUnavailableListener
      // and so replaces itself while it runs.
      if (const FileDialogUtils::UnavailableListener listener = listenerSlot()) listener(sentence);
    });
  }
  return *slot;
}

// "/home/user/a.png" gives the name "a.png"; nullopt leaves name and path empty, which is how a
// cancelled dialog reaches the callback.
FileData namedFile(const std::optional<std::string>& path) {
  FileData record;
  if (path) {
    record.path = *path;
    record.name = FilePathName::lastComponent(*path);
  }
  return record;
}

}  // namespace

void FileDialogUtils::openAnyFile(const std::string& title, const std::vector<std::string>& patterns,
                                  const std::string& description, const FileCallback& callback) {
  const FileData record = namedFile(backend().openFile(title, "", patterns, description));
  if (callback) {
    callback(record);
  }
}

void FileDialogUtils::saveFile(const std::string& title, const std::string& defaultPath,
                               const std::vector<std::string>& patterns, const std::string& description,
                               const PathCallback& callback) {
  const std::optional<std::string> chosen = backend().saveFile(title, defaultPath, patterns, description);
  if (callback) {
    callback(chosen.value_or(""));
  }
}

void FileDialogUtils::openImageFile(const FileCallback& callback) {
  openAnyFile("Select Image", {"*.png", "*.jpg", "*.jpeg", "*.gif"}, "Image files", callback);
}

void FileDialogUtils::openModelFile(const FileCallback& callback) {
  openAnyFile("Select 3D Model",
              {"*.obj", "*.awd", "*.3ds", "*.md5mesh", "*.md5anim", "*.dae", "*.fbx", "*.blend", "*.mesh", "*.gltf",
               "*.glb"},
              "3D Model files", callback);
}

void FileDialogUtils::openSoundFile(const FileCallback& callback) {
  openAnyFile("Select Sound", {"*.wav", "*.mp3", "*.ogg", "*.flac"}, "Sound files", callback);
}

void FileDialogUtils::setBackend(std::shared_ptr<IFileDialogBackend> backend) { backendSlot() = std::move(backend); }

void FileDialogUtils::setUnavailableListener(UnavailableListener listener) { listenerSlot() = std::move(listener); }

}  // namespace Zorvane3D
