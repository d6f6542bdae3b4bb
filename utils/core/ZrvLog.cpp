/*
 * Formats failures and hands lines to OGRE's default log, looking up the log manager for each line
 * because it may not exist at that moment. error and unknownError go through message, so they
 * share its level. once remembers its keys for the life of the process and is the one function
 * here that falls back to standard error.
 */
#include "utils/core/ZrvLog.h"

#include <OgreLogManager.h>

#include <cstdio>
#include <mutex>
#include <set>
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

bool once(std::string_view key, std::string_view line) {
  static std::mutex guard;
  static std::set<std::string, std::less<>> said;
  {
    // The lock covers the set alone; the line is written after its release, so other keys need not
    // wait for the log.
    std::lock_guard lock(guard);
    if (!said.emplace(key).second) return false;
  }
  if (Ogre::LogManager::getSingletonPtr()) {
    message(line);
  } else {
    // A string_view need not end in NUL, so the length is passed along.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
  return true;
}

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 readable. A newline, 0x0A, splits into
    // 0 and 10 and becomes "\x0a".
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0x0F];
  }
  return shown;
}

}  // namespace Zorvane3D::ZrvLog
