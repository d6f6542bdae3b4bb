#include "engine/sound/SoundFileDecoder.h"

#include "engine/sound/SoundChannels.h"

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

// Where each of the file's channels goes in OpenAL's order.
std::vector<int> channelSlots(SNDFILE* file, const SF_INFO& info) {
  std::vector<int> positions;
  if (info.channels > 2 && SoundChannels::isPlayable(info.channels)) {
    positions.resize(static_cast<std::size_t>(info.channels));
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, positions.data(),
                   static_cast<int>(positions.size() * sizeof(int))) != SF_TRUE) {
      positions.clear();
    }
  }
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool vorbisOrder = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG &&
                           (subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS);
  return SoundChannels::slotsFromFile(info.channels, positions, vorbisOrder);
}

}  // namespace

DecodedSoundData SoundFileDecoder::decode(const std::vector<std::uint8_t>& bytes, std::size_t maxSamples) {
  MemoryFile memory{bytes.data(), static_cast<sf_count_t>(bytes.size()), 0};
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) throw std::runtime_error(sf_strerror(nullptr));
  const std::vector<int> slots = channelSlots(file.get(), info);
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
    SoundChannels::reorder(decoded.samples.data() + used, static_cast<std::size_t>(frames), slots);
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

