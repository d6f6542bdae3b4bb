// What a model file names: its URL's kind, extension, folder and file
// name, and the files it names beside itself, read by the model importer
// from the bytes in memory and the side files it is given.
#include "engine/assets/AssetLoader.h"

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

std::string AssetLoader::modelFileName(const std::string& url) {
  const std::string path = url.substr(0, url.find('?'));
  return path.substr(path.rfind('/') + 1);
}

std::vector<std::string> AssetLoader::listSideFiles(const std::string& modelName, const std::vector<std::uint8_t>& bytes,
                                                    const ModelCompanions& read) {
  std::vector<std::string> names;
  if (bytes.empty() || !isModelFileUrl(modelName)) return names;
  try {
    const ModelNamedFiles named = listModelNamedFiles(modelName, bytes, read);
    // The model's own load says it cannot be read; this says what is lost.
    if (!named.reading) {
      ZrvLog::message("AssetLoader: Could not list the pictures the materials of " + ZrvLog::printable(modelName) +
                      " name (" + named.reading.reason + ")");
    }
    for (const NamedSideFile& file : named.files) names.push_back(file.name);
  } catch (const std::exception& error) {
    ZrvLog::message("AssetLoader: Could not list the files " + ZrvLog::printable(modelName) + " names: " + error.what());
  }
  return names;
}

}  // namespace Zorvane3D
