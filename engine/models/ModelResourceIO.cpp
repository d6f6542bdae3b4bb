/*
 * Answers Assimp's file requests from one OGRE resource group, or from bytes handed over
 * beforehand. Exists and Open both go through resolve, which reduces the requested path to a bare
 * name and then looks for that name, so they accept the same names. Open also gathers the material
 * names of the MTL files it reads from the group, so that set is complete only after the import
 * has run.
 */
#include "engine/models/ModelResourceIO.h"

#include <OgreDataStream.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>
#include <assimp/MemoryIOWrapper.h>

#include <cctype>
#include <cstring>
#include <string_view>

namespace Zorvane3D {

std::optional<std::string> companionResourceName(const std::string& reference) {
  if (reference.empty()) return std::nullopt;
  if (reference.front() == '/' || reference.front() == '\\') return std::nullopt;
  if (reference.size() >= 2 && reference[1] == ':' && std::isalpha(static_cast<unsigned char>(reference[0]))) {
    return std::nullopt;
  }
  // Compares whole parts between separators, so "a/../b.png" is refused while "a..b.png" passes.
  std::size_t start = 0;
  while (start <= reference.size()) {
    std::size_t end = reference.find_first_of("/\\", start);
    if (end == std::string::npos) end = reference.size();
    if (reference.compare(start, end - start, "..") == 0) return std::nullopt;
    start = end + 1;
  }
  const auto cut = reference.find_last_of("/\\");
  std::string bare = cut == std::string::npos ? reference : reference.substr(cut + 1);
  // A reference ending in a separator, such as "maps/", names no file.
  if (bare.empty()) return std::nullopt;
  return bare;
}

ModelResourceIO::ModelResourceIO(std::string resourceGroup) : group(std::move(resourceGroup)) {}

// The name must be bare, since resolve compares it with a name already stripped of folders:
// "maps/box.obj" would never match.
void ModelResourceIO::provide(std::string name, std::vector<std::uint8_t> bytes) {
  providedName = std::move(name);
  providedBytes = std::move(bytes);
}

std::optional<std::string> ModelResourceIO::resolve(const char* file) const {
  if (!file) return std::nullopt;
  auto name = companionResourceName(file);
  if (!name) return std::nullopt;
  // Checked before the group, so the provided bytes win over a resource of the same name.
  if (!providedName.empty() && *name == providedName) return name;
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  if (!groups.resourceExists(group, *name)) return std::nullopt;
  return name;
}

bool ModelResourceIO::Exists(const char* file) const { return resolve(file).has_value(); }

Assimp::IOStream* ModelResourceIO::Open(const char* file, const char* mode) {
  if (mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'))) return nullptr;
  const auto name = resolve(file);
  if (!name) return nullptr;
  if (!providedName.empty() && *name == providedName) {
    // The stream borrows providedBytes, so close it before the next provide() and before this
    // object goes away.
    return new Assimp::MemoryIOStream(providedBytes.data(), providedBytes.size(), false);
  }
  try {
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(*name, group, nullptr, false);
    if (!stream) return nullptr;
    Ogre::MemoryDataStream memory(stream, true, true);
    const std::size_t size = memory.size();
    if (Ogre::StringUtil::endsWith(*name, ".mtl")) collectMaterialNames(memory.getPtr(), size);
    // The stream outlives `memory`, which frees its buffer on return, so it gets its own copy and
    // deletes it when closed.
    auto* bytes = new std::uint8_t[size ? size : 1];
    if (size) std::memcpy(bytes, memory.getPtr(), size);
    return new Assimp::MemoryIOStream(bytes, size, true);
  } catch (const Ogre::Exception&) {
    return nullptr;
  }
}

void ModelResourceIO::collectMaterialNames(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line.compare(first, 6, "newmtl") != 0) continue;
    line.remove_prefix(first + 6);
    const auto from = line.find_first_not_of(" \t");
    // Trims the ends, including the \r of Windows line ends, but keeps inner spaces: "newmtl  red
    // paint \r" gives "red paint".
    const auto to = line.find_last_not_of(" \t\r");
    if (from != std::string_view::npos && to >= from) objMaterials.emplace(line.substr(from, to - from + 1));
  }
}

void ModelResourceIO::Close(Assimp::IOStream* stream) { delete stream; }

// Folders don't count: "a/skin.png" equals "b\skin.png". A null or refused name equals nothing,
// not even itself.
bool ModelResourceIO::ComparePaths(const char* one, const char* second) const {
  const auto a = one ? companionResourceName(one) : std::nullopt;
  const auto b = second ? companionResourceName(second) : std::nullopt;
  return a && b && *a == *b;
}

}  // namespace Zorvane3D
