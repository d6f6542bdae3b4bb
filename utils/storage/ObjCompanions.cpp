#include "utils/storage/ObjCompanions.h"

#include "utils/storage/Zorvane3DUtils.h"

#include <array>
#include <set>
#include <string_view>

namespace Zorvane3D {

namespace {

// Texture statements of MTL files, matched case-sensitively in this order.
constexpr std::array<std::string_view, 15> texDirectives = {
    "map_Kd", "map_Ks", "map_Ka", "map_Ke", "map_Ns", "map_d",  "map_bump", "bump",
    "disp",   "decal",  "refl",   "map_Pr", "map_Pm", "map_Ps", "norm"};

template <typename Visit>
void forEachLine(const std::vector<std::uint8_t>& bytes, Visit visit) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    visit(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string_view trimEnd(std::string_view value, std::string_view blanks) {
  const std::size_t last = value.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : value.substr(0, last + 1);
}

}  // namespace

std::vector<std::string> ObjCompanions::extractCompanionFiles(const std::vector<std::uint8_t>& objBytes,
                                                              const std::string& extension) {
  std::vector<std::string> names;
  const std::string lowered = Zorvane3DUtils::toLower(extension);
  if (lowered != "obj" && lowered != ".obj") {
    return names;
  }
  constexpr std::string_view keyword = "mtllib ";
  forEachLine(objBytes, [&](std::string_view line) {
    if (line.substr(0, keyword.size()) != keyword) {
      return;
    }
    const std::string_view value = trimEnd(line.substr(keyword.size()), "\r ");
    if (!value.empty()) {
      names.emplace_back(value);
    }
  });
  return names;
}

std::vector<std::string> ObjCompanions::extractTexturesFromMtl(const std::vector<std::uint8_t>& mtlBytes) {
  std::set<std::string> names;
  forEachLine(mtlBytes, [&](std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
      return;
    }
    line.remove_prefix(first);
    for (const std::string_view keyword : texDirectives) {
      if (line.size() <= keyword.size() || line.substr(0, keyword.size()) != keyword ||
          (line[keyword.size()] != ' ' && line[keyword.size()] != '\t')) {
        continue;
      }
      std::string_view value = trimEnd(line.substr(keyword.size() + 1), "\t\r ");
      const std::size_t start = value.find_first_not_of(" \t");
      if (start == std::string_view::npos) {
        return;
      }
      value.remove_prefix(start);
      // A value that ends in a separator names a folder, not a picture.
      if (!value.empty() && value.back() != '/' && value.back() != '\\') {
        names.emplace(value);
      }
      return;
    }
  });
  return {names.begin(), names.end()};
}

}  // namespace Zorvane3D
