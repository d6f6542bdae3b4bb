#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>

namespace Zorvane3D::Testing::TexturedModels {

// Model files of a box 2 units wide centred on its origin, whose every face
// shows one picture: 8 x 8 pixels, its left half pure red, its right half
// pure green, so a face seen whole shows both colours side by side. Each
// format carries or names the picture its own way.

// A file's name (a path below the model's folder) to its bytes.
using Files = std::map<std::string, std::string>;

// The two pure colours of a picture, its left half and its right half.
struct Palette {
  std::array<unsigned char, 3> left{255, 0, 0};
  std::array<unsigned char, 3> right{0, 255, 0};
};
inline constexpr Palette kRedGreen{};
// A second model's picture of the same name shows these instead.
inline constexpr Palette kBlueMagenta{{0, 0, 255}, {255, 0, 255}};

// The picture, as PNG.
std::string redGreenPng();
std::string picturePng(const Palette& palette);

// `<stem>.glb`: the picture inside the file (a buffer view of its binary
// chunk), as most downloaded models carry theirs.
Files glbWithPicture(const std::string& stem = "box", const Palette& palette = kRedGreen);
// `<stem>.gltf` with its buffer `<stem>.bin` and its picture `<stem>.png`
// beside it.
Files gltfWithBuffer(const std::string& stem = "spin");
// `<stem>.gltf` with its buffer and its picture in data URIs.
Files gltfWithDataUris(const std::string& stem = "figure");
// `<stem>.obj` naming `<stem>.mtl`, which names `<stem>.png`.
Files objWithLibrary(const std::string& stem = "crate");
// `<stem>.obj` naming the library `library`, which names its picture
// `reference`; the picture is the file `picture` beside the model
// ("maps/wood.png"; "wood.png" for the reference "C:\Users\me\wood.png"
// of the machine the model was made on).
Files objNamingPicture(const std::string& stem, const std::string& library, const std::string& reference,
                       const std::string& picture, const Palette& palette = kRedGreen);
// A glTF as model sites lay one out: `<stem>.gltf` naming its buffer
// `buffers/<stem>.bin` and its picture `textures/base.png`.
Files gltfInFolders(const std::string& stem = "scene", const Palette& palette = kRedGreen);

// `<stem>.gltf`, all in one file: a figure of the same box whose front
// (its +Z face, where glTF puts a model's front) is pure red, whose back is
// pure green and whose four other faces are pure blue. Whoever sees it from
// behind sees green and no red.
Files facingFigure(const std::string& stem = "figure");

// Writes each file into `folder`, below it by its path (folders made when
// missing).
void write(const std::filesystem::path& folder, const Files& files);

}  // namespace Zorvane3D::Testing::TexturedModels
