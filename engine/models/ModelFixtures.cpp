/*
 * Composes small OBJ, glTF and MD5 files as strings. The OBJ and glTF writers share one table of
 * box corners and triangles, while the MD5 writers spell out a tetrahedron of their own. Both glTF
 * writers append raw values to a byte string, encode it as a data URI and then write JSON whose
 * offsets, lengths and counts repeat that layout by hand. A change to what is appended, or to its
 * order, must therefore be made in the buffer views and accessors too.
 */
#include "engine/models/ModelFixtures.h"

#include "utils/net/Base64.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Zorvane3D::Testing::ModelFixtures {

namespace {

// Corners of a unit box, and its twelve triangles wound outwards.
const float kCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                              {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
// Corner numbers count from 0. The first triangle, 0 2 1, has its normal along -z, out of the
// box's back face. The 16-bit type matters: the glTF writers copy the numbers as they are, 36 of 2
// bytes, which makes the 72-byte index view.
const std::uint16_t kTriangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                         {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};

// Appends the value's bytes as they lie in memory, so T alone decides how many are written; a
// caller must pass exactly the type that the glTF accessor declares.
template <class T>
void append(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

void writeText(const std::filesystem::path& file, const std::string& text) {
  // Binary mode keeps each "\n" a single byte on every platform.
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::string objBox(const Ogre::Vector3& size, const Ogre::Vector3& centre, const std::string& header,
                   const std::string& extra) {
  std::ostringstream obj;
  obj << header << "\n";
  for (const auto& corner : kCorners) {
    // The corners are half a unit from the middle, so a size of 20 about a centre of 90 runs from
    // 80 to 100.
    obj << "v " << centre.x + corner[0] * size.x << " " << centre.y + corner[1] * size.y << " "
        << centre.z + corner[2] * size.z << "\n";
  }
  // All triangles share these three texture coordinates, in the same order, so each shows the same
  // half of the texture.
  obj << "vt 0 0\nvt 1 0\nvt 1 1\n";
  for (const auto& t : kTriangles) {
    // OBJ numbers count from 1: the triangle 0 2 1 is written "f 1/1 3/2 2/3".
    obj << "f " << t[0] + 1 << "/1 " << t[1] + 1 << "/2 " << t[2] + 1 << "/3\n";
  }
  obj << extra << "\n";
  return obj.str();
}

std::string objParts(const std::vector<ObjPart>& parts) {
  std::ostringstream obj;
  // OBJ numbers vertices through the whole file and does not restart at an object, so each box
  // moves the base on by its 8 corners: the second box's first triangle is "f 9 11 10".
  int base = 1;
  for (const ObjPart& part : parts) {
    obj << "o " << part.name << "\n";
    for (const auto& corner : kCorners) {
      obj << "v " << part.centre.x + corner[0] * part.size.x << " " << part.centre.y + corner[1] * part.size.y << " "
          << part.centre.z + corner[2] * part.size.z << "\n";
    }
    for (const auto& t : kTriangles) obj << "f " << t[0] + base << " " << t[1] + base << " " << t[2] + base << "\n";
    base += 8;
  }
  return obj.str();
}

const std::vector<ObjPart>& carParts() {
  // Built on the first call and kept, so the returned reference stays valid. The body spans -20 to
  // 60 in y and the wheels -40 to 20, so the wheels reach 20 below it.
  static const std::vector<ObjPart> parts = {{"Body", {200, 80, 400}, {0, 20, 0}},
                                             {"FrontLeft", {20, 60, 60}, {90, -10, 150}},
                                             {"FrontRight", {20, 60, 60}, {-90, -10, 150}},
                                             {"RearLeft", {20, 60, 60}, {90, -10, -150}},
                                             {"RearRight", {20, 60, 60}, {-90, -10, -150}}};
  return parts;
}

// Nodes are numbered by the order they are written: "Root" is 0, the given nodes follow from 1,
// and the joint comes last. With two nodes and a skin, the root's children are 1, 2 and 3, and 3
// is the joint.
std::string gltf(const std::vector<GltfNode>& nodes, const Ogre::Vector3& rootScale, bool skinned) {
  // Buffer: positions, indices, then for a skin joints, weights and the
  // joint's inverse bind matrix.
  std::string bytes;
  for (const auto& corner : kCorners) {
    for (float c : corner) append(bytes, c);
  }
  for (const auto& t : kTriangles) {
    for (std::uint16_t i : t) append(bytes, i);
  }
  // 168 here: 8 positions of 12 bytes and 36 indices of 2. The skin's three views are placed from
  // it.
  const std::size_t jointsOffset = bytes.size();
  if (skinned) {
    for (int v = 0; v < 8; ++v) {
      // The loop variable's type cuts the int literals down to one byte each; with auto, a vertex
      // would take 16 bytes where its accessor reads 4.
      for (std::uint8_t j : {0, 0, 0, 0}) append(bytes, j);
    }
    for (int v = 0; v < 8; ++v) {
      for (float w : {1.0f, 0.0f, 0.0f, 0.0f}) append(bytes, w);
    }
    // The identity is the same by rows and by columns, so glTF's column order makes no difference
    // here.
    for (float m : {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}) append(bytes, m);
  }
  const std::string uri = "data:application/octet-stream;base64," +
                          base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()));
  std::ostringstream json;
  json << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)";
  json << R"("nodes":[{"name":"Root","scale":[)" << rootScale.x << "," << rootScale.y << "," << rootScale.z
       << R"(],"children":[)";
  const std::size_t count = nodes.size() + (skinned ? 1 : 0);
  for (std::size_t i = 0; i < count; ++i) json << (i ? "," : "") << i + 1;
  json << "]}";
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    // Only the first node of a skinned file uses mesh 1, the one with joints and weights; the
    // others draw the plain mesh 0. Both meshes share the position and index accessors.
    json << R"(,{"name":")" << node.name << R"(","mesh":)" << (skinned && i == 0 ? 1 : 0) << R"(,"translation":[)"
         << node.translation.x << "," << node.translation.y << "," << node.translation.z << "]";
    if (skinned && i == 0) json << R"(,"skin":0)";
    json << "}";
  }
  if (skinned) json << R"(,{"name":"Joint"})";
  json << R"(],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]})";
  if (skinned) json << R"(,{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":3},"indices":1}]})";
  json << "]";
  // The joint is named by its node number, which is one past the given nodes because "Root" takes
  // 0.
  if (skinned) json << R"(,"skins":[{"joints":[)" << nodes.size() + 1 << R"(],"inverseBindMatrices":4}])";
  json << R"(,"buffers":[{"byteLength":)" << bytes.size() << R"(,"uri":")" << uri << R"("}])";
  json << R"(,"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":72})";
  if (skinned) {
    // The views lie end to end: joints at 168, weights at 200, the matrix at 328, ending at 392,
    // the buffer's whole length.
    json << R"(,{"buffer":0,"byteOffset":)" << jointsOffset << R"(,"byteLength":32})";
    json << R"(,{"buffer":0,"byteOffset":)" << jointsOffset + 32 << R"(,"byteLength":128})";
    json << R"(,{"buffer":0,"byteOffset":)" << jointsOffset + 160 << R"(,"byteLength":64})";
  }
  json << "]";
  // glTF requires the bounds of a position accessor, and these must agree with kCorners.
  json << R"(,"accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3",)"
       << R"("min":[-0.5,-0.5,-0.5],"max":[0.5,0.5,0.5]},{"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"})";
  if (skinned) {
    json << R"(,{"bufferView":2,"componentType":5121,"count":8,"type":"VEC4"})";
    json << R"(,{"bufferView":3,"componentType":5126,"count":8,"type":"VEC4"})";
    json << R"(,{"bufferView":4,"componentType":5126,"count":1,"type":"MAT4"})";
  }
  json << "]}";
  return json.str();
}

// "Root" is node 0, "Still" 1, "Lift" 2 and "Body" 3. Without the mesh, its buffer data, views and
// accessors are still written, so clip c has its times in accessor 5 + 2c and its translations in
// 6 + 2c either way.
std::string gltfTwoBoneSkin(const std::vector<GltfClip>& clips, bool withMesh, const Ogre::Vector3& boxCentre) {
  // Buffer: positions, indices, joints, weights, two inverse bind matrices,
  // then per clip its key times and translations.
  std::string bytes;
  for (const auto& corner : kCorners) {
    for (int axis = 0; axis < 3; ++axis) append(bytes, corner[axis] + boxCentre[axis]);
  }
  for (const auto& t : kTriangles) {
    for (std::uint16_t i : t) append(bytes, i);
  }
  for (int v = 0; v < 8; ++v) {
    // These are places in the skin's joint list, not node numbers: 0 is "Still" (node 1) and 1 is
    // "Lift" (node 2).
    for (std::uint8_t j : {0, 1, 0, 0}) append(bytes, j);
  }
  for (int v = 0; v < 8; ++v) {
    // With equal weights the box moves half as far as the joint: a lift of 10 raises it by 5 at
    // the clip's middle.
    for (float w : {0.5f, 0.5f, 0.0f, 0.0f}) append(bytes, w);
  }
  for (int joint = 0; joint < 2; ++joint) {
    for (float m : {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}) append(bytes, m);
  }
  // 456 bytes: 96 + 72 + 32 + 128 + 128.
  const std::size_t clipsOffset = bytes.size();
  for (const GltfClip& clip : clips) {
    // Three keys a clip: one of 2 seconds has them at 0, 1 and 2, with heights 0, lift and 0.
    for (float time : {0.0f, clip.seconds / 2, clip.seconds}) append(bytes, time);
    for (float y : {0.0f, clip.lift, 0.0f}) {
      for (float c : {0.0f, y, 0.0f}) append(bytes, c);
    }
  }
  const std::string uri = "data:application/octet-stream;base64," +
                          base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()));
  std::ostringstream json;
  json << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[)";
  json << R"({"name":"Root","children":[1,2)" << (withMesh ? ",3" : "") << "]},";
  json << R"({"name":"Still"},{"name":"Lift"})";
  if (withMesh) json << R"(,{"name":"Body","mesh":0,"skin":0})";
  json << "]";
  if (withMesh) {
    json << R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":3},"indices":1}]}])";
    json << R"(,"skins":[{"joints":[1,2],"inverseBindMatrices":4}])";
  }
  json << R"(,"buffers":[{"byteLength":)" << bytes.size() << R"(,"uri":")" << uri << R"("}])";
  json << R"(,"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":72})";
  json << R"(,{"buffer":0,"byteOffset":168,"byteLength":32},{"buffer":0,"byteOffset":200,"byteLength":128})";
  json << R"(,{"buffer":0,"byteOffset":328,"byteLength":128})";
  for (std::size_t c = 0; c < clips.size(); ++c) {
    // A clip takes 48 bytes, 12 of times and 36 of translations, so the second clip's times start
    // at 504 and its translations at 516.
    const std::size_t at = clipsOffset + c * 48;
    json << R"(,{"buffer":0,"byteOffset":)" << at << R"(,"byteLength":12})";
    json << R"(,{"buffer":0,"byteOffset":)" << at + 12 << R"(,"byteLength":36})";
  }
  json << "]";
  // The bounds move with the box: a centre of 10 gives 9.5 to 10.5 on that axis.
  const Ogre::Vector3 low = boxCentre - 0.5f;
  const Ogre::Vector3 high = boxCentre + 0.5f;
  json << R"(,"accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":[)" << low.x << ","
       << low.y << "," << low.z << R"(],"max":[)" << high.x << "," << high.y << "," << high.z
       << R"(]},{"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"})";
  json << R"(,{"bufferView":2,"componentType":5121,"count":8,"type":"VEC4"})";
  json << R"(,{"bufferView":3,"componentType":5126,"count":8,"type":"VEC4"})";
  json << R"(,{"bufferView":4,"componentType":5126,"count":2,"type":"MAT4"})";
  for (std::size_t c = 0; c < clips.size(); ++c) {
    // glTF requires bounds on key times as well; they run from 0 to the clip's length.
    json << R"(,{"bufferView":)" << 5 + 2 * c << R"(,"componentType":5126,"count":3,"type":"SCALAR","min":[0],"max":[)"
         << clips[c].seconds << "]}";
    json << R"(,{"bufferView":)" << 6 + 2 * c << R"(,"componentType":5126,"count":3,"type":"VEC3"})";
  }
  json << "]";
  // glTF allows no empty array here, so without clips the property is left out.
  if (!clips.empty()) {
    json << R"(,"animations":[)";
    for (std::size_t c = 0; c < clips.size(); ++c) {
      json << (c ? "," : "") << R"({"name":")" << clips[c].name
           << R"(","channels":[{"sampler":0,"target":{"node":2,"path":"translation"}}],"samplers":[{"input":)"
           << 5 + 2 * c << R"(,"output":)" << 6 + 2 * c << R"(,"interpolation":"LINEAR"}]})";
    }
    json << "]";
  }
  json << "}";
  return json.str();
}

std::string md5Tetrahedron(const Ogre::Vector3& rootTurn) {
  std::ostringstream md5;
  md5 << "MD5Version 10\ncommandline \"\"\n\nnumJoints 2\nnumMeshes 1\n\njoints {\n";
  md5 << "\t\"origin\"\t-1 ( 0 0 0 ) ( " << rootTurn.x << " " << rootTurn.y << " " << rootTurn.z << " )\n";
  // MD5 meshes place joints in the model's space, not the parent's. Repeating the root's turn
  // leaves "tip" unturned relative to "origin", and its position stays (3, 0, 10) whatever the
  // turn.
  md5 << "\t\"tip\"\t0 ( 3 0 10 ) ( " << rootTurn.x << " " << rootTurn.y << " " << rootTurn.z << " )\n}\n\n";
  md5 << "mesh {\n\tshader \"hero\"\n\tnumverts 4\n";
  // Each vertex has one weight, the one of its own number.
  for (int v = 0; v < 4; ++v) md5 << "\tvert " << v << " ( 0 0 ) " << v << " 1\n";
  // Outward faces of the tetrahedron (0,0,0) (10,0,0) (0,10,0) (0,0,10).
  md5 << "\n\tnumtris 4\n\ttri 0 0 2 1\n\ttri 1 0 1 3\n\ttri 2 0 3 2\n\ttri 3 1 2 3\n";
  md5 << "\n\tnumweights 4\n";
  md5 << "\tweight 0 0 1.0 ( 0 0 0 )\n\tweight 1 0 1.0 ( 10 0 0 )\n";
  // Weight 3 hangs on "tip" with no offset, so vertex 3 lies on that joint and rises with it; the
  // other three follow "origin".
  md5 << "\tweight 2 0 1.0 ( 0 10 0 )\n\tweight 3 1 1.0 ( 0 0 0 )\n}\n";
  return md5.str();
}

std::string md5TetrahedronLift(int frames, float lift) {
  std::ostringstream md5;
  md5 << "MD5Version 10\ncommandline \"\"\n\nnumFrames " << frames
      << "\nnumJoints 2\nframeRate 24\nnumAnimatedComponents 1\n\n";
  // "tip" animates its z (flag 4) from the frame's first component.
  md5 << "hierarchy {\n\t\"origin\"\t-1 0 0\n\t\"tip\"\t0 4 0\n}\n\nbounds {\n";
  // The top of the bounds rises with the joint, one line a frame.
  for (int f = 0; f < frames; ++f) md5 << "\t( 0 0 0 ) ( 10 10 " << 10 + f * lift << " )\n";
  md5 << "}\n\nbaseframe {\n\t( 0 0 0 ) ( 0 0 0 )\n\t( 3 0 10 ) ( 0 0 0 )\n}\n";
  // The component replaces the base frame's z instead of adding to it, hence the 10: three frames
  // with a lift of 5 give 10, 15 and 20.
  for (int f = 0; f < frames; ++f) md5 << "\nframe " << f << " {\n\t" << 10 + f * lift << "\n}\n";
  return md5.str();
}

}  // namespace Zorvane3D::Testing::ModelFixtures
