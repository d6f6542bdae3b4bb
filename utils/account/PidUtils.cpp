#include "utils/account/PidUtils.h"

#include <cstdlib>

namespace Zorvane3D {

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

bool isPathSafe(const std::string& part) {
  for (char c : part) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

bool PidUtils::parse(const std::string& pid, ParsedPid& out, std::string* error) {
  if (pid.size() <= 2) {
    return fail(error, "PID too short: " + pid);
  }
  // The prefix is read as the standard string-to-integer conversion reads:
  // leading white space and a sign are accepted, reading stops at the first
  // character that is not a digit.
  const std::string prefix = pid.substr(0, 2);
  char* end = nullptr;
  const long length = std::strtol(prefix.c_str(), &end, 10);
  if (end == prefix.c_str()) {
    return fail(error, "Invalid PID prefix (not numeric): " + pid);
  }
  if (length < 1 || static_cast<std::size_t>(length) + 1 >= pid.size()) {
    return fail(error, "Invalid PID: bad userId length - " + pid);
  }
  out.userId = pid.substr(2, static_cast<std::size_t>(length));
  out.resourceId = pid.substr(2 + static_cast<std::size_t>(length));
  if (out.resourceId.empty()) {
    return fail(error, "Invalid PID: missing resourceId - " + pid);
  }
  if (!isPathSafe(out.userId) || !isPathSafe(out.resourceId)) {
    return fail(error, "Invalid PID: bad characters - " + pid);
  }
  return true;
}

}  // namespace Zorvane3D
