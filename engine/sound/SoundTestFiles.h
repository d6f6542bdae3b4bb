#pragma once

#include <filesystem>

namespace Zorvane3D::Testing {

// What a fixture sound file holds: a constant signal.
struct SoundFileSpec {
  // libsndfile's major format and subtype, e.g. SF_FORMAT_WAV | SF_FORMAT_FLOAT.
  int format;
  int channels = 2;
  int sampleRate = 48000;
  double seconds = 1.0;
  float value = 0.5f;
};

// Writes the file with libsndfile; fails the running test when it cannot.
void writeSoundFile(const std::filesystem::path& path, const SoundFileSpec& spec);

}  // namespace Zorvane3D::Testing
