#include "engine/sound/SoundTestFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

// Debian's libvorbisenc (1.3.7) loses a block of its 5.1 set-up each time
// it encodes six channels: the fixture files' encoder, not the engine, which
// only decodes. Under the leak checker that block is not reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_encode_setup_init\n"; }

namespace Zorvane3D::Testing {

void writeSoundFile(const std::filesystem::path& path, const SoundFileSpec& spec) {
  const auto channels = static_cast<std::size_t>(spec.channels);
  std::vector<float> block(4096 * channels, spec.value);
  if (!spec.channelValues.empty()) {
    ASSERT_EQ(spec.channelValues.size(), channels);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = spec.channelValues[i % channels];
  }
  SF_INFO info{};
  info.channels = spec.channels;
  info.samplerate = spec.sampleRate;
  info.format = spec.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  const auto frames = static_cast<sf_count_t>(spec.seconds * spec.sampleRate);
  for (sf_count_t written = 0; written < frames;) {
    const sf_count_t count = std::min<sf_count_t>(4096, frames - written);
    ASSERT_EQ(sf_writef_float(file, block.data(), count), count) << sf_strerror(file);
    written += count;
  }
  sf_close(file);
}

}  // namespace Zorvane3D::Testing
