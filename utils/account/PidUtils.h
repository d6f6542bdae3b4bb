#pragma once

#include <string>

namespace Zorvane3D {

// The two halves of a published-game id.
struct ParsedPid {
  std::string userId;
  std::string resourceId;
};

// Published-game ids: two characters giving the user id's length N, then N
// characters of user id, then the resource id ("03abc1234" is user "abc",
// resource "1234"). Both halves go into a download URL's path, so they are
// limited to ASCII letters, digits, '-' and '_'.
class PidUtils {
 public:
  PidUtils() = delete;

  // True for a valid id; otherwise `error`, when given, receives the reason.
  // `out` is meaningful only when the result is true. Never throws.
  static bool parse(const std::string& pid, ParsedPid& out, std::string* error = nullptr);
};

}  // namespace Zorvane3D
