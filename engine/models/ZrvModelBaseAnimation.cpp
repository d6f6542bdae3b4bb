// Skeletal animations of models: clips imported from other files onto the
// model's skeleton, playing one by name, and, in the editor, bounds that
// cover the animated poses.
#include "engine/models/ZrvModelBase.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/models/MeshMarks.h"
#include "engine/models/SkinnedPositions.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreKeyFrame.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeletonInstance.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace Zorvane3D {

namespace {

constexpr float kDefaultTicksPerSecond = 24.0f;
constexpr int kBoundsSamples = 32;

// The keys of one channel that share a time. The pointers refer into the channel's own lists and
// are valid only while it lives; null means the channel has no key of that kind at this time.
struct MergedKey {
  const ModelVectorKey* position = nullptr;
  const ModelRotationKey* rotation = nullptr;
  const ModelVectorKey* scaling = nullptr;
};

// Each element may differ from the identity by about 0.01, so rounding in the file does not count
// as a transform. NaN fails both range tests and makes the matrix count as not identity.
bool nearIdentity(const std::array<float, 16>& m) {
  for (unsigned r = 0; r < 4; ++r) {
    for (unsigned c = 0; c < 4; ++c) {
      const float value = m[r * 4 + c];
      const bool ok = r == c ? value >= 0.99f && value <= 1.01f : value >= -0.01f && value <= 0.01f;
      if (!ok) return false;
    }
  }
  return true;
}

// Whether the node of the first channel (the first of that name in the
// tree's pre-order) carries a transform of its own, so that keys are
// written relative to the bone's binding pose.
bool keysRelativeToBind(const ModelData& data, const ModelAnimation& animation) {
  // Without nodes or channels there is nothing to compare, and keys are taken as they stand.
  if (data.nodes.empty() || animation.channels.empty()) return false;
  const std::string& name = animation.channels.front().node;
  const auto node = std::find_if(data.nodes.begin(), data.nodes.end(),
                                 [&name](const ModelNode& candidate) { return candidate.name == name; });
  return node != data.nodes.end() && !nearIdentity(node->transform);
}

// A quarter turn of +90 degrees about Z, which writeStandardKeyframe puts on root bones.
const Ogre::Quaternion& standardRootTurn() {
  static const Ogre::Quaternion turn(Ogre::Radian(1.5707964f), Ogre::Vector3::UNIT_Z);
  return turn;
}

// The opposite quarter turn, -90 degrees about Z, for the Y-up path: it takes (1, 2, 3) to (2, -1,
// 3).
const Ogre::Quaternion& yUpRootTurn() {
  static const Ogre::Quaternion turn(Ogre::Radian(-1.5707964f), Ogre::Vector3::UNIT_Z);
  return turn;
}

Ogre::Vector3 toOgreVector(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }
// The array holds w first, matching the order of OGRE's quaternion constructor.
Ogre::Quaternion toOgreVector(const std::array<float, 4>& q) { return {q[0], q[1], q[2], q[3]}; }

}  // namespace

// Checks that there is a skeleton to receive the clip, reads the file, picks its first animation
// and writes it to the skeleton. Nothing starts playing here; setPlayAnimation does that by name.
void ZrvModelBase::loadAnimation(const std::string& file, const std::string& animationName) {
  if (file.empty() || animationName.empty()) return;
  if (!entity) {
    ZrvLog::message("loadAnimation: No entity exists, cannot load animation '" + animationName + "'");
    return;
  }
  if (!entity->hasSkeleton()) {
    ZrvLog::message("loadAnimation: Entity has no skeleton, cannot load animation '" + animationName + "'");
    return;
  }
  if (!Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(file)) {
    ZrvLog::message("loadAnimation: Resource not found: " + file);
    return;
  }
  try {
    // The import owns the data that the animation pointer below refers into, so it has to stay in
    // scope until the tracks are written.
    const ModelImport imported = importAnimationFromResource(file);
    if (!imported) return;
    const ModelAnimation* animation = extractFirstValidAnimation(*imported.data, file);
    if (!animation) return;
    const bool yUp = FileManager::getFileExtension(fileName) == "md5mesh" && isMd5YupConvention();
    replaceSkeletonAnimation(entity->getSkeleton(), *imported.data, *animation, animationName, yUp);
    // Gives this entity a state for the new clip; without it the clip would exist on the skeleton
    // but not among the entity's states.
    entity->refreshAvailableAnimationState();
    ZrvLog::message("loadAnimation: Successfully loaded animation '" + animationName + "' from " + file);
  } catch (const std::exception& error) {
    ZrvLog::message("loadAnimation: Error loading animation '" + animationName + "': " + error.what());
  } catch (...) {
    ZrvLog::message("loadAnimation: Unknown error loading animation '" + animationName + "'");
  }
}

const ModelAnimation* ZrvModelBase::extractFirstValidAnimation(const ModelData& data, const std::string& file) {
  if (data.animationCount == 0 || data.animations.empty()) {
    ZrvLog::message("loadAnimation: No animations found in file: " + file);
    return nullptr;
  }
  const ModelAnimation* animation = &data.animations.front();
  if (animation->missing) {
    ZrvLog::message("loadAnimation: Null animation pointer in file: " + file);
    return nullptr;
  }
  // Written so that NaN and infinite lengths are refused too.
  const double length = animation->duration / getAnimationTicksPerSecond(*animation);
  if (!(std::isfinite(length) && length > 0)) {
    ZrvLog::message("loadAnimation: Invalid duration for animation in: " + file);
    return nullptr;
  }
  return animation;
}

float ZrvModelBase::getAnimationTicksPerSecond(const ModelAnimation& animation) {
  return animation.ticksPerSecond != 0 ? static_cast<float>(animation.ticksPerSecond) : kDefaultTicksPerSecond;
}

void ZrvModelBase::replaceSkeletonAnimation(Ogre::SkeletonInstance* skeleton, const ModelData& data,
                                            const ModelAnimation& animation, const std::string& animationName,
                                            bool yUp) {
  // The instance keeps its animations on the skeleton that every entity of
  // the file shares.
  if (skeleton->hasAnimation(animationName)) skeleton->removeAnimation(animationName);
  // Durations and key times are in ticks while OGRE wants seconds: 48 ticks at 24 per second make
  // a clip of 2 seconds.
  const float ticksPerSecond = getAnimationTicksPerSecond(animation);
  Ogre::Animation* created =
      skeleton->createAnimation(animationName, static_cast<float>(animation.duration) / ticksPerSecond);
  created->setInterpolationMode(Ogre::Animation::IM_LINEAR);
  // Decided once, from the first channel, and applied to the whole clip, so bones do not mix the
  // two conventions.
  const bool relativeToBind = keysRelativeToBind(data, animation);
  for (const ModelChannel& channel : animation.channels) {
    // Channels for nodes that are not bones are passed over, because getBone throws for an unknown
    // name.
    if (!skeleton->hasBone(channel.node)) continue;
    writeBoneAnimationTrack(created, channel, skeleton->getBone(channel.node), ticksPerSecond, yUp, relativeToBind);
  }
}

// Files may key position, rotation and scale at different times, whereas an OGRE keyframe holds
// all three. The lists are therefore merged by time first, and one complete keyframe is written
// for each distinct time.
void ZrvModelBase::writeBoneAnimationTrack(Ogre::Animation* animation, const ModelChannel& channel, Ogre::Bone* bone,
                                           float ticksPerSecond, bool yUp, bool relativeToBind) {
  const bool isRoot = yUp && isMd5RootBone(bone);
  // Tracks reach their bone through its handle: the entity this bone
  // belongs to may go while the shared animation stays.
  Ogre::NodeAnimationTrack* track = animation->createNodeTrack(bone->getHandle());
  // The map keeps times ascending, so keyframes are created in order. Its entries also stay in
  // place as others are added, which keeps the pointers returned by the lambda usable.
  std::map<float, MergedKey> keys;
  // Times that are not finite have no place on a track.
  auto entry = [&keys, ticksPerSecond](double ticks) -> MergedKey* {
    const float time = static_cast<float>(ticks) / ticksPerSecond;
    return std::isfinite(time) ? &keys[time] : nullptr;
  };
  for (const ModelVectorKey& source : channel.positions) {
    // When two keys of a kind land on the same time, the later one in the list wins.
    if (MergedKey* key = entry(source.time)) key->position = &source;
  }
  for (const ModelRotationKey& source : channel.rotations) {
    if (MergedKey* key = entry(source.time)) key->rotation = &source;
  }
  for (const ModelVectorKey& source : channel.scalings) {
    if (MergedKey* key = entry(source.time)) key->scaling = &source;
  }
  for (const auto& [time, key] : keys) {
    // A missing part is filled from the bone's binding pose, not interpolated from neighbouring
    // keys: a time with only a rotation key gets the binding position and scale.
    const Ogre::Vector3 position = key.position ? toOgreVector(key.position->value) : bone->getInitialPosition();
    const Ogre::Quaternion rotation = key.rotation ? toOgreVector(key.rotation->value) : bone->getInitialOrientation();
    const Ogre::Vector3 scale = key.scaling ? toOgreVector(key.scaling->value) : bone->getInitialScale();
    if (yUp) {
      writeYupKeyframe(track, time, position, rotation, scale, bone, isRoot);
    } else {
      writeStandardKeyframe(track, time, position, rotation, scale, bone, relativeToBind);
    }
  }
}

void ZrvModelBase::writeStandardKeyframe(Ogre::NodeAnimationTrack* track, float time, Ogre::Vector3 position,
                                         Ogre::Quaternion rotation, Ogre::Vector3 scale, Ogre::Bone* bone,
                                         bool relativeToBind) {
  // Stays the identity when the file's keys are used as they are, so the product below is then
  // just the key itself.
  Ogre::Affine3 base = Ogre::Affine3::IDENTITY;
  if (relativeToBind) {
    base = Ogre::Affine3(bone->getInitialPosition(), bone->getInitialOrientation(), bone->getInitialScale())
               .inverse();
  }
  // OGRE applies a keyframe on top of the binding pose, so that pose is divided out. With a
  // binding position of (0, 5, 0), no turn and unit scale, a key at (0, 7, 0) is stored as (0, 2,
  // 0).
  const Ogre::Affine3 product = base * Ogre::Affine3(position, rotation, scale);
  // Writes back into the by-value parameters; OGRE's argument order is position, scale, rotation.
  product.decomposition(position, scale, rotation);
  if (isMd5RootBone(bone)) {
    const Ogre::Quaternion& bind = bone->getInitialOrientation();
    // Cancels the binding position, which holds the root at its parent's origin: any travel keyed
    // on the root is dropped.
    position = -bone->getInitialPosition();
    // Wrapping the turn in the binding rotation moves it to the parent's side: bind times this
    // value equals turn times bind times the key's rotation.
    rotation = (bind.Inverse() * standardRootTurn() * bind) * rotation;
  }
  Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(time);
  key->setTranslate(position);
  key->setRotation(rotation);
  key->setScale(scale);
}

void ZrvModelBase::writeYupKeyframe(Ogre::NodeAnimationTrack* track, float time, const Ogre::Vector3& position,
                                    const Ogre::Quaternion& rotation, const Ogre::Vector3& scale, Ogre::Bone* bone,
                                    bool isRoot) {
  Ogre::Vector3 p = position;
  Ogre::Quaternion q = rotation;
  // The turn has to precede the mirror below, as the two do not commute. A root position of (1, 2,
  // 3) becomes (2, -1, 3) and then (-2, -1, 3).
  if (isRoot) {
    p = yUpRootTurn() * p;
    q = yUpRootTurn() * q;
  }
  p.x = -p.x;
  // Mirroring across the YZ plane keeps a rotation's x part and reverses its y and z parts, which
  // matches the negated x of the position.
  q = Ogre::Quaternion(q.w, q.x, -q.y, -q.z);
  Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(time);
  // Position and rotation are stored as differences from the binding pose, since OGRE adds that
  // pose back when it plays the track. Scale is written unchanged.
  key->setTranslate(p - bone->getInitialPosition());
  key->setRotation(bone->getInitialOrientation().Inverse() * q);
  key->setScale(scale);
}

void ZrvModelBase::setPlayAnimationLua(const LuaValue& value) { setPlayAnimation(solObjectToString(value)); }

void ZrvModelBase::setPlayAnimation(std::string animationName) {
  if (animationName == playAnimation) return;
  // Stored before any check, so getPlayAnimation reports the requested name even when no clip
  // could start.
  playAnimation = animationName;
  if (!entity || animationName.empty()) return;
  try {
    // The old state is switched off before the new name is looked up; left enabled, it would blend
    // with the new clip.
    if (currentAnimationState) {
      currentAnimationState->setEnabled(false);
      currentAnimationState = nullptr;
    }
    if (!entity->hasSkeleton()) return;
    Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
    if (!skeleton->hasAnimation(animationName)) {
      ZrvLog::message("Animation '" + animationName + "' not found for '" + name + "'");
      return;
    }
    // A clip loaded through another object of the file is on the shared
    // skeleton, but this entity has no state for it yet, or one of the
    // length of the clip it replaced.
    Ogre::AnimationStateSet* states = entity->getAllAnimationStates();
    if (!states || !states->hasAnimationState(animationName) ||
        states->getAnimationState(animationName)->getLength() != skeleton->getAnimation(animationName)->getLength()) {
      entity->refreshAvailableAnimationState();
      states = entity->getAllAnimationStates();
    }
    if (!states || !states->hasAnimationState(animationName)) return;
    currentAnimationState = states->getAnimationState(animationName);
    currentAnimationState->setEnabled(true);
    currentAnimationState->setLoop(true);
    currentAnimationState->setTimePosition(0.0f);
    // Only an engine that is not running goes on to widen the bounds; a running game plays with
    // the bounds the mesh has.
    if (!engine || engine->isRunning()) return;
    if (MeshMarks::has(*entity->getMesh(), animBoundsExpandedKey)) return;
    // The deferred action holds no ownership, so a model deleted before it runs stays deleted and
    // the action does nothing. Entity and state are read again at that point because either may
    // have been replaced or dropped meanwhile.
    std::weak_ptr<ZrvBase3D> weak = weak_from_this();
    engine->deferAction([weak] {
      const std::shared_ptr<ZrvBase3D> self = weak.lock();
      if (!self) return;
      auto* model = static_cast<ZrvModelBase*>(self.get());
      if (model->entity && model->currentAnimationState) {
        expandMeshBoundsForAnimation(model->entity, model->currentAnimationState);
      }
    });
  } catch (const std::exception& error) {
    ZrvLog::message("Error setting animation '" + animationName + "' for '" + name + "': " + error.what());
  }
}

void ZrvModelBase::updateAnimation(float seconds) {
  if (!currentAnimationState) return;
  // At speed 2, a frame of 0.016 seconds moves the clip by 0.032.
  currentAnimationState->addTime(seconds * animationSpeed);
  // A looping state wraps inside addTime and does not report an end, so this restart concerns a
  // state whose looping was switched off.
  if (currentAnimationState->hasEnded()) currentAnimationState->setTimePosition(0.0f);
}

// Steps the state through the clip, merges the posed vertex bounds of each sample into one box and
// gives that box to the mesh. The state's time is put back afterwards.
void ZrvModelBase::expandMeshBoundsForAnimation(Ogre::Entity* target, Ogre::AnimationState* state) {
  if (!target || !state || !target->hasSkeleton()) return;
  const Ogre::MeshPtr& mesh = target->getMesh();
  if (!mesh || MeshMarks::has(*mesh, animBoundsExpandedKey)) return;
  // Marked first: a failed attempt is not repeated.
  MeshMarks::set(*mesh, animBoundsExpandedKey);
  try {
    const float saved = state->getTimePosition();
    Ogre::AxisAlignedBox box;
    for (int i = 0; i < kBoundsSamples; ++i) {
      // Dividing by 31 spreads the 32 samples from 0 to the full length: a clip of 3.1 seconds is
      // sampled 0.1 seconds apart.
      state->setTimePosition(static_cast<float>(i) / (kBoundsSamples - 1) * state->getLength());
      box.merge(posedVertexBounds(*target));
    }
    state->setTimePosition(saved);
    // The returned box is not needed; the call poses the entity at the restored time after the
    // last sample.
    posedVertexBounds(*target);
    // Replaces the mesh's bounds without OGRE's padding, for every entity of that mesh, and
    // calculateAutoScale reads them too. A box that is still null, with no vertices found, leaves
    // the old bounds.
    if (!box.isNull()) mesh->_setBounds(box, false);
  } catch (const std::exception& error) {
    ZrvLog::warning(std::string("expandMeshBoundsForAnimation failed: ") + error.what());
  } catch (...) {
    ZrvLog::warning("expandMeshBoundsForAnimation failed: unknown error");
  }
}

}  // namespace Zorvane3D
