#include "utils/storage/ModelSideFileNames.h"

#include "utils/core/JsonNesting.h"
#include "utils/net/UrlUtils.h"
#include "utils/storage/ObjCompanions.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <set>
#include <string_view>

namespace Zorvane3D {

namespace {

// A glTF document is a few levels deep; anything deeper is no glTF, and
// the parser recurses.
constexpr int kGltfDepthLimit = 64;
constexpr std::uint32_t kGlbMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kGlbJsonChunk = 0x4E4F534A;  // "JSON"

std::string bareExtension(const std::string& extension) {
  std::string lower = Zorvane3DUtils::toLower(extension);
  if (!lower.empty() && lower.front() == '.') lower.erase(0, 1);
  return lower;
}

std::uint32_t littleEndian32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The JSON chunk of a binary glTF: the first chunk, after the 12-byte
// header, when it is one and fits.
std::string_view glbJson(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 20 || littleEndian32(bytes.data()) != kGlbMagic) return {};
  const std::uint32_t length = littleEndian32(bytes.data() + 12);
  if (littleEndian32(bytes.data() + 16) != kGlbJsonChunk || length > bytes.size() - 20) return {};
  return {reinterpret_cast<const char*>(bytes.data() + 20), length};
}

void addUris(const nlohmann::json& document, const char* key, std::vector<std::string>& names,
             std::set<std::string>& seen) {
  const auto list = document.find(key);
  if (list == document.end() || !list->is_array()) return;
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_object()) continue;
    const auto uri = entry.find("uri");
    if (uri == entry.end() || !uri->is_string()) continue;
    const std::string& text = uri->get_ref<const std::string&>();
    if (text.empty() || text.rfind("data:", 0) == 0) continue;
    std::string name = UrlUtils::pathDecode(text);
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
}

std::vector<std::string> gltfNames(std::string_view json) {
  std::vector<std::string> names;
  if (json.empty() || JsonNesting::deeperThan(json, kGltfDepthLimit)) return names;
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object()) return names;
  std::set<std::string> seen;
  addUris(document, "buffers", names, seen);
  addUris(document, "images", names, seen);
  return names;
}

std::vector<std::string> once(std::vector<std::string> names) {
  std::set<std::string> seen;
  std::vector<std::string> kept;
  for (std::string& name : names) {
    if (seen.insert(name).second) kept.push_back(std::move(name));
  }
  return kept;
}

}  // namespace

std::vector<std::string> ModelSideFileNames::namedBy(const std::vector<std::uint8_t>& bytes,
                                                     const std::string& extension) {
  const std::string kind = bareExtension(extension);
  if (kind == "obj") return once(ObjCompanions::extractCompanionFiles(bytes, kind));
  if (kind == "mtl") return ObjCompanions::extractTexturesFromMtl(bytes);
  if (kind == "gltf") return gltfNames({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (kind == "glb") return gltfNames(glbJson(bytes));
  return {};
}

bool ModelSideFileNames::namesFilesItself(const std::string& extension) { return bareExtension(extension) == "mtl"; }

}  // namespace Zorvane3D
