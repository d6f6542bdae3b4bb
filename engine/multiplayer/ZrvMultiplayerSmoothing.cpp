// Remote objects neither lag nor jump: a received state is moved ahead by
// its estimated age, and the correction it makes to the drawn pose fades
// out over about a tenth of a second.
#include "engine/multiplayer/ZrvMultiplayer.h"

#include "engine/multiplayer/ZrvMultiplayerUtils.h"
#include "engine/scene/ZrvBase3D.h"

#include <OgreQuaternion.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zorvane3D {

namespace {

using json = nlohmann::json;

// Bucket width of the sliding minimum in SenderClock. kClockSpanMs is one millisecond short of
// eight buckets, so addSample steps at most seven buckets (31999 / 4000) before it starts over
// instead.
constexpr std::int64_t kBucketMs = 4000;
constexpr std::int64_t kClockSpanMs = 31999;
constexpr std::int64_t kMaxAgeMs = 250;
// Time constant of an exponential fade, not its full length: after 0.1 s a share of e^-1, about 37
// %, of the correction is still drawn.
constexpr float kFadeSeconds = 0.1f;
constexpr float kSnapDistance = 3.0f;

// A peer's clock is its own: a difference past the int64 range stops at it.
std::int64_t saturatingMinus(std::int64_t a, std::int64_t b) {
  // The builtin returns true on overflow. With b negative the true result is too large, otherwise
  // too small: now minus INT64_MIN stops at INT64_MAX.
  std::int64_t result = 0;
  if (!__builtin_sub_overflow(a, b, &result)) return result;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// The state's "time" as an int64; 0 (no time) when absent or when the
// number is no int64.
std::int64_t stateTime(const json& state) {
  const auto found = state.find("time");
  if (found == state.end()) return 0;
  // nlohmann's is_number_integer is also true for unsigned values, so those are held back for the
  // range check below. A floating-point time such as 1e300 matches neither branch and counts as no
  // time.
  if (found->is_number_integer() && !found->is_number_unsigned()) return found->get<std::int64_t>();
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? static_cast<std::int64_t>(value)
               : 0;
  }
  return 0;
}

Ogre::Vector3 vec(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }
Ogre::Quaternion quat(const std::array<float, 4>& q) { return {q[0], q[1], q[2], q[3]}; }
std::array<float, 3> arr(const Ogre::Vector3& v) { return {v.x, v.y, v.z}; }
std::array<float, 4> arr(const Ogre::Quaternion& q) { return {q.w, q.x, q.y, q.z}; }

Ogre::Quaternion normalised(const Ogre::Quaternion& q) {
  const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // The negated comparison also catches a NaN length, which would pass a plain "length <= 0" test.
  if (!(length > 0) || !std::isfinite(length)) return Ogre::Quaternion::IDENTITY;
  return {q.w / length, q.x / length, q.y / length, q.z / length};
}

}  // namespace

void ZrvMultiplayer::SenderClock::addSample(std::int64_t delta, std::int64_t now) {
  const std::int64_t since = saturatingMinus(now, bucketStart);
  // A bucketStart of 0 means no sample yet. A clock that ran backwards, or a gap longer than the
  // span, makes the old minima meaningless, so the window starts over.
  if (bucketStart != 0 && since >= 0 && since <= kClockSpanMs) {
    if (since >= kBucketMs) {
      // Skipped buckets all take the current delta.
      while (now - bucketStart >= kBucketMs) {
        index = (index + 1) % static_cast<int>(deltas.size());
        deltas[static_cast<std::size_t>(index)] = delta;
        // The start moves by whole buckets to keep their borders aligned: 9000 ms after
        // bucketStart, two buckets are stepped and bucketStart grows by 8000.
        bucketStart += kBucketMs;
      }
    } else if (delta < deltas[static_cast<std::size_t>(index)]) {
      deltas[static_cast<std::size_t>(index)] = delta;
    }
    return;
  }
  index = 0;
  bucketStart = now;
  // Filling all buckets makes the first delta the minimum at once; a leftover zero could otherwise
  // pass for the best case.
  deltas.fill(delta);
}

std::int64_t ZrvMultiplayer::SenderClock::minDelta() const { return *std::ranges::min_element(deltas); }

double ZrvMultiplayer::computeSnapshotAge(const std::string& sender, const json& state) {
  const std::int64_t time = stateTime(state);
  if (time == 0) return 0;
  const std::int64_t now = nowMs();
  // The delta mixes transit time with the unknown offset between both clocks. Subtracting the
  // sender's smallest recent delta cancels the offset: after 120 and 80, a delta of 100 is 20 ms
  // late, so the age is 0.02 s.
  const std::int64_t delta = saturatingMinus(now, time);
  SenderClock& clock = senderClocks[sender];
  // The sample goes in before the minimum is read, so the minimum is never above this delta and a
  // new best case gets age 0.
  clock.addSample(delta, now);
  const std::int64_t late = std::clamp(saturatingMinus(delta, clock.minDelta()), std::int64_t{0}, kMaxAgeMs);
  return static_cast<double>(late) / 1000.0;
}

void ZrvMultiplayer::applyPropsWithSmoothing(ZrvBase3D& object, const json& element, const std::string& guid,
                                             double age) {
  Ogre::SceneNode* node = object.getNode();
  const bool moves = element.contains("x") || element.contains("y") || element.contains("z") ||
                     element.contains("orientationX");
  if (!node || !moves) {
    ZrvMultiplayerUtils::applyProps(object, element, age);
    return;
  }
  const Ogre::Vector3 before = node->getPosition();
  const Ogre::Quaternion turnedBefore = node->getOrientation();
  ZrvMultiplayerUtils::applyProps(object, element, age);
  const Ogre::Vector3 after = node->getPosition();
  const Ogre::Quaternion turnedAfter = node->getOrientation();

  SmoothState& state = smoothStates[guid];
  // Old pose relative to the new one: from x 10 to 10.5 the offset is -0.5, and adding it to the
  // received pose gives back what was drawn. The turn works likewise, multiplied from the left.
  Ogre::Vector3 offset = before - after;
  Ogre::Quaternion turn = normalised(turnedBefore * turnedAfter.Inverse());
  // A long correction is shown at once.
  if (!(offset.length() <= kSnapDistance)) {
    offset = Ogre::Vector3::ZERO;
    turn = Ogre::Quaternion::IDENTITY;
  }
  state.positionOffset = arr(offset);
  state.rotationOffset = arr(turn);
  // The node stands at the received pose now. Recording that as rendered keeps
  // applyRenderSmoothing from taking the next frame for a move by something else.
  state.basePosition = state.renderedPosition = arr(after);
  state.baseOrientation = state.renderedOrientation = arr(turnedAfter);
}

void ZrvMultiplayer::applyRenderSmoothing(float dt) {
  if (smoothStates.empty()) return;
  // Frame-rate independent: six frames of 1/60 s multiply to the same e^-1 as one of 0.1 s, and a
  // dt of 0 fades nothing.
  const float decay = std::exp(-dt / kFadeSeconds);
  for (auto entry = smoothStates.begin(); entry != smoothStates.end();) {
    auto& [guid, state] = *entry;
    ZrvBase3D* object = getModelByGuid(guid);
    Ogre::SceneNode* node = object && object->getMultiPlayerReceive() ? object->getNode() : nullptr;
    if (!node) {
      entry = smoothStates.erase(entry);
      continue;
    }
    // Something else moved the node since the last frame: that is the
    // true pose now.
    if (node->getPosition() != vec(state.renderedPosition) ||
        node->getOrientation() != quat(state.renderedOrientation)) {
      state.basePosition = arr(node->getPosition());
      state.baseOrientation = arr(node->getOrientation());
    }
    const Ogre::Vector3 offset = vec(state.positionOffset) * (1.0f - (1.0f - decay));
    const Ogre::Quaternion turn =
        normalised(Ogre::Quaternion::Slerp(1.0f - decay, quat(state.rotationOffset), Ogre::Quaternion::IDENTITY, true));
    state.positionOffset = arr(offset);
    state.rotationOffset = arr(turn);
    // Ends the fade below 0.0001 units and a negligible angle. The absolute value is needed
    // because q and -q are the same rotation.
    if (offset.squaredLength() < 1e-8f && std::fabs(turn.w) > 0.9999999f) {
      object->applyRenderPose(vec(state.basePosition), quat(state.baseOrientation), Ogre::Vector3::ZERO,
                              Ogre::Quaternion::IDENTITY);
      entry = smoothStates.erase(entry);
      continue;
    }
    const Ogre::Vector3 position = vec(state.basePosition) + offset;
    const Ogre::Quaternion orientation = turn * quat(state.baseOrientation);
    // Stored exactly as handed to the node, since the next frame compares without tolerance to
    // find out whether something else moved it.
    state.renderedPosition = arr(position);
    state.renderedOrientation = arr(orientation);
    object->applyRenderPose(position, orientation, offset, turn);
    ++entry;
  }
}

}  // namespace Zorvane3D
