#pragma once

#include <string>

namespace Zorvane3D {

// What a Web export is made from. Paths are UTF-8.
struct WebPackageInput {
  std::string templateDir;
  std::string binDatPath;
  std::string appJson;
  // May be empty: no assets.
  std::string assetsDir;
  // One plain file name; it names the staging folder.
  std::string gameName;
  std::string outputZipPath;
};

// The Web export: the template, the game data, "app.json" and the assets
// staged under the Documents folder's "Zorvane3D/exports_web/<game>", the
// template's page renamed "index.html", and that folder zipped.
class WebZipPackager {
 public:
  WebZipPackager() = delete;

  // Clears `error`; on false it holds one sentence for the user. Never throws.
  static bool package(const WebPackageInput& input, std::string& error);
};

}  // namespace Zorvane3D
