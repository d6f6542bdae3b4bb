#pragma once

namespace Zorvane3D {

// What prepares video playback for the whole process, however long that
// takes: the video player's own warm-up. The asset loader runs warmUp on a
// detached thread of its own and asks the other two from the main thread
// meanwhile, so they must be safe to call while warmUp runs. Tests derive
// from it to hold a warm-up back.
class VideoWarmup {
 public:
  virtual ~VideoWarmup() = default;

  virtual void warmUp();
  virtual bool isWarmedUp() const;
  virtual bool isWarmupStarted() const;
};

}  // namespace Zorvane3D
