#include "utils/core/ZrvLog.h"

#include <OgreLogManager.h>

#include <string>

namespace Zorvane3D::ZrvLog {

void message(std::string_view line) {
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) manager->logMessage(std::string(line), Ogre::LML_NORMAL);
}

void warning(std::string_view line) {
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) manager->logMessage(std::string(line), Ogre::LML_WARNING);
}

void critical(std::string_view line) {
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) manager->logMessage(std::string(line), Ogre::LML_CRITICAL);
}

void error(std::string_view operation, std::string_view what) {
  std::string line = "Error in ";
  line.append(operation).append(": ").append(what);
  message(line);
}

void unknownError(std::string_view operation) {
  std::string line = "Unknown error in ";
  line.append(operation);
  message(line);
}

}  // namespace Zorvane3D::ZrvLog
