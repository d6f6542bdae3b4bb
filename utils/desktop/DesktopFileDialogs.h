#pragma once

#include "utils/desktop/IFileDialogBackend.h"

#include <functional>
#include <string>

namespace Zorvane3D {

// The file dialogs of the desktop: zenity, else kdialog, found on PATH and
// started with an argument array (never a shell). The dialog waits for the
// user, so no time limit applies. When no dialog can be shown (neither
// program is installed, it cannot be started, or it fails), each call logs
// so, hands `onUnavailable` a sentence for the user that names the program,
// and reports a cancelled choice.
class DesktopFileDialogs : public IFileDialogBackend {
 public:
  using UnavailableHandler = std::function<void(const std::string&)>;
  explicit DesktopFileDialogs(UnavailableHandler onUnavailable = {});

  std::optional<std::string> openFile(const std::string& title, const std::string& defaultPath,
                                      const std::vector<std::string>& patterns,
                                      const std::string& description) override;
  std::optional<std::string> saveFile(const std::string& title, const std::string& defaultPath,
                                      const std::vector<std::string>& patterns,
                                      const std::string& description) override;

 private:
  std::optional<std::string> show(bool save, const std::string& title, const std::string& defaultPath,
                                  const std::vector<std::string>& patterns, const std::string& description);
  std::optional<std::string> runDialog(const std::string& program, const std::vector<std::string>& arguments);
  void unavailable(const std::string& logged, const std::string& said) const;

  UnavailableHandler onUnavailable;
};

}  // namespace Zorvane3D
