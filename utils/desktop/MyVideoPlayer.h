#pragma once

#include "utils/desktop/IMyVideoPlayer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

namespace Zorvane3D {

// The video player of this build: there is no decoding backend, so open
// always fails and the player never becomes ready. It keeps what a backend
// would use: the callbacks with their thread-safe event queue, the volume
// and loop settings, and a dynamic texture of the video's size.
class MyVideoPlayer : public IMyVideoPlayer {
 public:
  enum class EventKind { Ready = 0, End = 1, Error = 2 };

  MyVideoPlayer() = default;
  ~MyVideoPlayer() override = default;
  MyVideoPlayer(const MyVideoPlayer&) = delete;
  MyVideoPlayer& operator=(const MyVideoPlayer&) = delete;

  // Writes one line to standard error and returns false.
  bool open(const std::string& path) override;
  void close() override {}
  void play() override {}
  void pause() override {}
  void stop() override {}
  void seek(double seconds) override {}
  void replay() override {}
  void setVolume(float value) override { volume = value; }
  float getVolume() const override { return volume; }
  void setLoop(bool value) override { loop = value; }
  double getTime() const override { return 0.0; }
  double getDuration() const override { return 0.0; }
  bool isReady() const override { return ready; }
  bool isPlaying() const override { return false; }
  bool isEnded() const override { return ended; }
  void getVideoSize(int& outWidth, int& outHeight) const override;
  Ogre::TexturePtr getTexture() const override;
  bool updateTexture() override { return false; }
  void setOnReady(std::function<void()> callback) override { onReady = std::move(callback); }
  void setOnEnd(std::function<void()> callback) override { onEnd = std::move(callback); }
  void setOnError(std::function<void()> callback) override { onError = std::move(callback); }
  // Delivers the queued events; the count is not used.
  void pollEvents(int n) override { dispatchPendingEvents(); }

  // Callable from any thread; delivered by the next pollEvents.
  void enqueueEvent(EventKind kind);
  // Calls the callbacks of the events queued so far, in order, without the
  // lock held, so a callback may queue events for the next poll.
  void dispatchPendingEvents();
  // Makes sure a dynamic A8R8G8B8 texture "MyVideoPlayer_<n>" of this size
  // exists, replacing one of another size. Needs OGRE's texture manager.
  void ensureTexture(int newWidth, int newHeight);

  // No backend needs warming up.
  static void warmUp() {}
  static bool isWarmedUp() { return true; }
  static bool isWarmupStarted() { return true; }

 private:
  std::function<void()> onReady;
  std::function<void()> onEnd;
  std::function<void()> onError;
  bool ready = false;
  bool ended = false;
  bool loop = false;
  float volume = 1.0f;
  int width = 0;
  int height = 0;
  std::string source;
  Ogre::TexturePtr texture;
  std::mutex eventMutex;
  std::deque<EventKind> events;

  static std::atomic<std::uint64_t> uid;
};

}  // namespace Zorvane3D
