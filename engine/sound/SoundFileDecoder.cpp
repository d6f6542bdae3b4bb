#include "engine/sound/SoundFileDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace Zorvane3D {

namespace {

constexpr sf_count_t kBlockFrames = 16384;
// Keeps the hint's product with the channel count in range.
constexpr sf_count_t kMaxHintFrames = sf_count_t{1} << 40;

// libsndfile's view of the bytes: a read-only file.
struct MemoryFile {
  const std::uint8_t* data;
  sf_count_t size;
  sf_count_t position;
};

sf_count_t memoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  else if (whence == SEEK_END) base = file->size;
  else if (whence != SEEK_SET) return -1;
  // Offsets come from the file's own headers: no overflow, no escape.
  if (offset > file->size || offset < -file->size) return -1;
  const sf_count_t target = base + offset;
  if (target < 0 || target > file->size) return -1;
  file->position = target;
  return target;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const sf_count_t available = std::max<sf_count_t>(0, std::min(count, file->size - file->position));
  // An empty file has no data pointer, and memcpy must not see a null one.
  if (available > 0) std::memcpy(destination, file->data + file->position, static_cast<std::size_t>(available));
  file->position += available;
  return available;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

DecodedSoundData SoundFileDecoder::decode(const std::vector<std::uint8_t>& bytes, std::size_t maxSamples) {
  MemoryFile memory{bytes.data(), static_cast<sf_count_t>(bytes.size()), 0};
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) throw std::runtime_error(sf_strerror(nullptr));
  if (info.channels != 1 && info.channels != 2) {
    throw std::runtime_error(std::to_string(info.channels) + " channels; only mono and stereo sounds play");
  }
  if (info.samplerate < 1) throw std::runtime_error("the file has no sample rate");

  DecodedSoundData decoded;
  decoded.numberOfChannels = info.channels;
  decoded.sampleRate = info.samplerate;
  const auto channels = static_cast<std::size_t>(info.channels);
  const std::size_t blockSamples = static_cast<std::size_t>(kBlockFrames) * channels;
  // The header's length is only a hint for the first allocation; reserved
  // pages cost nothing until samples fill them.
  if (info.frames > 0) {
    const auto hinted = static_cast<std::size_t>(std::min<sf_count_t>(info.frames, kMaxHintFrames)) * channels;
    // One block more for the read that finds the end.
    decoded.samples.reserve(std::min(hinted, maxSamples) + blockSamples);
  }
  std::size_t used = 0;
  for (;;) {
    decoded.samples.resize(used + blockSamples);
    const sf_count_t frames = sf_readf_float(file.get(), decoded.samples.data() + used, kBlockFrames);
    if (frames <= 0) break;
    used += static_cast<std::size_t>(frames) * channels;
    if (used > maxSamples) {
      throw std::runtime_error("the sound decodes to more than " + std::to_string(maxSamples) + " samples");
    }
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) throw std::runtime_error(sf_strerror(file.get()));
  decoded.samples.resize(used);
  return decoded;
}

}  // namespace Zorvane3D

