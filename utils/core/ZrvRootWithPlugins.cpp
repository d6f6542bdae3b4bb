/*
 * Reads the plug-in list, makes an OGRE root, puts its log under the lock, then loads the plug-ins
 * one by one in list order. The list comes first, so a bad one throws before there is a root to
 * undo. The caller owns the finished root; the first plug-in that fails ends the loop and destroys
 * it.
 */
#include "utils/core/ZrvRootWithPlugins.h"

#include "utils/core/InstallFile.h"
#include "utils/core/LockedLogFile.h"

#include <OgreConfigFile.h>
#include <OgreRoot.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace Zorvane3D {

std::unique_ptr<Ogre::Root> makeRootWithPlugins(const std::string& pluginList, const std::string& configFile,
                                                const std::string& logFile) {
  Ogre::ConfigFile list;
  InstallFile::loadConfig(list, pluginList, "Plugin");
  std::filesystem::path folder = list.getSetting("PluginFolder");
  // For the list /opt/app/plugins.cfg, a PluginFolder of "plugins" becomes /opt/app/plugins. An
  // empty folder stays empty, and plug-ins are then loaded by the name in the list alone.
  if (folder.is_relative() && !folder.empty()) folder = std::filesystem::path(pluginList).parent_path() / folder;
  const Ogre::StringVector plugins = list.getMultiSetting("Plugin");

  // The empty first argument keeps the constructor from loading plug-ins itself.
  auto root = std::make_unique<Ogre::Root>("", configFile, logFile);
  // Before the work queue's threads start logging.
  writeLogFileUnderLock(logFile);
  for (const std::string& plugin : plugins) {
    std::optional<std::string> failure;
    try {
      root->loadPlugin(folder.empty() ? plugin : (folder / plugin).string());
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "an exception of unknown type";
    }
    // The exception is gone by now; its plug-in goes with the root.
    if (failure) {
      root.reset();
      throw std::runtime_error("OGRE's plug-in " + plugin + " failed to start: " + *failure);
    }
  }
  return root;
}

}  // namespace Zorvane3D
