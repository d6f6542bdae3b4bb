#pragma once

#include <OgrePrerequisites.h>
#include <OgreSharedPtr.h>

#include <functional>
#include <string>

namespace Zorvane3D {

// What the engine's video widget needs from a player that decodes a video
// file into a dynamic texture. Callbacks arrive through pollEvents, on the
// polling thread.
class IMyVideoPlayer {
 public:
  virtual ~IMyVideoPlayer() = default;

  virtual bool open(const std::string& path) = 0;
  virtual void close() = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  // Plays again from the start, also after the end.
  virtual void replay() = 0;
  virtual void seek(double seconds) = 0;
  virtual void setVolume(float volume) = 0;
  virtual float getVolume() const = 0;
  virtual void setLoop(bool loop) = 0;
  virtual double getTime() const = 0;
  virtual double getDuration() const = 0;
  virtual bool isReady() const = 0;
  virtual bool isPlaying() const = 0;
  virtual bool isEnded() const = 0;
  virtual void getVideoSize(int& width, int& height) const = 0;
  virtual Ogre::TexturePtr getTexture() const = 0;
  // Whether a new frame was put into the texture.
  virtual bool updateTexture() = 0;
  virtual void setOnReady(std::function<void()> callback) = 0;
  virtual void setOnEnd(std::function<void()> callback) = 0;
  virtual void setOnError(std::function<void()> callback) = 0;
  virtual void pollEvents(int n) = 0;
};

}  // namespace Zorvane3D
