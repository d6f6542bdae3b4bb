#pragma once

namespace Zorvane3D {

struct DecodedSoundData;

// The decoded samples of one sound in an OpenAL buffer (32-bit floats, mono
// or stereo), shared by every source that plays it. Needs the current audio
// context; must go after every source that plays it.
class AudioBuffer {
 public:
  // std::invalid_argument for channel counts other than 1 and 2 or no
  // samples; std::runtime_error when OpenAL refuses the data.
  explicit AudioBuffer(const DecodedSoundData& data);
  ~AudioBuffer();
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  unsigned int getId() const { return id; }

 private:
  unsigned int id = 0;
};

}  // namespace Zorvane3D
