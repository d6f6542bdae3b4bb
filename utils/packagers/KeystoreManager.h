#pragma once

#include <cstdint>
#include <string>

namespace Zorvane3D {

// Makes a new signing keystore for Android exports with JDK 17's keytool: a
// PKCS12 keystore holding one 2048-bit RSA key pair and its self-signed
// certificate. The password reaches keytool through a file of mode 0600
// that is removed when the call ends; it is never on a command line or in a
// log line.
class KeystoreManager {
 public:
  KeystoreManager() = delete;

  // Texts are UTF-8.
  struct Input {
    std::string keytoolPath;
    // The certificate's CN; required.
    std::string publisherName;
    // The certificate's O; empty: none.
    std::string organization;
    std::string keyAlias;
    // For the keystore and the key. Only its first line counts, as keytool
    // reads one line: that line must be at least 6 bytes.
    std::string password;
    // The keystore to create; an existing file there is never replaced.
    std::string outputPath;
    // 0 or less: 18250 days.
    std::int32_t validityDays = 0;
  };

  // True when keytool made the keystore and it is in place at `outputPath`
  // with mode 0600. On false `error` holds one sentence for the user; on
  // true it is left untouched.
  static bool generate(const Input& input, std::string& error);
};

}  // namespace Zorvane3D
