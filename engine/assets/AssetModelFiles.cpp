// What a model file names: its URL's kind, extension and folder, and the
// texture files its materials use, read by the model importer from the
// bytes in memory and the side files it is given.
#include "engine/assets/AssetLoader.h"

#include "engine/models/ModelImport.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <array>
#include <set>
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

// After the last "/" or, when there is none, the last backslash.
std::string shortName(const std::string& path) {
  auto cut = path.rfind('/');
  if (cut == std::string::npos) cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// After the last "/" or backslash, whichever comes last.
std::string fileName(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::set<std::string> embeddedShortNames(const ModelData& data) {
  std::set<std::string> names;
  for (const std::string& name : data.embeddedTextures) names.insert(shortName(name));
  return names;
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
    const std::set<std::string> embedded = embeddedShortNames(*imported.data);
    std::set<std::string> names;
    for (const std::string& text : imported.data->texturePaths) {
      if (text.empty() || text.front() == '*' || embedded.count(shortName(text))) continue;
      std::string name = fileName(text);
      if (!name.empty()) names.insert(std::move(name));
    }
    return {names.begin(), names.end()};
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("extractTexturePathsFromModel: Exception importing model: ") + error.what());
  } catch (...) {
    ZrvLog::message("extractTexturePathsFromModel: Unknown exception importing model");
  }
  return {};
}

}  // namespace Zorvane3D
