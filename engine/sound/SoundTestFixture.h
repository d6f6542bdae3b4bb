#pragma once

#include "engine/sound/AudioDevice.h"
#include "engine/sound/AudioDeviceFactory.h"
#include "engine/sound/SoundTestFiles.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <OgreResourceGroupManager.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

constexpr int kLoopbackRate = 48000;

// Sound files in a temporary folder of the default resource group, and a
// device factory for OpenAL Soft's loopback device, whose mix the test
// renders and reads. Needs OGRE's resource system (a HeadlessOgre).
class SoundFolder {
 public:
  ~SoundFolder() {
    if (added) Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(folder.path().string(), groupName());
  }

  // Writes the file and makes the folder's contents findable again.
  void add(const std::string& name, const SoundFileSpec& spec) {
    writeSoundFile(folder / name, spec);
    refresh();
  }
  void addBytes(const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen((folder / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    refresh();
  }
  // A stereo float WAV of a constant signal.
  void addWav(const std::string& name, double seconds, float value = 0.5f) {
    add(name, {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kLoopbackRate, seconds, value});
  }

  std::filesystem::path path(const std::string& name) const { return folder / name; }

  AudioDeviceFactory loopbackFactory() {
    return [this] {
      auto made = std::make_unique<LoopbackAudioDevice>(kLoopbackRate);
      device = made.get();
      return std::unique_ptr<AudioDevice>(std::move(made));
    };
  }
  // The left channel of the next `seconds` of the mix.
  std::vector<float> render(double seconds) {
    const auto frames = device->render(static_cast<int>(seconds * kLoopbackRate));
    std::vector<float> left;
    for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
    return left;
  }
  // The loudest sample of each side over the next `seconds` of the mix.
  std::pair<float, float> peaks(double seconds) {
    const auto frames = device->render(static_cast<int>(seconds * kLoopbackRate));
    std::pair<float, float> loudest{0.0f, 0.0f};
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
      loudest.first = std::max(loudest.first, std::abs(frames[i]));
      loudest.second = std::max(loudest.second, std::abs(frames[i + 1]));
    }
    return loudest;
  }

  LoopbackAudioDevice* device = nullptr;

 private:
  void refresh() {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    if (added) groups.removeResourceLocation(folder.path().string(), groupName());
    groups.addResourceLocation(folder.path().string(), "FileSystem", groupName());
    added = true;
  }
  static const std::string& groupName() { return Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME; }

  TempDir folder;
  bool added = false;
  // No sound card is ever opened.
  ScopedEnv drivers{"ALSOFT_DRIVERS", "null"};
};

}  // namespace Zorvane3D::Testing
