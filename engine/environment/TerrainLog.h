#pragma once

// The terrain's log lines and the build-stage times they carry. Include in
// the terrain's .cpp files only.

#include <OgreLogManager.h>

#include <chrono>
#include <string>

namespace Zorvane3D::TerrainLog {

inline void line(const std::string& message) { Ogre::LogManager::getSingleton().logMessage(message); }

// Whole milliseconds since `start`, truncated.
inline long long millisecondsSince(std::chrono::system_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - start).count();
}

}  // namespace Zorvane3D::TerrainLog
