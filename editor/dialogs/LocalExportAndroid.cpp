/*
 * Turns a staged export into a signed Android package in two steps: an unsigned APK is built in
 * the work folder, then aligned and signed into the output path. Settings come from the shared
 * export state, which also receives the progress and the single final result, failure or success.
 * Each step needs the one before it, so the first failure is reported and ends the run. When a new
 * keystore is requested, it is generated between the two steps, because signing reads it.
 */
#include "editor/dialogs/ExportState.h"
#include "editor/dialogs/LocalExportService.h"
#include "utils/core/FailureReason.h"
#include "utils/export/SecretFile.h"
#include "utils/packagers/AndroidApkPackager.h"
#include "utils/packagers/AndroidSigner.h"
#include "utils/packagers/KeystoreManager.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

// Fifty years of 365 days: Google Play asks for a key valid well past 2033.
constexpr std::int32_t kKeystoreValidityDays = 18250;

}  // namespace

void LocalExportService::runAndroidPackaging(const std::shared_ptr<ExportState>& state,
                                             const std::string& templateRoot) {
  // All three tools are looked up before any work starts, so a missing one ends the export without
  // leaving a partial build.
  const SystemTools::Location jdk = findTool("jdk17");
  const SystemTools::Location buildTools = findTool("build-tools");
  const SystemTools::Location apktool = findTool("apktool");
  if (!jdk.found() || !buildTools.found() || !apktool.found()) {
    return state->fail("Android build tools are not installed.");
  }
  // Debian's launcher runs apktool itself; a manifest install has the jar.
  const std::string apktoolProgram =
      apktool.path("apktool").empty() ? apktool.path("apktool.jar") : apktool.path("apktool");
  const fs::path work(state->workDir);
  const std::string unsignedApk = (work / (state->cleanName + "-unsigned.apk")).string();

  // The asset stage reports at most 0.45 + 0.4 = 0.85, so 0.88 here and 0.94 for signing keep the
  // bar moving forward.
  state->progress(0.88f, "Packaging the app...");
  AndroidApkPackager::Input apk;
  apk.templateDir = templateRoot;
  apk.workDir = (work / "apk").string();
  apk.binDatPath = state->packagePath;
  apk.appJson = buildAppJson(state->projectName, state->fullScreen);
  apk.assetsDir = state->assetsDir;
  apk.packageName = "com.zorvane3d.export." + androidPackageSegment(state->cleanName);
  apk.appName = state->projectName;
  apk.iconPng = state->iconJpeg;
  apk.versionCode = state->versionCode;
  apk.versionName = state->versionName;
  apk.javaPath = jdk.path("java");
  // Despite the field's name, this may be the launcher rather than the jar, so the packager has to
  // handle both.
  apk.apktoolJarPath = apktoolProgram;
  apk.outputApkPath = unsignedApk;
  std::string error;
  if (!AndroidApkPackager::buildUnsignedApk(apk, error)) return state->fail(withReason("APK build failed", error));

  state->progress(0.94f, "Signing...");
  // Mode 1 creates the keystore at keystorePath; any other mode expects one to be there already.
  if (state->androidSignMode == 1) {
    KeystoreManager::Input keystore;
    keystore.keytoolPath = jdk.path("keytool");
    keystore.publisherName = state->publisherName.empty() ? state->projectName : state->publisherName;
    keystore.organization = state->organization;
    keystore.keyAlias = state->keyAlias;
    keystore.password = state->storePassword;
    keystore.outputPath = state->keystorePath;
    keystore.validityDays = kKeystoreValidityDays;
    const bool made = KeystoreManager::generate(keystore, error);
    // Wiped before the result is checked, so the failure return does not skip it. The signer's
    // passwords below follow the same order.
    wipeSecret(keystore.password);
    if (!made) return state->fail(withReason("Keystore generation failed", error));
  }

  AndroidSigner::Input signer;
  signer.zipalignPath = buildTools.path("zipalign");
  signer.javaPath = jdk.path("java");
  signer.apksignerJarPath = buildTools.path("apksigner.jar");
  signer.keystorePath = state->keystorePath;
  signer.keystorePassword = state->storePassword;
  signer.keyAlias = state->keyAlias;
  signer.keyPassword = state->keyPassword;
  signer.inputApkPath = unsignedApk;
  signer.outputApkPath = state->outputPath;
  signer.workDir = state->workDir;
  const bool signedOk = AndroidSigner::signApk(signer, error);
  wipeSecret(signer.keystorePassword);
  wipeSecret(signer.keyPassword);
  if (!signedOk) return state->fail(withReason("APK signing failed", error));

  std::error_code ignored;
  // The error code overload does not throw, so a leftover unsigned file cannot turn a finished
  // export into a failure.
  fs::remove(unsignedApk, ignored);
  state->succeed(state->outputPath, "Android export complete -> " + state->outputPath);
}

}  // namespace Zorvane3D
