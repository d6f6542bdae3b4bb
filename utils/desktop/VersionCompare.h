#pragma once

#include <string>

namespace Zorvane3D {

// Orders release versions the way appcast feeds mean them: "2.2.10" is
// newer than "2.2.9", "2.2.1" newer than "2.2", and a release newer than its
// pre-releases ("2.3b1" < "2.3").
class VersionCompare {
 public:
  VersionCompare() = delete;

  // Negative when a is older than b, zero when equal, positive when newer.
  static int compare(const std::string& a, const std::string& b);
  // Two runs of decimal digits as numbers of any length, without
  // converting them (leading zeros do not count): negative, zero, positive.
  static int compareDigits(const std::string& a, const std::string& b);
};

}  // namespace Zorvane3D
