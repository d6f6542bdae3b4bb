// What a model file names: its URL's kind, extension and folder, and the
// texture files its materials use, read by the model importer from the
// bytes in memory and the side files it is given.
#include "engine/assets/AssetLoader.h"

#include "engine/models/ModelImport.h"
#include "engine/models/ModelNamedFiles.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <array>
#include <stdexcept>

namespace Zorvane3D {

namespace {

const std::array<std::string, 14>& modelExtensions() {
  static const std::array<std::string, 14> extensions = {".awd",  ".obj",   ".3ds", ".fbx", ".dae",
                                                         ".gltf", ".glb",   ".blend", ".ply", ".stl",
                                                         ".lwo",  ".lws",   ".md5mesh", ".mesh"};
  return extensions;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool AssetLoader::isModelFileUrl(const std::string& url) {
  std::string lower = Zorvane3DUtils::toLower(url);
  lower = lower.substr(0, lower.find('?'));
  for (const std::string& extension : modelExtensions()) {
    if (endsWith(lower, extension)) return true;
  }
  return false;
}

std::string AssetLoader::extractUrlExtension(const std::string& url) {
  const auto dot = url.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string extension = url.substr(dot + 1);
  return extension.substr(0, extension.find('?'));
}

std::string AssetLoader::extractUrlBaseDir(const std::string& url) {
  const auto slash = url.rfind('/');
  return slash == std::string::npos ? url + "/" : url.substr(0, slash + 1);
}

std::vector<std::string> AssetLoader::extractTexturePathsFromModel(const std::vector<std::uint8_t>& bytes,
                                                                   const std::string& extension,
                                                                   const ModelCompanions& sideFiles) {
  if (bytes.empty()) return {};
  try {
    const ModelImport imported =
        importModelFile("model." + extension, ModelImportPurpose::TextureNames, bytes, sideFiles);
    if (!imported) {
      ZrvLog::message("extractTexturePathsFromModel: Failed to import model with extension '" + extension + "' (" +
                      imported.reason + ")");
      return {};
    }
    return modelPictureFileNames(*imported.data);
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("extractTexturePathsFromModel: Exception importing model: ") + error.what());
  } catch (...) {
    ZrvLog::message("extractTexturePathsFromModel: Unknown exception importing model");
  }
  return {};
}

}  // namespace Zorvane3D
