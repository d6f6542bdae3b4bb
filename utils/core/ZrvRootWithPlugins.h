#pragma once

#include <memory>
#include <string>

namespace Ogre {
class Root;
}

namespace Zorvane3D {

// OGRE's root with the plug-ins of a plug-in list (OGRE's plugins.cfg form:
// one `PluginFolder`, relative to the list's folder when relative, and one
// `Plugin` line per library). A plug-in that fails to start throws from its
// own code (the GL render system when it cannot open the X display), and an
// Ogre::Exception keeps its type and file names as pointers into that
// library. The root's constructor, given the list, would unload the
// plug-in before its exception reached anyone, and reading the exception
// then crashed. Here each plug-in is loaded once the root exists; a failure's
// text is copied while the plug-in is still loaded, then the root goes, with
// every plug-in it had loaded, and a std::runtime_error carries the copy:
// "OGRE's plug-in <name> failed to start: <its text>". A list that is
// missing, broken or names no plug-in throws BrokenInstallFile before any
// root is made. An empty `configFile` or `logFile` leaves OGRE without
// that file; the log file is written under a lock (writeLogFileUnderLock).
std::unique_ptr<Ogre::Root> makeRootWithPlugins(const std::string& pluginList, const std::string& configFile,
                                                const std::string& logFile);

}  // namespace Zorvane3D
