#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

// Shows the desktop's modal open and save dialogs (one file at a time).
// Patterns such as "*.png" may be empty (no filter); an empty description
// leaves the filter unnamed.
class IFileDialogBackend {
 public:
  virtual ~IFileDialogBackend() = default;

  // The chosen path; nullopt when the user cancelled or no dialog could be shown.
  virtual std::optional<std::string> openFile(const std::string& title, const std::string& defaultPath,
                                              const std::vector<std::string>& patterns,
                                              const std::string& description) = 0;
  virtual std::optional<std::string> saveFile(const std::string& title, const std::string& defaultPath,
                                              const std::vector<std::string>& patterns,
                                              const std::string& description) = 0;
};

}  // namespace Zorvane3D
