// The records of a model file on the pipe: what the importer sends comes
// back whole, pictures and all, and a reply that breaks any rule is refused
// before the engine uses any of it.
#include "engine/models/ModelWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace Zorvane3D;

namespace {

// A skinned triangle with a second, textured part, two bones and a clip.
ModelData wireSample() {
  ModelData data;
  // The root comes first with -1 and the arm names node 0, as the decoder demands of every list of
  // nodes.
  data.nodes = {{"Root", -1, {}}, {"Arm", 0, {}}};
  data.nodes[1].transform[3] = 5;
  // The first material sets no picture and keeps the default, while the other two name pictures 1
  // and 0, in crossed order, so that a mix-up of the positions would show.
  data.materials = {{"paint", false, {1, 0, 0, 0.5f}, "textures/paint.png"}, {"", true, {1, 1, 1, 1}, "*1", 1},
                    {"skin", false, {1, 1, 1, 1}, "*0", 0}};
  // A decoded picture of 2 x 1 pixels, red and green, and a skipped one.
  data.pictures = {{"*0", "", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255}},
                   {"*1", "it is not a picture that can be decoded (unknown image type)", 0, 0, {}}};
  data.bones = {{"Root", -1, {0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}}, {"Arm", 0, {5, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}}};
  ModelPart body;
  body.name = "Body";
  body.material = 0;
  body.vertexCount = 3;
  // Three vertices of six floats each, 18 numbers. The part has no uvs, so its uv flag goes out as
  // 0.
  body.vertices = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
  body.narrowIndices = {0, 1, 2};
  // The weights name vertices 0 and 2 and bones 0 and 1, the highest valid ones included.
  body.weights = {{0, 0, 1.0f}, {2, 1, 0.5f}};
  ModelPart wire;
  // Sets no material, so it travels as kNoModelMaterial, and its two indices make one line.
  wire.name = "Wire";
  wire.kind = ModelPartKind::Lines;
  wire.vertexCount = 2;
  wire.vertices = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
  wire.uvs = {0, 0, 1, 1};
  wire.narrowIndices = {0, 1};
  data.parts = {body, wire};
  data.animationCount = 2;
  ModelAnimation wave;
  wave.name = "Wave";
  wave.duration = 48;
  wave.ticksPerSecond = 24;
  // One channel with two position keys, one rotation key and no scaling key, so an empty key list
  // is covered too.
  wave.channels = {{"Arm", {{0, {5, 0, 0}}, {48, {7, 0, 0}}}, {{24, {0.7071f, 0, 0.7071f, 0}}}, {}}};
  // The second animation is marked missing and has no channels, yet it counts towards the 2 above.
  data.animations = {wave, {true, "", 0, 0, {}}};
  data.texturePaths = {"textures/paint.png", "bump.png"};
  data.embeddedTextures = {"inline.png"};
  // More than the two parts above. The decoder does not compare the two numbers, so this only has
  // to come back unchanged.
  data.drawableMeshes = 3;
  return data;
}

std::vector<std::uint8_t> encoded(const ModelData& data) { return ModelWire::encodeModelData(data); }

// Gives the message of the WireError, or "accepted" when there is none, so a test can tell which
// rule stopped the reply. An exception of another type is not caught and fails the test.
std::string refusal(const std::vector<std::uint8_t>& bytes) {
  try {
    ModelWire::decodeModelData(bytes.data(), bytes.size());
  } catch (const ModelWire::WireError& error) {
    return error.what();
  }
  return "accepted";
}

// The floats are compared for exact equality, which holds because their bytes are copied and never
// converted. The sizes are asserted first, since the lines after them index into the lists.
TEST(ModelWire, aReplyComesBackWithEveryRecord) {
  const ModelData sent = wireSample();
  const std::vector<std::uint8_t> bytes = encoded(sent);
  const ModelData got = ModelWire::decodeModelData(bytes.data(), bytes.size());
  ASSERT_EQ(got.nodes.size(), 2u);
  EXPECT_EQ(got.nodes[1].name, "Arm");
  EXPECT_EQ(got.nodes[1].parent, 0);
  EXPECT_EQ(got.nodes[1].transform, sent.nodes[1].transform);
  ASSERT_EQ(got.materials.size(), 3u);
  EXPECT_EQ(got.materials[0].diffuse, sent.materials[0].diffuse);
  EXPECT_EQ(got.materials[0].diffuseTexture, "textures/paint.png");
  // The value was never set in the sample: the default has to survive the trip and must not be
  // refused as a position outside the list.
  EXPECT_EQ(got.materials[0].diffusePicture, kNoModelPicture);
  EXPECT_TRUE(got.materials[1].standsForDefault);
  EXPECT_EQ(got.materials[1].diffusePicture, 1u);
  EXPECT_EQ(got.materials[2].diffusePicture, 0u);
  ASSERT_EQ(got.pictures.size(), 2u);
  EXPECT_EQ(got.pictures[0].reference, "*0");
  EXPECT_EQ(got.pictures[0].width, 2u);
  EXPECT_EQ(got.pictures[0].height, 1u);
  EXPECT_EQ(got.pictures[0].pixels, sent.pictures[0].pixels);
  EXPECT_TRUE(got.pictures[0].skipped.empty());
  EXPECT_EQ(got.pictures[1].skipped, sent.pictures[1].skipped);
  EXPECT_TRUE(got.pictures[1].pixels.empty());
  ASSERT_EQ(got.bones.size(), 2u);
  EXPECT_EQ(got.bones[1].position, sent.bones[1].position);
  ASSERT_EQ(got.parts.size(), 2u);
  EXPECT_EQ(got.parts[0].vertices, sent.parts[0].vertices);
  EXPECT_EQ(got.parts[0].narrowIndices, sent.parts[0].narrowIndices);
  EXPECT_EQ(got.parts[0].weights.size(), 2u);
  EXPECT_EQ(got.parts[1].kind, ModelPartKind::Lines);
  EXPECT_EQ(got.parts[1].uvs, sent.parts[1].uvs);
  // Again a default, this time for a part without a material.
  EXPECT_EQ(got.parts[1].material, kNoModelMaterial);
  EXPECT_EQ(got.animationCount, 2u);
  ASSERT_EQ(got.animations.size(), 2u);
  EXPECT_EQ(got.animations[0].channels[0].positions[1].time, 48);
  EXPECT_EQ(got.animations[0].channels[0].rotations[0].value, sent.animations[0].channels[0].rotations[0].value);
  EXPECT_TRUE(got.animations[1].missing);
  EXPECT_EQ(got.texturePaths, sent.texturePaths);
  EXPECT_EQ(got.embeddedTextures, sent.embeddedTextures);
  EXPECT_EQ(got.drawableMeshes, sent.drawableMeshes);
}

// Both sides choose the index width from the vertex count. If they chose differently, the three
// indices would be read at the wrong width or be missing from wideIndices.
TEST(ModelWire, aPartOfMoreThan65535VerticesHasWideIndices) {
  ModelData data;
  ModelPart part;
  part.vertexCount = 65536;
  part.vertices.assign(65536 * 6, 0.0f);
  // The last index names the last of the 65536 vertices, the highest one that is allowed.
  part.wideIndices = {0, 1, 65535};
  data.parts = {part};
  const std::vector<std::uint8_t> bytes = encoded(data);
  const ModelData got = ModelWire::decodeModelData(bytes.data(), bytes.size());
  EXPECT_EQ(got.parts[0].wideIndices, part.wideIndices);
  EXPECT_TRUE(got.parts[0].narrowIndices.empty());
}

// Cuts the sample at each length from 0 to one byte short of whole, so the end falls inside every
// field once. Only a WireError counts; any other exception fails the test.
TEST(ModelWire, everyShortenedReplyIsRefused) {
  const std::vector<std::uint8_t> bytes = encoded(wireSample());
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_THROW(ModelWire::decodeModelData(bytes.data(), size), ModelWire::WireError) << size;
  }
}

// Each case spoils one rule of a good sample and expects the exact message. This works because the
// encoder checks nothing and sends the broken value as it is.
TEST(ModelWire, eachBrokenRuleIsRefusedByName) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* rule;
    std::function<void(ModelData&)> breakIt;
  };
  // Most cases use the first value past the limit: index 3 of 3 vertices, material 3 of 3, bone 2
  // of 2, picture 2 of 2. The pushed index makes 4, and 4 % 3 leaves 1. For the pixel bytes,
  // dropping one leaves 7 where 2 x 1 x 4 = 8 are due, and a height of 2 asks for 16.
  const Case cases[] = {
      {"a vertex of part 0 is not finite", [&](ModelData& d) { d.parts[0].vertices[4] = nan; }},
      {"a vertex of part 0 is not finite",
       [](ModelData& d) { d.parts[0].vertices[0] = std::numeric_limits<float>::infinity(); }},
      {"a texture coordinate of part 1 is not finite", [&](ModelData& d) { d.parts[1].uvs[3] = nan; }},
      {"an index of part 0 is outside its 3 vertices", [](ModelData& d) { d.parts[0].narrowIndices[2] = 3; }},
      {"part 0 ends inside a primitive", [](ModelData& d) { d.parts[0].narrowIndices.push_back(0); }},
      {"part 0 has no vertices",
       [](ModelData& d) {
         // The arrays are emptied along with the count, so the part agrees with itself and its
         // lack of vertices is the only broken rule.
         d.parts[0].vertexCount = 0;
         d.parts[0].vertices.clear();
         d.parts[0].narrowIndices.clear();
       }},
      {"part 0 names a material the file does not have", [](ModelData& d) { d.parts[0].material = 3; }},
      {"part 1 is of no known kind", [](ModelData& d) { d.parts[1].kind = static_cast<ModelPartKind>(7); }},
      {"a bone weight names a bone the skeleton does not have", [](ModelData& d) { d.parts[0].weights[1].bone = 2; }},
      {"a bone weight of part 0 names a vertex it does not have",
       [](ModelData& d) { d.parts[0].weights[0].vertex = 3; }},
      {"a bone weight is not above 0", [](ModelData& d) { d.parts[0].weights[0].weight = 0; }},
      {"a number of a bone weight is not finite", [&](ModelData& d) { d.parts[0].weights[0].weight = nan; }},
      {"node 1 does not follow its parent", [](ModelData& d) { d.nodes[1].parent = 1; }},
      {"node 0 does not follow its parent", [](ModelData& d) { d.nodes[0].parent = 0; }},
      {"a number of a node's transform is not finite", [&](ModelData& d) { d.nodes[1].transform[15] = nan; }},
      {"bone 0 does not follow its parent", [](ModelData& d) { d.bones[0].parent = 0; }},
      {"bone 1 does not follow its parent", [](ModelData& d) { d.bones[1].parent = -2; }},
      {"a number of a bone is not finite", [&](ModelData& d) { d.bones[1].rotation[2] = nan; }},
      {"a number of a material's colour is not finite", [&](ModelData& d) { d.materials[0].diffuse[3] = nan; }},
      {"a name of a node is too long", [](ModelData& d) { d.nodes[0].name.assign(kModelNameLimit + 1, 'n'); }},
      {"a name of a texture is too long",
       [](ModelData& d) { d.texturePaths[1].assign(kModelNameLimit + 1, 't'); }},
      {"a number of a key's time is not finite",
       [&](ModelData& d) { d.animations[0].channels[0].positions[0].time = nan; }},
      {"a number of a key is not finite", [&](ModelData& d) { d.animations[0].channels[0].rotations[0].value[0] = nan; }},
      {"a number of an animation's duration is not finite",
       [](ModelData& d) { d.animations[0].duration = std::numeric_limits<double>::infinity(); }},
      {"the reply holds more animations than the file", [](ModelData& d) { d.animationCount = 1; }},
      {"material 2 names a picture the file does not have", [](ModelData& d) { d.materials[2].diffusePicture = 2; }},
      {"picture 0 does not hold 4 bytes for each of its pixels", [](ModelData& d) { d.pictures[0].pixels.pop_back(); }},
      {"picture 0 does not hold 4 bytes for each of its pixels", [](ModelData& d) { d.pictures[0].height = 2; }},
      {"picture 0 has no pixels", [](ModelData& d) { d.pictures[0].width = 0; }},
      {"picture 0 is larger than a picture may be", [](ModelData& d) { d.pictures[0].width = kModelPictureMaxSide + 1; }},
      {"picture 0 is larger than a picture may be",
       [](ModelData& d) {
         // The width alone is still allowed here; it is the product that goes too far. Integer
         // division rounds down, so one more row always exceeds the limit: for 25 pixels and a
         // side of 10, 25 / 10 + 1 = 3 rows make 30.
         d.pictures[0].width = kModelPictureMaxSide;
         d.pictures[0].height = static_cast<std::uint32_t>(kModelPictureMaxPixels / kModelPictureMaxSide + 1);
       }},
      {"picture 1 is skipped but has pixels", [](ModelData& d) { d.pictures[1].pixels = {0, 0, 0, 0}; }},
      {"picture 1 is skipped but has pixels", [](ModelData& d) { d.pictures[1].height = 1; }},
      {"a name of a picture is too long",
       [](ModelData& d) { d.pictures[0].reference.assign(kModelNameLimit + 1, 'p'); }},
  };
  for (const Case& c : cases) {
    // A fresh sample for each case, so that no damage carries over to the next.
    ModelData data = wireSample();
    c.breakIt(data);
    // The whole message is compared, so the order of the checks counts as well: a picture of width
    // 0 also has the wrong number of bytes, but must be reported as having no pixels.
    EXPECT_EQ(refusal(encoded(data)), c.rule);
  }
}

// Here the encoded bytes themselves are changed, to reach states that no ModelData would encode
// to, such as a count without its records.
TEST(ModelWire, countsAreCheckedAgainstTheBytesBeforeAnythingIsMade) {
  const std::vector<std::uint8_t> sample = encoded(wireSample());
  struct Case {
    const char* rule;
    std::function<void(std::vector<std::uint8_t>&)> breakIt;
  };
  // The node count follows the 4-byte version.
  const auto setNodeCount = [](std::vector<std::uint8_t>& bytes, std::uint32_t count) {
    std::memcpy(bytes.data() + 4, &count, sizeof count);
  };
  // The node count claims about four billion records of at least 72 bytes. The added byte leaves a
  // valid reply with one byte over, and the cut to 3 bytes ends inside the 4-byte version.
  const Case cases[] = {
      {"the count of nodes exceeds the reply", [&](auto& b) { setNodeCount(b, 0xFFFFFFFF); }},
      {"the reply goes on after its end", [](auto& b) { b.push_back(0); }},
      {"the reply is of another version", [](auto& b) { b[0] ^= 1; }},
      {"the reply is cut short", [](auto& b) { b.resize(3); }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = sample;
    c.breakIt(bytes);
    EXPECT_EQ(refusal(bytes), c.rule);
  }

  // A picture that claims more pixels than the reply holds: refused before
  // any room is made for them. Its fields follow the version, the node
  // count, the picture count and its two empty texts.
  ModelData pictured;
  pictured.pictures = {{"", "", 1, 1, {255, 0, 0, 255}}};
  std::vector<std::uint8_t> claiming = encoded(pictured);
  const std::uint32_t side = 4096;
  // 4096 * 4096 * 4 = 67,108,864 bytes. The claim agrees with the sides, so the rule of 4 bytes a
  // pixel passes and only the bytes really present can refuse it.
  const std::uint64_t bytes = std::uint64_t{side} * side * 4;
  // 4 for the version, 4 and 4 for the two counts, then 4 and 4 for the lengths of the empty texts
  // make 20. The height follows at 24 and the 8-byte size at 28.
  std::memcpy(claiming.data() + 20, &side, sizeof side);
  std::memcpy(claiming.data() + 24, &side, sizeof side);
  std::memcpy(claiming.data() + 28, &bytes, sizeof bytes);
  EXPECT_EQ(refusal(claiming), "the pixels exceed the reply");

  // A count of parts past what a mesh holds, each part as small as it gets.
  ModelData many;
  // One vertex and no name, uvs, indices or weights encode to 46 bytes, just the kPartSize that
  // the decoder counts with. The count therefore fits the bytes, and it is the limit on parts that
  // refuses the reply.
  ModelPart dot;
  dot.kind = ModelPartKind::Points;
  dot.vertexCount = 1;
  dot.vertices.assign(6, 0.0f);
  many.parts.assign(kModelPartLimit + 1, dot);
  EXPECT_EQ(refusal(encoded(many)), "the mesh has more parts than a mesh can hold");
  // Exactly kModelPartLimit parts must pass. It also shows that a reply without nodes, materials
  // or bones is accepted, and so are parts without indices.
  many.parts.pop_back();
  EXPECT_EQ(refusal(encoded(many)), "accepted");
}

TEST(ModelWire, aRequestCarriesItsPurposeNameAndBytes) {
  std::vector<std::uint8_t> payload = ModelWire::encodeRequestHead(ModelImportPurpose::Animation, "walk.md5anim");
  const std::size_t head = payload.size();
  // Stands for the model file. The decoder must leave it alone and give its position, which is the
  // length of the head: 4 + 1 + 4 + 12 = 21.
  payload.push_back('x');
  const ModelWire::ImportRequest request = ModelWire::decodeRequestHead(payload);
  EXPECT_EQ(request.purpose, ModelImportPurpose::Animation);
  EXPECT_EQ(request.name, "walk.md5anim");
  EXPECT_EQ(request.bytesOffset, head);

  // Byte 4 is the purpose, right after the 4-byte version, and 9 is none of the known ones.
  payload[4] = 9;
  EXPECT_THROW(ModelWire::decodeRequestHead(payload), ModelWire::WireError);
}

}  // namespace
