#include "engine/sound/SoundChannels.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace Zorvane3D::SoundChannels {

namespace {

constexpr int kMaxChannels = 8;

// The file positions that may fill each slot of OpenAL's order. Rear and
// side surrounds stand for each other where the layout has only one pair;
// a 7.1 file may name its sides as the pair beside the centre, as files
// with the plain eight-channel WAV mask do.
using Positions = std::vector<int>;
const Positions kFrontLeft{SF_CHANNEL_MAP_LEFT, SF_CHANNEL_MAP_FRONT_LEFT};
const Positions kFrontRight{SF_CHANNEL_MAP_RIGHT, SF_CHANNEL_MAP_FRONT_RIGHT};
const Positions kCentre{SF_CHANNEL_MAP_CENTER, SF_CHANNEL_MAP_FRONT_CENTER};
const Positions kLfe{SF_CHANNEL_MAP_LFE};
const Positions kSurroundLeft{SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_SIDE_LEFT};
const Positions kSurroundRight{SF_CHANNEL_MAP_REAR_RIGHT, SF_CHANNEL_MAP_SIDE_RIGHT};
const Positions kRearCentre{SF_CHANNEL_MAP_REAR_CENTER};
const Positions kRearLeft{SF_CHANNEL_MAP_REAR_LEFT};
const Positions kRearRight{SF_CHANNEL_MAP_REAR_RIGHT};
const Positions kSideLeft{SF_CHANNEL_MAP_SIDE_LEFT};
const Positions kSideRight{SF_CHANNEL_MAP_SIDE_RIGHT};
const Positions kSideOrBesideLeft{SF_CHANNEL_MAP_SIDE_LEFT, SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER};
const Positions kSideOrBesideRight{SF_CHANNEL_MAP_SIDE_RIGHT, SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER};

std::vector<const Positions*> layoutOf(int channels) {
  switch (channels) {
    case 4: return {&kFrontLeft, &kFrontRight, &kSurroundLeft, &kSurroundRight};
    case 6: return {&kFrontLeft, &kFrontRight, &kCentre, &kLfe, &kSurroundLeft, &kSurroundRight};
    case 7: return {&kFrontLeft, &kFrontRight, &kCentre, &kLfe, &kRearCentre, &kSideLeft, &kSideRight};
    case 8:
      return {&kFrontLeft, &kFrontRight, &kCentre, &kLfe, &kRearLeft, &kRearRight, &kSideOrBesideLeft,
              &kSideOrBesideRight};
    default: return {};
  }
}

std::vector<int> sameOrder(int channels) {
  std::vector<int> same(static_cast<std::size_t>(channels));
  for (int i = 0; i < channels; ++i) same[static_cast<std::size_t>(i)] = i;
  return same;
}

// For each slot of OpenAL's order, the channel of a Vorbis-ordered file
// that fills it (Vorbis: FL C FR, then the surrounds, then LFE).
std::vector<int> vorbisSlots(int channels) {
  switch (channels) {
    case 6: return {0, 2, 1, 5, 3, 4};
    case 7: return {0, 2, 1, 6, 5, 3, 4};
    case 8: return {0, 2, 1, 7, 5, 6, 3, 4};
    default: return sameOrder(channels);
  }
}

// The left and right gains of each channel in OpenAL's order, before the
// scaling.
constexpr float kMinus3dB = 0.70710678f;
std::vector<std::array<float, 2>> stereoGains(int channels) {
  const std::array<float, 2> left{1.0f, 0.0f};
  const std::array<float, 2> right{0.0f, 1.0f};
  const std::array<float, 2> centre{kMinus3dB, kMinus3dB};
  const std::array<float, 2> none{0.0f, 0.0f};
  const std::array<float, 2> leftSurround{kMinus3dB, 0.0f};
  const std::array<float, 2> rightSurround{0.0f, kMinus3dB};
  switch (channels) {
    case 4: return {left, right, leftSurround, rightSurround};
    case 6: return {left, right, centre, none, leftSurround, rightSurround};
    case 7: return {left, right, centre, none, {0.5f, 0.5f}, leftSurround, rightSurround};
    case 8: return {left, right, centre, none, leftSurround, rightSurround, leftSurround, rightSurround};
    default: throw std::invalid_argument(std::to_string(channels) + " channels; " + playableCounts());
  }
}

}  // namespace

bool isPlayable(int channels) {
  return channels == 1 || channels == 2 || (channels >= 4 && channels != 5 && channels <= kMaxChannels);
}

const char* playableCounts() { return "sounds play in mono, stereo, quad, 5.1, 6.1 or 7.1"; }

std::vector<int> slotsFromFile(int channels, const std::vector<int>& fileMap, bool vorbisOrder) {
  if (!isPlayable(channels)) throw std::runtime_error(std::to_string(channels) + " channels; " + playableCounts());
  if (channels > 2 && fileMap.size() == static_cast<std::size_t>(channels)) {
    std::vector<int> slots;
    std::vector<bool> taken(fileMap.size(), false);
    for (const Positions* positions : layoutOf(channels)) {
      for (std::size_t i = 0; i < fileMap.size(); ++i) {
        if (taken[i] || std::find(positions->begin(), positions->end(), fileMap[i]) == positions->end()) continue;
        taken[i] = true;
        slots.push_back(static_cast<int>(i));
        break;
      }
    }
    if (slots.size() == fileMap.size()) return slots;
    // Positions of another layout: the channels play in the order of their
    // format, as players without channel maps would play them.
  }
  return vorbisOrder ? vorbisSlots(channels) : sameOrder(channels);
}

void reorder(float* samples, std::size_t frames, const std::vector<int>& slots) {
  const std::size_t channels = slots.size();
  if (std::is_sorted(slots.begin(), slots.end())) return;
  std::array<float, kMaxChannels> frame{};
  for (std::size_t at = 0; at < frames; ++at, samples += channels) {
    std::copy(samples, samples + channels, frame.begin());
    for (std::size_t slot = 0; slot < channels; ++slot) samples[slot] = frame[static_cast<std::size_t>(slots[slot])];
  }
}

std::vector<float> downmixToStereo(const std::vector<float>& samples, int channels) {
  const auto gains = stereoGains(channels);
  float sum = 0.0f;
  for (const auto& gain : gains) sum += gain[0];
  const float scale = 1.0f / sum;
  const auto width = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / width;
  std::vector<float> stereo(frames * 2);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    float left = 0.0f;
    float right = 0.0f;
    for (std::size_t channel = 0; channel < width; ++channel) {
      const float sample = samples[frame * width + channel];
      left += gains[channel][0] * sample;
      right += gains[channel][1] * sample;
    }
    stereo[frame * 2] = left * scale;
    stereo[frame * 2 + 1] = right * scale;
  }
  return stereo;
}

}  // namespace Zorvane3D::SoundChannels
