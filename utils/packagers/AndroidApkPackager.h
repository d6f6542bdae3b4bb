#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// Turns the Android export template, an apktool project folder, into an
// unsigned APK for one game: the template is staged in a work folder, the
// game package and assets go into "assets", the app's identity (package
// name, label, launcher icon, version) is written into the copy's text files
// and apktool builds the APK. Signing is AndroidSigner's.
class AndroidApkPackager {
 public:
  AndroidApkPackager() = delete;

  // Paths and texts are UTF-8.
  struct Input {
    std::string templateDir;
    // Emptied and refilled on every call: never the root, a home folder or
    // one of their ancestors, nor a folder holding one of the inputs.
    std::string workDir;
    std::string binDatPath;
    // Written as "assets/app.json" when not empty.
    std::string appJson;
    // Its contents are copied into "assets"; empty or missing: none.
    std::string assetsDir;
    // A Java package name: two or more parts joined by ".", each of letters,
    // digits and "_", starting with a letter.
    std::string packageName;
    std::string appName;
    // Any picture format the image resampler reads; empty: the template's
    // icons stay.
    std::vector<std::uint8_t> iconPng;
    std::int32_t versionCode = 1;
    std::string versionName;
    // JDK 17's java.
    std::string javaPath;
    // apktool.jar, run with "java -jar", or Debian's apktool launcher, run
    // directly with JDK 17 first on its search path.
    std::string apktoolJarPath;
    std::string outputApkPath;
  };

  // True when apktool succeeded and the APK is at `outputApkPath`. On false
  // `error` holds one sentence for the user; on true it is left untouched.
  // Never throws.
  static bool buildUnsignedApk(const Input& input, std::string& error);
};

}  // namespace Zorvane3D
