/*
 * Checks decoded sound data, mixes it down where the library lacks formats for its channels, and
 * uploads it to an OpenAL buffer. Every check comes before the buffer is created, so refused data
 * leaves nothing to free.
 */
#include "engine/sound/AudioBuffer.h"

#include "engine/sound/DecodedSoundData.h"
#include "engine/sound/OpenAlError.h"
#include "engine/sound/SoundChannels.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zorvane3D {

namespace {

// The default stands for eight channels; the constructor refuses unplayable counts before it asks
// for a format.
ALenum floatFormat(int channels) {
  switch (channels) {
    case 1: return AL_FORMAT_MONO_FLOAT32;
    case 2: return AL_FORMAT_STEREO_FLOAT32;
    case 4: return AL_FORMAT_QUAD32;
    case 6: return AL_FORMAT_51CHN32;
    case 7: return AL_FORMAT_61CHN32;
    default: return AL_FORMAT_71CHN32;
  }
}

}  // namespace

AudioBuffer::AudioBuffer(const DecodedSoundData& data) : AudioBuffer(data, hasMultichannelFormats()) {}

AudioBuffer::AudioBuffer(const DecodedSoundData& data, bool multichannelFormats) {
  if (!SoundChannels::isPlayable(data.numberOfChannels)) {
    throw std::invalid_argument(std::to_string(data.numberOfChannels) + " channels; " +
                                SoundChannels::playableCounts());
  }
  if (data.samples.empty()) throw std::invalid_argument("the sound has no samples");
  if (data.sampleRate <= 0) throw std::invalid_argument("sample rate " + std::to_string(data.sampleRate));
  // OpenAL takes the size in bytes as a signed 32-bit number. At 4 bytes a sample, 536870911
  // samples are the most that fit.
  if (data.samples.size() > std::numeric_limits<ALsizei>::max() / sizeof(float)) {
    throw std::invalid_argument("the sound is too long for one audio buffer");
  }
  if (!alIsExtensionPresent("AL_EXT_FLOAT32")) throw std::runtime_error("the audio library takes no float samples");
  channels = data.numberOfChannels;
  const std::vector<float>* samples = &data.samples;
  std::vector<float> mixed;
  if (channels > 2 && !multichannelFormats) {
    mixed = SoundChannels::downmixToStereo(data.samples, channels);
    samples = &mixed;
    channels = 2;
  }
  // Discards an older error, which the next check would otherwise blame on creating the buffer.
  alGetError();
  alGenBuffers(1, &id);
  throwOnOpenAlError("cannot create an audio buffer");
  alBufferData(id, floatFormat(channels), samples->data(), static_cast<ALsizei>(samples->size() * sizeof(float)),
               data.sampleRate);
  try {
    throwOnOpenAlError("cannot fill an audio buffer");
  } catch (...) {
    // A constructor that throws gets no destructor call, so the buffer must be deleted here.
    alDeleteBuffers(1, &id);
    throw;
  }
}

AudioBuffer::~AudioBuffer() { alDeleteBuffers(1, &id); }

bool AudioBuffer::hasMultichannelFormats() { return alIsExtensionPresent("AL_EXT_MCFORMATS") == AL_TRUE; }

}  // namespace Zorvane3D
