#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zorvane3D {

// What a Windows export is made from. Paths are UTF-8.
struct WindowsPackageInput {
  std::string templateDir;
  std::string binDatPath;
  std::string appJson;
  // May be empty: no assets.
  std::string assetsDir;
  // One plain file name; it names the staging folder and "<game>.exe".
  std::string gameName;
  std::string outputZipPath;
  // Any picture the icon builder decodes; empty keeps the template's icon.
  std::vector<std::uint8_t> iconImage;
  // When set, called with the staged executable once it has its name and
  // icon, before the ZIP is written, so that every archive holds the signed
  // program; false stops the packaging with the hook's `error` unchanged.
  std::function<bool(const std::string& exePath, std::string& error)> signExecutable;
};

// Where a Windows export was staged, for signing and the installer.
struct WindowsPackageResult {
  std::string stagingDir;
  // The kept "app.ico", or empty when no icon file was built.
  std::string iconPath;
};

// The Windows export: the template, the game data, "app.json" and the
// assets staged under the Documents folder's "Zorvane3D/exports_win/<game>",
// the template's player renamed "<game>.exe", given the game's icon (and,
// through the hook, signed), and that folder zipped.
class WindowsZipPackager {
 public:
  WindowsZipPackager() = delete;

  // Clears `error`; on false it holds one sentence for the user. Never
  // throws. A non-null `result` is filled on success and keeps "app.ico"
  // in the folder (and so in the ZIP).
  static bool package(const WindowsPackageInput& input, std::string& error, WindowsPackageResult* result = nullptr);
};

}  // namespace Zorvane3D
