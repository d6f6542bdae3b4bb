/*
 * Wraps one OpenAL source. Its state, gain and position live in the library, so the getters ask
 * for them on each call, while the methods that change the source check for an error straight
 * afterwards.
 */
#include "engine/sound/AudioSource.h"

#include "engine/sound/AudioBuffer.h"
#include "engine/sound/OpenAlError.h"

#include <AL/al.h>

#include <charconv>
#include <stdexcept>
#include <string>
#include <utility>

namespace Zorvane3D {

AudioSource::AudioSource(std::shared_ptr<const AudioBuffer> buffer) : buffer(std::move(buffer)) {
  if (!this->buffer) throw std::invalid_argument("an audio source needs a buffer");
  // Drops an error left by earlier calls, which would otherwise be blamed on creating this source.
  alGetError();
  alGenSources(1, &id);
  throwOnOpenAlError("cannot create an audio source");
  alSourcei(id, AL_BUFFER, static_cast<ALint>(this->buffer->getId()));
  try {
    throwOnOpenAlError("cannot attach the sound to its source");
  } catch (...) {
    // A constructor that throws runs no destructor, so the new source has to be deleted here.
    alDeleteSources(1, &id);
    throw;
  }
}

AudioSource::~AudioSource() {
  alSourceStop(id);
  alDeleteSources(1, &id);
}

void AudioSource::play() {
  alSourcePlay(id);
  throwOnOpenAlError("cannot play");
}

void AudioSource::pause() {
  alSourcePause(id);
  throwOnOpenAlError("cannot pause");
}

void AudioSource::stop() {
  alSourceStop(id);
  throwOnOpenAlError("cannot stop");
}

int AudioSource::state() const {
  ALint value = AL_INITIAL;
  alGetSourcei(id, AL_SOURCE_STATE, &value);
  return value;
}

bool AudioSource::isPlaying() const { return state() == AL_PLAYING; }

bool AudioSource::isPaused() const { return state() == AL_PAUSED; }

bool AudioSource::isActive() const {
  // Read once, so both comparisons see the same state even if the sound ends in between.
  const int current = state();
  return current == AL_PLAYING || current == AL_PAUSED;
}

void AudioSource::setIsLooping(bool looping) {
  alSourcei(id, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  throwOnOpenAlError("cannot set looping");
}

bool AudioSource::getIsLooping() const {
  ALint value = AL_FALSE;
  alGetSourcei(id, AL_LOOPING, &value);
  return value == AL_TRUE;
}

void AudioSource::checkVolume(float volume) {
  // NaN fails both comparisons and so goes on to the throw.
  if (volume >= 0.0f && volume <= 1.0f) return;
  // The largest float has 39 digits before the point; with sign, point and six decimals it needs
  // 47 characters. A volume of 1.5 is reported as 1.500000.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof(text), volume, std::chars_format::fixed, 6);
  throw std::invalid_argument("volume " + std::string(text, written.ptr) + " is outside 0 to 1");
}

void AudioSource::setVolume(float volume) {
  checkVolume(volume);
  alSourcef(id, AL_GAIN, volume);
  throwOnOpenAlError("cannot set the volume");
}

float AudioSource::getVolume() const {
  ALfloat value = 0.0f;
  alGetSourcef(id, AL_GAIN, &value);
  return value;
}

int AudioSource::getSampleOffset() const {
  ALint value = 0;
  alGetSourcei(id, AL_SAMPLE_OFFSET, &value);
  return value;
}

}  // namespace Zorvane3D
