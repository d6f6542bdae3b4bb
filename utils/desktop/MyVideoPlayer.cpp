/*
 * Holds the working parts of a player without a decoder: a locked event queue and the making of
 * its texture. Events may be queued on several threads, while their callbacks run on the thread
 * that polls. Width and height are set and cleared along with the texture, so getVideoSize gives 0
 * by 0 before one exists.
 */
#include "utils/desktop/MyVideoPlayer.h"

#include "utils/core/ZrvLog.h"

#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>

#include <iostream>

namespace Zorvane3D {

std::atomic<std::uint64_t> MyVideoPlayer::uid{0};

bool MyVideoPlayer::open(const std::string& path) {
  std::cerr << "[MyVideoPlayer] libVLC not available on this build" << std::endl;
  return false;
}

void MyVideoPlayer::getVideoSize(int& outWidth, int& outHeight) const {
  outWidth = width;
  outHeight = height;
}

Ogre::TexturePtr MyVideoPlayer::getTexture() const { return texture; }

void MyVideoPlayer::enqueueEvent(EventKind kind) {
  std::lock_guard lock(eventMutex);
  events.push_back(kind);
}

void MyVideoPlayer::dispatchPendingEvents() {
  std::deque<EventKind> taken;
  {
    std::lock_guard lock(eventMutex);
    taken.swap(events);
  }
  for (EventKind kind : taken) {
    // Error is the fallback: a kind other than Ready or End calls onError.
    const std::function<void()>& callback =
        kind == EventKind::Ready ? onReady : kind == EventKind::End ? onEnd : onError;
    if (callback) {
      callback();
    }
  }
}

void MyVideoPlayer::ensureTexture(int newWidth, int newHeight) {
  if (texture && width == newWidth && height == newHeight) {
    return;
  }
  // A negative size would become huge in the unsigned casts below; -1 would turn into 4294967295.
  // The present texture is kept.
  if (newWidth <= 0 || newHeight <= 0) {
    ZrvLog::error("MyVideoPlayer::ensureTexture",
                  "invalid size " + std::to_string(newWidth) + "x" + std::to_string(newHeight));
    return;
  }
  // OGRE makes textures only through a render system; without one it would crash.
  auto* root = Ogre::Root::getSingletonPtr();
  auto* manager = Ogre::TextureManager::getSingletonPtr();
  if (root == nullptr || root->getRenderSystem() == nullptr || manager == nullptr) {
    ZrvLog::error("MyVideoPlayer::ensureTexture", "no OGRE render system");
    return;
  }
  try {
    if (texture) {
      // Clearing the size together with the old texture means that, if createManual throws, the
      // next call does not take the lost texture as present and tries again.
      manager->remove(texture);
      texture.reset();
      width = 0;
      height = 0;
    }
    // The players share this counter, so a replacement or another player's texture gets a name of
    // its own in OGRE's manager.
    const std::uint64_t number = uid.fetch_add(1);
    texture = manager->createManual("MyVideoPlayer_" + std::to_string(number),
                                    Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D,
                                    static_cast<Ogre::uint>(newWidth), static_cast<Ogre::uint>(newHeight), 1, 0,
                                    Ogre::PF_A8R8G8B8, Ogre::TU_DYNAMIC_WRITE_ONLY, nullptr, false, 0, "");
    width = newWidth;
    height = newHeight;
  } catch (const std::exception& e) {
    ZrvLog::error("MyVideoPlayer::ensureTexture", e.what());
  }
}

}  // namespace Zorvane3D
