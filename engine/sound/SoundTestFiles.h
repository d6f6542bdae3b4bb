#pragma once

#include <filesystem>
#include <vector>

namespace Zorvane3D::Testing {

// What a fixture sound file holds: a constant signal, the same on every
// channel or one value per channel in the file's own order.
struct SoundFileSpec {
  // libsndfile's major format and subtype, e.g. SF_FORMAT_WAV | SF_FORMAT_FLOAT.
  int format;
  int channels = 2;
  int sampleRate = 48000;
  double seconds = 1.0;
  float value = 0.5f;
  // When given, channel i holds channelValues[i] instead of `value`.
  std::vector<float> channelValues = {};
};

// Writes the file with libsndfile; fails the running test when it cannot.
void writeSoundFile(const std::filesystem::path& path, const SoundFileSpec& spec);

}  // namespace Zorvane3D::Testing
