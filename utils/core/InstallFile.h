#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Ogre {
class ConfigFile;
}

namespace Zorvane3D {

// A file the programs are installed with (plugins.cfg, resources.cfg, the
// media folder's codeSchema.xml) that is missing or broken. Its text names
// the file and what is wrong with it; the programs end on it with status 1.
class BrokenInstallFile : public std::runtime_error {
 public:
  BrokenInstallFile(const std::string& path, const std::string& problem);
};

// Reads the files a program cannot start without. Each is checked before it
// is read: a regular file (a folder, a FIFO or a device is never opened in a
// way that could wait), readable, not empty, of at most `maxBytes`, and text
// (no NUL or other control bytes but tab, line and page breaks). Anything
// else throws BrokenInstallFile: OGRE's own reader spun forever on a folder.
namespace InstallFile {

inline constexpr std::size_t kMaxConfigBytes = std::size_t{1} << 20;

std::string readText(const std::string& path, std::size_t maxBytes = kMaxConfigBytes);

// An OGRE configuration file ("key=value" lines in [sections]) read through
// readText. `required` is a setting it must hold at least once (a plug-in
// list names its "Plugin"s); empty for none.
void loadConfig(Ogre::ConfigFile& config, const std::string& path, const std::string& required = {});

// What is wrong with a folder the install names ("is missing", "is not a
// folder", "cannot be read (...)"); empty when it is a folder.
std::string folderProblem(const std::string& path);

// Throws BrokenInstallFile naming `path` unless it is a folder.
void requireFolder(const std::string& path);

// Throws BrokenInstallFile naming `file`, the install file that names
// `folder`, unless that folder is one.
void requireNamedFolder(const std::string& file, const std::string& folder);

}  // namespace InstallFile

}  // namespace Zorvane3D
