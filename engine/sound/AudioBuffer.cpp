#include "engine/sound/AudioBuffer.h"

#include "engine/sound/DecodedSoundData.h"
#include "engine/sound/OpenAlError.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace Zorvane3D {

AudioBuffer::AudioBuffer(const DecodedSoundData& data) {
  if (data.numberOfChannels != 1 && data.numberOfChannels != 2) {
    throw std::invalid_argument(std::to_string(data.numberOfChannels) +
                                " channels; only mono and stereo sounds play");
  }
  if (data.samples.empty()) throw std::invalid_argument("the sound has no samples");
  if (data.sampleRate <= 0) throw std::invalid_argument("sample rate " + std::to_string(data.sampleRate));
  if (data.samples.size() > std::numeric_limits<ALsizei>::max() / sizeof(float)) {
    throw std::invalid_argument("the sound is too long for one audio buffer");
  }
  if (!alIsExtensionPresent("AL_EXT_FLOAT32")) throw std::runtime_error("the audio library takes no float samples");
  alGetError();
  alGenBuffers(1, &id);
  throwOnOpenAlError("cannot create an audio buffer");
  alBufferData(id, data.numberOfChannels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32,
               data.samples.data(), static_cast<ALsizei>(data.samples.size() * sizeof(float)), data.sampleRate);
  try {
    throwOnOpenAlError("cannot fill an audio buffer");
  } catch (...) {
    alDeleteBuffers(1, &id);
    throw;
  }
}

AudioBuffer::~AudioBuffer() { alDeleteBuffers(1, &id); }

}  // namespace Zorvane3D
