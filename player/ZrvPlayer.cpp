#include "player/ZrvPlayer.h"

#include "engine/app/ZrvEvent.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "engine/engineui/LoginDialog.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"

#include <OgreRenderTargetListener.h>
#include <OgreViewport.h>

#include <stdexcept>

namespace Zorvane3D {

ZrvPlayer* ZrvPlayer::playerInstance = nullptr;

namespace {

// Refuses a second player before the engine base is built, so the player's
// own message is the one a caller sees.
const std::string& firstPlayerName(const std::string& name) {
  if (ZrvPlayer::getInstance()) throw std::runtime_error("ZrvPlayer instance already exists");
  return name;
}

}  // namespace

ZrvPlayer::ZrvPlayer(const std::string& name) : ZrvRuntime(firstPlayerName(name)) { playerInstance = this; }

ZrvPlayer::~ZrvPlayer() {
  if (playerInstance == this) playerInstance = nullptr;
}

void ZrvPlayer::setup() {
  ZrvRuntime::setup();
  hideEditorAids();
  engineEventListeners.emplace_back(
      ZrvEventEnum::InstanceReactivated,
      addEventListener(
          ZrvEventEnum::InstanceReactivated,
          [this](std::shared_ptr<ZrvEvent> event) {
            guarded("onInstanceReactivated", [&] { onInstanceReactivated(event); });
          },
          ZrvListenerMode::Always));
  // Fired by the frame step when the user signs in or out.
  engineEventListeners.emplace_back(
      ZrvEventEnum::AuthenticationChanged,
      addEventListener(
          ZrvEventEnum::AuthenticationChanged,
          [this](std::shared_ptr<ZrvEvent>) { guarded("onAuthChanged", [&] { onAuthChanged(); }); },
          ZrvListenerMode::Always));
  setupAuthentication();
  loadGameByPid();
}

void ZrvPlayer::hideEditorAids() {
  // The grid option too: edit mode shows the grid again from it whenever
  // the play status returns to stopped.
  setShowGridInEditMode(false);
  enableGrid(false);
  enableCameraController(false);
}

void ZrvPlayer::setupAuthentication() {
  AuthenticationManager::getInstance().init(getHttpClient());
  loginDialog = std::make_shared<LoginDialog>("loginDialog");
  loginDialog->init();
  AuthenticationFlowManager::getInstance().setShowLoginDialogCallback(
      [dialog = std::weak_ptr<LoginDialog>(loginDialog)](std::function<void()> onSignedIn) {
        const std::shared_ptr<LoginDialog> shown = dialog.lock();
        if (!shown) return;
        shown->setOnLoginSuccess(std::move(onSignedIn));
        shown->setOnLoginCancelled([] { AuthenticationFlowManager::getInstance().notifyLoginCancelled(); });
        shown->show();
      });
  // Signed in again or not, the statistics follow the outcome.
  AuthenticationManager::getInstance().loadSavedToken(
      [this, alive = std::weak_ptr<char>(lifetime)](bool, const std::string&) {
        if (!alive.expired()) fetchGameStats();
      });
}

void ZrvPlayer::preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) {
  ZrvRuntime::preViewportUpdate(event);
  // Off-screen captures show no player UI.
  if (!event.source || !event.source->getOverlaysEnabled()) return;
  if (loginDialog && !guarded("draw loginDialog", [&] { loginDialog->draw(event); })) BaseUI::recoverImGuiStack();
  if (!guarded("drawLoadFailure", [&] { drawLoadFailure(); })) BaseUI::recoverImGuiStack();
  if (!guarded("drawControlBar", [&] { drawControlBar(); })) BaseUI::recoverImGuiStack();
  drawOverlay(event);
}

void ZrvPlayer::stop(std::function<void()> onStopped) {
  ZrvRuntime::stop(std::move(onStopped));
  hideEditorAids();
}

void ZrvPlayer::onClose() {
  ZrvRuntime::onClose();
  AuthenticationFlowManager::getInstance().setShowLoginDialogCallback(nullptr);
  loginDialog.reset();
  releaseControlBarTextures();
  // The account service is the process's; the engine's client goes with
  // the engine.
  AuthenticationManager::getInstance().init(nullptr);
}

void ZrvPlayer::onGameLoaded() {
  ZrvLog::message("ZrvPlayer: Game fully loaded!");
  fetchGameStats();
}

}  // namespace Zorvane3D
