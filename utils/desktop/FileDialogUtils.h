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
  // Whether a typed dialog reads the chosen file into the record, or hands
  // over its name and path only (for a caller that checks its size first).
  enum class Content { Read, PathOnly };
  // Typed dialogs that also read the chosen file into the record.
  static void openImageFile(const FileCallback& callback) { openImageFile(callback, Content::Read); }
  static void openModelFile(const FileCallback& callback) { openModelFile(callback, Content::Read); }
  static void openSoundFile(const FileCallback& callback) { openSoundFile(callback, Content::Read); }
  static void openImageFile(const FileCallback& callback, Content content);
  static void openModelFile(const FileCallback& callback, Content content);
  static void openSoundFile(const FileCallback& callback, Content content);

  // Replaces the dialogs (tests); null restores the desktop's own.
  static void setBackend(std::shared_ptr<IFileDialogBackend> backend);
};

}  // namespace Zorvane3D
