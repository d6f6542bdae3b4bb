#include "engine/models/ModelNamedFiles.h"

#include "engine/models/ModelCompanionName.h"
#include "utils/storage/ModelSideFileNames.h"

#include <set>

namespace Zorvane3D {

namespace {

// After the last "/" or backslash, whichever comes last.
std::string fileName(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string extensionOf(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

class NamedFileList {
 public:
  void add(const std::string& name, const std::string& namedBy) {
    const std::string file = fileName(name);
    if (!file.empty() && seen.insert(file).second) files.push_back({name, namedBy});
  }
  std::vector<NamedSideFile> files;

 private:
  std::set<std::string> seen;
};

}  // namespace

std::vector<std::string> modelPictureFileNames(const ModelData& names) {
  std::set<std::string> embedded;
  for (const std::string& name : names.embeddedTextures) embedded.insert(embeddedPictureShortName(name));
  std::set<std::string> pictures;
  for (const std::string& path : names.texturePaths) {
    if (path.empty() || path.front() == '*' || embedded.count(embeddedPictureShortName(path))) continue;
    std::string name = fileName(path);
    if (!name.empty()) pictures.insert(std::move(name));
  }
  return {pictures.begin(), pictures.end()};
}

ModelNamedFiles listModelNamedFiles(const std::string& modelName, const std::vector<std::uint8_t>& bytes,
                                    const ModelCompanions& read) {
  NamedFileList list;
  const std::vector<std::string> direct = ModelSideFileNames::namedBy(bytes, extensionOf(modelName));
  for (const std::string& name : direct) list.add(name, modelName);
  for (const std::string& name : direct) {
    if (!ModelSideFileNames::namesFilesItself(extensionOf(name)) || !read) continue;
    const auto library = read(name);
    if (!library) continue;
    for (const std::string& named : ModelSideFileNames::namedBy(*library, extensionOf(name))) {
      list.add(named, fileName(name));
    }
  }
  ModelNamedFiles result;
  result.reading = importModelFile(modelName, ModelImportPurpose::TextureNames, bytes, read);
  if (result.reading) {
    for (const std::string& picture : modelPictureFileNames(*result.reading.data)) list.add(picture, modelName);
  }
  result.files = std::move(list.files);
  return result;
}

}  // namespace Zorvane3D
