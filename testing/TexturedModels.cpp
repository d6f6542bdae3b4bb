/*
 * Builds small textured box models in memory as glTF, GLB and OBJ, with their pictures, and writes
 * them to disk on request. Box models start from box(); the glTF builders flatten it with
 * boxBuffer and describe it with gltfJson, while the OBJ builder prints the same vertices as text.
 * Each builder returns a map from relative path to bytes, so nothing touches the disk until
 * write() is called. The accessor counts and bounds in gltfJson are fixed text, so a change to the
 * shape in box() must be made there too.
 */
#include "testing/TexturedModels.h"

#include <lodepng.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace Zorvane3D::Testing::TexturedModels {

namespace {

struct Vertex {
  std::array<float, 3> position;
  std::array<float, 3> normal;
  std::array<float, 2> uv;
};

// Six faces of four corners each; u runs 0 to 1 across a face, so its
// left half takes the picture's red and its right half the green.
struct Box {
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
};

// The part of the picture a face shows across: u from `from` to `to`.
struct Span {
  float from = 0, to = 1;
};

// Faces in the order +X, -X, +Y, -Y, +Z, -Z, each showing its span of the
// picture.
Box box(const std::array<Span, 6>& spans = {}) {
  struct Face {
    std::array<float, 3> normal, across, up;
  };
  // For each face, across x up equals the normal: for +X, (0,0,-1) x (0,1,0) = (1,0,0). That makes
  // the corners run counter-clockwise seen from outside, which glTF takes as the front; swapping
  // the two vectors would turn the face inside out.
  const Face faces[] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  // Each corner is its step along across, its step along up, then u and v. The lower corners have
  // v = 1 because glTF's v runs down the picture.
  const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
  Box out;
  for (std::size_t f = 0; f < 6; ++f) {
    const Face& face = faces[f];
    const auto first = static_cast<std::uint16_t>(out.vertices.size());
    for (const auto& corner : corners) {
      Vertex vertex{};
      for (int i = 0; i < 3; ++i) {
        // The normal moves the corner out to the face's plane. For +X and corner (-1, -1) this
        // gives (1,0,0) - (0,0,-1) - (0,1,0) = (1,-1,1).
        vertex.position[i] = face.normal[i] + corner[0] * face.across[i] + corner[1] * face.up[i];
      }
      vertex.normal = face.normal;
      // Maps u from 0..1 into the face's span: with a span of 0.25 to 0.75, u = 1 becomes 0.25 + 1
      // * 0.5 = 0.75. The default span leaves u unchanged.
      vertex.uv = {spans[f].from + corner[2] * (spans[f].to - spans[f].from), corner[3]};
      out.vertices.push_back(vertex);
    }
    // Two triangles share the diagonal from corner 0 to corner 2. The second face has first = 4
    // and gets 4, 5, 6, 4, 6, 7. Corners are not shared between faces, since each face needs its
    // own normal and uv.
    for (const int corner : {0, 1, 2, 0, 2, 3}) out.indices.push_back(static_cast<std::uint16_t>(first + corner));
  }
  return out;
}

// Copies the value's memory as it stands, so T must be trivially copyable. glTF data is
// little-endian, and the bytes match that on a little-endian host.
template <class T>
void append(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void pad(std::string& bytes, char with) {
  while (bytes.size() % 4 != 0) bytes.push_back(with);
}

// The box's buffer: positions, normals, uvs, indices, each view 4-aligned.
struct Buffer {
  std::string bytes;
  std::size_t offsets[4] = {};
  std::size_t lengths[4] = {};
};

// For the 24 vertices and 36 two-byte indices of box(), the views start at 0, 288, 576 and 768,
// and the buffer is 840 bytes long.
Buffer boxBuffer(const Box& shape) {
  Buffer buffer;
  const auto view = [&](int index, auto&& fill) {
    buffer.offsets[index] = buffer.bytes.size();
    fill();
    // The length is taken before padding, so a view never counts filler bytes as data.
    buffer.lengths[index] = buffer.bytes.size() - buffer.offsets[index];
    pad(buffer.bytes, '\0');
  };
  view(0, [&] {
    for (const Vertex& v : shape.vertices) append(buffer.bytes, v.position);
  });
  view(1, [&] {
    for (const Vertex& v : shape.vertices) append(buffer.bytes, v.normal);
  });
  view(2, [&] {
    for (const Vertex& v : shape.vertices) append(buffer.bytes, v.uv);
  });
  view(3, [&] {
    for (const std::uint16_t index : shape.indices) append(buffer.bytes, index);
  });
  return buffer;
}

// Every three bytes become four characters of six bits each; "=" fills up a short last group.
// "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
  static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Adding to i rather than subtracting from size() keeps the unsigned arithmetic from wrapping on
  // inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to unsigned char stop bytes of 0x80 and above from being sign-extended over their
    // neighbours' bits.
    const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(alphabet[(n >> shift) & 63]);
  }
  if (i < bytes.size()) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(alphabet[(n >> 18) & 63]);
    out.push_back(alphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

// The glTF document of the box: its buffer `bufferJson` ("{...}" without
// the views), its picture `imageJson`, and `extraViews` after the box's.
std::string gltfJson(const Buffer& buffer, std::size_t bufferLength, const std::string& bufferJson,
                     const std::string& imageJson, const std::string& extraViews = {}) {
  std::string views;
  // View i must hold what accessor i below describes: positions, normals, uvs, then indices.
  for (int i = 0; i < 4; ++i) {
    if (i) views += ",";
    views += R"({"buffer":0,"byteOffset":)" + std::to_string(buffer.offsets[i]) + R"(,"byteLength":)" +
             std::to_string(buffer.lengths[i]) + "}";
  }
  // The text is joined on without a separator, so it must be empty or begin with a comma. The same
  // goes for bufferJson, which directly follows the byteLength number. An extra view gets index 4.
  views += extraViews;
  // The metallic factor is set to 0 because glTF's default is 1, which would shade the picture's
  // colours as metal. The bounds on the position accessor are required by glTF.
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3,"material":0}]}],)"
         R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0},"metallicFactor":0}}],)"
         R"("textures":[{"source":0}],"images":[)" +
         imageJson +
         R"(],"accessors":[)"
         R"({"bufferView":0,"componentType":5126,"count":24,"type":"VEC3","min":[-1,-1,-1],"max":[1,1,1]},)"
         R"({"bufferView":1,"componentType":5126,"count":24,"type":"VEC3"},)"
         R"({"bufferView":2,"componentType":5126,"count":24,"type":"VEC2"},)"
         R"({"bufferView":3,"componentType":5123,"count":36,"type":"SCALAR"}],)"
         R"("bufferViews":[)" +
         views + R"(],"buffers":[{"byteLength":)" + std::to_string(bufferLength) + bufferJson + "}]}";
}

// A picture of bands of the pure colours `bands` (RGB) from left to right,
// each `bandWidth` pixels wide and `height` high.
std::string bandsPng(const std::vector<std::array<unsigned char, 3>>& bands, unsigned bandWidth, unsigned height) {
  const auto width = static_cast<unsigned>(bands.size()) * bandWidth;
  std::vector<unsigned char> pixels;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // With two bands of 4 pixels, x = 3 falls in band 0 and x = 4 in band 1.
      const std::array<unsigned char, 3>& colour = bands[x / bandWidth];
      // The encoder's default input is four bytes per pixel, hence the opaque alpha.
      pixels.insert(pixels.end(), {colour[0], colour[1], colour[2], 255});
    }
  }
  std::vector<unsigned char> png;
  if (lodepng::encode(png, pixels, width, height) != 0) throw std::runtime_error("lodepng could not encode the picture");
  return {png.begin(), png.end()};
}

// The glTF document with its buffer and `picture` in data URIs.
std::string gltfInOneFile(const Buffer& buffer, const std::string& picture) {
  return gltfJson(buffer, buffer.bytes.size(),
                  R"(,"uri":"data:application/octet-stream;base64,)" + base64(buffer.bytes) + R"(")",
                  R"({"uri":"data:image/png;base64,)" + base64(picture) + R"("})");
}

}  // namespace

std::string redGreenPng() { return picturePng(kRedGreen); }

std::string picturePng(const Palette& palette) { return bandsPng({palette.left, palette.right}, 4, 8); }

Files facingFigure(const std::string& stem) {
  // Each face shows the middle of its band, away from the blends at the
  // bands' edges.
  constexpr Span red{1.0f / 12, 3.0f / 12};
  // The bands meet at 4/12 and 8/12, so each span stays 1/12 of the width, 4 of the 48 pixels,
  // clear of its band's edges.
  constexpr Span green{5.0f / 12, 7.0f / 12};
  constexpr Span blue{9.0f / 12, 11.0f / 12};
  // In box()'s face order the last two spans are +Z and -Z, so red lands on the front and green on
  // the back.
  return {{stem + ".gltf", gltfInOneFile(boxBuffer(box({blue, blue, blue, blue, red, green})),
                                         bandsPng({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 16, 16))}};
}

Files glbWithPicture(const std::string& stem, const Palette& palette) {
  const Buffer buffer = boxBuffer(box());
  std::string binary = buffer.bytes;
  const std::string picture = picturePng(palette);
  const std::size_t pictureOffset = binary.size();
  binary += picture;
  // Padding comes before the JSON is made, because the buffer's declared length covers it; the
  // picture's own view uses the unpadded size.
  pad(binary, '\0');
  // The empty bufferJson leaves the buffer without a uri, which in a GLB means the binary chunk.
  std::string json = gltfJson(buffer, binary.size(), "", R"({"bufferView":4,"mimeType":"image/png"})",
                              R"(,{"buffer":0,"byteOffset":)" + std::to_string(pictureOffset) +
                                  R"(,"byteLength":)" + std::to_string(picture.size()) + "}");
  // The JSON chunk is filled with spaces, which a JSON parser skips. It must be padded before its
  // size is written into the header.
  pad(json, ' ');
  std::string glb = "glTF";
  append(glb, std::uint32_t{2});
  // The total is the 12-byte file header plus, for each of the two chunks, 8 bytes of length and
  // type and then its data.
  append(glb, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + binary.size()));
  append(glb, static_cast<std::uint32_t>(json.size()));
  glb += "JSON" + json;
  append(glb, static_cast<std::uint32_t>(binary.size()));
  // The explicit length 4 keeps the closing zero byte of the chunk type, which a plain C string
  // would lose.
  glb += std::string("BIN\0", 4) + binary;
  return {{stem + ".glb", glb}};
}

// The stem goes into the JSON and its URIs as it is, so it must need no escaping.
Files gltfWithBuffer(const std::string& stem) {
  const Buffer buffer = boxBuffer(box());
  return {{stem + ".gltf", gltfJson(buffer, buffer.bytes.size(), R"(,"uri":")" + stem + R"(.bin")",
                                    R"({"uri":")" + stem + R"(.png"})")},
          {stem + ".bin", buffer.bytes},
          {stem + ".png", redGreenPng()}};
}

// The picture's path does not depend on the stem: two such models written to one folder share it,
// and the later write replaces the picture.
Files gltfInFolders(const std::string& stem, const Palette& palette) {
  const Buffer buffer = boxBuffer(box());
  return {{stem + ".gltf", gltfJson(buffer, buffer.bytes.size(), R"(,"uri":"buffers/)" + stem + R"(.bin")",
                                    R"({"uri":"textures/base.png"})")},
          {"buffers/" + stem + ".bin", buffer.bytes},
          {"textures/base.png", picturePng(palette)}};
}

Files gltfWithDataUris(const std::string& stem) {
  return {{stem + ".gltf", gltfInOneFile(boxBuffer(box()), redGreenPng())}};
}

Files objWithLibrary(const std::string& stem) {
  return objNamingPicture(stem, stem + ".mtl", stem + ".png", stem + ".png");
}

// The material name is the stem in both files, which ties usemtl to newmtl. `reference` is only
// text in the library, while `picture` is the key the bytes are stored under, so the two may
// differ.
Files objNamingPicture(const std::string& stem, const std::string& library, const std::string& reference,
                       const std::string& picture, const Palette& palette) {
  const Box shape = box();
  std::string obj = "mtllib " + library + "\nusemtl " + stem + "\n";
  char line[128];
  for (const Vertex& v : shape.vertices) {
    std::snprintf(line, sizeof line, "v %g %g %g\n", v.position[0], v.position[1], v.position[2]);
    obj += line;
  }
  // OBJ's v runs up the picture, glTF's down it.
  for (const Vertex& v : shape.vertices) {
    std::snprintf(line, sizeof line, "vt %g %g\n", v.uv[0], 1.0f - v.uv[1]);
    obj += line;
  }
  for (const Vertex& v : shape.vertices) {
    std::snprintf(line, sizeof line, "vn %g %g %g\n", v.normal[0], v.normal[1], v.normal[2]);
    obj += line;
  }
  for (std::size_t i = 0; i < shape.indices.size(); i += 3) {
    obj += "f";
    for (std::size_t c = 0; c < 3; ++c) {
      // OBJ counts from 1. Positions, uvs and normals are listed in the same vertex order, so one
      // index serves all three: the first triangle is "f 1/1/1 2/2/2 3/3/3".
      const unsigned index = shape.indices[i + c] + 1u;
      std::snprintf(line, sizeof line, " %u/%u/%u", index, index, index);
      obj += line;
    }
    obj += "\n";
  }
  return {{stem + ".obj", obj},
          {library, "newmtl " + stem + "\nKd 1 1 1\nmap_Kd " + reference + "\n"},
          {picture, picturePng(palette)}};
}

// Existing files are overwritten. On a failure it throws, and files written before that stay.
void write(const std::filesystem::path& folder, const Files& files) {
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories((folder / name).parent_path());
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened fails the write as well, so this check covers both cases.
    if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
  }
}

}  // namespace Zorvane3D::Testing::TexturedModels
