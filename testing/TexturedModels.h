#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace Zorvane3D::Testing::TexturedModels {

// Model files of a box 2 units wide centred on its origin, whose every face
// shows one picture: 8 x 8 pixels, its left half pure red, its right half
// pure green, so a face seen whole shows both colours side by side. Each
// format carries or names the picture its own way.

// A file's name to its bytes.
using Files = std::map<std::string, std::string>;

// The picture, as PNG.
std::string redGreenPng();

// `<stem>.glb`: the picture inside the file (a buffer view of its binary
// chunk), as most downloaded models carry theirs.
Files glbWithPicture(const std::string& stem = "box");
// `<stem>.gltf` with its buffer `<stem>.bin` and its picture `<stem>.png`
// beside it.
Files gltfWithBuffer(const std::string& stem = "spin");
// `<stem>.gltf` with its buffer and its picture in data URIs.
Files gltfWithDataUris(const std::string& stem = "figure");
// `<stem>.obj` naming `<stem>.mtl`, which names `<stem>.png`.
Files objWithLibrary(const std::string& stem = "crate");

// `<stem>.gltf`, all in one file: a figure of the same box whose front
// (its +Z face, where glTF puts a model's front) is pure red, whose back is
// pure green and whose four other faces are pure blue. Whoever sees it from
// behind sees green and no red.
Files facingFigure(const std::string& stem = "figure");

// Writes each file into `folder` (made when missing).
void write(const std::filesystem::path& folder, const Files& files);

}  // namespace Zorvane3D::Testing::TexturedModels
