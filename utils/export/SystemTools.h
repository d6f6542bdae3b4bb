#pragma once

#include <map>
#include <string>

namespace Zorvane3D {

// Where the programs of an export tool are: Debian's packages first, else a
// copy installed from the tools manifest. Every path is absolute; nothing
// is looked up on the search path (another JDK may come first there).
//
//   "nsis"         makensis                      (package nsis)
//   "jdk17"        java, keytool                 (package openjdk-17-jdk-headless)
//   "build-tools"  zipalign, apksigner.jar       (packages zipalign, apksigner)
//   "apktool"      apktool, Debian's launcher    (package apktool)
//   "openssl"      openssl                       (package openssl)
//   "osslsigncode" osslsigncode                  (package osslsigncode)
//
// apksigner.jar runs with "java -jar"; its manifest names its class path.
// A manifest install has no launcher for apktool, but "apktool.jar"; the
// signing tools openssl and osslsigncode come from Debian only.
class SystemTools {
 public:
  // Program name to full path.
  using Programs = std::map<std::string, std::string>;

  struct Location {
    enum class Source { none, debian, manifest };
    Source source = Source::none;
    // Debian: the folder of the tool's main program; manifest: the tool root.
    std::string folder;
    Programs programs;

    bool found() const { return source != Source::none; }
    // The path of one program; empty when the tool has no such program.
    std::string path(const std::string& program) const;
  };

  SystemTools() = delete;

  // Debian's programs of the tool when every one of them is installed.
  static Location debian(const std::string& tool);
  // The programs of a manifest install under `root` (its top level, "bin"
  // and "lib"), when every one of them is there.
  static Location installed(const std::string& tool, const std::string& root);
  // Debian's, else the newest manifest install, else none.
  static Location find(const std::string& tool);
  // The Debian package(s) that bring the tool, as a user would install them
  // ("zipalign and apksigner"); empty for a tool Debian does not carry.
  static std::string debianPackages(const std::string& tool);
};

}  // namespace Zorvane3D
