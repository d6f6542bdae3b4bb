/*
 * Turns the importer's records into an OGRE mesh with its materials, textures, skeleton and
 * animations. loadMeshFromRecords creates a manual mesh whose loader calls buildMesh during the
 * load, and the records need to live only that long. buildMesh makes materials and skeleton first,
 * because the submeshes refer to them by name and by bone handle. Resources are named after the
 * mesh and stay in its group, so a later load can find those of an earlier one. The loader's
 * pointer to the records is shared by all loads, so they must run one at a time.
 */
#include "engine/models/ModelMeshBuilder.h"

#include "engine/models/ModelData.h"
#include "utils/core/ZrvLog.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreException.h>
#include <OgreHardwareBufferManager.h>
#include <OgreImage.h>
#include <OgreKeyFrame.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreStringConverter.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Zorvane3D {

namespace {

// Used where an animation gives 0 ticks per second: a duration of 48 ticks then lasts 2 seconds.
constexpr double kImportTicksPerSecond = 24.0;

Ogre::Vector3 toOgre(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }
// OGRE's constructor takes w first, so the array must hold w, x, y, z in that order.
Ogre::Quaternion toOgre(const std::array<float, 4>& q) { return {q[0], q[1], q[2], q[3]}; }

// The name itself, then the name with 1, 2, ... after it. Each name
// remembers its last suffix: a file repeating one name costs no more than
// one of different names.
class UniqueNames {
 public:
  // Taking "Arm" three times gives "Arm", "Arm1" and "Arm2". If the file had already used "Arm1"
  // as a name of its own, the loop steps past it to the next free one.
  std::string take(const std::string& base) {
    std::string candidate = base;
    // The reference stays valid while the loop runs, and raising the suffix through it stores the
    // last one tried for the next call with this base.
    unsigned& suffix = nextSuffix[base];
    while (used.count(candidate) != 0) candidate = base + std::to_string(++suffix);
    used.insert(candidate);
    return candidate;
  }

 private:
  std::set<std::string> used;
  std::map<std::string, unsigned> nextSuffix;
};

// The texture of a decoded picture of the file, in the mesh's group, named
// after the mesh and the picture so that two files never share one, even
// where each names a picture file of the same name. One an
// earlier load made is used again, as its material is; one unloaded since
// is made again, having no file to reload from. A texture the render
// system cannot make costs only itself.
std::optional<std::string> pictureTexture(const ModelPicture& picture, const Ogre::Mesh& mesh) {
  auto& textures = Ogre::TextureManager::getSingleton();
  // For a mesh named box.glb and the picture "*0" this is "box.glb#*0".
  const std::string name = mesh.getName() + "#" + picture.reference;
  try {
    if (const Ogre::TexturePtr existing = textures.getByName(name, mesh.getGroup())) {
      if (existing->isLoaded()) return name;
      // Has to go before loadImage below, since the same name cannot be registered twice in one
      // group.
      textures.remove(existing);
    }
    // The image only borrows the pixels and does not free them, so they must stay alive until
    // loadImage has returned. PF_BYTE_RGBA is red, green, blue, alpha in byte order on any
    // machine.
    Ogre::Image image;
    // Only read: the texture copies the pixels.
    image.loadDynamicImage(const_cast<Ogre::uchar*>(picture.pixels.data()), picture.width, picture.height, 1,
                           Ogre::PF_BYTE_RGBA);
    textures.loadImage(name, mesh.getGroup(), image);
    return name;
  } catch (const Ogre::Exception& error) {
    // The failure may come after the texture was registered. Removing it keeps the next load from
    // finding a broken texture under this name.
    if (const Ogre::TexturePtr made = textures.getByName(name, mesh.getGroup())) textures.remove(made);
    ZrvLog::message("ModelMeshBuilder: Skipping picture '" + ZrvLog::printable(picture.reference) + "' of " +
                    ZrvLog::printable(mesh.getName()) + ": no texture could be made of it: " + error.getDescription());
    return std::nullopt;
  }
}

// The texture a material shows: the picture the importer decoded of it,
// inside the file or beside it among the model's own files. None without a
// render system (there is no texture manager then), and none for a picture
// the importer could not have or decode: the material keeps its colour.
std::optional<std::string> materialTexture(const ModelData& data, const ModelMaterial& material,
                                           const Ogre::Mesh& mesh) {
  // The manager is tested through its pointer first, because getSingleton in pictureTexture
  // requires one to exist.
  if (!Ogre::TextureManager::getSingletonPtr() || material.diffusePicture == kNoModelPicture) return std::nullopt;
  const ModelPicture& picture = data.pictures[material.diffusePicture];
  if (!picture.skipped.empty()) return std::nullopt;
  return pictureTexture(picture, mesh);
}

// Returns one name for each material, in the order of data.materials, so a part's material number
// can index the result directly.
std::vector<std::string> buildMaterials(const ModelData& data, const Ogre::Mesh& mesh) {
  // Entries that stand for the default simply keep this name and get no material of their own.
  std::vector<std::string> names(data.materials.size(), "defaultMaterial");
  auto& materials = Ogre::MaterialManager::getSingleton();
  for (std::size_t i = 0; i < data.materials.size(); ++i) {
    const ModelMaterial& source = data.materials[i];
    if (source.standsForDefault) continue;
    names[i] = mesh.getName() + "#" + source.name;
    auto [resource, created] = materials.createOrRetrieve(names[i], mesh.getGroup());
    // The name exists already, from an earlier load or from a material of the same name earlier in
    // this file. It is used as it is, without setting colours or adding a second texture unit.
    if (!created) continue;
    auto material = Ogre::static_pointer_cast<Ogre::Material>(resource);
    // A newly created OGRE material starts with one technique holding one pass, so both indices
    // exist.
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    const Ogre::ColourValue colour(source.diffuse[0], source.diffuse[1], source.diffuse[2], source.diffuse[3]);
    pass->setDiffuse(colour);
    pass->setAmbient(colour.r, colour.g, colour.b);
    if (colour.a < 1.0f) {
      pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
      // A see-through surface that wrote depth would hide whatever is drawn behind it later. It is
      // still tested against depth, so solid objects in front cover it.
      pass->setDepthWriteEnabled(false);
    }
    if (const auto texture = materialTexture(data, source, mesh)) pass->createTextureUnitState(*texture);
  }
  return names;
}

// Bones never change after the import made them: nothing to read again.
class ImportedSkeletonLoader : public Ogre::ManualResourceLoader {
 public:
  void loadResource(Ogre::Resource*) override {}
};

ImportedSkeletonLoader& skeletonLoader() {
  // OGRE keeps the plain pointer to a manual loader for as long as the resource exists, so the
  // loader has to outlive each skeleton made with it.
  static ImportedSkeletonLoader loader;
  return loader;
}

template <class Key>
double seconds(const Key& key, double ticksPerSecond) {
  // Keys count in ticks: tick 48 at 24 ticks a second is 2.0 seconds.
  return key.time / ticksPerSecond;
}

Ogre::Vector3 blend(const Ogre::Vector3& from, const Ogre::Vector3& to, float f) { return from + (to - from) * f; }

// Spherical along the shorter arc, linear where the two are very close.
Ogre::Quaternion blend(const Ogre::Quaternion& from, const Ogre::Quaternion& to, float f) {
  float cosine = from.Dot(to);
  Ogre::Quaternion end = to;
  // A quaternion and its negative are the same rotation. A negative dot product means the other
  // sign lies nearer, so flipping one end avoids turning the long way round.
  if (cosine < 0) {
    cosine = -cosine;
    end = -to;
  }
  float start = 1.0f - f;
  float finish = f;
  // Near 1 the sine goes to 0 and the division would blow up, so the linear weights set above are
  // kept. The test also keeps acos from seeing a cosine that rounding pushed just above 1.
  if (1.0f - cosine > 0.0001f) {
    const float omega = std::acos(cosine);
    const float sine = std::sin(omega);
    start = std::sin((1.0f - f) * omega) / sine;
    finish = std::sin(f * omega) / sine;
  }
  return start * from + finish * end;
}

// A channel's values at ascending times, linear between keys and held
// outside them. The cursor only moves forward: a track costs time in
// proportion to its keys and times, however many there are.
template <class Key, class Value>
class ChannelSampler {
 public:
  // The keys are held by reference and must outlive the sampler; in buildTrack they belong to the
  // channel, which does.
  ChannelSampler(const std::vector<Key>& keys, double ticksPerSecond, const Value& fallback)
      : keys(keys), tps(ticksPerSecond), fallback(fallback) {}

  // Calls must come with ascending times, because the cursor does not go back. The keys must be in
  // ascending order too.
  Value at(double time) {
    // A channel without keys gives the fallback, which buildTrack sets to the binding value, so
    // that part of the bone does not move.
    if (keys.empty()) return fallback;
    while (next < keys.size() && seconds(keys[next], tps) < time) ++next;
    // After the loop, next is the first key at or after the time. 0 means the time is not past the
    // first key, and the size means it lies beyond the last.
    if (next == 0) return toOgre(keys[0].value);
    if (next == keys.size()) return toOgre(keys.back().value);
    const double start = seconds(keys[next - 1], tps);
    const double span = seconds(keys[next], tps) - start;
    // With keys at 1 s and 3 s, time 1.5 gives (1.5 - 1) / 2 = 0.25. A span that is zero or not a
    // number takes the later key instead of dividing by it.
    const float f = span > 0 ? static_cast<float>((time - start) / span) : 1.0f;
    return blend(toOgre(keys[next - 1].value), toOgre(keys[next].value), f);
  }

 private:
  const std::vector<Key>& keys;
  double tps;
  Value fallback;
  std::size_t next = 0;
};

bool finite(const Ogre::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const Ogre::Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

void buildTrack(Ogre::Animation& animation, const ModelChannel& channel, Ogre::Bone& bone, double tps) {
  // The merged, sorted times of all three channels, each once. Positions at 0 and 1 with rotations
  // at 0 and 0.5 make three key frames, at 0, 0.5 and 1, and the missing values are sampled. The
  // sorting also gives the samplers their ascending order.
  std::set<double> times;
  for (const ModelVectorKey& key : channel.positions) times.insert(seconds(key, tps));
  for (const ModelRotationKey& key : channel.rotations) times.insert(seconds(key, tps));
  for (const ModelVectorKey& key : channel.scalings) times.insert(seconds(key, tps));
  // Binding values exist only once setBindingPose has run, so the skeleton must be in its binding
  // pose before tracks are built.
  const Ogre::Vector3 bindPosition = bone.getInitialPosition();
  const Ogre::Quaternion bindInverse = bone.getInitialOrientation().Inverse();
  const Ogre::Vector3 bindScale = bone.getInitialScale();
  Ogre::NodeAnimationTrack* track = animation.createNodeTrack(bone.getHandle(), &bone);
  ChannelSampler<ModelVectorKey, Ogre::Vector3> positions(channel.positions, tps, bindPosition);
  ChannelSampler<ModelRotationKey, Ogre::Quaternion> rotations(channel.rotations, tps, bone.getInitialOrientation());
  ChannelSampler<ModelVectorKey, Ogre::Vector3> scales(channel.scalings, tps, bindScale);
  for (const double time : times) {
    // Only times from 0 on become key frames. Keys before 0 still take part in blending towards
    // the first one after it.
    if (!std::isfinite(time) || time < 0) continue;
    const Ogre::Vector3 position = positions.at(time);
    const Ogre::Quaternion rotation = rotations.at(time);
    const Ogre::Vector3 scale = scales.at(time);
    // One bad value drops this key frame and not the track; the neighbouring frames then bridge
    // the gap.
    if (!finite(position) || !finite(rotation) || !finite(scale)) continue;
    auto* key = track->createNodeKeyFrame(static_cast<Ogre::Real>(time));
    // OGRE's keys move a bone from its binding pose.
    key->setTranslate(position - bindPosition);
    // OGRE applies the key after the binding rotation, and binding * (inverse binding * rotation)
    // leaves just the rotation the file asked for.
    key->setRotation(bindInverse * rotation);
    // Scales multiply: a binding scale of 2 and a wanted 3 store 1.5. With a binding scale of 0
    // there is no ratio, so the value is stored as it is.
    auto ratio = [](float value, float bind) { return bind != 0.0f ? value / bind : value; };
    key->setScale({ratio(scale.x, bindScale.x), ratio(scale.y, bindScale.y), ratio(scale.z, bindScale.z)});
  }
}

void buildAnimations(const ModelData& data, Ogre::Skeleton& skeleton) {
  UniqueNames names;
  for (std::size_t a = 0; a < data.animations.size(); ++a) {
    const ModelAnimation& source = data.animations[a];
    if (source.missing) continue;
    const double tps = source.ticksPerSecond != 0 ? source.ticksPerSecond : kImportTicksPerSecond;
    const double length = source.duration / tps;
    // Drops an animation whose length is zero, negative or not finite, before it takes a name.
    if (!std::isfinite(length) || length <= 0) continue;
    // The number is the animation's place in the file, counting skipped ones: an unnamed third
    // animation is "Animation2".
    const std::string name = names.take(source.name.empty() ? "Animation" + std::to_string(a) : source.name);
    Ogre::Animation* animation = skeleton.createAnimation(name, static_cast<Ogre::Real>(length));
    animation->setInterpolationMode(Ogre::Animation::IM_LINEAR);
    std::set<unsigned short> tracked;
    for (const ModelChannel& channel : source.channels) {
      // Channels may move nodes that are not bones; those have nothing to drive in the skeleton.
      if (!skeleton.hasBone(channel.node)) continue;
      Ogre::Bone* bone = skeleton.getBone(channel.node);
      // OGRE allows one node track for each bone handle and throws on a second, so the first
      // channel for a bone wins.
      if (!tracked.insert(bone->getHandle()).second) continue;
      buildTrack(*animation, channel, *bone, tps);
    }
  }
}

// The skeleton of the file, or null when it has no bones. One left by an
// earlier load is made again unless a skeleton instance still uses it.
Ogre::SkeletonPtr buildSkeleton(const ModelData& data, const Ogre::Mesh& mesh) {
  if (data.bones.empty()) return {};
  auto& skeletons = Ogre::SkeletonManager::getSingleton();
  const std::string name = mesh.getName() + ".skeleton";
  if (auto existing = skeletons.getByName(name, mesh.getGroup())) {
    // The resource system holds a fixed number of references and the local pointer adds one. Any
    // beyond that belong to somebody still using the skeleton, so it must not be replaced under
    // them.
    if (existing.use_count() > Ogre::ResourceGroupManager::RESOURCE_SYSTEM_NUM_REFERENCE_COUNTS + 1) return existing;
    skeletons.remove(existing);
  }
  auto skeleton = Ogre::static_pointer_cast<Ogre::Skeleton>(
      skeletons.create(name, mesh.getGroup(), true, &skeletonLoader()));
  std::vector<Ogre::Bone*> bones;
  bones.reserve(data.bones.size());
  for (const ModelBone& source : data.bones) {
    // The handle equals the bone's place in data.bones, which is how the weights in assignBones
    // refer to it.
    const auto handle = static_cast<unsigned short>(bones.size());
    // Names must be unique within a skeleton. An empty or repeated one gets a bone known by its
    // handle, so animation channels for a repeated name reach the first bone that has it.
    Ogre::Bone* bone = source.name.empty() || skeleton->hasBone(source.name) ? skeleton->createBone(handle)
                                                                              : skeleton->createBone(source.name, handle);
    bone->setPosition(toOgre(source.position));
    bone->setOrientation(toOgre(source.rotation));
    bone->setScale(toOgre(source.scale));
    // A parent has to stand before its children in the records, since only bones built so far are
    // in the list. A negative parent marks a root.
    if (source.parent >= 0) bones[static_cast<std::size_t>(source.parent)]->addChild(bone);
    bones.push_back(bone);
  }
  // Must follow the loop, when each bone has its place and parent, and come before
  // buildAnimations, whose keys are taken relative to this pose.
  skeleton->setBindingPose();
  buildAnimations(data, *skeleton);
  return skeleton;
}

// Vertices as the importer laid them out: position and normal in one
// buffer, texture coordinates in a second.
void writeVertices(const ModelPart& part, Ogre::SubMesh& submesh, Ogre::AxisAlignedBox& box, Ogre::Real& radius) {
  // box and radius are running totals over all parts: this call widens them and does not reset
  // them.
  auto& buffers = Ogre::HardwareBufferManager::getSingleton();
  auto* data = new Ogre::VertexData();
  submesh.useSharedVertices = false;
  // The submesh owns the vertex data from here on and frees it.
  submesh.vertexData = data;
  data->vertexCount = part.vertexCount;
  Ogre::VertexDeclaration* declaration = data->vertexDeclaration;
  declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
  declaration->addElement(0, 12, Ogre::VET_FLOAT3, Ogre::VES_NORMAL);
  // 24 bytes are six floats, three of position and three of normal, which is why the normal starts
  // at 12. The last argument keeps a copy in main memory, so the data stays readable although the
  // buffer is write-only.
  auto geometry = buffers.createVertexBuffer(24, part.vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  // The length comes from the buffer, so part.vertices must hold six floats for each of the
  // vertexCount vertices.
  geometry->writeData(0, geometry->getSizeInBytes(), part.vertices.data(), true);
  data->vertexBufferBinding->setBinding(0, geometry);
  // The bounds start from the first vertex and not from the origin, which would stretch the box of
  // a part lying away from it. The part needs at least one vertex.
  Ogre::Vector3 low(part.vertices[0], part.vertices[1], part.vertices[2]);
  Ogre::Vector3 high = low;
  Ogre::Real farthest = 0;
  for (std::size_t v = 0; v < part.vertices.size(); v += 6) {
    const Ogre::Vector3 position(part.vertices[v], part.vertices[v + 1], part.vertices[v + 2]);
    low.makeFloor(position);
    high.makeCeil(position);
    farthest = std::max(farthest, position.squaredLength());
  }
  box.merge(Ogre::AxisAlignedBox(low, high));
  // Squared lengths are compared and one root is taken at the end: a farthest vertex at (3, 4, 0)
  // gives 25 and a radius of 5 around the mesh's origin.
  radius = std::max(radius, std::sqrt(farthest));
  if (part.uvs.empty()) return;
  // Declared only when the part has coordinates, so the declaration does not name a buffer that is
  // not bound.
  declaration->addElement(1, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
  auto uvBuffer = buffers.createVertexBuffer(8, part.vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  uvBuffer->writeData(0, uvBuffer->getSizeInBytes(), part.uvs.data(), true);
  data->vertexBufferBinding->setBinding(1, uvBuffer);
}

void writeIndices(const ModelPart& part, Ogre::SubMesh& submesh) {
  switch (part.kind) {
    case ModelPartKind::Triangles:
      submesh.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
      break;
    case ModelPartKind::Lines:
      submesh.operationType = Ogre::RenderOperation::OT_LINE_LIST;
      break;
    case ModelPartKind::Points:
      submesh.operationType = Ogre::RenderOperation::OT_POINT_LIST;
      break;
  }
  // Must use the same threshold as the code that filled the records, since it alone decides which
  // of the two index lists is read.
  const bool wide = part.vertexCount > kLargestNarrowPart;
  const std::size_t count = wide ? part.wideIndices.size() : part.narrowIndices.size();
  submesh.indexData->indexCount = count;
  submesh.indexData->indexStart = 0;
  // A buffer of zero indices cannot be created, so the submesh keeps a count of 0 and no buffer.
  if (count == 0) return;
  auto buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
      wide ? Ogre::HardwareIndexBuffer::IT_32BIT : Ogre::HardwareIndexBuffer::IT_16BIT, count,
      Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
  const void* indices = wide ? static_cast<const void*>(part.wideIndices.data()) : part.narrowIndices.data();
  buffer->writeData(0, buffer->getSizeInBytes(), indices, true);
  submesh.indexData->indexBuffer = buffer;
}

void assignBones(const ModelPart& part, Ogre::SubMesh& submesh) {
  for (const ModelBoneWeight& weight : part.weights) {
    Ogre::VertexBoneAssignment assignment;
    assignment.vertexIndex = weight.vertex;
    // No lookup is needed, as buildSkeleton gave each bone its list position as handle.
    assignment.boneIndex = static_cast<unsigned short>(weight.bone);
    assignment.weight = weight.weight;
    submesh.addBoneAssignment(assignment);
  }
}

// Builds a mesh when OGRE loads it, from the records at hand while
// loadMeshFromRecords runs; a later reload finds none.
class RecordsLoader : public Ogre::ManualResourceLoader {
 public:
  void loadResource(Ogre::Resource* resource) override {
    if (!data) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALID_STATE, resource->getName() + " was built from records that are gone",
                  "RecordsLoader::loadResource");
    }
    buildMesh(*data, static_cast<Ogre::Mesh&>(*resource));
  }
  // Not owned. loadMeshFromRecords sets it just before the load and clears it right after, so it
  // is null at any other time.
  const ModelData* data = nullptr;
};

RecordsLoader& recordsLoader() {
  // Meshes keep a pointer to their loader long after the load, so this one object lives until the
  // program ends.
  static RecordsLoader loader;
  return loader;
}

}  // namespace

Ogre::MeshPtr loadMeshFromRecords(const ModelData& data, const std::string& name, const std::string& group) {
  RecordsLoader& loader = recordsLoader();
  // This only registers the mesh; a name already taken in the group makes OGRE throw. Nothing is
  // built yet, so the records can still be put in place before load.
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, group, &loader);
  loader.data = &data;
  try {
    mesh->load();
  } catch (...) {
    // Cleared on failure as well, or a later reload would follow a pointer to records that may be
    // gone.
    loader.data = nullptr;
    throw;
  }
  loader.data = nullptr;
  return mesh;
}

void buildMesh(const ModelData& data, Ogre::Mesh& mesh) {
  const std::vector<std::string> materials = buildMaterials(data, mesh);
  const Ogre::SkeletonPtr skeleton = buildSkeleton(data, mesh);
  UniqueNames names;
  Ogre::AxisAlignedBox box;
  Ogre::Real radius = 0;
  for (const ModelPart& part : data.parts) {
    Ogre::SubMesh* submesh = mesh.createSubMesh();
    if (!part.name.empty()) {
      // Submeshes are numbered in order of creation, so the newest one is the count minus 1.
      // Repeated part names get a suffix, so each still leads to its own submesh.
      mesh.nameSubMesh(names.take(part.name), static_cast<Ogre::ushort>(mesh.getNumSubMeshes() - 1));
    }
    writeVertices(part, *submesh, box, radius);
    writeIndices(part, *submesh);
    // A material number outside the list falls back to the default instead of reading past the
    // end.
    submesh->setMaterialName(part.material < materials.size() ? materials[part.material] : "defaultMaterial");
    if (skeleton) assignBones(part, *submesh);
  }
  if (skeleton) {
    mesh.setSkeletonName(skeleton->getName());
    // Turns the collected weights into blend data for the vertex buffers, so it has to wait until
    // each submesh has its vertices and assignments.
    mesh._compileBoneAssignments();
  }
  // The false turns off OGRE's padding, so the box fits the vertices exactly as writeVertices
  // measured them.
  mesh._setBounds(box, false);
  mesh._setBoundingSphereRadius(radius);
}

}  // namespace Zorvane3D
