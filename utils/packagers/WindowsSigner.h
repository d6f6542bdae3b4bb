#pragma once

#include <string>

namespace Zorvane3D {

// An Authenticode signature on a Windows executable (the game's program or
// its installer) with osslsigncode, from a PFX and its password, with a
// trusted timestamp when the timestamp server answers and without one
// otherwise.
class WindowsSigner {
 public:
  WindowsSigner() = delete;

  // Used when the export names no timestamp server.
  static constexpr const char* kDefaultTimestampUrl = "http://timestamp.digicert.com";

  struct Input {
    std::string pfxPath;
    // Only its first line counts; it reaches osslsigncode in a private
    // file that is gone when the call returns.
    std::string password;
    // Empty: kDefaultTimestampUrl.
    std::string timestampUrl;
    // Signed in place: replaced through targetPath + ".tmp", keeping its
    // mode; a failed run leaves it as it was.
    std::string targetPath;
    // Full path of osslsigncode (SystemTools "osslsigncode").
    std::string osslsigncodePath;
  };

  // True when the target carries the new signature, with or without a
  // timestamp. A signature without one is logged, and `withoutTimestamp`,
  // when given, receives why ("the timestamp server ... could not be
  // reached"); it is left as it was otherwise. On false `error` holds one
  // sentence for the user; the tool's output goes to the log only.
  static bool sign(const Input& input, std::string& error, std::string* withoutTimestamp = nullptr);
};

}  // namespace Zorvane3D
