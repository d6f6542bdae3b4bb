#pragma once

#include "utils/desktop/IFileDialogBackend.h"

namespace Zorvane3D {

// The file dialogs of the desktop: zenity, else kdialog, found on PATH and
// started with an argument array (never a shell). The dialog waits for the
// user, so no time limit applies. When neither program is installed, each
// call logs so and reports a cancelled choice.
class DesktopFileDialogs : public IFileDialogBackend {
 public:
  std::optional<std::string> openFile(const std::string& title, const std::string& defaultPath,
                                      const std::vector<std::string>& patterns,
                                      const std::string& description) override;
  std::optional<std::string> saveFile(const std::string& title, const std::string& defaultPath,
                                      const std::vector<std::string>& patterns,
                                      const std::string& description) override;

 private:
  std::optional<std::string> show(bool save, const std::string& title, const std::string& defaultPath,
                                  const std::vector<std::string>& patterns, const std::string& description);
};

}  // namespace Zorvane3D
