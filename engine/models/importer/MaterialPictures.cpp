/*
 * Turns the diffuse texture references of the shown materials into RGBA pictures, decoding each
 * source once and sharing it by index. A reference is looked for among the scene's embedded
 * textures first, then as a file beside the model. Either way the size is checked against the
 * limits and the remaining pixel budget before pixels are allocated. A picture that can't be used
 * still takes a place in the list, with the reason in `skipped`, so a material can point at the
 * explanation.
 */
#include "engine/models/importer/MaterialPictures.h"

#include "engine/models/ModelCompanionName.h"
#include "utils/storage/StbImagePrivate.h"

#include <assimp/scene.h>
#include <assimp/texture.h>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Zorvane3D {

namespace {

// "*" and decimal digits, as a number; none for anything else. A number
// past `count` comes back as `count`.
std::optional<unsigned> pictureNumber(const std::string& reference, unsigned count) {
  if (reference.size() < 2 || reference[0] != '*') return std::nullopt;
  unsigned long long number = 0;
  for (std::size_t i = 1; i < reference.size(); ++i) {
    const char c = reference[i];
    if (c < '0' || c > '9') return std::nullopt;
    // Capping at each digit keeps a long number from overflowing. With a count of 3, "*12" goes 1,
    // then 12 capped to 3, which is no valid index and so reads as missing.
    number = std::min<unsigned long long>(number * 10 + static_cast<unsigned>(c - '0'), count);
  }
  return static_cast<unsigned>(number);
}

// The scene's embedded textures as Assimp's rule finds them, without
// trusting the file: null textures match nothing, a short name is looked
// up in a table rather than against every texture.
class EmbeddedTextures {
 public:
  // A scene without a texture array counts as having none, whatever its declared number. When
  // short names collide, try_emplace keeps the first texture.
  explicit EmbeddedTextures(const aiScene& scene)
      : textures(scene.mTextures), count(scene.mTextures ? scene.mNumTextures : 0) {
    for (unsigned i = 0; i < count; ++i) {
      if (textures[i]) byShortName.try_emplace(embeddedPictureShortName(textures[i]->mFilename.C_Str()), i);
    }
  }
  bool empty() const { return count == 0; }

  // Missing means a well-formed number with no texture behind it. It is kept apart from
  // NotEmbedded so that such a reference is reported, not looked for beside the model.
  enum class Kind { NotEmbedded, Missing, Found };
  struct Lookup {
    Kind kind = Kind::NotEmbedded;
    unsigned index = 0;
  };
  Lookup find(const std::string& reference) const {
    if (const auto number = pictureNumber(reference, count)) {
      if (*number < count && textures[*number]) return {Kind::Found, *number};
      return {Kind::Missing, 0};
    }
    const std::string name = embeddedPictureShortName(reference);
    // Textures without a name may share an empty key in the table, so an empty name must not be
    // looked up.
    if (name.empty()) return {};
    const auto found = byShortName.find(name);
    return found == byShortName.end() ? Lookup{} : Lookup{Kind::Found, found->second};
  }
  // Does no checks: the index must come from a Found lookup, which rules out null textures and
  // numbers past the end.
  const aiTexture& operator[](unsigned index) const { return *textures[index]; }

 private:
  aiTexture* const* textures;
  unsigned count;
  std::map<std::string, unsigned> byShortName;
};

// The decoded pixels all of a file's pictures may take.
struct PixelBudget {
  // `total` stays fixed for the message; `left` shrinks with each decoded picture.
  std::size_t total;
  std::size_t left;
};

std::string failureOfStb() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "no reason given";
}

// Whole mebibytes are shortened, anything else is given exactly: 67108864 becomes "64 MiB",
// 1500000 stays "1500000 bytes".
std::string bytesText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return bytes >= kMiB && bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// Whether a picture of this size may be decoded; `skipped` says why not.
bool fits(std::uint64_t width, std::uint64_t height, const PixelBudget& budget, std::string& skipped) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width == 0 || height == 0) {
    skipped = "it has no pixels (" + size + ")";
  } else if (const std::string over = ImageResampler::overLimits(static_cast<std::int64_t>(width),
                                                                 static_cast<std::int64_t>(height));
             !over.empty()) {
    // Four bytes a pixel, whatever the source format. A 2048 x 2048 picture takes 16777216 bytes
    // and still fits when exactly that much is left.
    skipped = "it is " + over;
  } else if (width * height * 4 > budget.left) {
    skipped = "its " + size + " would take the file's pictures past the " + bytesText(budget.total) +
              " of pixels they may have";
  }
  return skipped.empty();
}

// A picture in its file format (PNG, JPEG...), `size` bytes.
void decodeEncoded(const stbi_uc* bytes, std::size_t size, PixelBudget& budget, ModelPicture& picture) {
  if (!bytes || size == 0) {
    picture.skipped = "it holds no bytes";
    return;
  }
  // stb takes the length as an int, so a larger size would not survive the casts below.
  if (size > static_cast<std::size_t>(INT_MAX)) {
    picture.skipped = "its " + std::to_string(size) + " bytes are more than a picture may have";
    return;
  }
  int width = 0;
  int height = 0;
  int components = 0;
  // The header alone first: a few bytes can declare a huge picture.
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &components)) {
    picture.skipped = "it is not a picture that can be decoded (" + failureOfStb() + ")";
    return;
  }
  if (!fits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), budget, picture.skipped)) return;
  int decodedWidth = 0;
  int decodedHeight = 0;
  // The final 4 makes stb deliver RGBA even for grey or RGB files, which the copy below relies on.
  // The unique_ptr frees stb's buffer on every way out.
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes, static_cast<int>(size), &decodedWidth, &decodedHeight, &components, 4),
      stbi_image_free);
  // The budget was checked with the header's size, and the copy reads that many pixels, so the
  // decoded size has to agree with it.
  if (!pixels || decodedWidth != width || decodedHeight != height) {
    picture.skipped = "it could not be decoded (" + failureOfStb() + ")";
    return;
  }
  picture.width = static_cast<std::uint32_t>(width);
  picture.height = static_cast<std::uint32_t>(height);
  picture.pixels.assign(pixels.get(), pixels.get() + std::size_t{picture.width} * picture.height * 4);
}

// Texels as Assimp holds them, blue, green, red, alpha.
void convertTexels(const aiTexture& texture, const PixelBudget& budget, ModelPicture& picture) {
  if (!fits(texture.mWidth, texture.mHeight, budget, picture.skipped)) return;
  if (!texture.pcData) {
    picture.skipped = "it holds no pixels";
    return;
  }
  picture.width = texture.mWidth;
  picture.height = texture.mHeight;
  const std::size_t count = std::size_t{picture.width} * picture.height;
  picture.pixels.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const aiTexel& texel = texture.pcData[i];
    std::uint8_t* out = &picture.pixels[i * 4];
    // Red and blue change places here, giving the same RGBA order as the stb path.
    out[0] = texel.r;
    out[1] = texel.g;
    out[2] = texel.b;
    out[3] = texel.a;
  }
}

ModelPicture decodePicture(const aiTexture& texture, const std::string& reference, PixelBudget& budget) {
  ModelPicture picture;
  picture.reference = reference;
  // In Assimp a height of 0 marks a texture still in its file format, and mWidth is then its
  // length in bytes rather than a width.
  if (texture.mHeight == 0) {
    decodeEncoded(reinterpret_cast<const stbi_uc*>(texture.pcData), texture.mWidth, budget, picture);
  } else {
    convertTexels(texture, budget, picture);
  }
  // A skipped picture has no pixels and costs nothing. The subtraction can't go below zero,
  // because fits() has already compared this size with what is left.
  budget.left -= picture.pixels.size();
  return picture;
}

// A picture file the model names beside itself.
ModelPicture decodeBeside(const std::vector<std::uint8_t>* bytes, const std::string& reference,
                          PixelBudget& budget) {
  ModelPicture picture;
  picture.reference = reference;
  if (!bytes) {
    picture.skipped = kModelPictureNotBeside;
    return picture;
  }
  decodeEncoded(bytes->data(), bytes->size(), budget, picture);
  budget.left -= picture.pixels.size();
  return picture;
}

}  // namespace

// Fills `diffusePicture` with an index into the returned list. Materials that are not shown, have
// no reference or match no source keep the value they came with.
std::vector<ModelPicture> decodeMaterialPictures(const aiScene& scene, std::vector<ModelMaterial>& materials,
                                                 const std::set<std::uint32_t>& shown, std::size_t budget,
                                                 const SideFileReader& sideFile) {
  std::vector<ModelPicture> pictures;
  const EmbeddedTextures embedded(scene);
  if (embedded.empty() && !sideFile) return pictures;
  PixelBudget pixels{budget, budget};
  // The picture of each embedded texture, of each number past them, and of
  // each file beside the model.
  std::map<unsigned, std::uint32_t> byTexture;
  std::map<std::string, std::uint32_t> missing;
  std::map<std::string, std::uint32_t> beside;
  // The set runs in ascending order, so when the budget is short the lower material indexes are
  // served first. A smaller picture later on may still fit after a larger one was skipped.
  for (const std::uint32_t index : shown) {
    if (index >= materials.size()) continue;
    ModelMaterial& material = materials[index];
    const std::string& reference = material.diffuseTexture;
    if (reference.empty()) continue;
    const EmbeddedTextures::Lookup found =
        embedded.empty() ? EmbeddedTextures::Lookup{} : embedded.find(reference);
    // The index a new picture would get. Each branch stores it only if its key is new, and must
    // then push exactly one picture to keep the indexes true.
    const auto next = static_cast<std::uint32_t>(pictures.size());
    if (found.kind == EmbeddedTextures::Kind::Missing) {
      const auto [at, added] = missing.try_emplace(reference, next);
      if (added) pictures.push_back({reference, "the file has no picture of that number", 0, 0, {}});
      material.diffusePicture = at->second;
    } else if (found.kind == EmbeddedTextures::Kind::Found) {
      // Keyed by texture index, not by text, so "*0" and that texture's name share one picture.
      // Its `reference` is the one met first.
      const auto [at, added] = byTexture.try_emplace(found.index, next);
      if (added) pictures.push_back(decodePicture(embedded[found.index], reference, pixels));
      material.diffusePicture = at->second;
    } else if (sideFile && reference.front() != '*') {
      const auto [at, added] = beside.try_emplace(reference, next);
      // A file that isn't there is recorded as well, so later materials with the same reference
      // reuse that entry.
      if (added) pictures.push_back(decodeBeside(sideFile(reference), reference, pixels));
      material.diffusePicture = at->second;
    }
  }
  return pictures;
}

}  // namespace Zorvane3D
