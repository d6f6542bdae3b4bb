#pragma once

#include <memory>
#include <string>

namespace Zorvane3D {

class AudioBuffer;
class AudioSource;

// One playback of a loaded sound: its own source, volume and fade.
struct SoundInstance {
  SoundInstance(std::string name, float volume, std::shared_ptr<const AudioBuffer> buffer);
  ~SoundInstance();

  // A fade of `seconds` from `from` to `to`, starting now at `from`.
  void startFade(float from, float to, float seconds);
  // The source plays at `volume`, or silently while muted.
  void applyVolume(bool muted);

  std::unique_ptr<AudioSource> sound;
  // The key of the loaded sound it plays.
  std::string name;
  // What the source plays at when not muted (0 to 1).
  float volume = 1.0f;
  bool fading = false;
  float fadeFrom = 0.0f;
  float fadeTo = 0.0f;
  float fadeDuration = 0.0f;
  float fadeElapsed = 0.0f;
  // A fade that ends at 0 or below stops the source.
  bool stopAfterFade = false;
};

}  // namespace Zorvane3D
