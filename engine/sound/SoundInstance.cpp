/*
 * Keeps a playback's volume apart from what its source is set to, so muting never loses it;
 * startFade leaves the source alone until applyVolume runs.
 */
#include "engine/sound/SoundInstance.h"

#include "engine/sound/AudioSource.h"

#include <utility>

namespace Zorvane3D {

SoundInstance::SoundInstance(std::string name, float volume, std::shared_ptr<const AudioBuffer> buffer)
    : sound(std::make_unique<AudioSource>(std::move(buffer))), name(std::move(name)), volume(volume) {}

// Defined here because unique_ptr needs the complete AudioSource type to delete it.
SoundInstance::~SoundInstance() = default;

void SoundInstance::startFade(float from, float to, float seconds) {
  fading = true;
  fadeFrom = from;
  fadeTo = to;
  fadeDuration = seconds;
  fadeElapsed = 0.0f;
  // What the sound plays at now, which an unmute restores.
  volume = from;
}

void SoundInstance::applyVolume(bool muted) { sound->setVolume(muted ? 0.0f : volume); }

}  // namespace Zorvane3D
