#pragma once

#include <string>

namespace Zorvane3D {

// Turns an unsigned APK into the installable one: zipalign aligns it, then
// apksigner (run with JDK 17's java) signs the aligned copy. The passwords
// reach apksigner through two files of mode 0600 that are removed when the
// call ends; they are never on a command line or in a log line.
class AndroidSigner {
 public:
  AndroidSigner() = delete;

  // Paths and texts are UTF-8.
  struct Input {
    std::string zipalignPath;
    std::string javaPath;
    std::string apksignerJarPath;
    std::string keystorePath;
    // Only the first line of each password counts, as for keytool and the
    // Windows signers.
    std::string keystorePassword;
    std::string keyAlias;
    // Empty: the keystore password.
    std::string keyPassword;
    std::string inputApkPath;
    std::string outputApkPath;
    // Where the aligned copy "aligned.apk" is made; empty: the folder of
    // `outputApkPath`. Calls that may overlap need different folders.
    std::string workDir;
  };

  // True when apksigner succeeded and the signed APK is at `outputApkPath`.
  // On false `error` holds one sentence for the user; on true it is left
  // untouched.
  static bool signApk(const Input& input, std::string& error);
};

}  // namespace Zorvane3D
