#pragma once

namespace Zorvane3D {

struct DecodedSoundData;

// The decoded samples of one sound in an OpenAL buffer (32-bit floats),
// shared by every source that plays it. Needs the current audio context;
// must go after every source that plays it.
class AudioBuffer {
 public:
  // Mono and stereo go in as they are; quad, 5.1, 6.1 and 7.1 too where the
  // library has formats for them (AL_EXT_MCFORMATS), else mixed down to
  // stereo. std::invalid_argument for other channel counts or no samples;
  // std::runtime_error when OpenAL refuses the data.
  explicit AudioBuffer(const DecodedSoundData& data);
  // As above, with the library's support of more than two channels given.
  AudioBuffer(const DecodedSoundData& data, bool multichannelFormats);
  ~AudioBuffer();
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  unsigned int getId() const { return id; }
  // The channels the buffer holds: the sound's, or 2 once mixed down.
  int getChannels() const { return channels; }

  // Whether the current context's library takes more than two channels.
  static bool hasMultichannelFormats();

 private:
  unsigned int id = 0;
  int channels = 0;
};

}  // namespace Zorvane3D
