// A package's check in memory, its acceptance and the version rule; and
// packages a host carries.
#include "runtime/ZrvRuntime.h"

#include "engine/assets/AssetLoader.h"
#include "runtime/GamePackageUtils.h"
#include "utils/account/ApiConfig.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/GamePackage.h"
#include "utils/net/MyHttpClient.h"

#include <exception>

namespace Zorvane3D {

void ZrvRuntime::extractZipAndLoadAssets(const std::vector<std::uint8_t>& bytes) {
  // Any failure of the check is a failure at "extract"; the package taken
  // before stays, so Rewind still plays it.
  try {
    GamePackageUtils::Contents contents;
    if (!GamePackageUtils::read(bytes.data(), bytes.size(), contents)) {
      onLoadFailed("extract", "Failed to extract game package");
      return;
    }
    pugi::xml_document document;
    if (!contents.assetsXml.empty()) {
      document.load_buffer(contents.assetsXml.data(), contents.assetsXml.size(), pugi::parse_default,
                           pugi::encoding_auto);
      contents.assetsXml = {};
    }
    bytecode = std::move(contents.bytecode);
    assetsDocument = std::move(document);
    yieldCount = contents.meta.yieldCount;
    compilerVersion = contents.meta.compilerVersion;
  } catch (const std::exception& error) {
    ZrvLog::message("ZrvRuntime: " + ZrvLog::printable(error.what()));
    onLoadFailed("extract", "Failed to extract game package");
    return;
  }
  ZrvLog::message("ZrvRuntime: Extracted package - yieldCount=" + std::to_string(yieldCount) +
                  ", compilerVersion=" + std::to_string(compilerVersion) +
                  ", bytecode=" + std::to_string(bytecode.size()) + " bytes");
  if (compilerVersion == GamePackage::kCompilerVersion || versionMismatchHandled || embeddedPackage) {
    loadAssets(true);
    return;
  }
  versionMismatchHandled = true;
  ZrvLog::message("ZrvRuntime: Compiler version mismatch (package=" + std::to_string(compilerVersion) +
                  ", expected=" + std::to_string(GamePackage::kCompilerVersion) + ")");
  onVersionMismatch(compilerVersion);
}

void ZrvRuntime::loadEmbeddedPackage(const std::vector<std::uint8_t>& bytes, const std::string& assetsPath) {
  versionMismatchHandled = false;
  embeddedPackage = true;
  if (const std::shared_ptr<MyHttpClient> client = getHttpClient()) {
    // The service's asset URLs, answered from the host's folder.
    const std::string assets = ApiConfig::getAssetsBaseUrl();
    const std::size_t hostEnd = assets.find('/', assets.find("://") + 3);
    client->setLocalFileMapping({assets, assets.substr(0, hostEnd) + "/assets/"}, assetsPath);
  }
  // The game's own "local:" assets travel in the folder: the machine it was
  // sent to has no local store of its maker's.
  if (const std::shared_ptr<AssetLoader> loader = getAssetLoader()) {
    loader->setLocalAssetFolders(LocalAssetFolders::exportedMedia(assetsPath));
  }
  beginLoad();
  ZrvLog::message("ZrvRuntime: Loading embedded package (" + std::to_string(bytes.size()) + " bytes), assets at " +
                  assetsPath);
  try {
    extractZipAndLoadAssets(bytes);
  } catch (const std::exception& error) {
    onLoadFailed("extract", std::string("Embedded package corrupt: ") + error.what());
  } catch (...) {
    onLoadFailed("extract", "Embedded package corrupt: unknown error");
  }
}

}  // namespace Zorvane3D
