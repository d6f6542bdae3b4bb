/*
 * Packs model import requests and replies into flat byte buffers and unpacks them again with
 * checks. The encoders append fields through a Writer, and the decoders pull them back through a
 * Reader that throws WireError on the first field that does not fit. The buffers carry no field
 * tags, so each decoder must read the same fields, in the same order and widths, as its encoder
 * wrote them. Lists that others refer to are decoded first: pictures before materials, and
 * materials and bones before parts, because the later records are checked against the sizes of the
 * earlier ones.
 */
#include "engine/models/ModelWire.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Zorvane3D::ModelWire {

namespace {

// On a little-endian machine the lowest byte goes first, so 0x315A4D49 travels as 49 4D 5A 31,
// which reads I, M, Z, 1. The two magics differ in that first byte, so a request handed to the
// reply decoder is refused at once.
constexpr std::uint32_t kRequestMagic = 0x315A4D49;  // "IMZ1"
constexpr std::uint32_t kReplyMagic = 0x315A4D52;    // "RMZ1"

// Grows one byte buffer with no padding or tags between the fields. It checks none of the values,
// so a broken record is encoded as it stands and is refused only by the decoder.
class Writer {
 public:
  // The type of the argument decides how many bytes go out. That is why callers cast sizes to
  // uint32_t first: a plain size_t would put 8 bytes where the reader takes 4, and everything
  // after it would shift.
  template <class T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    append(&value, sizeof value);
  }
  // The length goes first and no terminator follows: "Arm" takes 4 + 3 = 7 bytes, an empty string
  // just the 4 of its length.
  void text(const std::string& value) {
    put(static_cast<std::uint32_t>(value.size()));
    append(value.data(), value.size());
  }
  // Writes the items without their count. The caller has to put the count itself, or the reader
  // must be able to derive it from fields it already has.
  template <class T>
  void array(const std::vector<T>& values) {
    append(values.data(), values.size() * sizeof(T));
  }
  template <class T, std::size_t N>
  void floats(const std::array<T, N>& values) {
    append(values.data(), sizeof values);
  }
  void reserve(std::size_t size) { bytes.reserve(size); }
  // Moves the buffer out, so it has to be the last call on a Writer.
  std::vector<std::uint8_t> take() { return std::move(bytes); }

 private:
  void append(const void* data, std::size_t size) {
    // An empty vector may give a null pointer for its data, so nothing is done with the pointer
    // when there is nothing to copy.
    if (size == 0) return;
    const auto* start = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), start, start + size);
  }
  std::vector<std::uint8_t> bytes;
};

// Refuses both NaN and the infinities. With a count of 0 it returns true and never touches the
// pointer.
template <class T>
bool allFinite(const T* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// A cursor over bytes it does not own; they must outlive it. Every read goes through take(), which
// compares the size with what is left before it copies.
class Reader {
 public:
  Reader(const std::uint8_t* bytes, std::size_t size) : at(bytes), end(bytes + size) {}

  // Copies the bytes instead of casting the pointer, because packed fields fall at unaligned
  // addresses. The value comes back unchecked; its meaning is for the caller to test.
  template <class T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    take(&value, sizeof value);
    return value;
  }
  // A count of items taking at least `itemSize` bytes each: never more
  // than the bytes left could hold.
  std::uint32_t count(std::size_t itemSize, const char* what) {
    const auto value = get<std::uint32_t>();
    // Dividing avoids a product that could overflow. The count's own 4 bytes are already consumed
    // here: with 100 bytes left and nodes of 72 bytes, 100 / 72 = 1, so a count of 1 passes and 2
    // is refused before the caller sizes a vector by it.
    if (value > left() / itemSize) throw WireError(std::string("the count of ") + what + " exceeds the reply");
    return value;
  }
  std::string text(const char* what) {
    const auto length = get<std::uint32_t>();
    // Tested before the string is made, so a false length can cost no more than kModelNameLimit
    // bytes of memory. Whether the bytes are really there is left to take().
    if (length > kModelNameLimit) throw WireError(std::string("a name of ") + what + " is too long");
    std::string value(length, '\0');
    take(value.data(), length);
    return value;
  }
  std::uint8_t flag(const char* what) {
    const auto value = get<std::uint8_t>();
    if (value > 1) throw WireError(std::string("a flag of ") + what + " is neither 0 nor 1");
    return value;
  }
  template <class T, std::size_t N>
  void finite(std::array<T, N>& values, const char* what) {
    take(values.data(), sizeof values);
    if (!allFinite(values.data(), N)) throw WireError(std::string("a number of ") + what + " is not finite");
  }
  template <class T>
  T finiteNumber(const char* what) {
    const T value = get<T>();
    if (!std::isfinite(value)) throw WireError(std::string("a number of ") + what + " is not finite");
    return value;
  }
  // `count` items straight into `values`.
  template <class T>
  void array(std::vector<T>& values, std::size_t count, const char* what) {
    // Comes before the resize, so no room is made for items that were not received. It also keeps
    // count * sizeof(T) below from wrapping: with 10 bytes left, 2 floats pass and 3 do not.
    if (count > left() / sizeof(T)) throw WireError(std::string("the ") + what + " exceed the reply");
    values.resize(count);
    take(values.data(), count * sizeof(T));
  }
  std::size_t left() const { return static_cast<std::size_t>(end - at); }

 private:
  // The one place where the cursor moves. As it never passes the end, left() cannot go below zero
  // and wrap to a huge size.
  void take(void* out, std::size_t size) {
    if (size > left()) throw WireError("the reply is cut short");
    // The pointers may be null when size is 0, for an empty vector or payload, and memcpy must not
    // be given null even for no bytes.
    if (size) std::memcpy(out, at, size);
    at += size;
  }
  const std::uint8_t* at;
  const std::uint8_t* end;
};

// Smallest encoded sizes, for the counts' checks.
constexpr std::size_t kTextSize = 4;
// Name length, parent and 16 floats: 4 + 4 + 64 = 72. These sizes must follow encodeModelData: one
// that is too large would refuse good replies, one that is too small only loosens the early check
// on the count.
constexpr std::size_t kNodeSize = kTextSize + 4 + 64;
constexpr std::size_t kMaterialSize = kTextSize + 1 + 16 + kTextSize + 4;
// Two text lengths, width, height and the 8-byte pixel size, 24 in all. The pixels are left out
// because a skipped picture has none.
constexpr std::size_t kPictureSize = kTextSize + kTextSize + 4 + 4 + 8;
constexpr std::size_t kBoneSize = kTextSize + 4 + 40;
// Name length, kind, material, vertex count, uv flag, index count, the six floats of one vertex
// and the weight count: 4 + 1 + 4 + 4 + 1 + 4 + 24 + 4 = 46. One vertex is counted in since a part
// without any is refused.
constexpr std::size_t kPartSize = kTextSize + 1 + 4 + 4 + 1 + 4 + 24 + 4;
constexpr std::size_t kWeightSize = 12;
constexpr std::size_t kAnimationSize = 1 + kTextSize + 16 + 4;
// The 12 are the three key counts, for positions, rotations and scalings, which are sent even when
// they are 0.
constexpr std::size_t kChannelSize = kTextSize + 12;
constexpr std::size_t kVectorKeySize = 8 + 12;
constexpr std::size_t kRotationKeySize = 8 + 16;

// Indices per primitive. A kind cast from an unknown byte matches no case and gives 0, which
// readPart refuses before it divides by the result.
unsigned cornersOf(ModelPartKind kind) {
  switch (kind) {
    case ModelPartKind::Triangles:
      return 3;
    case ModelPartKind::Lines:
      return 2;
    case ModelPartKind::Points:
      return 1;
  }
  return 0;
}

void writeKeys(Writer& out, const std::vector<ModelVectorKey>& keys) {
  out.put(static_cast<std::uint32_t>(keys.size()));
  for (const ModelVectorKey& key : keys) {
    out.put(key.time);
    out.floats(key.value);
  }
}

void writeKeys(Writer& out, const std::vector<ModelRotationKey>& keys) {
  out.put(static_cast<std::uint32_t>(keys.size()));
  for (const ModelRotationKey& key : keys) {
    out.put(key.time);
    out.floats(key.value);
  }
}

// The size of a key on the wire is passed in because sizeof(Key) may include padding: a double and
// three floats take 20 bytes here but often 24 in memory.
template <class Key>
std::vector<Key> readKeys(Reader& in, std::size_t keySize) {
  std::vector<Key> keys(in.count(keySize, "keys"));
  for (Key& key : keys) {
    key.time = in.finiteNumber<double>("a key's time");
    in.finite(key.value, "a key");
  }
  return keys;
}

template <class Index>
void checkIndices(const std::vector<Index>& indices, std::uint32_t vertices, std::size_t part) {
  for (const Index index : indices) {
    // An index equal to the vertex count is already outside: with 3 vertices, 0 to 2 pass and 3 is
    // refused.
    if (index >= vertices) {
      throw WireError("an index of part " + std::to_string(part) + " is outside its " + std::to_string(vertices) +
                      " vertices");
    }
  }
}

// Needs the final numbers of materials and bones, so both lists must be decoded before the first
// part. The index serves only to name the part in errors.
ModelPart readPart(Reader& in, std::size_t index, std::size_t materials, std::size_t bones) {
  ModelPart part;
  part.name = in.text("a part");
  const auto kind = in.get<std::uint8_t>();
  part.kind = static_cast<ModelPartKind>(kind);
  const unsigned corners = cornersOf(part.kind);
  if (corners == 0) throw WireError("part " + std::to_string(index) + " is of no known kind");
  part.material = in.get<std::uint32_t>();
  if (part.material != kNoModelMaterial && part.material >= materials) {
    throw WireError("part " + std::to_string(index) + " names a material the file does not have");
  }
  part.vertexCount = in.get<std::uint32_t>();
  if (part.vertexCount == 0) throw WireError("part " + std::to_string(index) + " has no vertices");
  const bool uvs = in.flag("a part") != 0;
  const auto indexCount = in.get<std::uint32_t>();
  // Seven indices for triangles leave 7 % 3 = 1 and are refused. A count of 0 passes, so a part
  // may have vertices and no indices.
  if (indexCount % corners != 0) {
    throw WireError("part " + std::to_string(index) + " ends inside a primitive");
  }
  // Six floats a vertex, with no count of their own on the wire. Widening to size_t before
  // multiplying matters: in 32 bits, 800,000,000 * 6 would wrap.
  in.array(part.vertices, std::size_t{part.vertexCount} * 6, "vertices");
  if (!allFinite(part.vertices.data(), part.vertices.size())) {
    throw WireError("a vertex of part " + std::to_string(index) + " is not finite");
  }
  if (uvs) {
    in.array(part.uvs, std::size_t{part.vertexCount} * 2, "texture coordinates");
    if (!allFinite(part.uvs.data(), part.uvs.size())) {
      throw WireError("a texture coordinate of part " + std::to_string(index) + " is not finite");
    }
  }
  // The index width is not sent. Both sides derive it from the vertex count, so this test has to
  // stay the same as the one in encodeModelData. Only one of the two index lists is filled.
  if (part.vertexCount > kLargestNarrowPart) {
    in.array(part.wideIndices, indexCount, "indices");
    checkIndices(part.wideIndices, part.vertexCount, index);
  } else {
    in.array(part.narrowIndices, indexCount, "indices");
    checkIndices(part.narrowIndices, part.vertexCount, index);
  }
  // Read field by field, 12 bytes each, after the vertex count is known, as each weight is checked
  // against it.
  part.weights.resize(in.count(kWeightSize, "bone weights"));
  for (ModelBoneWeight& weight : part.weights) {
    weight.vertex = in.get<std::uint32_t>();
    weight.bone = in.get<std::uint32_t>();
    weight.weight = in.finiteNumber<float>("a bone weight");
    if (weight.vertex >= part.vertexCount) {
      throw WireError("a bone weight of part " + std::to_string(index) + " names a vertex it does not have");
    }
    if (weight.bone >= bones) throw WireError("a bone weight names a bone the skeleton does not have");
    if (!(weight.weight > 0)) throw WireError("a bone weight is not above 0");
  }
  return part;
}

ModelPicture readPicture(Reader& in, std::size_t index) {
  ModelPicture picture;
  picture.reference = in.text("a picture");
  picture.skipped = in.text("a skipped picture");
  picture.width = in.get<std::uint32_t>();
  picture.height = in.get<std::uint32_t>();
  const auto bytes = in.get<std::uint64_t>();
  const std::string which = "picture " + std::to_string(index);
  // A text in `skipped` marks a picture without pixels. Its sizes must then all be 0, and the
  // limits below do not apply to it.
  if (!picture.skipped.empty()) {
    if (picture.width != 0 || picture.height != 0 || bytes != 0) throw WireError(which + " is skipped but has pixels");
    return picture;
  }
  if (picture.width == 0 || picture.height == 0) throw WireError(which + " has no pixels");
  // The product is taken in 64 bits, where two 32-bit sides cannot overflow.
  if (picture.width > kModelPictureMaxSide || picture.height > kModelPictureMaxSide ||
      std::uint64_t{picture.width} * picture.height > kModelPictureMaxPixels) {
    throw WireError(which + " is larger than a picture may be");
  }
  // The byte count repeats what the sides already say, so the two must agree: 2 x 1 pixels need
  // exactly 8. This runs after the size limits, which keeps the count small before the cast below.
  if (bytes != std::uint64_t{picture.width} * picture.height * 4) {
    throw WireError(which + " does not hold 4 bytes for each of its pixels");
  }
  in.array(picture.pixels, static_cast<std::size_t>(bytes), "pixels");
  return picture;
}

ModelAnimation readAnimation(Reader& in) {
  ModelAnimation animation;
  // The flag does not shorten the record: a missing animation still carries its name, both numbers
  // and a channel count.
  animation.missing = in.flag("an animation") != 0;
  animation.name = in.text("an animation");
  animation.duration = in.finiteNumber<double>("an animation's duration");
  animation.ticksPerSecond = in.finiteNumber<double>("an animation's speed");
  animation.channels.resize(in.count(kChannelSize, "channels"));
  for (ModelChannel& channel : animation.channels) {
    channel.node = in.text("a channel");
    channel.positions = readKeys<ModelVectorKey>(in, kVectorKeySize);
    channel.rotations = readKeys<ModelRotationKey>(in, kRotationKeySize);
    channel.scalings = readKeys<ModelVectorKey>(in, kVectorKeySize);
  }
  return animation;
}

}  // namespace

// The type takes byte 0 and the length bytes 1 to 8. The length starts at an odd offset, hence
// memcpy in both directions.
void writeFrameHeader(std::uint8_t (&header)[kFrameHeaderSize], Frame type, std::uint64_t length) {
  header[0] = static_cast<std::uint8_t>(type);
  std::memcpy(header + 1, &length, sizeof length);
}

// The type byte is cast without a check, so the caller must be ready for a value that is none of
// the Frame names.
FrameHeader readFrameHeader(const std::uint8_t (&header)[kFrameHeaderSize]) {
  FrameHeader frame{static_cast<Frame>(header[0]), 0};
  std::memcpy(&frame.length, header + 1, sizeof frame.length);
  return frame;
}

std::vector<std::uint8_t> encodeRequestHead(ModelImportPurpose purpose, const std::string& name) {
  Writer out;
  out.put(kRequestMagic);
  out.put(static_cast<std::uint8_t>(purpose));
  out.text(name);
  return out.take();
}

ImportRequest decodeRequestHead(const std::vector<std::uint8_t>& payload) {
  Reader in(payload.data(), payload.size());
  if (in.get<std::uint32_t>() != kRequestMagic) throw WireError("the request is of another version");
  ImportRequest request;
  const auto purpose = in.get<std::uint8_t>();
  // The range test relies on Mesh being the lowest and TextureNames the highest purpose, with no
  // gaps between them. A purpose added outside these ends would be refused.
  if (purpose < static_cast<std::uint8_t>(ModelImportPurpose::Mesh) ||
      purpose > static_cast<std::uint8_t>(ModelImportPurpose::TextureNames)) {
    throw WireError("the request has no known purpose");
  }
  request.purpose = static_cast<ModelImportPurpose>(purpose);
  request.name = in.text("the model");
  // Whatever follows the head is the model file, neither read nor copied here. With a name of 12
  // bytes the head is 4 + 1 + 4 + 12 = 21 bytes, so the offset is 21.
  request.bytesOffset = payload.size() - in.left();
  return request;
}

std::vector<std::uint8_t> encodeModelData(const ModelData& data) {
  Writer out;
  // The parts' arrays are nearly all of it: one allocation.
  std::size_t arrays = 0;
  for (const ModelPart& part : data.parts) {
    arrays += (part.vertices.size() + part.uvs.size()) * sizeof(float) + part.narrowIndices.size() * 2 +
              part.wideIndices.size() * 4 + part.weights.size() * kWeightSize;
  }
  for (const ModelPicture& picture : data.pictures) arrays += picture.pixels.size();
  // The extra 64 KiB is room for names, counts and the smaller records. Going past it is no error;
  // the buffer just grows again.
  out.reserve(arrays + (std::size_t{1} << 16));
  out.put(kReplyMagic);
  out.put(static_cast<std::uint32_t>(data.nodes.size()));
  for (const ModelNode& node : data.nodes) {
    out.text(node.name);
    out.put(node.parent);
    out.floats(node.transform);
  }
  out.put(static_cast<std::uint32_t>(data.pictures.size()));
  for (const ModelPicture& picture : data.pictures) {
    out.text(picture.reference);
    out.text(picture.skipped);
    out.put(picture.width);
    out.put(picture.height);
    out.put(static_cast<std::uint64_t>(picture.pixels.size()));
    out.array(picture.pixels);
  }
  out.put(static_cast<std::uint32_t>(data.materials.size()));
  for (const ModelMaterial& material : data.materials) {
    out.text(material.name);
    out.put(static_cast<std::uint8_t>(material.standsForDefault));
    out.floats(material.diffuse);
    out.text(material.diffuseTexture);
    out.put(material.diffusePicture);
  }
  out.put(static_cast<std::uint32_t>(data.bones.size()));
  for (const ModelBone& bone : data.bones) {
    out.text(bone.name);
    out.put(bone.parent);
    out.floats(bone.position);
    out.floats(bone.rotation);
    out.floats(bone.scale);
  }
  out.put(static_cast<std::uint32_t>(data.parts.size()));
  for (const ModelPart& part : data.parts) {
    out.text(part.name);
    out.put(static_cast<std::uint8_t>(part.kind));
    out.put(part.material);
    out.put(part.vertexCount);
    // Only this flag tells the reader that uvs follow. Neither they nor the vertices carry a
    // count, so they must hold exactly 2 and 6 floats for each vertex, or the fields after them
    // are misread.
    out.put(static_cast<std::uint8_t>(!part.uvs.empty()));
    // Decides which index list is sent, by the vertex count alone; whatever the other list holds
    // is left out.
    const bool wide = part.vertexCount > kLargestNarrowPart;
    out.put(static_cast<std::uint32_t>(wide ? part.wideIndices.size() : part.narrowIndices.size()));
    out.array(part.vertices);
    out.array(part.uvs);
    if (wide) {
      out.array(part.wideIndices);
    } else {
      out.array(part.narrowIndices);
    }
    out.put(static_cast<std::uint32_t>(part.weights.size()));
    for (const ModelBoneWeight& weight : part.weights) {
      out.put(weight.vertex);
      out.put(weight.bone);
      out.put(weight.weight);
    }
  }
  out.put(data.animationCount);
  out.put(static_cast<std::uint32_t>(data.animations.size()));
  for (const ModelAnimation& animation : data.animations) {
    out.put(static_cast<std::uint8_t>(animation.missing));
    out.text(animation.name);
    out.put(animation.duration);
    out.put(animation.ticksPerSecond);
    out.put(static_cast<std::uint32_t>(animation.channels.size()));
    for (const ModelChannel& channel : animation.channels) {
      out.text(channel.node);
      writeKeys(out, channel.positions);
      writeKeys(out, channel.rotations);
      writeKeys(out, channel.scalings);
    }
  }
  out.put(static_cast<std::uint32_t>(data.texturePaths.size()));
  for (const std::string& path : data.texturePaths) out.text(path);
  out.put(static_cast<std::uint32_t>(data.embeddedTextures.size()));
  for (const std::string& name : data.embeddedTextures) out.text(name);
  out.put(data.drawableMeshes);
  return out.take();
}

// Builds the whole result in a local, so on a throw the caller gets nothing half-filled. The
// result owns its data and does not refer to `bytes` afterwards.
ModelData decodeModelData(const std::uint8_t* bytes, std::size_t size) {
  Reader in(bytes, size);
  if (in.get<std::uint32_t>() != kReplyMagic) throw WireError("the reply is of another version");
  ModelData data;
  data.nodes.resize(in.count(kNodeSize, "nodes"));
  for (std::size_t i = 0; i < data.nodes.size(); ++i) {
    ModelNode& node = data.nodes[i];
    node.name = in.text("a node");
    node.parent = in.get<std::int32_t>();
    // Node 0 is the single root and each later node names an earlier one, so a single pass in
    // order meets every parent before its children and no cycle can form.
    const bool rooted = i == 0 ? node.parent == -1 : node.parent >= 0 && static_cast<std::size_t>(node.parent) < i;
    if (!rooted) throw WireError("node " + std::to_string(i) + " does not follow its parent");
    in.finite(node.transform, "a node's transform");
  }
  data.pictures.resize(in.count(kPictureSize, "pictures"));
  for (std::size_t i = 0; i < data.pictures.size(); ++i) data.pictures[i] = readPicture(in, i);
  data.materials.resize(in.count(kMaterialSize, "materials"));
  for (std::size_t i = 0; i < data.materials.size(); ++i) {
    ModelMaterial& material = data.materials[i];
    material.name = in.text("a material");
    material.standsForDefault = in.flag("a material") != 0;
    in.finite(material.diffuse, "a material's colour");
    material.diffuseTexture = in.text("a texture");
    material.diffusePicture = in.get<std::uint32_t>();
    // kNoModelPicture has to be let through first, as it stands for no picture and is not a
    // position in the list.
    if (material.diffusePicture != kNoModelPicture && material.diffusePicture >= data.pictures.size()) {
      throw WireError("material " + std::to_string(i) + " names a picture the file does not have");
    }
  }
  data.bones.resize(in.count(kBoneSize, "bones"));
  for (std::size_t i = 0; i < data.bones.size(); ++i) {
    ModelBone& bone = data.bones[i];
    bone.name = in.text("a bone");
    bone.parent = in.get<std::int32_t>();
    // Unlike nodes, any bone may be a root with -1. The index is cast to a signed type because
    // comparing -1 with a size_t would turn it into a huge number and refuse every root.
    if (bone.parent < -1 || bone.parent >= static_cast<std::int64_t>(i)) {
      throw WireError("bone " + std::to_string(i) + " does not follow its parent");
    }
    in.finite(bone.position, "a bone");
    in.finite(bone.rotation, "a bone");
    in.finite(bone.scale, "a bone");
  }
  const std::uint32_t parts = in.count(kPartSize, "parts");
  // Tested after the count is known to fit the bytes and before room is reserved.
  if (parts > kModelPartLimit) throw WireError("the mesh has more parts than a mesh can hold");
  data.parts.reserve(parts);
  for (std::size_t i = 0; i < parts; ++i) {
    data.parts.push_back(readPart(in, i, data.materials.size(), data.bones.size()));
  }
  data.animationCount = in.get<std::uint32_t>();
  data.animations.resize(in.count(kAnimationSize, "animations"));
  // There may be fewer records than animationCount, but not more.
  if (data.animations.size() > data.animationCount) throw WireError("the reply holds more animations than the file");
  for (ModelAnimation& animation : data.animations) animation = readAnimation(in);
  data.texturePaths.resize(in.count(kTextSize, "texture names"));
  for (std::string& path : data.texturePaths) path = in.text("a texture");
  data.embeddedTextures.resize(in.count(kTextSize, "embedded textures"));
  for (std::string& name : data.embeddedTextures) name = in.text("an embedded texture");
  data.drawableMeshes = in.get<std::uint32_t>();
  // The last field must end exactly at the last byte; leftovers mean that the two sides disagree
  // on the layout.
  if (in.left() != 0) throw WireError("the reply goes on after its end");
  return data;
}

}  // namespace Zorvane3D::ModelWire
