#pragma once

#include "engine/sound/AudioDeviceFactory.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace Zorvane3D {

class AudioBuffer;
class AudioContext;
class Zorvane3DEngine;
struct SoundInstance;

// The engine's sound registry and player. A file is decoded once under a
// name into one audio buffer; each play of the name is an instance with a
// source of its own over that buffer, its own volume and an optional
// eased fade. Volumes are linear gains from 0 to 1, durations seconds.
// Failures are logged ("ZrvSoundManager::loadSound - ...", "...::playSound
// - ...") and never raised, except by setVolume (see there).
class ZrvSoundManager {
 public:
  // Longest sound a file may decode to, all channels counted: ten minutes
  // of 48 kHz stereo (230 MB of samples).
  static constexpr std::size_t kMaxDecodedSamples = 48000u * 2u * 600u;
  // Largest sound file read.
  static constexpr std::size_t kMaxFileBytes = 512u * 1024u * 1024u;

  // Opens the device (the default output unless a factory is given) and
  // the process's one audio context; std::exception when either fails.
  explicit ZrvSoundManager(const AudioDeviceFactory& deviceFactory = {});
  // Every source goes before the buffers, the buffers before the context.
  ~ZrvSoundManager();
  ZrvSoundManager(const ZrvSoundManager&) = delete;
  ZrvSoundManager& operator=(const ZrvSoundManager&) = delete;

  // Registers the Lua type "ZrvSoundManager" (no constructor) and its
  // methods; `publish` sets the global `soundManager` to a reference that
  // shares ownership, or to nil for no manager. Scripts may keep copies of
  // the global: a copy of a retired manager stays valid, and its methods
  // raise a Lua error.
  static void initLua(lua_State* L);
  static void publish(lua_State* L, const std::shared_ptr<ZrvSoundManager>& manager);

  // Gives up the audio context and everything made in it, for a manager
  // that replaces this one; scripts' copies of it then refuse their calls.
  void retire();
  bool isRetired() const { return !context; }

  // Decodes fileName from the default resource group under `name`. A name
  // already loaded keeps its first file.
  void loadSound(const std::string& name, const std::string& fileName);
  // Starts an instance of a loaded name while the engine runs (paused
  // included). loops -1 loops endlessly, anything else plays once;
  // startTime is not used. Without allowMultiple, existing instances of the
  // name are stopped and dropped (allowInterrupt) or the request is
  // ignored. A fade-in runs from silence to `volume`; a fade-out alone runs
  // from `volume` to silence and stops the sound. Durations of 0 or less
  // run no fade.
  void playSound(const std::string& name, float volume, float startTime, int loops, bool allowMultiple,
                 bool allowInterrupt, bool fadeIn, float fadeInDuration, bool fadeOut, float fadeOutDuration);
  // Advances the fades ("easeOut"), then drops every instance that is
  // neither playing nor paused. Nothing advances for 0 or less.
  void update(float deltaSeconds);
  // Stops and forgets every instance and every loaded sound; the mute stays.
  void clear();
  void pauseAll();
  // Plays on what pauseAll paused; stopped sounds stay stopped.
  void resumeAll();
  // Stops what plays; paused sounds stay paused.
  void stopAll();
  void muteAll();
  void unmuteAll();
  void toggleMute();
  bool isMuted() const { return muted; }
  // Sets the volume of every instance of the name (silent while muted).
  // std::invalid_argument for a volume outside 0 to 1, before any change.
  void setVolume(const std::string& name, float volume);
  // Stops every instance of the name; they leave at the next update.
  void stopSound(const std::string& name);
  bool hasSound(const std::string& name) const;
  // The instances of the name in start order, whatever their state.
  std::vector<std::shared_ptr<SoundInstance>> findPlayingByName(const std::string& name) const;
  const std::vector<std::shared_ptr<SoundInstance>>& getInstances() const { return instances; }
  // Files decoded so far.
  std::size_t getDecodeCount() const { return decodeCount; }

 private:
  Zorvane3DEngine* engine;
  // First: destroyed after the buffers and sources made in it.
  std::unique_ptr<AudioContext> context;
  std::unordered_map<std::string, std::shared_ptr<const AudioBuffer>> sounds;
  std::vector<std::shared_ptr<SoundInstance>> instances;
  bool muted = false;
  std::size_t decodeCount = 0;
};

}  // namespace Zorvane3D
