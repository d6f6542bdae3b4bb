#pragma once

#include <cstdint>
#include <vector>

namespace Zorvane3D {

// One sound file decoded whole: interleaved 32-bit float samples, their
// channels in OpenAL's order (SoundChannels.h).
struct DecodedSoundData {
  std::int32_t numberOfChannels = 0;
  // Samples per second per channel.
  std::int32_t sampleRate = 0;
  std::vector<float> samples;
};

}  // namespace Zorvane3D
