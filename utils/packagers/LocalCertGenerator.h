#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// A self-signed code-signing certificate made on the spot with openssl and
// written with its private key to a password-protected PFX file, which
// WindowsSigner then signs with.
class LocalCertGenerator {
 public:
  LocalCertGenerator() = delete;

  struct Input {
    // The subject's common name, taken literally.
    std::string publisherName;
    // Protects the PFX; only its first line counts. It reaches openssl on
    // standard input only.
    std::string password;
    // The PFX to write, replaced whole with mode 0600.
    std::string outputPath;
    // Counted from today in calendar years; 0 or less means 10.
    std::int32_t validityYears = 10;
    // Full path of openssl (SystemTools "openssl").
    std::string opensslPath;
  };

  // True when the PFX was written. On false `error` holds one sentence for
  // the user; the tool's output goes to the log only.
  static bool generate(const Input& input, std::string& error);
};

}  // namespace Zorvane3D
