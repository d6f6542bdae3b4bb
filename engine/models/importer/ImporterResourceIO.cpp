/*
 * Answers Assimp's file requests from memory, so that an import sees just the model's bytes and
 * the companions granted to it. Requests go through SideFilePath, and the resulting path is then
 * matched against the model's own name or looked up through companion(), which keeps every answer
 * in one map. Exists, Open and sideFile share that map, so a check followed by an open asks the
 * source once.
 */
#include "engine/models/importer/ImporterResourceIO.h"

#include "utils/storage/SideFilePath.h"

#include <assimp/MemoryIOWrapper.h>

#include <cstring>
#include <string_view>

namespace Zorvane3D {

// The model's bytes are kept as a pointer, not copied, so they must outlive this object and the
// streams it opens.
ImporterResourceIO::ImporterResourceIO(std::string name, const std::uint8_t* bytes, std::size_t size,
                                       Companions source)
    : modelName(std::move(name)), modelBytes(bytes), modelSize(size), companions(std::move(source)) {}

// A refusal is stored as an empty optional and is not asked again. The returned pointer stays
// valid as long as this object, since map entries don't move when others are added.
const std::vector<std::uint8_t>* ImporterResourceIO::companion(const std::string& name) const {
  auto found = asked.find(name);
  if (found == asked.end()) {
    found = asked.emplace(name, companions ? companions(name) : std::nullopt).first;
    if (found->second && name.size() > 4 && name.compare(name.size() - 4, 4, ".mtl") == 0) {
      collectMaterialNames(*found->second);
    }
  }
  return found->second ? &*found->second : nullptr;
}

// The model's own name gives null here, unlike in Exists and Open.
const std::vector<std::uint8_t>* ImporterResourceIO::sideFile(const std::string& reference) const {
  const auto path = SideFilePath::of(reference);
  return path && *path != modelName ? companion(*path) : nullptr;
}

bool ImporterResourceIO::Exists(const char* file) const {
  if (!file) return false;
  const auto path = SideFilePath::of(file);
  return path && (*path == modelName || companion(*path) != nullptr);
}

Assimp::IOStream* ImporterResourceIO::Open(const char* file, const char* mode) {
  // "r+" is refused too, as it would allow writing.
  if (!file || (mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+')))) {
    return nullptr;
  }
  const auto path = SideFilePath::of(file);
  if (!path) return nullptr;
  if (*path == modelName) return new Assimp::MemoryIOStream(modelBytes, modelSize, false);
  const std::vector<std::uint8_t>* bytes = companion(*path);
  if (!bytes) return nullptr;
  // The false leaves the bytes owned by the map, so closing the stream frees only the stream.
  return new Assimp::MemoryIOStream(bytes->data(), bytes->size(), false);
}

void ImporterResourceIO::collectMaterialNames(const std::vector<std::uint8_t>& bytes) const {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line.compare(first, 6, "newmtl") != 0) continue;
    // Blanks inside a name are kept: "newmtl Red Paint " gives "Red Paint".
    line.remove_prefix(first + 6);
    const auto from = line.find_first_not_of(" \t");
    const auto to = line.find_last_not_of(" \t\r");
    if (from != std::string_view::npos && to >= from) objMaterials.emplace(line.substr(from, to - from + 1));
  }
}

void ImporterResourceIO::Close(Assimp::IOStream* stream) { delete stream; }

bool ImporterResourceIO::ComparePaths(const char* one, const char* second) const {
  const auto a = one ? SideFilePath::of(one) : std::nullopt;
  const auto b = second ? SideFilePath::of(second) : std::nullopt;
  // Two refused paths don't count as equal.
  return a && b && *a == *b;
}

}  // namespace Zorvane3D
