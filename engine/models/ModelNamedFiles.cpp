/*
 * Collects the files a model refers to into one ordered list without repeats. Names found in the
 * model's own text come first, then those in the libraries it names, then the pictures a full
 * import reports. The text is scanned before the import and apart from it, so a failed import
 * still leaves the textual names.
 */
#include "engine/models/ModelNamedFiles.h"

#include "engine/models/ModelCompanionName.h"
#include "utils/storage/ModelSideFileNames.h"
#include "utils/storage/SideFilePath.h"

#include <set>

namespace Zorvane3D {

namespace {

std::string extensionOf(const std::string& name) {
  const auto dot = name.rfind('.');
  // The text after the last dot, without the dot: "a.b.obj" gives "obj".
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Each file once, by the path it names beside the model however it is
// spelt; a name that names no such path once as it is written.
class NamedFileList {
 public:
  void add(const std::string& name, const std::string& namedBy) {
    // A repeat fails the insert, so the first spelling and the first namer are the ones kept.
    if (!name.empty() && seen.insert(SideFilePath::of(name).value_or(name)).second) files.push_back({name, namedBy});
  }
  std::vector<NamedSideFile> files;

 private:
  std::set<std::string> seen;
};

}  // namespace

std::vector<std::string> modelPictureNames(const ModelData& names) {
  std::set<std::string> embedded;
  for (const std::string& name : names.embeddedTextures) embedded.insert(embeddedPictureShortName(name));
  std::set<std::string> pictures;
  for (const std::string& path : names.texturePaths) {
    // The empty test must come first, since front() on an empty string is undefined.
    if (path.empty() || path.front() == '*' || embedded.count(embeddedPictureShortName(path))) continue;
    pictures.insert(path);
  }
  return {pictures.begin(), pictures.end()};
}

ModelNamedFiles listModelNamedFiles(const std::string& modelName, const std::vector<std::uint8_t>& bytes,
                                    const ModelCompanions& read) {
  NamedFileList list;
  const std::vector<std::string> direct = ModelSideFileNames::namedBy(bytes, extensionOf(modelName));
  for (const std::string& name : direct) list.add(name, modelName);
  for (const std::string& name : direct) {
    // Without a callback the libraries keep their own entries but are not opened.
    if (!ModelSideFileNames::namesFilesItself(extensionOf(name)) || !read) continue;
    const auto library = read(name);
    if (!library) continue;
    for (const std::string& named : ModelSideFileNames::namedBy(*library, extensionOf(name))) {
      list.add(named, SideFilePath::fileName(SideFilePath::of(name).value_or(name)));
    }
  }
  ModelNamedFiles result;
  result.reading = importModelFile(modelName, ModelImportPurpose::TextureNames, bytes, read);
  if (result.reading) {
    // Pictures the text already named are dropped by the list here.
    for (const std::string& picture : modelPictureNames(*result.reading.data)) list.add(picture, modelName);
  }
  result.files = std::move(list.files);
  return result;
}

}  // namespace Zorvane3D
