#pragma once

#include "engine/sound/DecodedSoundData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zorvane3D {

// Decodes a whole sound file held in memory (WAV, FLAC, Ogg Vorbis or Opus,
// MP3 and the other formats libsndfile reads) into float samples. The
// format is recognised from the content. A header's frame count is never
// trusted: samples are read in blocks until the data ends. Sounds of more
// than two channels come out in OpenAL's channel order (SoundChannels.h).
class SoundFileDecoder {
 public:
  // std::runtime_error with libsndfile's text for data it cannot read, for
  // channel counts of no layout that plays (3, 5, more than 8), and when the
  // sound would decode to more than `maxSamples` samples (all channels
  // counted), however small the file.
  static DecodedSoundData decode(const std::vector<std::uint8_t>& bytes, std::size_t maxSamples);
};

}  // namespace Zorvane3D
