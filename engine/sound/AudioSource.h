#pragma once

#include <memory>

namespace Zorvane3D {

class AudioBuffer;

// One OpenAL source playing a shared buffer, from its start or looping.
// Needs the current audio context and must go before it. Every operation
// throws std::runtime_error when OpenAL reports an error.
class AudioSource {
 public:
  explicit AudioSource(std::shared_ptr<const AudioBuffer> buffer);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // From the start, or on from where it was paused.
  void play();
  void pause();
  // Back to the start; reports neither playing nor paused.
  void stop();
  bool isPlaying() const;
  bool isPaused() const;
  // Playing or paused: neither stopped nor at its end.
  bool isActive() const;
  void setIsLooping(bool looping);
  bool getIsLooping() const;
  // A linear gain from 0 to 1; std::invalid_argument for anything else
  // (NaN included), before the source changes. OpenAL itself would take
  // gains above 1.
  void setVolume(float volume);
  float getVolume() const;
  // Frames played since the start of the buffer.
  int getSampleOffset() const;
  const std::shared_ptr<const AudioBuffer>& getBuffer() const { return buffer; }

  // The check of setVolume, for volumes that reach a source later.
  static void checkVolume(float volume);

 private:
  int state() const;

  // Declared before the source: deleted after it.
  std::shared_ptr<const AudioBuffer> buffer;
  unsigned int id = 0;
};

}  // namespace Zorvane3D
