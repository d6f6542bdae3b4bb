#pragma once

#include "runtime/ZrvRuntime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Zorvane3D {

class LoginDialog;
class ZrvEvent;

// The player's application object: a runtime that plays one published game
// in its window without any editor aid. When no compiled package of the
// game can be downloaded, when a fresh build was asked for, or when the
// package comes from another compiler version, it asks the service to
// compile the game and plays what comes back. It owns the sign-in dialog
// that the engagement controls need. One per process.
class ZrvPlayer : public ZrvRuntime {
 public:
  // Throws std::runtime_error("ZrvPlayer instance already exists") while
  // another player exists, before any engine part is made.
  explicit ZrvPlayer(const std::string& name);
  ~ZrvPlayer() override;

  static ZrvPlayer* getInstance() { return playerInstance; }

  void setClearCache(bool flag) { clearCache = flag; }
  bool getClearCache() const { return clearCache; }
  // The single-instance key this player holds, taken back when a relaunch
  // for another game cannot start.
  void setInstanceKey(const std::string& key) { instanceKey = key; }

  void setup() override;
  void setupAuthentication();
  // The engine's 2D pass, the sign-in dialog, then the engine UI's last
  // layer on top.
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override;
  // Stopping a game never brings the editor's grid or fly camera back.
  void stop(std::function<void()> onStopped) override;
  // Lets go of the sign-in dialog (and its texture) and of the account
  // service's client while OGRE still exists.
  void onClose() override;

  void downloadGamePackage() override;
  void onDownloadFailed(const std::string& error) override;
  void onGameLoaded() override;
  void onVersionMismatch(std::int32_t packageVersion) override;

  // Asks the service to compile the game and plays the package it sends;
  // a `packageVersion` above 0 names the version that did not fit.
  void requestCompilation(std::int32_t packageVersion);
  // A later launch handed over: another game starts a fresh player.
  void onInstanceReactivated(const std::shared_ptr<ZrvEvent>& event);

  std::shared_ptr<LoginDialog> getLoginDialog() const { return loginDialog; }

 private:
  void hideEditorAids();

  static ZrvPlayer* playerInstance;

  std::shared_ptr<LoginDialog> loginDialog;
  bool clearCache = false;
  std::string instanceKey;
};

}  // namespace Zorvane3D
