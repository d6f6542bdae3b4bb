/*
 * Forwards each call to the video player's static functions, so the object itself holds no warm-up
 * state.
 */
#include "engine/assets/VideoWarmup.h"

#include "utils/desktop/MyVideoPlayer.h"

namespace Zorvane3D {

void VideoWarmup::warmUp() { MyVideoPlayer::warmUp(); }

bool VideoWarmup::isWarmedUp() const { return MyVideoPlayer::isWarmedUp(); }

bool VideoWarmup::isWarmupStarted() const { return MyVideoPlayer::isWarmupStarted(); }

}  // namespace Zorvane3D
