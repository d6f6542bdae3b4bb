#pragma once

#include "engine/models/ModelImport.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMatrix4.h>

#include <map>
#include <optional>
#include <string>

namespace Zorvane3D {

class LuaValue;
struct ModelAnimation;
struct ModelChannel;

// The base of every scene object that shows a model file of the game's
// assets ("car.obj", "hero.md5mesh", "house.mesh"): setting the file name
// turns it into an entity that is safe to show. Meshes are shared by every
// object of the same file; the repairs made here (missing skeleton and
// materials, point and line submeshes dropped, the MD5 mirror) are made on
// that shared mesh. Never created on its own: subclasses finish it.
//
// Split by concern: ZrvModelBase.cpp (file, pipeline, look, rotation,
// automatic scale), ZrvModelBaseLoading.cpp (mesh, material script,
// skeleton and material repairs), ZrvModelBaseSubmeshes.cpp (meshes of one
// part or with node transforms taken out), ZrvModelBaseMd5.cpp (handedness
// fixes), ZrvModelBaseImport.cpp (reading a model file through the model
// importer), ZrvModelBaseAnimation.cpp (skeletal animations).
class ZrvModelBase : public ZrvBase3D {
 public:
  // The mesh mark of a Y-up MD5 mesh whose geometry is mirrored already.
  static constexpr const char* md5FlippedKey = "zrv_md5_flipped";
  static constexpr const char* RAW_SUBMODELS_MESH_SUFFIX = "#rawSubmodels";
  static constexpr const char* SINGLE_SUBMESH_MESH_SUFFIX = "#submesh";

  // The shared mesh stays loaded for the other objects of its file.
  ~ZrvModelBase() override;

  void clear() override;
  void updateRotationFromEulers() override;
  void setTexture(std::string name) override;
  bool isMesh() const override { return true; }
  bool isModel() const override { return true; }
  void setupEntity() override;

  // The file to show; the same name again does nothing, even after a
  // failure. Failures are logged, never thrown: the object then has no
  // entity.
  virtual void setFileName(std::string file);
  std::string getFileName() const { return fileName; }
  // Stored; a change runs the set-up again (failures reach the caller).
  // Loading always derives the skeleton's name from the file name.
  void setSkeletonFileName(std::string name);
  std::string getSkeletonFileName() const { return skeletonFileName; }
  // The material script of a ".mesh" file, instead of its companion.
  void setMaterialFileName(std::string name);
  std::string getMaterialFileName() const { return materialFileName; }

  // Whether the object shows a part at its own origin, and which part
  // alone; subclasses decide.
  virtual bool usesRawSubmodelGeometry() const { return false; }
  virtual std::optional<int> geometrySubmeshIndex() const { return std::nullopt; }

  // The steps of setupEntity, in its order.
  void cleanupPreviousEntity();
  void loadMaterialFileIfNeeded(const std::string& group);
  bool loadMeshAndCreateEntity(const std::string& group);
  // Unloads and removes the skeleton unless an entity still uses it.
  static void removeCachedSkeleton(const std::string& skeletonName, const std::string& group);
  void fixBrokenSkeletonReference(Ogre::MeshPtr& mesh, const std::string& group);
  void fixBrokenMaterials(Ogre::MeshPtr& mesh);
  void attachEntityIfNeeded();
  void applyDefaultLightingIfNeeded();
  void reattachGizmoIfSelected();
  void applyDeferredVisualState();

  static bool materialHasTexture(const Ogre::MaterialPtr& material);
  // The scale that makes the largest extent 400 units, to 4 decimals, at
  // least 0.0001; 0 without an entity or a mesh, and for bounds that are
  // null or infinite.
  float calculateAutoScale() const;
  void clearModelYawOffset();

  // ---- Meshes of one part, or with the node transforms taken out ----
  Ogre::MeshPtr getOrCreateRawSubmodelMesh(const Ogre::MeshPtr& mesh, const std::string& group);
  Ogre::MeshPtr getOrCreateSingleSubmeshMesh(const Ogre::MeshPtr& mesh, int index, const std::string& group);
  // Node name to R · (node's transform below the root) · R⁻¹, R the root's
  // transform; a root that cannot be inverted counts as the identity.
  static std::map<std::string, Ogre::Affine3> readNodeDerivedTransforms(const std::string& file);
  // The submesh's name, then shorter names dropping trailing digits.
  static const Ogre::Affine3* findNodeTransformForSubmesh(const std::map<std::string, Ogre::Affine3>& table,
                                                          const std::string& submeshName);
  static bool isIdentityTransform(const Ogre::Affine3& transform);
  static void unbakeSubmeshVertices(Ogre::SubMesh* submesh, const Ogre::Affine3& transform,
                                    Ogre::AxisAlignedBox& bounds);
  static Ogre::AxisAlignedBox computeSubmeshVertexBounds(Ogre::Mesh* mesh, Ogre::SubMesh* submesh);
  static bool isSingleSubmeshMeshName(const std::string& meshName);

  // ---- Handedness ----
  bool isMd5YupConvention() const;
  void applyAwayHandednessMirror();
  void applyMd5HandednessFix();
  void flipMd5BoneBindPose();
  static void flipMd5MeshGeometryOnce(const Ogre::MeshPtr& mesh);
  static void flipMd5VerticesXAxis(const Ogre::MeshPtr& mesh);
  static void reverseMd5TriangleWinding(const Ogre::MeshPtr& mesh);
  // No parent, or only ancestors whose names start with '<'.
  static bool isMd5RootBone(const Ogre::Bone* bone);

  // The whole resource `file` of the "General" group, read by the model
  // importer as the file has it (the node tree, and for an animation the
  // first one); companion files come from that group alone. Throws the
  // OGRE exception of a file the group does not have; an empty or
  // unreadable file is logged and gives no data.
  static ModelImport importAnimationFromResource(const std::string& file,
                                                 ModelImportPurpose purpose = ModelImportPurpose::Animation);

  // ---- Skeletal animations (ZrvModelBaseAnimation.cpp) ----
  // The mesh mark of a mesh whose bounds already cover its animated poses.
  static constexpr const char* animBoundsExpandedKey = "zrv_anim_bounds_expanded";
  // Installs the first animation of `file` on the model's skeleton under
  // `animationName`, replacing one of that name. Failures are logged.
  void loadAnimation(const std::string& file, const std::string& animationName);
  // Starts the named animation looping from its start; the same name again
  // does nothing, an empty one keeps what plays, an unknown one stops it.
  virtual void setPlayAnimation(std::string animationName);
  virtual std::string getPlayAnimation() const { return playAnimation; }
  void setPlayAnimationLua(const LuaValue& value);
  virtual void setAnimationSpeed(float value) { animationSpeed = value; }
  virtual float getAnimationSpeed() const { return animationSpeed; }
  // Advances the current animation by `seconds` times the speed.
  void updateAnimation(float seconds);
  Ogre::AnimationState* getCurrentAnimationState() const { return currentAnimationState; }

  // Null, with the reason logged, unless the first animation of the file
  // has a finite length above 0.
  static const ModelAnimation* extractFirstValidAnimation(const ModelData& data, const std::string& file);
  // The animation's ticks per second, 24 when it gives none.
  static float getAnimationTicksPerSecond(const ModelAnimation& animation);
  // `data` holds the file's node tree.
  static void replaceSkeletonAnimation(Ogre::SkeletonInstance* skeleton, const ModelData& data,
                                       const ModelAnimation& animation, const std::string& animationName, bool yUp);
  static void writeBoneAnimationTrack(Ogre::Animation* animation, const ModelChannel& channel, Ogre::Bone* bone,
                                      float ticksPerSecond, bool yUp, bool relativeToBind);
  static void writeStandardKeyframe(Ogre::NodeAnimationTrack* track, float time, Ogre::Vector3 position,
                                    Ogre::Quaternion rotation, Ogre::Vector3 scale, Ogre::Bone* bone,
                                    bool relativeToBind);
  static void writeYupKeyframe(Ogre::NodeAnimationTrack* track, float time, const Ogre::Vector3& position,
                               const Ogre::Quaternion& rotation, const Ogre::Vector3& scale, Ogre::Bone* bone,
                               bool isRoot);
  // Widens the mesh's bounds to the animation's 32 sampled poses, once per
  // mesh (until it unloads).
  static void expandMeshBoundsForAnimation(Ogre::Entity* target, Ogre::AnimationState* state);

 protected:
  ZrvModelBase();

  std::string fileName;
  std::string skeletonFileName;
  std::string materialFileName;
  // Radians about Y, after the object's own rotation.
  float modelYawOffset = 0.0f;
  // The entity's state being played; it goes with the entity.
  Ogre::AnimationState* currentAnimationState = nullptr;
  std::string playAnimation;
  float animationSpeed = 1.0f;

 private:
  std::string baseName() const;
  void dropEntityAfterFailure() noexcept;
  // Lets go of the object's reference to the shared mesh, unloading it only
  // when no other entity uses it.
  void releaseSharedMesh(bool unloadWhenUnused);
};

}  // namespace Zorvane3D
