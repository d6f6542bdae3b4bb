/*
 * Decodes each loaded sound once into a shared buffer kept by name, and plays every request as an
 * instance with a source of its own. loadSound must come before playSound, which finds the buffer,
 * sets up volume and fade and adds the instance to a list. update then moves the fades and drops
 * instances that are no longer active. One mute flag covers the whole list, while each instance
 * keeps its own volume beneath it. Errors in loading and playing are logged, but setVolume lets
 * them out.
 */
#include "engine/sound/ZrvSoundManager.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/Transitions.h"
#include "engine/sound/AudioBuffer.h"
#include "engine/sound/AudioContext.h"
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundFileDecoder.h"
#include "engine/sound/SoundInstance.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/AssetNames.h"
#include "utils/storage/FileManager.h"
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace Zorvane3D {

namespace {

constexpr const char* kLoadPrefix = "ZrvSoundManager::loadSound - ";
constexpr const char* kPlayPrefix = "ZrvSoundManager::playSound - ";

// Reads the whole file into memory. What it throws is logged by loadSound along with the file's
// name; an empty result has already been logged here, so the caller just returns.
std::vector<std::uint8_t> readResource(const std::string& fileName) {
  auto* groups = Ogre::ResourceGroupManager::getSingletonPtr();
  if (!groups) throw std::runtime_error("no resource system");
  // Names come from game documents; OGRE would follow ".." out of its folders.
  if (FileManager::isRootedName(fileName) || FileManager::hasParentTraversal(fileName)) {
    throw std::runtime_error("the name is absolute or climbs out of the resource folders");
  }
  const std::string& group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
  // Said here: OGRE's own words would name the asset cache's copy.
  if (!groups->resourceExists(group, fileName)) throw std::runtime_error("file not found");
  Ogre::DataStreamPtr stream = groups->openResource(fileName, group, nullptr, true);
  if (!stream) {
    ZrvLog::message(std::string(kLoadPrefix) + "Could not open resource: " + AssetNames::shownName(fileName));
    return {};
  }
  const std::size_t size = stream->size();
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > ZrvSoundManager::kMaxFileBytes) {
    throw std::runtime_error("the file has more than " + std::to_string(ZrvSoundManager::kMaxFileBytes) + " bytes");
  }
  std::vector<std::uint8_t> bytes(size);
  // The stream may deliver fewer bytes than its size; the vector is cut to what was read, so no
  // zero padding reaches the decoder.
  bytes.resize(stream->read(bytes.data(), size));
  if (bytes.empty()) ZrvLog::message(std::string(kLoadPrefix) + "Empty sound file: " + AssetNames::shownName(fileName));
  return bytes;
}

}  // namespace

// An exception from the context leaves the constructor, so there is no manager without a working
// context.
ZrvSoundManager::ZrvSoundManager(const AudioDeviceFactory& deviceFactory)
    : engine(Zorvane3DEngine::getEngine()), context(std::make_unique<AudioContext>(deviceFactory)) {}

// Releases sources and buffers while the context still exists, whatever order the members are
// declared in.
ZrvSoundManager::~ZrvSoundManager() { clear(); }

// Gives up the sounds and then the context while the object itself lives on, for instance because
// a script still holds it. The order matters: sources and buffers need the context to be released.
void ZrvSoundManager::retire() {
  clear();
  context.reset();
}

void ZrvSoundManager::loadSound(const std::string& name, const std::string& fileName) {
  if (name.empty() || fileName.empty()) {
    ZrvLog::message(std::string(kLoadPrefix) + "name or fileName is empty");
    return;
  }
  // The first load wins, even if this call names another file.
  if (sounds.count(name)) return;
  try {
    const std::vector<std::uint8_t> bytes = readResource(fileName);
    if (bytes.empty()) return;
    const std::string extension = FileManager::getFileExtension(fileName);
    // If decoding or making the buffer throws, nothing is stored under the name, so a later call
    // can try again.
    auto buffer = std::make_shared<const AudioBuffer>(SoundFileDecoder::decode(bytes, kMaxDecodedSamples));
    ++decodeCount;
    sounds.emplace(name, std::move(buffer));
    ZrvLog::message(std::string(kLoadPrefix) + "Loaded sound '" + name + "' (" + std::to_string(bytes.size()) +
                    " bytes, " + extension + ")");
  } catch (const std::exception& error) {
    ZrvLog::message(std::string(kLoadPrefix) + "Error loading '" + AssetNames::shownName(fileName) +
                    "': " + error.what());
  }
}

void ZrvSoundManager::playSound(const std::string& name, float volume, float, int loops, bool allowMultiple,
                                bool allowInterrupt, bool fadeIn, float fadeInDuration, bool fadeOut,
                                float fadeOutDuration) {
  // A paused game still runs; the idle editor plays nothing.
  if (engine && !engine->isRunning()) return;
  const auto sound = sounds.find(name);
  if (sound == sounds.end()) {
    ZrvLog::message(std::string(kPlayPrefix) + "Sound not loaded: " + name);
    return;
  }
  try {
    // One sound per name: either the earlier one goes on and this request is dropped, or the
    // earlier one is stopped and replaced.
    if (!allowMultiple) {
      const auto existing = findPlayingByName(name);
      if (!existing.empty()) {
        if (!allowInterrupt) return;
        for (const auto& instance : existing) instance->sound->stop();
        // Removed at once rather than by the next update, so the list holds only the new instance
        // under this name.
        std::erase_if(instances, [&](const auto& instance) { return instance->name == name; });
      }
    }
    // A fade ends at the requested volume: refused now rather than in update.
    AudioSource::checkVolume(volume);
    auto instance = std::make_shared<SoundInstance>(name, volume, sound->second);
    instance->sound->setIsLooping(loops == -1);
    if (fadeIn && fadeInDuration > 0.0f) {
      // startFade does not touch the source, so it is silenced here; otherwise the sound would
      // start at its default volume until the first update.
      instance->sound->setVolume(0.0f);
      instance->startFade(0.0f, volume, fadeInDuration);
      // Only a fade-in to silence stops the sound; no fade-out follows.
      instance->stopAfterFade = fadeOut && fadeOutDuration > 0.0f;
    } else {
      instance->applyVolume(muted);
      if (fadeOut && fadeOutDuration > 0.0f) {
        instance->stopAfterFade = true;
        // The fade-out starts together with the sound, not near its end: volume 0.5 over 2 seconds
        // is silent and stopped after 2 seconds.
        if (!fadeIn) instance->startFade(volume, 0.0f, fadeOutDuration);
      }
    }
    // Added to the list only after play succeeds; if play throws, the instance is destroyed here
    // and its source with it.
    instance->sound->play();
    instances.push_back(std::move(instance));
    ZrvLog::message(std::string(kPlayPrefix) + "Playing '" + name + "' volume=" + Zorvane3DUtils::sixDecimals(volume));
  } catch (const std::exception& error) {
    ZrvLog::message(std::string(kPlayPrefix) + "Error playing '" + name + "': " + error.what());
  }
}

void ZrvSoundManager::update(float deltaSeconds) {
  const Transitions::Function ease = Transitions::getTransition("easeOut");
  // A step of zero or less moves no fade, but inactive instances are still removed below.
  if (deltaSeconds > 0.0f) {
    for (const auto& instance : instances) {
      if (!instance->fading) continue;
      instance->fadeElapsed += deltaSeconds;
      // Also takes a fade whose duration is zero, so the division below never sees one.
      if (instance->fadeElapsed >= instance->fadeDuration) {
        instance->fading = false;
        instance->volume = instance->fadeTo;
        instance->applyVolume(muted);
        // A fade that ends above 0 leaves the sound playing at that volume.
        if (instance->stopAfterFade && instance->fadeTo <= 0.0f) instance->sound->stop();
      } else {
        // Elapsed over duration lies below 1 here. Half-way the curve gives 0.875, so a fade from
        // 0.5 to 0 stands at 0.5 - 0.5 * 0.875 = 0.0625.
        const float progress = ease(instance->fadeElapsed / instance->fadeDuration);
        // Both ends lie in 0 to 1; the clamp only absorbs rounding.
        instance->volume =
            std::clamp(instance->fadeFrom + (instance->fadeTo - instance->fadeFrom) * progress, 0.0f, 1.0f);
        instance->applyVolume(muted);
      }
    }
  }
  // Finished and stopped instances go, looping ones too: they would hold
  // their source for good.
  std::erase_if(instances, [](const auto& instance) { return !instance->sound->isActive(); });
}

// Instances go before the buffers they play, since OpenAL does not delete a buffer that is still
// attached to a source. The mute flag stays.
void ZrvSoundManager::clear() {
  // A source stops as it goes.
  instances.clear();
  sounds.clear();
}

void ZrvSoundManager::pauseAll() {
  for (const auto& instance : instances) {
    if (instance->sound->isPlaying()) instance->sound->pause();
  }
}

// Only paused sources are started again; play on a finished one would begin it anew.
void ZrvSoundManager::resumeAll() {
  for (const auto& instance : instances) {
    if (instance->sound->isPaused()) instance->sound->play();
  }
}

// Stopped instances stay in the list until the next update removes them.
void ZrvSoundManager::stopAll() {
  for (const auto& instance : instances) {
    if (instance->sound->isPlaying()) instance->sound->stop();
  }
}

// The instances' own volumes are untouched and fades run on unheard, so unmuting gives the volume
// a fade has reached by then.
void ZrvSoundManager::muteAll() {
  muted = true;
  for (const auto& instance : instances) instance->applyVolume(muted);
}

void ZrvSoundManager::unmuteAll() {
  muted = false;
  for (const auto& instance : instances) instance->applyVolume(muted);
}

void ZrvSoundManager::toggleMute() {
  if (muted) unmuteAll();
  else muteAll();
}

void ZrvSoundManager::setVolume(const std::string& name, float volume) {
  // Checked before the loop, so a bad value changes no instance and is reported even when none has
  // the name.
  AudioSource::checkVolume(volume);
  for (const auto& instance : instances) {
    if (instance->name != name) continue;
    // Stored even while muted, so that unmuting brings in the new volume.
    instance->volume = volume;
    instance->applyVolume(muted);
  }
}

void ZrvSoundManager::stopSound(const std::string& name) {
  for (const auto& instance : instances) {
    if (instance->name == name) instance->sound->stop();
  }
}

bool ZrvSoundManager::hasSound(const std::string& name) const { return sounds.count(name) != 0; }

// Goes by name alone, so paused instances are found too. The result shares ownership, which lets
// playSound erase from the list while it still holds them.
std::vector<std::shared_ptr<SoundInstance>> ZrvSoundManager::findPlayingByName(const std::string& name) const {
  std::vector<std::shared_ptr<SoundInstance>> found;
  for (const auto& instance : instances) {
    if (instance->name == name) found.push_back(instance);
  }
  return found;
}

}  // namespace Zorvane3D
