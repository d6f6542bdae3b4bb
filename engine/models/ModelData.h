#pragma once

#include "utils/storage/ImageResampler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zorvane3D {

// What the model importer (the ZrvModelImporter program) reads of a model
// file with Assimp, as plain records that cross the pipe between it and the
// engine. Neither OGRE nor Assimp: the importer fills them, the engine
// builds its meshes, skeletons and animations from them.

// What an import is for; it decides Assimp's post-processing and which
// records the reply holds.
enum class ModelImportPurpose : std::uint8_t {
  // A mesh: materials, parts, bones and every animation (post-processed).
  Mesh = 1,
  // The node tree alone, as the file has it.
  Nodes = 2,
  // The node tree and the file's first animation, as the file has it.
  Animation = 3,
  // The names of the texture files the materials use, and of the textures
  // embedded in the file.
  TextureNames = 4,
};

// Names read from a file (nodes, bones, materials, textures) are at most
// this long, as Assimp keeps them.
constexpr std::size_t kModelNameLimit = 1024;
// Parts of one mesh are numbered with 16 bits.
constexpr std::size_t kModelPartLimit = 65535;
// A part of more vertices has 32-bit indices, fewer 16-bit ones.
constexpr std::size_t kLargestNarrowPart = 65535;
// The material index of a part that names none the file has.
constexpr std::uint32_t kNoModelMaterial = 0xFFFFFFFF;
// The picture index of a material that shows no picture of the file.
constexpr std::uint32_t kNoModelPicture = 0xFFFFFFFF;
// Why a picture file a material names was skipped when the model has no
// such file beside it.
inline constexpr const char* kModelPictureNotBeside = "there is no such file beside the model";
// A picture a model file shows is decoded within the limits of every
// picture the engine decodes.
constexpr std::uint32_t kModelPictureMaxSide = ImageResampler::kMaxSide;
constexpr std::uint64_t kModelPictureMaxPixels = ImageResampler::kMaxPixels;
// The decoded pixels of all of a file's pictures stay within a quarter of
// the importer's output limit (256 MiB of the usual 1 GiB), so that a file
// of many large pictures still replies.
constexpr std::size_t modelPictureBudget(std::uint64_t outputLimit) {
  return static_cast<std::size_t>(outputLimit / 4);
}

// A node of the file's tree, in pre-order (a parent before its children, the
// root first); `transform` is relative to the parent, rows first
// (translation in the last column).
struct ModelNode {
  std::string name;
  std::int32_t parent = -1;
  std::array<float, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct ModelMaterial {
  std::string name;
  // Assimp's own default material, or one the file names but does not
  // define: the engine's "defaultMaterial" stands for it.
  bool standsForDefault = false;
  // Red, green, blue, alpha (alpha with the opacity).
  std::array<float, 4> diffuse{1, 1, 1, 1};
  // As the file writes it; empty for none.
  std::string diffuseTexture;
  // The picture, inside the file or beside it, that the diffuse (base
  // colour) texture is, in ModelData::pictures.
  std::uint32_t diffusePicture = kNoModelPicture;
};

// A picture that a material of the model file shows, inside the file (a
// glTF binary's image, a data URI, an FBX's embedded texture) or beside it
// (a picture file the material names), decoded by the importer.
struct ModelPicture {
  // How the file refers to it: "*0", or the name the file gives it.
  std::string reference;
  // Why it was left out, on one line ("it is not a picture that can be
  // decoded (...)"); empty when it was decoded.
  std::string skipped;
  // Within kModelPictureMaxSide and kModelPictureMaxPixels; 0 when skipped.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // 8-bit red, green, blue and alpha, rows top to bottom: width * height *
  // 4 bytes, none when skipped.
  std::vector<std::uint8_t> pixels;
};

// A bone of the skeleton, in handle order; parents come first.
struct ModelBone {
  std::string name;
  std::int32_t parent = -1;
  std::array<float, 3> position{0, 0, 0};
  // w, x, y, z.
  std::array<float, 4> rotation{1, 0, 0, 0};
  std::array<float, 3> scale{1, 1, 1};
};

struct ModelBoneWeight {
  std::uint32_t vertex = 0;
  std::uint32_t bone = 0;
  float weight = 0;
};

enum class ModelPartKind : std::uint8_t { Triangles = 1, Lines = 2, Points = 3 };

// What one node draws of one of the file's meshes, its vertices placed by
// the node's whole transform.
struct ModelPart {
  // The node's.
  std::string name;
  ModelPartKind kind = ModelPartKind::Triangles;
  std::uint32_t material = kNoModelMaterial;
  std::uint32_t vertexCount = 0;
  // Position and normal of each vertex, six floats (a zero normal for none).
  std::vector<float> vertices;
  // Two floats a vertex, or none.
  std::vector<float> uvs;
  // Three, two or one a primitive; the narrow ones for at most
  // kLargestNarrowPart vertices, the wide ones otherwise.
  std::vector<std::uint16_t> narrowIndices;
  std::vector<std::uint32_t> wideIndices;
  std::vector<ModelBoneWeight> weights;
};

// Key times are in the animation's ticks.
struct ModelVectorKey {
  double time = 0;
  std::array<float, 3> value{0, 0, 0};
};

struct ModelRotationKey {
  double time = 0;
  // w, x, y, z.
  std::array<float, 4> value{1, 0, 0, 0};
};

// The keys of one node.
struct ModelChannel {
  std::string node;
  std::vector<ModelVectorKey> positions;
  std::vector<ModelRotationKey> rotations;
  std::vector<ModelVectorKey> scalings;
};

struct ModelAnimation {
  // The file lists an animation that is not there.
  bool missing = false;
  std::string name;
  // In ticks; 0 for a length the file gives as infinite or not a number.
  double duration = 0;
  // 0 when the file gives none.
  double ticksPerSecond = 0;
  std::vector<ModelChannel> channels;
};

struct ModelData {
  std::vector<ModelNode> nodes;
  std::vector<ModelMaterial> materials;
  // Each picture inside the file that a drawn material shows, once.
  std::vector<ModelPicture> pictures;
  std::vector<ModelBone> bones;
  std::vector<ModelPart> parts;
  // How many animations the file has; `animations` holds all of them for a
  // mesh, the first one for an animation import.
  std::uint32_t animationCount = 0;
  std::vector<ModelAnimation> animations;
  // Every texture every material names, of every kind, as written.
  std::vector<std::string> texturePaths;
  // The names the file gives its embedded textures.
  std::vector<std::string> embeddedTextures;
  // How many of the file's meshes have a face to draw, whatever the
  // purpose: a file of none holds no model.
  std::uint32_t drawableMeshes = 0;
};

}  // namespace Zorvane3D
