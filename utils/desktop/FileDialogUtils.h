#pragma once

#include "utils/desktop/FileData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class IFileDialogBackend;

// The modal open and save dialogs. Each delivers its result to the callback
// before it returns, also when the user cancelled (an empty record, or ""
// for a save); an empty callback is not called. Main thread only.
class FileDialogUtils {
 public:
  FileDialogUtils() = delete;

  using FileCallback = std::function<void(const FileData&)>;
  using PathCallback = std::function<void(const std::string&)>;

  // Any file matching the patterns; the record has name and path, no data.
  static void openAnyFile(const std::string& title, const std::vector<std::string>& patterns,
                          const std::string& description, const FileCallback& callback);
  static void saveFile(const std::string& title, const std::string& defaultPath,
                       const std::vector<std::string>& patterns, const std::string& description,
                       const PathCallback& callback);
  // Typed dialogs, also with name and path only: a chosen file can be
  // gigabytes, so its receiver checks it before reading what it needs.
  static void openImageFile(const FileCallback& callback);
  static void openModelFile(const FileCallback& callback);
  static void openSoundFile(const FileCallback& callback);

  // Replaces the dialogs (tests); null restores the desktop's own.
  static void setBackend(std::shared_ptr<IFileDialogBackend> backend);
  // Told, before the callback, when the desktop's dialogs cannot show one
  // (no dialog program installed, or it cannot be started or fails), with
  // a sentence for the user that names the program. The program shows it
  // where the user asked for the file; unset, only the log says so.
  using UnavailableListener = std::function<void(const std::string&)>;
  static void setUnavailableListener(UnavailableListener listener);
};

}  // namespace Zorvane3D
