/*
 * Checks the decoder against small files that libsndfile writes into a temporary folder, read back
 * into memory before decode sees them. The files hold constant signals, so the right value of a
 * sample is known from the spec alone. The tests compare shape and values for several formats,
 * then the channel order of surround files, and then data that is refused or cut short and sounds
 * that pass the limit.
 */
#include "engine/sound/SoundFileDecoder.h"

#include "engine/sound/SoundTestFiles.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

namespace {

// Stream-buffer iterators copy the raw bytes and skip no whitespace, which formatted reading would
// do. A file that did not open gives an empty vector.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class SoundFileDecoderTest : public ::testing::Test {
 protected:
  // The default name has no extension, so only the content can tell the decoder the format. A
  // second call with the same name writes over the file, but the bytes already returned are a copy
  // and stay as they were.
  std::vector<std::uint8_t> bytesOf(const SoundFileSpec& spec, const std::string& name = "sound") {
    writeSoundFile(folder / name, spec);
    return readBytes(folder / name);
  }

  TempDir folder;
};

TEST_F(SoundFileDecoderTest, everyFormatDecodesToItsChannelsRateAndLength) {
  struct Case {
    const char* what;
    SoundFileSpec spec;
    // Zero where the file stores the floats themselves. A 16-bit step is about 0.00003, so 0.0001
    // covers its rounding; Vorbis is lossy and gets more room.
    float tolerance;
  };
  const Case cases[] = {
      {"float WAV", {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 0.5, 0.5f}, 0.0f},
      {"16-bit WAV", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.25, 0.5f}, 0.0001f},
      {"FLAC", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 0.5, 0.25f}, 0.0001f},
      {"Ogg Vorbis", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 1.0, 0.0f}, 0.001f},
  };
  for (const auto& row : cases) {
    // The limit is 16777216 samples, far above the largest case here: one second of 44100 Hz
    // stereo is 88200.
    const DecodedSoundData decoded = SoundFileDecoder::decode(bytesOf(row.spec), 1u << 24);
    EXPECT_EQ(decoded.numberOfChannels, row.spec.channels) << row.what;
    EXPECT_EQ(decoded.sampleRate, row.spec.sampleRate) << row.what;
    // Truncates just as writeSoundFile does, or the counts would differ: 0.25 s at 22050 Hz is
    // 5512.5, so 5512 frames are written and expected.
    const auto frames = static_cast<std::size_t>(row.spec.seconds * row.spec.sampleRate);
    EXPECT_EQ(decoded.samples.size(), frames * row.spec.channels) << row.what;
    // Ends the test here on an empty result, because the next line indexes into the samples.
    ASSERT_FALSE(decoded.samples.empty());
    EXPECT_NEAR(decoded.samples[decoded.samples.size() / 2], row.spec.value, row.tolerance) << row.what;
  }
}

TEST_F(SoundFileDecoderTest, dataThatIsNoPlayableSoundIsRefused) {
  const std::string text = "plain text saved under a sound's name";
  // Caught by hand because the message is checked too, which EXPECT_THROW alone cannot do.
  try {
    SoundFileDecoder::decode({text.begin(), text.end()}, 1000);
    FAIL() << "decoded text";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Format not recognised.");
  }
  EXPECT_THROW(SoundFileDecoder::decode({}, 1000), std::runtime_error);
  // 3 and 5 lie below the largest layout but match none; 9 is past the maximum of eight.
  for (const int channels : {3, 5, 9}) {
    try {
      SoundFileDecoder::decode(bytesOf({SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, 48000, 0.1, 0.5f}), 1u << 20);
      FAIL() << "decoded " << channels << " channels";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                std::to_string(channels) + " channels; sounds play in mono, stereo, quad, 5.1, 6.1 or 7.1");
    }
  }
}

TEST_F(SoundFileDecoderTest, surroundFilesComeOutInOpenAlsChannelOrder) {
  // Each channel holds its place in OpenAL's order, tenths: 5.1 is FL 0.1,
  // FR 0.2, C 0.3, LFE 0.4, surround left 0.5, surround right 0.6.
  const std::vector<float> quad = {0.1f, 0.2f, 0.3f, 0.4f};
  const std::vector<float> fiveOne = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  const std::vector<float> sevenOne = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  struct Case {
    const char* what;
    int format;
    // The channels as the file holds them.
    std::vector<float> written;
    std::vector<float> decoded;
    // Neighbouring values lie 0.1 apart, so even the loosest tolerance, 0.02, cannot hide two
    // swapped channels.
    float tolerance;
  };
  // Only the Vorbis rows from 5.1 up expect a new order. In 5.1 the file's second value, 0.3 for
  // C, must move to third place, and its last, 0.4 for LFE, to fourth. The WAV and FLAC rows must
  // come through unchanged.
  const Case cases[] = {
      {"quad Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, quad, quad, 0.02f},
      {"5.1 Ogg Vorbis (FL C FR SL SR LFE)", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {0.1f, 0.3f, 0.2f, 0.5f, 0.6f, 0.4f},
       fiveOne, 0.02f},
      {"6.1 Ogg Vorbis (FL C FR SL SR RC LFE)", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
       {0.1f, 0.3f, 0.2f, 0.6f, 0.7f, 0.5f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}, 0.02f},
      {"7.1 Ogg Vorbis (FL C FR SL SR RL RR LFE)", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
       {0.1f, 0.3f, 0.2f, 0.7f, 0.8f, 0.5f, 0.6f, 0.4f}, sevenOne, 0.02f},
      {"5.1 FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, fiveOne, fiveOne, 0.0001f},
      {"5.1 WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, fiveOne, fiveOne, 0.0f},
      {"7.1 WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, sevenOne, sevenOne, 0.0f},
      {"5.1 WAV with its channel mask", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, fiveOne, fiveOne, 0.0f},
      {"7.1 WAV with its channel mask", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, sevenOne, sevenOne, 0.0f},
  };
  for (const Case& c : cases) {
    const int channels = static_cast<int>(c.written.size());
    const DecodedSoundData decoded =
        SoundFileDecoder::decode(bytesOf({c.format, channels, 48000, 0.5, 0.0f, c.written}), 1u << 22);
    ASSERT_EQ(decoded.numberOfChannels, channels) << c.what;
    // Half a second at 48000 Hz is 24000 frames; for 5.1 that makes 144000 samples.
    ASSERT_EQ(decoded.samples.size(), 24000u * channels) << c.what;
    // A frame from the middle, away from the codecs' start-up.
    const std::size_t middle = 12000u * channels;
    // Starting at a multiple of the channel count makes the slice begin with channel 0: 72000 for
    // 5.1.
    const std::vector<float> frame(decoded.samples.begin() + middle, decoded.samples.begin() + middle + channels);
    for (int i = 0; i < channels; ++i) {
      EXPECT_NEAR(frame[static_cast<std::size_t>(i)], c.decoded[static_cast<std::size_t>(i)], c.tolerance)
          << c.what << ", channel " << i;
    }
  }
}

TEST_F(SoundFileDecoderTest, dataThatEndsWhereTheDecoderReadsOnGivesNoSamplesOrIsRefused) {
  // Each of these makes the decoder ask for bytes where none are left; an
  // empty vector has no data pointer at all.
  const auto wav = bytesOf({SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 0.1, 0.5f});
  const std::string dataChunk = "data";
  // The 8 skips the chunk's four-letter name and its four-byte size, so the iterator stands on the
  // first sample byte.
  const auto samplesStart = std::search(wav.begin(), wav.end(), dataChunk.begin(), dataChunk.end()) + 8;
  ASSERT_LT(samplesStart, wav.end());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // Empty: decodes to no samples.
    std::string error;
  };
  // Twelve bytes hold "RIFF", a size and "WAVE" but no chunk. In the last case the data chunk
  // still announces samples, yet none follow, and that counts as an empty sound rather than an
  // error.
  const Case cases[] = {
      {"no bytes", {}, "Format not recognised."},
      {"one byte", {wav.begin(), wav.begin() + 1}, "Format not recognised."},
      {"the RIFF header only", {wav.begin(), wav.begin() + 12}, "Error in WAV file. No 'data' chunk marker."},
      {"the headers without their samples", {wav.begin(), samplesStart}, ""},
  };
  for (const Case& c : cases) {
    try {
      const DecodedSoundData decoded = SoundFileDecoder::decode(c.bytes, 1000);
      // Reached only when decode did not throw, so a case that expects an error text fails here.
      EXPECT_EQ(c.error, "") << c.what << " decoded";
      EXPECT_TRUE(decoded.samples.empty()) << c.what;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.error) << c.what;
    }
  }
}

TEST_F(SoundFileDecoderTest, aSoundLongerThanTheLimitIsRefusedHoweverSmallItsFile) {
  // Silence compresses to almost nothing: the size of the file says nothing.
  const auto bytes = bytesOf({SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 30.0, 0.0f}, "long.flac");
  // Uncompressed, these 2880000 16-bit samples would take 5760000 bytes.
  EXPECT_LT(bytes.size(), 100000u);
  try {
    // Room for 20 of the 30 seconds: 1920000 samples, the number the message must name.
    SoundFileDecoder::decode(bytes, 48000 * 2 * 20);
    FAIL() << "decoded past the limit";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the sound decodes to more than 1920000 samples");
  }
  // The limit is inclusive: a sound of exactly 2880000 samples still decodes.
  EXPECT_EQ(SoundFileDecoder::decode(bytes, 48000 * 2 * 30).samples.size(), 48000u * 2 * 30);
}

TEST_F(SoundFileDecoderTest, aHeaderPromisingMoreThanTheDataHoldsGivesWhatIsThere) {
  auto bytes = bytesOf({SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 1.0, 0.5f});
  // Cut the data short: the header still counts 8000 frames.
  bytes.resize(bytes.size() - 4 * 6000);
  const DecodedSoundData decoded = SoundFileDecoder::decode(bytes, 1u << 20);
  // Of 8000 mono frames of four bytes each, 6000 were cut off. The last sample is checked as well,
  // so that no padding can pass for sound.
  EXPECT_EQ(decoded.samples.size(), 2000u);
  EXPECT_EQ(decoded.samples.back(), 0.5f);
}

}  // namespace

}  // namespace Zorvane3D::Testing
