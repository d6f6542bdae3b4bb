#pragma once

#include <OgreVector.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// Small model files written by the tests themselves.
namespace ModelFixtures {

void writeText(const std::filesystem::path& file, const std::string& text);

// An OBJ box of `size` centred on `centre`, faces outwards. `header` goes
// first (mtllib, usemtl); `extra` after the faces (lines "l", points "p").
std::string objBox(const Ogre::Vector3& size, const Ogre::Vector3& centre = Ogre::Vector3::ZERO,
                   const std::string& header = {}, const std::string& extra = {});

// An OBJ of separate boxes, one object ("o" and the name) per part, in the
// parts' order.
struct ObjPart {
  std::string name;
  Ogre::Vector3 size;
  Ogre::Vector3 centre;
};
std::string objParts(const std::vector<ObjPart>& parts);

// A car: "Body", 200 x 80 x 400 centred at (0, 20, 0), then the wheels
// "FrontLeft", "FrontRight", "RearLeft", "RearRight", 20 x 60 x 60 centred
// at (+-90, -10, +-150); front is +z, left +x.
const std::vector<ObjPart>& carParts();

// A glTF file with its buffer in a data URI: one box per node, each node a
// child of one root node named "Root" (scaled by `rootScale`). With
// `skinned`, the first node's box is weighted to a joint node "Joint".
struct GltfNode {
  std::string name;
  Ogre::Vector3 translation = Ogre::Vector3::ZERO;
};
std::string gltf(const std::vector<GltfNode>& nodes, const Ogre::Vector3& rootScale = Ogre::Vector3::UNIT_SCALE,
                 bool skinned = false);

// A glTF file of the joints "Still" and "Lift" under a node "Root", with one
// clip per entry: "Lift" rises by `lift` at the clip's middle and comes back
// at its end (a clip of 0 seconds has all its keys at 0). With `withMesh`, a
// unit box under "Root" named "Body" is skinned to both joints, every
// corner weighted 0.5 to each, centred on `boxCentre`.
struct GltfClip {
  std::string name;
  float seconds = 1.0f;
  float lift = 10.0f;
};
std::string gltfTwoBoneSkin(const std::vector<GltfClip>& clips, bool withMesh = true,
                            const Ogre::Vector3& boxCentre = Ogre::Vector3::ZERO);

// An MD5 mesh of a closed tetrahedron on two joints; the first joint
// turned by the unit quaternion whose x, y, z are given.
std::string md5Tetrahedron(const Ogre::Vector3& rootTurn);

// An MD5 animation of the tetrahedron's joints: `frames` frames at 24 a
// second in which "tip" rises along z by `lift` a frame.
std::string md5TetrahedronLift(int frames, float lift);

}  // namespace ModelFixtures

}  // namespace Zorvane3D::Testing
