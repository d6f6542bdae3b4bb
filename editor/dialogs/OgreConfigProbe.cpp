// What the next start of a program gets from OGRE's configuration file, for
// the graphics settings tests: a new process's root with the given plug-ins
// restores the file as the start-up does. Usage: ZrvOgreConfigProbe
// <plugins.cfg> <ogre.cfg>. Prints "restored" (or "not restored"), then, when
// a render system is current, "Render System=<name>" and its options as
// "<name>=<value>", one a line.
#include "utils/core/ZrvRootWithPlugins.h"

#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  if (argc != 3) {
    std::fputs("usage: ZrvOgreConfigProbe <plugins.cfg> <ogre.cfg>\n", stderr);
    return 2;
  }
  try {
    // A silent log, so standard output holds the report alone.
    Ogre::LogManager logs;
    logs.createLog("probe", true, false, true);
    const auto root = Zorvane3D::makeRootWithPlugins(argv[1], argv[2], "");
    const bool restored = root->restoreConfig();
    std::string report = restored ? "restored\n" : "not restored\n";
    if (const Ogre::RenderSystem* current = root->getRenderSystem()) {
      report += "Render System=" + current->getName() + "\n";
      for (const auto& [name, option] : current->getConfigOptions()) report += name + "=" + option.currentValue + "\n";
    }
    std::fputs(report.c_str(), stdout);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
